// Guarded calls on Linux: handlers of the fault signals, installed for the
// call only, jump back to the guard with siglongjmp when the fault is the
// guarded thread's; dladdr names the module. Limits: a routine that overran
// its stack is not caught (the handlers have no stack of their own), and a
// fault of another thread during the call goes to the handler that was there
// before.
#include "guarded_call.h"

#include "fault.h"

#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::array<int, 4> faultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

struct Guard {
    sigjmp_buf resume;
    int signal = 0;
    siginfo_t info{};
    std::uintptr_t instruction = 0;
    guard::Access access = guard::Access::unknown;
};

// The guard of the call running on this thread; static TLS, which a signal
// handler may read.
thread_local Guard *active = nullptr;
std::array<struct sigaction, faultSignals.size()> previous{};

void restorePrevious()
{
    for (std::size_t i = 0; i < faultSignals.size(); ++i) {
        sigaction(faultSignals[i], &previous[i], nullptr);
    }
}

std::uintptr_t instructionOf(const void *context)
{
    const mcontext_t &machine = static_cast<const ucontext_t *>(context)->uc_mcontext;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(machine.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(machine.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(machine.pc);
#else
#error "the instruction pointer of a signal's context is not known on this processor"
#endif
}

guard::Access accessOf(const void *context)
{
#if defined(__x86_64__) || defined(__i386__)
    // Bit 1 of the page fault's error code tells a write from a read.
    const bool write = (static_cast<const ucontext_t *>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    return write ? guard::Access::write : guard::Access::read;
#else
    static_cast<void>(context);
    return guard::Access::unknown;
#endif
}

void onFault(int signal, siginfo_t *info, void *context)
{
    Guard *guard = active;
    if (guard == nullptr) {
        // Another thread's fault: returning runs the instruction again,
        // under the handler that the program had before.
        restorePrevious();
        return;
    }
    active = nullptr;
    guard->signal = signal;
    guard->info = *info;
    guard->instruction = instructionOf(context);
    guard->access = accessOf(context);
    siglongjmp(guard->resume, 1);
}

// The handlers are in place, and the thread marked as guarded, from the
// guard's start to its end, also when the routine throws.
class Installed {
public:
    explicit Installed(Guard &guard)
    {
        struct sigaction action {};
        action.sa_sigaction = onFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < faultSignals.size(); ++i) {
            sigaction(faultSignals[i], &action, &previous[i]);
        }
        active = &guard;
    }
    ~Installed()
    {
        active = nullptr;
        restorePrevious();
    }
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;
};

std::string describe(const Guard &guard)
{
    guard::Fault fault;
    fault.what = std::string(strsignal(guard.signal)) + " (SIG" + sigabbrev_np(guard.signal) + ")";
    fault.instruction = guard.instruction;
    Dl_info module{};
    // The signal's context holds the instruction pointer as a number.
    const auto *instruction =
        reinterpret_cast<const void *>(guard.instruction); // NOLINT(performance-no-int-to-ptr)
    if (dladdr(instruction, &module) != 0 && module.dli_fname != nullptr) {
        fault.module = module.dli_fname;
        fault.moduleBase = reinterpret_cast<std::uintptr_t>(module.dli_fbase);
    }
    if (guard.signal == SIGSEGV || guard.signal == SIGBUS) {
        fault.ofMemory = true;
        fault.access = guard.access;
        fault.address = reinterpret_cast<std::uintptr_t>(guard.info.si_addr);
    }
    return guard::describe(fault);
}

} // namespace

trelix_bool GuardedTestConv(trelix_test_conv_fn Routine, const int32_t *Input, int32_t InputHigh,
                            float *Values, int32_t ValuesHigh, float *Doubles, int32_t DoublesHigh)
{
    Guard guard;
    {
        const Installed installed(guard);
        // The mask is saved and restored with the jump: the fault signal,
        // blocked while its handler runs, is unblocked again.
        if (sigsetjmp(guard.resume, 1) == 0) {
            return Routine(Input, InputHigh, Values, ValuesHigh, Doubles, DoublesHigh);
        }
    }
    throw std::runtime_error(describe(guard));
}
