// Fuzzes test_conv against the reference model. The three arrays are placed
// anywhere in one arena, so that every way of overlapping occurs, with highest
// indices that are negative, zero, ordinary or larger than the array really is,
// and with null addresses. One arena goes to test_conv, an identical copy to
// the model; any difference in memory or result aborts.
//
// Input: a rounding-mode byte; for the input, values and doubles in turn a kind
// byte, a 16-bit element offset and a 16-bit highest-index field; then the
// arena's contents. Missing bytes read as zero.
#include "reference.h"
#include "trelix.h"

#include <sanitizer/asan_interface.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t arena_elements = 4096;

class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t u16()
    {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8U));
    }
    [[nodiscard]] std::size_t left() const { return size_ - std::min(pos_, size_); }
    [[nodiscard]] const std::uint8_t *rest() const { return data_ + std::min(pos_, size_); }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

struct Placement {
    bool null;
    std::size_t offset; // in elements from the arena's start
    std::int32_t high;

    [[nodiscard]] std::size_t room() const { return arena_elements - offset; }
    [[nodiscard]] std::size_t usable() const
    {
        return !null && high >= 0 ? static_cast<std::size_t>(high) + 1 : 0;
    }
};

// How many elements of each array test_conv converts.
std::size_t converted(const std::array<Placement, 3> &arrays)
{
    return std::min({arrays[0].usable(), arrays[1].usable(), arrays[2].usable()});
}

Placement read_placement(Reader &in)
{
    const std::uint8_t kind = in.byte();
    const std::size_t offset = in.u16() % arena_elements;
    const std::uint16_t field = in.u16();
    switch (kind % 8U) {
    case 0: // a null address, with any highest index from -1 up
        return {true, offset, static_cast<std::int32_t>(field) - 1};
    case 1: // empty: -1, or any other negative index
        return {false, offset, -1 - static_cast<std::int32_t>(field)};
    case 2: // claims far more than any arena holds
        return {false, offset, std::numeric_limits<std::int32_t>::max() - field};
    default:
        return {false, offset, static_cast<std::int32_t>(field % arena_elements)};
    }
}

// test_conv touches elements 0 to n - 1 of each array. A highest index may
// overstate its array's room in the arena only while a shorter array keeps n
// within every array's room; otherwise each highest index is cut down to its
// room.
void fit_arena(std::array<Placement, 3> &arrays)
{
    const std::size_t n = converted(arrays);
    const bool overruns = std::any_of(arrays.begin(), arrays.end(),
                                      [n](const Placement &a) { return !a.null && n > a.room(); });
    if (overruns) {
        for (Placement &a : arrays) {
            a.high = std::min(a.high, static_cast<std::int32_t>(a.room()) - 1);
        }
    }
}

// The arena's contents: the input's remaining bytes, then a pattern of values
// of every magnitude, so that a missed or misplaced write never goes unseen.
std::vector<std::int32_t> read_arena(const Reader &in)
{
    std::vector<std::int32_t> arena(arena_elements);
    const std::size_t given = std::min(in.left(), arena_elements * sizeof(std::int32_t));
    std::memcpy(arena.data(), in.rest(), given);
    for (std::size_t i = (given + sizeof(std::int32_t) - 1) / sizeof(std::int32_t); i < arena_elements; ++i) {
        arena[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * 0x9E3779B9U + 0x7F4A7C15U);
    }
    return arena;
}

struct Call {
    const std::int32_t *input;
    std::int32_t input_high;
    float *values;
    std::int32_t values_high;
    float *doubles;
    std::int32_t doubles_high;
};

Call call_on(std::vector<std::int32_t> &arena, const std::array<Placement, 3> &arrays)
{
    auto *base = reinterpret_cast<unsigned char *>(arena.data());
    const auto at = [base](const Placement &a) {
        return a.null ? nullptr : base + a.offset * sizeof(std::int32_t);
    };
    return {reinterpret_cast<const std::int32_t *>(at(arrays[0])),
            arrays[0].high,
            reinterpret_cast<float *>(at(arrays[1])),
            arrays[1].high,
            reinterpret_cast<float *>(at(arrays[2])),
            arrays[2].high};
}

// Poisons the arena except the first n elements of each array for its life,
// so that AddressSanitizer stops an access past a highest index even where the
// arena has room. Its 8-byte granules leave the element just before an array
// that starts on an odd element open.
class Fence {
public:
    Fence(std::vector<std::int32_t> &arena, const std::array<Placement, 3> &arrays) : arena_(arena)
    {
        ASAN_POISON_MEMORY_REGION(arena_.data(), arena_.size() * sizeof(std::int32_t));
        const std::size_t n = converted(arrays);
        for (const Placement &a : arrays) {
            if (!a.null) {
                ASAN_UNPOISON_MEMORY_REGION(arena_.data() + a.offset, n * sizeof(std::int32_t));
            }
        }
    }
    ~Fence() { ASAN_UNPOISON_MEMORY_REGION(arena_.data(), arena_.size() * sizeof(std::int32_t)); }
    Fence(const Fence &) = delete;
    Fence &operator=(const Fence &) = delete;

private:
    std::vector<std::int32_t> &arena_;
};

// The rounding mode as both units see it: fegetround reads the x87 control
// word, while the SSE conversions follow MXCSR.
std::array<unsigned, 2> rounding_state()
{
#if defined(__SSE__)
    const unsigned sse = _mm_getcsr() & 0x6000U;
#else
    const unsigned sse = 0;
#endif
    return {static_cast<unsigned>(std::fegetround()), sse};
}

[[noreturn]] void fail(const std::array<Placement, 3> &arrays, int mode, const char *what)
{
    std::fprintf(stderr, "test_conv differs from the reference: %s\n", what);
    const char *names[] = {"input", "values", "doubles"};
    for (std::size_t k = 0; k < arrays.size(); ++k) {
        std::fprintf(stderr, "  %-7s %s offset %zu high %d\n", names[k], arrays[k].null ? "null" : "    ",
                     arrays[k].offset, static_cast<int>(arrays[k].high));
    }
    std::fprintf(stderr, "  rounding mode %d\n", mode);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static constexpr std::array<int, 4> modes = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    Reader in(data, size);
    const int mode = modes.at(in.byte() % modes.size());
    std::array<Placement, 3> arrays = {read_placement(in), read_placement(in), read_placement(in)};
    fit_arena(arrays);

    std::vector<std::int32_t> tested = read_arena(in);
    std::vector<std::int32_t> expected = tested;

    const Call e = call_on(expected, arrays);
    const trelix_bool expected_result =
        reference::test_conv(e.input, e.input_high, e.values, e.values_high, e.doubles, e.doubles_high);

    const Call t = call_on(tested, arrays);
    trelix_bool result = 0;
    bool mode_kept = false;
    {
        const Fence fence(tested, arrays);
        std::fesetround(mode);
        const auto before = rounding_state();
        result = test_conv(t.input, t.input_high, t.values, t.values_high, t.doubles, t.doubles_high);
        mode_kept = rounding_state() == before;
        std::fesetround(FE_TONEAREST);
    }

    if (!mode_kept) {
        fail(arrays, mode, "the rounding mode was not restored");
    }
    if (result != expected_result) {
        fail(arrays, mode, "result");
    }
    if (std::memcmp(tested.data(), expected.data(), tested.size() * sizeof(std::int32_t)) != 0) {
        const auto diff = std::mismatch(tested.begin(), tested.end(), expected.begin());
        char what[96];
        std::snprintf(what, sizeof what, "memory, first at arena element %td: %08x instead of %08x",
                      diff.first - tested.begin(), static_cast<unsigned>(*diff.first),
                      static_cast<unsigned>(*diff.second));
        fail(arrays, mode, what);
    }
    return 0;
}
