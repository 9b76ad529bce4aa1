// The guarded call against routines that fault, throw or return: a fault is
// thrown as an exception that names it, the faulting instruction and the
// module, and the guard is ready for the next call afterwards.
#include "guarded_call.h"
#include "routines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace {

std::array<int32_t, 3> input = {1000, 1001, 1002};
std::array<float, 3> values{};
std::array<float, 3> doubles{};

std::string faultOf(trelix_test_conv_fn routine)
{
    try {
        GuardedTestConv(routine, input.data(), 2, values.data(), 2, doubles.data(), 2);
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "no exception";
}

void expectConverts()
{
    values = {};
    ASSERT_EQ(GuardedTestConv(routines::converts, input.data(), 2, values.data(), 2, doubles.data(), 2), 1);
    EXPECT_EQ(values, (std::array<float, 3>{1000.5F, 1001.5F, 1002.5F}));
    EXPECT_EQ(doubles, (std::array<float, 3>{-1000, -1001, -1002}));
}

struct Case {
    const char *name;
    trelix_test_conv_fn routine;
    // The system's name for the fault, and what the message says after the
    // module.
    const char *what;
    const char *memory;
};

#if defined(_WIN32)
const Case cases[] = {
    {"write through null", routines::writesNull, "Access violation", " Write of address 0+\\."},
    {"read through null", routines::readsNull, "Access violation", " Read of address 0+\\."},
    {"illegal instruction", routines::illegalInstruction, "Illegal instruction", ""},
    {"division by zero", routines::dividesByZero, "Integer division by zero", ""},
};
const char *const program = "kanvo_guard_test\\.exe";
#else
const Case cases[] = {
    {"write through null", routines::writesNull, "Segmentation fault \\(SIGSEGV\\)",
     " Write of address 0+\\."},
    {"read through null", routines::readsNull, "Segmentation fault \\(SIGSEGV\\)", " Read of address 0+\\."},
    {"illegal instruction", routines::illegalInstruction, "Illegal instruction \\(SIGILL\\)", ""},
    {"division by zero", routines::dividesByZero, "Floating point exception \\(SIGFPE\\)", ""},
};
const char *const program = "kanvo_guard_test";
#endif

TEST(GuardedCall, ReturnsTheRoutinesResultAndLeavesWhatItWrote)
{
    expectConverts();
}

TEST(GuardedCall, AFaultIsThrownWithWhatWhereAndTheModuleAndTheNextCallRuns)
{
    const int digits = 2 * static_cast<int>(sizeof(void *));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = faultOf(c.routine);
        const std::regex form(std::string("^") + c.what + " at address ([0-9A-F]{" + std::to_string(digits) +
                              "}) in module '.*" + program + R"(' \(offset 0x[0-9A-F]+\)\.)" + c.memory +
                              "$");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(message, parts, form)) << message;
        // The address is that of an instruction of the routine itself.
        const auto address = static_cast<std::uintptr_t>(std::strtoull(parts[1].str().c_str(), nullptr, 16));
        const auto routine = reinterpret_cast<std::uintptr_t>(c.routine);
        EXPECT_GE(address, routine) << message;
        EXPECT_LT(address, routine + 64) << message;
        expectConverts();
    }
}

TEST(GuardedCall, AThrowPassesThroughAndTheGuardStillCatchesTheNextFault)
{
    EXPECT_EQ(faultOf(routines::throws), "thrown by the routine");
    EXPECT_NE(faultOf(routines::writesNull).find("Write of address"), std::string::npos);
    expectConverts();
}

#if !defined(_WIN32)
void programsOwn(int /*signal*/) {}

TEST(GuardedCall, TheProgramsOwnFaultHandlersAreBackAfterTheCall)
{
    const std::array<int, 4> signals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
    std::array<struct sigaction, 4> before{};
    struct sigaction own {};
    own.sa_handler = programsOwn;
    sigemptyset(&own.sa_mask);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        ASSERT_EQ(sigaction(signals[i], &own, &before[i]), 0);
    }
    expectConverts();
    faultOf(routines::writesNull);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        struct sigaction now {};
        sigaction(signals[i], &before[i], &now);
        EXPECT_EQ(now.sa_handler, programsOwn) << "signal " << signals[i];
    }
}
#endif

} // namespace
