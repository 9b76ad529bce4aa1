// A test_conv of someone else's, under Trelix's file name and soname, that
// behaves in one of the ways Kanvo must show as they are, chosen by the macro
// that the build defines:
//   RETURNS_FALSE  returns false and writes nothing;
//   FRACTIONAL     writes each input's quarter and eighth, and returns true;
//   THROWS_ONCE    throws std::runtime_error on its first call;
//   FAULTS_ONCE    writes through a null pointer on its first call;
// the last two convert as Trelix does on every later call. It declares the
// routine itself, as a library built without trelix.h would: trelix.h says
// that test_conv throws nothing, which this one does.
#include <cstdint>
#include <stdexcept>

#if defined(_WIN32)
#define OTHER_EXPORT __declspec(dllexport)
#else
#define OTHER_EXPORT __attribute__((visibility("default")))
#endif
#if defined(__i386__)
#define OTHER_CALL __attribute__((stdcall))
#else
#define OTHER_CALL
#endif

namespace {

[[maybe_unused]] bool called = false;
// Read at run time, so that the compiler cannot see the fault coming.
[[maybe_unused]] float *volatile nowhere = nullptr;

[[maybe_unused]] std::uint8_t convert(const std::int32_t *input, float *values, std::int32_t values_high,
                                      float *doubles)
{
    for (std::int32_t i = 0; i <= values_high; ++i) {
        values[i] = static_cast<float>(input[i]);
        doubles[i] = static_cast<float>(static_cast<std::int32_t>(2U * static_cast<std::uint32_t>(input[i])));
    }
    return 1;
}

} // namespace

// test_conv's own signature, whichever behaviour leaves the outputs unwritten.
// NOLINTBEGIN(readability-non-const-parameter)
extern "C" OTHER_EXPORT std::uint8_t OTHER_CALL test_conv(const std::int32_t *input, std::int32_t input_high,
                                                          float *values, std::int32_t values_high,
                                                          float *doubles, std::int32_t doubles_high)
// NOLINTEND(readability-non-const-parameter)
{
    static_cast<void>(input_high);
    static_cast<void>(doubles_high);
#if defined(RETURNS_FALSE)
    static_cast<void>(input);
    static_cast<void>(values);
    static_cast<void>(values_high);
    static_cast<void>(doubles);
    return 0;
#elif defined(FRACTIONAL)
    for (std::int32_t i = 0; i <= values_high; ++i) {
        values[i] = static_cast<float>(input[i]) / 4;
        doubles[i] = static_cast<float>(input[i]) / 8;
    }
    return 1;
#elif defined(THROWS_ONCE)
    if (!called) {
        called = true;
        throw std::runtime_error("test_conv is not ready on its first call");
    }
    return convert(input, values, values_high, doubles);
#elif defined(FAULTS_ONCE)
    if (!called) {
        called = true;
        *nowhere = 1;
    }
    return convert(input, values, values_high, doubles);
#else
#error "the build names none of the behaviours"
#endif
}
