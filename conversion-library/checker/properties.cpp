// The properties of the contract of test_conv, each a function that calls the
// routine and compares what it wrote with the reference model
// (tests/reference.h), and returns the first counterexample it met.
#include "check.h"
#include "guarded_memory.h"
#include "machine.h"
#include "reference.h"
#include "rounding_inputs.h"
#include "run_rounding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace check {
namespace {

using Routine = trelix_test_conv_fn;

static_assert(offsetof(machine_state, kept) == 4 * sizeof(std::uintptr_t));
static_assert(offsetof(machine_state, vector) == 16 * sizeof(std::uintptr_t));

// No conversion gives a NaN, so an element left with this was not written.
constexpr std::uint32_t unwritten = 0x7FC0DEADU;

std::string format(const char *pattern, auto... values)
{
    std::array<char, 512> line{};
    std::snprintf(line.data(), line.size(), pattern, values...);
    return line.data();
}

std::string integer_text(std::int32_t x)
{
    return format("%" PRId32 " (0x%08" PRIx32 ")", x, static_cast<std::uint32_t>(x));
}

std::string float_text(std::uint32_t bits)
{
    if (bits == unwritten) {
        return "nothing (the element was left unwritten)";
    }
    return format("%.9g (0x%08" PRIx32 ")", static_cast<double>(std::bit_cast<float>(bits)), bits);
}

Outcome pass(std::string detail)
{
    return {Status::pass, std::move(detail)};
}

Outcome fail(std::string detail)
{
    return {Status::fail, std::move(detail)};
}

// A failure in a named scene: "scene: what went wrong".
Outcome fail_in(std::string scene, const std::string &wrong)
{
    scene += ": ";
    scene += wrong;
    return fail(std::move(scene));
}

std::uint32_t bits_of(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

// The first element of values or doubles that differs from the model's for
// the given inputs, as a counterexample; empty when all agree.
std::string first_wrong(const std::int32_t *input, const float *values, const float *doubles, std::size_t n,
                        std::size_t *at = nullptr)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (at != nullptr) {
            *at = i;
        }
        const std::uint32_t v = reference::float_bits(input[i]);
        const std::uint32_t d = reference::float_bits(reference::doubled(input[i]));
        if (bits_of(values[i]) != v) {
            return format("input %s: values[%zu] is %s, expected %s", integer_text(input[i]).c_str(), i,
                          float_text(bits_of(values[i])).c_str(), float_text(v).c_str());
        }
        if (bits_of(doubles[i]) != d) {
            return format("input %s: doubles[%zu] is %s, expected %s", integer_text(input[i]).c_str(), i,
                          float_text(bits_of(doubles[i])).c_str(), float_text(d).c_str());
        }
    }
    return {};
}

#if defined(__i386__) || defined(__x86_64__)
constexpr const char *fp_control_name = "MXCSR";
constexpr std::uintptr_t mxcsr_flags = 0x3F;
constexpr std::uintptr_t direction_flag = 0x400;
// Rounding fields in the order of the modes below: to nearest, downward,
// upward, toward zero; the same encoding in MXCSR and the x87 control word.
constexpr std::array<std::uintptr_t, 4> rounding_fields = {0, 1, 2, 3};
void set_rounding(machine_state &state, std::size_t mode, bool flush)
{
    state.fp_control = 0x1F80U | rounding_fields[mode] << 13 | (flush ? 0x8040U : 0U);
    state.x87_control = 0x027FU | rounding_fields[mode] << 10;
}
std::uintptr_t fp_control_of(const machine_state &state)
{
    return state.fp_control & ~mxcsr_flags;
}
#elif defined(__aarch64__)
constexpr const char *fp_control_name = "FPCR";
constexpr std::array<std::uintptr_t, 4> rounding_fields = {0, 2, 1, 3};
void set_rounding(machine_state &state, std::size_t mode, bool flush)
{
    state.fp_control = rounding_fields[mode] << 22 | (flush ? std::uintptr_t{1} << 24 : 0U);
}
std::uintptr_t fp_control_of(const machine_state &state)
{
    return state.fp_control;
}
#endif
constexpr std::array<const char *, 4> mode_names = {"to nearest", "downward", "upward", "toward zero"};

std::uintptr_t word_of(const void *address)
{
    return reinterpret_cast<std::uintptr_t>(address);
}

std::uintptr_t word_of(std::int32_t x)
{
    return static_cast<std::uint32_t>(x);
}

// Every call goes through machine_call, with the rounding mode and the
// exception masks that a program starts with.
trelix_bool call(Routine routine, const std::int32_t *input, std::int32_t input_high, float *values,
                 std::int32_t values_high, float *doubles, std::int32_t doubles_high)
{
    const std::array<std::uintptr_t, 6> arguments = {word_of(input),   word_of(input_high),
                                                     word_of(values),  word_of(values_high),
                                                     word_of(doubles), word_of(doubles_high)};
    machine_state before{};
    set_rounding(before, 0, false);
    machine_state after{};
    return static_cast<trelix_bool>(machine_call(routine, arguments.data(), 0, &before, &after));
}

struct Arrays {
    explicit Arrays(std::size_t n) : input(n), values(n, std::bit_cast<float>(unwritten)), doubles(values) {}
    std::int32_t high() const { return static_cast<std::int32_t>(input.size()) - 1; }
    trelix_bool call(Routine routine)
    {
        return check::call(routine, input.data(), high(), values.data(), high(), doubles.data(), high());
    }
    std::vector<std::int32_t> input;
    std::vector<float> values;
    std::vector<float> doubles;
};

// What the routine gives for these inputs in a plain call on arrays of their
// own: the measure of every property but the values' own, so that each fault
// fails the property that looks for it.
Arrays alone(Routine routine, const std::vector<std::int32_t> &input)
{
    Arrays a(input.size());
    a.input = input;
    a.call(routine);
    return a;
}

// The first element where values or doubles differ from the routine's own
// outputs alone; empty when none does.
std::string differs_from(const Arrays &own, const float *values, const float *doubles)
{
    for (std::size_t i = 0; i < own.input.size(); ++i) {
        for (const bool first : {true, false}) {
            const std::uint32_t got = bits_of(first ? values[i] : doubles[i]);
            const std::uint32_t want = bits_of(first ? own.values[i] : own.doubles[i]);
            if (got != want) {
                return format("%s[%zu] (input %s) is %s; the same inputs alone give %s",
                              first ? "values" : "doubles", i, integer_text(own.input[i]).c_str(),
                              float_text(got).c_str(), float_text(want).c_str());
            }
        }
    }
    return {};
}

// Inputs of every sign and size, ties and the doubling's wrap among them.
std::vector<std::int32_t> mixed_inputs(std::size_t n, std::uint32_t seed)
{
    std::vector<std::int32_t> v = rounding::inputs();
    std::uint32_t x = seed * 2654435761U + 1U;
    while (v.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v.push_back(static_cast<std::int32_t>(x >> (x & 31U)) * ((x & 1U) != 0 ? -1 : 1));
    }
    v.resize(n);
    return v;
}

// --- values and doubles ---------------------------------------------------

struct EdgeCase {
    const char *name;
    std::int32_t input;
};
constexpr std::array<EdgeCase, 10> edge_cases = {{
    {"0", 0},
    {"-1", -1},
    {"2^24", 1 << 24},
    {"2^24 + 1, a tie that rounds to even below", (1 << 24) + 1},
    {"2^24 + 3, a tie that rounds to even above", (1 << 24) + 3},
    {"2^30, whose double wraps to -2^31", 1 << 30},
    {"2^31 - 1, whose double wraps to -2", INT32_MAX},
    {"-(2^30 + 1), whose double wraps to 2^31 - 2", -(1 << 30) - 1},
    {"-2^31", INT32_MIN},
    {"-2^31 + 1", INT32_MIN + 1},
}};

std::string program_call(Routine routine)
{
    Arrays a(1001);
    a.values.resize(501);
    a.doubles.resize(501);
    for (std::int32_t i = 0; i <= 1000; ++i) {
        a.input[static_cast<std::size_t>(i)] = 1000 + i;
    }
    const std::vector<std::int32_t> before = a.input;
    call(routine, a.input.data(), 1000, a.values.data(), 500, a.doubles.data(), 500);
    std::string wrong = first_wrong(a.input.data(), a.values.data(), a.doubles.data(), 501);
    if (wrong.empty() && a.input != before) {
        wrong = "the input was written";
    }
    return wrong.empty() ? wrong : "the program's call, 1000 to 2000 into 501 elements each: " + wrong;
}

constexpr std::uint32_t chunk = 1U << 16;
constexpr std::uint32_t chunk_count = 1U << 16;
constexpr std::uint32_t block = 64;

// The chunks of a quick run: those around every power of two of either sign
// (each binade's ends, the ties above 2^24, the wrap at 2^30) and a spread.
bool quick_chunk(std::uint32_t c)
{
    if (c % 4096 == 0) {
        return true;
    }
    for (int k = 16; k <= 31; ++k) {
        const std::uint32_t p = 1U << k;
        for (const std::uint32_t u : {p, p - 1, 0U - p, 0U - p - 1}) {
            if (u >> 16 == c) {
                return true;
            }
        }
    }
    return c == 0 || c == chunk_count - 1;
}

struct Sweep {
    std::atomic<std::uint32_t> next{0};
    std::atomic<std::uint64_t> checked{0};
    std::mutex mutex;
    bool wrong = false;
    std::int32_t lowest = 0;
    std::string counterexample;
};

void sweep_chunks(Routine routine, bool quick, Sweep &sweep)
{
    Arrays a(chunk);
    for (std::uint32_t c = sweep.next++; c < chunk_count; c = sweep.next++) {
        if (quick && !quick_chunk(c)) {
            continue;
        }
        for (std::uint32_t i = 0; i < chunk; ++i) {
            a.input[i] = static_cast<std::int32_t>(c * chunk + i);
        }
        a.call(routine);
        sweep.checked += chunk;
        for (std::uint32_t b = 0; b < chunk; b += block) {
            const std::int32_t first = a.input[b];
            const std::int32_t last = a.input[b + block - 1];
            const reference::RunRounding value_of(first);
            const reference::RunRounding twice_of(reference::doubled(first));
            std::uint32_t any = 1;
            if (value_of.holds(first) && value_of.holds(last) && twice_of.holds(reference::doubled(first)) &&
                twice_of.holds(reference::doubled(last))) {
                any = 0;
                for (std::uint32_t i = b; i < b + block; ++i) {
                    any |= (bits_of(a.values[i]) ^ value_of(a.input[i])) |
                           (bits_of(a.doubles[i]) ^ twice_of(reference::doubled(a.input[i])));
                }
            }
            if (any == 0) {
                continue;
            }
            std::size_t i = 0;
            std::string wrong = first_wrong(&a.input[b], &a.values[b], &a.doubles[b], block, &i);
            if (!wrong.empty()) {
                const std::lock_guard lock(sweep.mutex);
                const std::int32_t at = a.input[b + i];
                if (!sweep.wrong || at < sweep.lowest) {
                    sweep.wrong = true;
                    sweep.lowest = at;
                    sweep.counterexample = wrong;
                }
                break;
            }
        }
    }
}

Outcome values_and_doubles(Routine routine, bool quick)
{
    note_call("the program's call");
    if (std::string wrong = program_call(routine); !wrong.empty()) {
        return fail(wrong);
    }
    for (const EdgeCase &edge : edge_cases) {
        note_call(edge.name);
        Arrays a(1);
        a.input[0] = edge.input;
        a.call(routine);
        if (std::string wrong = first_wrong(a.input.data(), a.values.data(), a.doubles.data(), 1);
            !wrong.empty()) {
            return fail(format("edge case %s: %s", edge.name, wrong.c_str()));
        }
    }
    note_call("inputs in calls of 65536 elements");
    Sweep sweep;
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < processors(); ++i) {
        workers.emplace_back([&] { sweep_chunks(routine, quick, sweep); });
    }
    for (std::thread &t : workers) {
        t.join();
    }
    if (sweep.wrong) {
        return fail(sweep.counterexample);
    }
    const std::uint64_t n = sweep.checked;
    return pass(format("the program's call, %zu edge cases and %s %" PRIu64
                       " inputs, in calls of %u elements",
                       edge_cases.size(), quick ? "a sample of" : "all", n, chunk));
}

// --- the result -----------------------------------------------------------

Outcome result(Routine routine, bool /*quick*/)
{
    struct Call {
        const char *name;
        std::size_t n;
        std::int32_t input_high;
        std::int32_t values_high;
        std::int32_t doubles_high;
    };
    // Null addresses are the empty arrays' property's.
    const std::array<Call, 6> calls = {{
        {"the program's call (highest indices 1000, 500, 500)", 1001, 1000, 500, 500},
        {"one element", 1, 0, 0, 0},
        {"65539 elements", 65539, 65538, 65538, 65538},
        {"a longer input and second output (highest indices 40, 9, 30)", 41, 40, 9, 30},
        {"a first output's highest index of -1 with the others full", 10, 9, -1, 9},
        {"every highest index -1", 1, -1, -1, -1},
    }};
    for (const Call &c : calls) {
        note_call(c.name);
        Arrays a(c.n);
        a.input = mixed_inputs(c.n, 1);
        const trelix_bool r = call(routine, a.input.data(), c.input_high, a.values.data(), c.values_high,
                                   a.doubles.data(), c.doubles_high);
        if (r != 1) {
            return fail(format("%s returned %u (0x%02x), expected 1", c.name, r, r));
        }
    }
    return pass(
        format("1 from %zu complete calls, an empty one among them; only the low byte read", calls.size()));
}

// --- empty and absent arrays ----------------------------------------------

Outcome empty_arrays(Routine routine, bool /*quick*/)
{
    // Zero bytes of guarded memory: an address on an inaccessible page.
    const GuardedMemory none_in(0);
    const GuardedMemory none_values(0);
    const GuardedMemory none_doubles(0);
    const auto *in = reinterpret_cast<const std::int32_t *>(none_in.begin());
    auto *v = reinterpret_cast<float *>(none_values.begin());
    auto *d = reinterpret_cast<float *>(none_doubles.begin());
    watch(0, {"input", reinterpret_cast<std::uintptr_t>(in), 4, -1, false});
    watch(1, {"values", reinterpret_cast<std::uintptr_t>(v), 4, -1, false});
    watch(2, {"doubles", reinterpret_cast<std::uintptr_t>(d), 4, -1, false});

    note_call("every highest index -1, every address null");
    call(routine, nullptr, -1, nullptr, -1, nullptr, -1);
    note_call("every highest index -1, every address on an inaccessible page");
    call(routine, in, -1, v, -1, d, -1);
    Arrays full(10);
    full.input = mixed_inputs(10, 2);
    struct Case {
        const char *name;
        float *values;
    };
    for (const Case &c :
         {Case{"a first output's highest index of -1 on an inaccessible page, the others full", v},
          Case{"a first output's highest index of -1 and a null address, the others full", nullptr}}) {
        note_call(c.name);
        call(routine, full.input.data(), 9, c.values, -1, full.doubles.data(), 9);
        for (std::size_t i = 0; i < full.doubles.size(); ++i) {
            if (bits_of(full.doubles[i]) != unwritten) {
                return fail(format("%s: doubles[%zu] was written, with %s", c.name, i,
                                   float_text(bits_of(full.doubles[i])).c_str()));
            }
        }
    }
    forget_regions();
    return pass(
        "nothing read or written with highest indices of -1, with null addresses and with inaccessible "
        "ones");
}

// --- overlap ----------------------------------------------------------------

Outcome overlap(Routine routine, bool /*quick*/)
{
    for (const std::size_t n : {std::size_t{8}, std::size_t{1001}}) {
        const auto half = static_cast<std::ptrdiff_t>(n / 2);
        const std::vector<std::int32_t> inputs = mixed_inputs(n, static_cast<std::uint32_t>(n));
        const Arrays own = alone(routine, inputs);
        for (const bool on_values : {true, false}) {
            for (const std::ptrdiff_t offset : {std::ptrdiff_t{0}, std::ptrdiff_t{1}, std::ptrdiff_t{-1},
                                                std::ptrdiff_t{3}, std::ptrdiff_t{-3}, half, -half}) {
                const std::string scene = format("%s on the input at %+td elements, %zu elements each",
                                                 on_values ? "values" : "doubles", offset, n);
                note_call(scene.c_str());
                // The input in the middle of three times its size, the output
                // on it at the offset, the other output apart.
                std::vector<std::uint32_t> shared(3 * n, unwritten);
                std::memcpy(&shared[n], inputs.data(), n * sizeof(std::int32_t));
                const std::vector<std::uint32_t> on_entry = shared;
                std::vector<float> apart(n, std::bit_cast<float>(unwritten));
                const auto high = static_cast<std::int32_t>(n - 1);
                const auto at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + offset);
                const auto *in = reinterpret_cast<const std::int32_t *>(&shared[n]);
                auto *out = reinterpret_cast<float *>(&shared[at]);
                float *values = on_values ? out : apart.data();
                float *doubles = on_values ? apart.data() : out;
                call(routine, in, high, values, high, doubles, high);
                if (std::string wrong = differs_from(own, values, doubles); !wrong.empty()) {
                    return fail_in(scene, wrong);
                }
                for (std::size_t i = 0; i < shared.size(); ++i) {
                    if ((i < at || i >= at + n) && shared[i] != on_entry[i]) {
                        return fail(format("%s: the word %td elements from the input's start, outside both "
                                           "outputs, was written",
                                           scene.c_str(),
                                           static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(n)));
                    }
                }
            }
        }
    }
    return pass("either output on the input at offsets either way: as if the input had been copied on entry");
}

// --- bounds and short arrays ----------------------------------------------

// An array of n elements in guarded memory, flush against the page above it
// or the page below it.
template <typename T> struct Guarded {
    Guarded(std::size_t n, bool flush_end) : memory(n * sizeof(T))
    {
        data = flush_end ? memory.flush_end<T>(n) : reinterpret_cast<T *>(memory.begin());
    }
    GuardedMemory memory;
    T *data;
};

struct GuardedCall {
    GuardedCall(std::size_t input_n, std::size_t values_n, std::size_t doubles_n, bool flush_end)
        : input(input_n, flush_end), values(values_n, flush_end), doubles(doubles_n, flush_end)
    {
        const std::vector<std::int32_t> mixed = mixed_inputs(input_n, 3);
        std::copy(mixed.begin(), mixed.end(), input.data);
        input.memory.make_read_only();
        std::fill(values.data, values.data + values_n, std::bit_cast<float>(unwritten));
        std::fill(doubles.data, doubles.data + doubles_n, std::bit_cast<float>(unwritten));
        watch(0, {"input", reinterpret_cast<std::uintptr_t>(input.data), 4, high(input_n), true});
        watch(1, {"values", reinterpret_cast<std::uintptr_t>(values.data), 4, high(values_n), false});
        watch(2, {"doubles", reinterpret_cast<std::uintptr_t>(doubles.data), 4, high(doubles_n), false});
    }
    static std::int32_t high(std::size_t n) { return static_cast<std::int32_t>(n) - 1; }
    Guarded<std::int32_t> input;
    Guarded<float> values;
    Guarded<float> doubles;
};

Outcome bounds(Routine routine, bool /*quick*/)
{
    for (const bool flush_end : {true, false}) {
        for (const std::size_t n : {std::size_t{1}, std::size_t{5}, std::size_t{8}, std::size_t{33},
                                    std::size_t{1001}, std::size_t{4099}}) {
            const std::string scene = format("%zu element%s, each array flush against the page %s it", n,
                                             n == 1 ? "" : "s", flush_end ? "above" : "below");
            note_call(scene.c_str());
            GuardedCall c(n, n, n, flush_end);
            const Arrays own = alone(routine, std::vector<std::int32_t>(c.input.data, c.input.data + n));
            const auto high = static_cast<std::int32_t>(n - 1);
            call(routine, c.input.data, high, c.values.data, high, c.doubles.data, high);
            if (std::string wrong = differs_from(own, c.values.data, c.doubles.data); !wrong.empty()) {
                return fail_in(scene, wrong);
            }
        }
    }
    forget_regions();
    return pass("no access past any array, the input on read-only pages, from 1 to 4099 elements");
}

Outcome short_arrays(Routine routine, bool /*quick*/)
{
    struct Case {
        const char *name;
        std::size_t input;
        std::size_t values;
        std::size_t doubles;
    };
    const std::array<Case, 4> cases = {{
        {"input 5 of 10", 5, 10, 10},
        {"doubles 3 of 10", 10, 10, 3},
        {"input 6 and doubles 4 of 20", 6, 20, 4},
        {"input empty of 10", 0, 10, 10},
    }};
    std::string what;
    for (const Case &k : cases) {
        note_call(k.name);
        GuardedCall c(k.input, k.values, k.doubles, true);
        const trelix_bool r = call(routine, c.input.data, GuardedCall::high(k.input), c.values.data,
                                   GuardedCall::high(k.values), c.doubles.data, GuardedCall::high(k.doubles));
        std::size_t written = 0;
        while (written < k.values && bits_of(c.values.data[written]) != unwritten) {
            ++written;
        }
        what += format("%s%s: %zu converted, result %u", what.empty() ? "" : "; ", k.name, written, r);
    }
    forget_regions();
    return {Status::note, "no access out of bounds; the rest is the library's choice: " + what};
}

// --- the calling convention -------------------------------------------------

// The program's call through machine_call, with the state before set, and
// what the routine gives for its 501 elements alone.
struct MachineCall {
    MachineCall(Routine routine, std::vector<std::int32_t> inputs)
        : call(1001), own(alone(routine, std::vector<std::int32_t>(inputs.begin(), inputs.begin() + 501)))
    {
        call.input = std::move(inputs);
        call.values.resize(501);
        call.doubles.resize(501);
        for (std::size_t i = 0; i < MACHINE_KEPT; ++i) {
            before.kept[i] =
                static_cast<std::uintptr_t>(0x5A5A5A5A5A5A5A5AULL ^ (0x0101010101010101ULL * (i + 1)));
        }
        std::uint64_t k = 0;
        for (auto &vector : before.vector) {
            ++k;
            vector[0] = 0x3C3C3C3C3C3C3C3CULL ^ (0x0101010101010101ULL * k);
            vector[1] = 0xC3C3C3C3C3C3C3C3ULL ^ (0x0101010101010101ULL * k);
        }
        set_rounding(before, 0, false);
    }
    // On 64-bit processors a 32-bit argument's register has an undefined
    // upper half: it is set, so that a routine that reads it shows.
    void run(Routine routine, std::uint32_t misalignment = 0)
    {
        const std::uintptr_t upper = sizeof(std::uintptr_t) > 4 ? ~std::uintptr_t{0} << 31 << 1 : 0;
        const std::array<std::uintptr_t, 6> arguments = {word_of(call.input.data()),   upper | 1000U,
                                                         word_of(call.values.data()),  upper | 500U,
                                                         word_of(call.doubles.data()), upper | 500U};
        std::fill(call.values.begin(), call.values.end(), std::bit_cast<float>(unwritten));
        std::fill(call.doubles.begin(), call.doubles.end(), std::bit_cast<float>(unwritten));
        after = machine_state{};
        machine_call(routine, arguments.data(), misalignment, &before, &after);
    }
    std::string wrong() const { return differs_from(own, call.values.data(), call.doubles.data()); }
    Arrays call;
    Arrays own;
    machine_state before{};
    machine_state after{};
};

Outcome registers_and_stack(Routine routine, bool /*quick*/)
{
    note_call("the program's call from assembly, every callee-saved register set");
    MachineCall m(routine, mixed_inputs(1001, 4));
    m.run(routine);
    for (std::size_t i = 0; i < MACHINE_KEPT; ++i) {
        if (m.after.kept[i] != m.before.kept[i]) {
            return fail(format("%s came back 0x%" PRIxPTR ", the caller had set 0x%" PRIxPTR,
                               machine_kept_names[i], m.after.kept[i], m.before.kept[i]));
        }
    }
#if MACHINE_VECTORS > 0
    for (std::size_t i = 0; i < MACHINE_VECTORS; ++i) {
        // 64-bit ARM keeps only the low half of v8 to v15.
#if defined(__aarch64__)
        const std::size_t halves = 1;
#else
        const std::size_t halves = 2;
#endif
        for (std::size_t h = 0; h < halves; ++h) {
            if (m.after.vector[i][h] != m.before.vector[i][h]) {
                return fail(format("%s came back with %s 0x%016" PRIx64 ", the caller had set 0x%016" PRIx64,
                                   machine_vector_names[i], h == 0 ? "its low half" : "its high half",
                                   m.after.vector[i][h], m.before.vector[i][h]));
            }
        }
    }
#endif
    if (m.after.removed != MACHINE_ARGUMENTS_REMOVED) {
        return fail(format("the routine removed %" PRIuPTR " bytes of arguments from the stack, expected %d "
                           "(stdcall: the callee removes them)",
                           m.after.removed, MACHINE_ARGUMENTS_REMOVED));
    }
#if defined(__i386__) || defined(__x86_64__)
    if ((m.after.flags & direction_flag) != 0) {
        return fail("the direction flag is set after the call");
    }
#endif
    if (std::string wrong = m.wrong(); !wrong.empty()) {
        return fail("the program's call with the upper halves of the 32-bit arguments' registers set: " +
                    wrong);
    }
    std::string kept;
    for (std::size_t i = 0; i < MACHINE_KEPT; ++i) {
        kept += std::string(i == 0 ? "" : ", ") + machine_kept_names[i];
    }
#if MACHINE_VECTORS > 0
    kept += format(", %s to %s", machine_vector_names[0], machine_vector_names[MACHINE_VECTORS - 1]);
#endif
    kept += " kept";
#if defined(__i386__) || defined(__x86_64__)
    kept += "; the direction flag clear";
#endif
    if (MACHINE_ARGUMENTS_REMOVED != 0) {
        kept += "; the 24 bytes of arguments removed";
    }
#if defined(__i386__)
    return pass(kept);
#else
    return pass(kept + "; the same results with the upper halves of the 32-bit arguments' registers set");
#endif
}

// Calls under every rounding mode, with and without flushing to zero; each
// call's state goes to check, which returns a counterexample or nothing.
template <typename Check> Outcome under_every_mode(Routine routine, Check check, const std::string &passed)
{
    std::vector<std::int32_t> inputs = rounding::inputs();
    inputs.resize(1001, (1 << 24) + 1);
    MachineCall m(routine, inputs);
    for (std::size_t mode = 0; mode < mode_names.size(); ++mode) {
        for (const bool flush : {false, true}) {
            const std::string scene =
                format("the caller's rounding %s%s", mode_names[mode], flush ? ", flushing to zero" : "");
            note_call(scene.c_str());
            set_rounding(m.before, mode, flush);
            m.run(routine);
            if (std::string wrong = check(m); !wrong.empty()) {
                return fail_in(scene, wrong);
            }
        }
    }
    return pass(passed);
}

Outcome float_control(Routine routine, bool /*quick*/)
{
    return under_every_mode(
        routine,
        [](const MachineCall &m) -> std::string {
            if (fp_control_of(m.after) != fp_control_of(m.before)) {
                return format("%s came back 0x%" PRIxPTR ", the caller had set 0x%" PRIxPTR, fp_control_name,
                              fp_control_of(m.after), fp_control_of(m.before));
            }
#if defined(__i386__) || defined(__x86_64__)
            if ((m.after.x87_control & 0x0F3FU) != (m.before.x87_control & 0x0F3FU)) {
                return format("the x87 control word came back 0x%04" PRIxPTR
                              ", the caller had set 0x%04" PRIxPTR,
                              m.after.x87_control & 0xFFFFU, m.before.x87_control & 0xFFFFU);
            }
#endif
            return {};
        },
#if defined(__i386__) || defined(__x86_64__)
        "MXCSR and the x87 control word as the caller set them, under every rounding mode");
#else
        "FPCR as the caller set it, under every rounding mode");
#endif
}

Outcome rounding_mode(Routine routine, bool /*quick*/)
{
    return under_every_mode(
        routine, [](const MachineCall &m) { return m.wrong(); },
        "under every rounding mode the caller may set, what the routine gives under round to nearest");
}

#if defined(__i386__)
Outcome stack_alignment(Routine routine, bool /*quick*/)
{
    MachineCall m(routine, mixed_inputs(1001, 8));
    for (const std::uint32_t misalignment : {4U, 8U, 12U}) {
        const std::string scene =
            format("the program's call with the stack %u bytes off a 16-byte boundary", misalignment);
        note_call(scene.c_str());
        m.run(routine, misalignment);
        if (std::string wrong = m.wrong(); !wrong.empty()) {
            return fail_in(scene, wrong);
        }
    }
    return pass("the same results from a stack aligned to 4 bytes only");
}
#endif

// --- state and threads --------------------------------------------------------

Outcome order_of_calls(Routine routine, bool /*quick*/)
{
    constexpr std::size_t n = 4096;
    const std::vector<std::int32_t> first = mixed_inputs(n, 5);
    // The same but for one element, away from the ends.
    std::vector<std::int32_t> second = first;
    second[n / 3] ^= 0x55555;
    const Arrays own_first = alone(routine, first);
    const Arrays own_second = alone(routine, second);
    Arrays a(n);
    Arrays other(n);
    Arrays one(1);
    struct Step {
        const char *name;
        Arrays *arrays;
        const Arrays *own;
    };
    const std::array<Step, 5> steps = {{
        {"a first call", &a, &own_first},
        {"the same arrays again, one input changed", &a, &own_second},
        {"the same arrays with the first inputs again", &a, &own_first},
        {"other arrays with the first inputs", &other, &own_first},
        {"the first arrays with the changed inputs, after a call of one element", &a, &own_second},
    }};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &s = steps[i];
        note_call(s.name);
        if (i == steps.size() - 1) {
            one.call(routine);
        }
        s.arrays->input = s.own->input;
        s.arrays->call(routine);
        if (std::string wrong = differs_from(*s.own, s.arrays->values.data(), s.arrays->doubles.data());
            !wrong.empty()) {
            return fail(format("call %zu of %zu, %s: %s", i + 1, steps.size(), s.name, wrong.c_str()));
        }
    }
    return pass("the same results whatever came before, on the same arrays and on others");
}

// Rounds of calls that every thread starts together; the last thread to
// arrive at a round decides whether there is another. A mutex and a condition
// variable, as GCC 12's std::barrier can hang where waiting on an atomic is
// emulated (mingw-w64).
class Rounds {
public:
    Rounds(unsigned threads, int least, std::chrono::milliseconds least_time)
        : threads_(threads), least_(least), until_(std::chrono::steady_clock::now() + least_time)
    {
    }
    // Waits for every thread; false when the rounds are over.
    bool next()
    {
        std::unique_lock lock(mutex_);
        const int round = started_;
        if (++arrived_ == threads_) {
            arrived_ = 0;
            ++started_;
            more_ = started_ <= least_ || std::chrono::steady_clock::now() < until_;
            changed_.notify_all();
        } else {
            changed_.wait(lock, [&] { return started_ != round; });
        }
        return more_;
    }
    int done() const { return started_ - 1; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned threads_;
    unsigned arrived_ = 0;
    int least_;
    std::chrono::steady_clock::time_point until_;
    int started_ = 0;
    bool more_ = true;
};

Outcome threads(Routine routine, bool quick)
{
    // Calls long enough that they overlap even where waking a thread takes
    // longer than a short call would.
    const unsigned count = std::clamp(processors(), 4U, 8U);
    // At least so many rounds and so long: a busy machine runs fewer calls
    // at once, and so gets more rounds.
    const int least_rounds = quick ? 100 : 1000;
    const auto least_time = std::chrono::milliseconds(quick ? 300 : 1000);
    constexpr std::size_t n = std::size_t{1} << 18;
    constexpr std::size_t sets = 2;
    // Each thread's inputs and what they give alone, worked out first.
    std::vector<Arrays> own;
    for (unsigned t = 0; t < count; ++t) {
        for (std::size_t k = 0; k < sets; ++k) {
            own.push_back(alone(routine, mixed_inputs(n, static_cast<std::uint32_t>(t * sets + k + 100))));
        }
    }
    note_call("threads calling at once");
    std::mutex mutex;
    std::string wrong;
    // Every round's calls start together, so that they overlap however busy
    // the machine is, rather than one thread's running before the next starts.
    Rounds rounds(count, least_rounds, least_time);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < count; ++t) {
        workers.emplace_back([&, t] {
            Arrays a(n);
            bool failed = false;
            for (std::size_t k = 0;; ++k) {
                const Arrays &expected = own[t * sets + k % sets];
                a.input = expected.input;
                if (!rounds.next()) {
                    return;
                }
                if (failed) {
                    continue;
                }
                a.call(routine);
                if (std::string w = differs_from(expected, a.values.data(), a.doubles.data()); !w.empty()) {
                    failed = true;
                    const std::lock_guard lock(mutex);
                    if (wrong.empty()) {
                        wrong = format("thread %u of %u, call %zu: %s", t + 1, count, k + 1, w.c_str());
                    }
                }
            }
        });
    }
    for (std::thread &t : workers) {
        t.join();
    }
    if (!wrong.empty()) {
        return fail(wrong);
    }
    return pass(
        format("%u threads, %d calls each at once on arrays of their own, each got what it would alone",
               count, rounds.done()));
}

// --- speed -------------------------------------------------------------------

Outcome speed(Routine routine, bool quick)
{
    constexpr std::size_t n = 1000000;
    Arrays a(n);
    a.input = mixed_inputs(n, 7);
    const int rounds = quick ? 5 : 30;
    using Clock = std::chrono::steady_clock;
    auto fastest = [&](auto &&work) {
        auto best = Clock::duration::max();
        for (int k = 0; k < rounds; ++k) {
            const auto start = Clock::now();
            work();
            best = std::min(best, Clock::now() - start);
        }
        return std::chrono::duration<double, std::nano>(best).count() / n;
    };
    note_call("10^6 elements, timed");
    const double conv = fastest([&] { a.call(routine); });
    const double copy = fastest([&] {
        std::memcpy(a.values.data(), a.input.data(), n * sizeof(float));
        std::memcpy(a.doubles.data(), a.input.data(), n * sizeof(float));
    });
    return {Status::note,
            format("%.2f ns per element at 10^6 elements; a plain copy of the same bytes %.2f ns "
                   "(%.1fx), the fastest of %d rounds",
                   conv, copy, conv / copy, rounds)};
}

constexpr auto property_list = std::to_array<Property>({
    {"values and doubles", values_and_doubles}, {"result", result}, {"empty and absent arrays", empty_arrays},
        {"overlap", overlap}, {"bounds", bounds}, {"short arrays", short_arrays},
        {"registers and stack", registers_and_stack}, {"floating-point control", float_control},
        {"rounding mode", rounding_mode},
#if defined(__i386__)
        {"stack alignment", stack_alignment},
#endif
        {"order of calls", order_of_calls}, {"threads", threads}, {"speed", speed},
});

} // namespace

std::span<const Property> properties()
{
    return property_list;
}

} // namespace check
