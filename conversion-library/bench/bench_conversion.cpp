// Measures test_conv against two baselines at each size, in one run:
//   literal - the routine as first described: a fresh copy of the whole input,
//             then one scalar loop, built with the same compiler and flags;
//   floor   - the memory traffic alone: the input read once and two 32-bit
//             outputs written, with no conversion, once with ordinary and once
//             with streaming stores.
// Sizes run one after the other, so the arrays of one size are allocated once,
// shared by every variant and freed before the next size's. Within a size the
// variants take turns, round after round, so that whatever else the machine
// does hits them alike; the report keeps each variant's best round.
#include "trelix.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::array<std::int32_t, 4> sizes = {501, 10'000, 1'000'000, 100'000'000};
constexpr int rounds = 20;
constexpr double seconds_a_round = 0.02;

struct FreeDeleter {
    void operator()(void *p) const noexcept { std::free(p); }
};

// Cache-line aligned, and every page touched up front so that no variant pays
// for the first touch.
template <typename T> std::unique_ptr<T[], FreeDeleter> allocate(std::size_t n)
{
    constexpr std::size_t line = 64;
    const std::size_t bytes = (n * sizeof(T) + line - 1) / line * line;
    std::unique_ptr<T[], FreeDeleter> p(static_cast<T *>(std::aligned_alloc(line, bytes)));
    if (!p) {
        std::abort();
    }
    std::memset(p.get(), 0, bytes);
    return p;
}

struct Arrays {
    explicit Arrays(std::int32_t n)
        : n(n), input(allocate<std::int32_t>(n)), values(allocate<float>(n)), doubles(allocate<float>(n))
    {
        // Values of every magnitude, so that most conversions round.
        std::uint32_t x = 0x12345678U;
        for (std::int32_t i = 0; i < n; ++i) {
            x = x * 1664525U + 1013904223U;
            input[i] = static_cast<std::int32_t>(x);
        }
    }

    std::int32_t n;
    std::unique_ptr<std::int32_t[], FreeDeleter> input;
    std::unique_ptr<float[], FreeDeleter> values;
    std::unique_ptr<float[], FreeDeleter> doubles;
};

Arrays &arrays_of_size(std::int32_t n)
{
    static std::unique_ptr<Arrays> current;
    if (!current || current->n != n) {
        current.reset();
        current = std::make_unique<Arrays>(n);
    }
    return *current;
}

[[gnu::noinline]] trelix_bool literal_conv(const std::int32_t *input, std::int32_t input_high, float *values,
                                           std::int32_t values_high, float *doubles,
                                           std::int32_t /*doubles_high*/)
{
    const std::vector<std::int32_t> copy(input, input + input_high + 1);
    for (std::int32_t i = 0; i <= values_high; ++i) {
        values[i] = static_cast<float>(copy[i]);
        doubles[i] = static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(copy[i]) * 2U));
    }
    return 1;
}

// The floor has test_conv's own loop shape (AVX2, two blocks a round, the
// remainder as one overlapping vector) without the conversion, so that it
// bounds the traffic rather than a weaker loop.
[[gnu::target("avx2")]] inline __m256i floor_load(const std::int32_t *input, std::size_t i)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(input + i));
}

[[gnu::target("avx2")]] inline void floor_store(float *values, float *doubles, std::size_t i, __m256i x)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(values + i), x);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(doubles + i), x);
}

[[gnu::noinline, gnu::target("avx2")]] void floor_plain(const std::int32_t *input, float *values,
                                                        float *doubles, std::size_t n)
{
    const __m256i last = floor_load(input, n - 8);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i low = floor_load(input, i);
        const __m256i high = floor_load(input, i + 8);
        floor_store(values, doubles, i, low);
        floor_store(values, doubles, i + 8, high);
    }
    if (i + 8 <= n) {
        floor_store(values, doubles, i, floor_load(input, i));
    }
    floor_store(values, doubles, n - 8, last);
}

// The arrays are 64-byte aligned, as streaming stores need.
[[gnu::noinline, gnu::target("avx2")]] void floor_streaming(const std::int32_t *input, float *values,
                                                            float *doubles, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i *>(input + i));
        _mm256_stream_si256(reinterpret_cast<__m256i *>(values + i), x);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(doubles + i), x);
    }
    _mm_sfence();
    for (; i < n; ++i) {
        std::memcpy(values + i, input + i, sizeof(float));
        std::memcpy(doubles + i, input + i, sizeof(float));
    }
}

void finish(benchmark::State &state, const Arrays &a)
{
    state.SetItemsProcessed(state.iterations() * a.n);
    state.SetBytesProcessed(state.iterations() * a.n * 3 * std::int64_t{sizeof(float)});
}

void bm_test_conv(benchmark::State &state)
{
    Arrays &a = arrays_of_size(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        if (test_conv(a.input.get(), a.n - 1, a.values.get(), a.n - 1, a.doubles.get(), a.n - 1) != 1) {
            state.SkipWithError("test_conv returned false");
            break;
        }
        benchmark::ClobberMemory();
    }
    finish(state, a);
}

void bm_literal(benchmark::State &state)
{
    Arrays &a = arrays_of_size(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            literal_conv(a.input.get(), a.n - 1, a.values.get(), a.n - 1, a.doubles.get(), a.n - 1));
        benchmark::ClobberMemory();
    }
    finish(state, a);
}

void bm_floor_plain(benchmark::State &state)
{
    Arrays &a = arrays_of_size(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        floor_plain(a.input.get(), a.values.get(), a.doubles.get(), static_cast<std::size_t>(a.n));
        benchmark::ClobberMemory();
    }
    finish(state, a);
}

void bm_floor_streaming(benchmark::State &state)
{
    Arrays &a = arrays_of_size(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        floor_streaming(a.input.get(), a.values.get(), a.doubles.get(), static_cast<std::size_t>(a.n));
        benchmark::ClobberMemory();
    }
    finish(state, a);
}

} // namespace

int main(int argc, char **argv)
{
    if (!__builtin_cpu_supports("avx2")) {
        std::fputs("trelix_bench: the traffic floor needs AVX2\n", stderr);
        return 1;
    }
    using Variant = void (*)(benchmark::State &);
    const std::array<std::pair<const char *, Variant>, 4> variants = {
        {{"test_conv", bm_test_conv},
         {"literal", bm_literal},
         {"floor_plain", bm_floor_plain},
         {"floor_streaming", bm_floor_streaming}}};
    for (const std::int32_t n : sizes) {
        for (int round = 0; round < rounds; ++round) {
            for (const auto &[name, run] : variants) {
                benchmark::RegisterBenchmark(name, run)->Arg(n)->MinTime(seconds_a_round)->UseRealTime();
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
