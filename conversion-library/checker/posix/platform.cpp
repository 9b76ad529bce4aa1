// The system's part of trelix-check on POSIX: dlopen, and each property in a
// forked child whose fault handlers write the crash report to the pipe that
// also carries its outcome, then end it by the same signal.
#include "platform.h"

#include <dlfcn.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Runs each property in a forked child and brings its outcome back over a pipe. run_isolated forks
// after load has mapped the library, so the child inherits the routine's address; it sets
// report_fd, installs the handlers and writes either the encoded Outcome or, from on_fault, a
// crash report. The parent reads until the pipe closes or the time limit passes, reaps the child,
// and judges by the text received or else by the wait status.
int report_fd = -1;

constexpr std::array<int, 6> fatal_signals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// Carries on after a partial write and retries when a signal interrupts. Any other error drops the
// rest silently, as the child has no second channel to report on. It calls nothing but write,
// which a signal handler may use.
void write_all(int fd, const char *text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, text, size);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The report starts with FAIL because the parent passes it to check::decode just like an ordinary
// outcome.
void on_fault(int signal, siginfo_t *info, void *context)
{
    check::CrashText text;
    text.add("FAIL the routine crashed: signal ").dec(signal).add(" (SIG").add(sigabbrev_np(signal)).add(")");
    if (signal == SIGSEGV || signal == SIGBUS) {
        bool write = false;
#if defined(__x86_64__)
        // Bit 1 of the page fault's error code tells a write from a read.
        write = (static_cast<ucontext_t *>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
        text.add(write ? ", a write at " : ", a read at ");
#else
        static_cast<void>(context);
        text.add(", an access at ");
#endif
        text.place(reinterpret_cast<std::uintptr_t>(info->si_addr), write);
    } else {
        text.place(0, false);
    }
    text.add("\n");
    write_all(report_fd, text.text(), text.size());
    ::signal(signal, SIG_DFL);
    // The signal stays blocked while its own handler runs, so this one is delivered when on_fault
    // returns. With the default action back in place it ends the child instead of entering the
    // handler again.
    raise(signal);
}

void watch_faults()
{
    // Its own stack, so that a routine that overran its stack is reported too.
    static std::array<char, std::size_t{64} * 1024> alternate{};
    // sigaltstack applies to the calling thread only, while the handlers set below serve the whole
    // process. The array is static because the stack has to outlive this function.
    stack_t stack{};
    stack.ss_sp = alternate.data();
    stack.ss_size = alternate.size();
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int s : fatal_signals) {
        sigaction(s, &action, nullptr);
    }
}

} // namespace

std::vector<std::string> arguments(int argc, char **argv)
{
    return {argv, argv + argc};
}

bool load(const std::string &name, Library &library, std::string &error)
{
    // RTLD_NOW resolves every function the library needs here, so a missing one is a load error
    // and not a crash in the middle of a property. The handle is never closed, which keeps routine
    // valid until the process ends.
    void *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = "cannot load " + name + ": " + dlerror();
        return false;
    }
    void *symbol = dlsym(handle, "test_conv");
    if (symbol == nullptr) {
        // dlerror returns null when the symbol was found but its value is null, hence the second
        // wording.
        const char *why = dlerror();
        error = name + " has no test_conv: " + (why != nullptr ? why : "the symbol is null");
        return false;
    }
    library.routine = reinterpret_cast<trelix_test_conv_fn>(symbol);
    Dl_info info{};
    // Asks which file the symbol really came from, since a bare name is searched for by the
    // loader. If realpath fails, the loader's own path is kept.
    if (dladdr(symbol, &info) != 0 && info.dli_fname != nullptr) {
        std::array<char, PATH_MAX> resolved{};
        library.file =
            realpath(info.dli_fname, resolved.data()) != nullptr ? resolved.data() : info.dli_fname;
    } else {
        library.file = name;
    }
    return true;
}

check::Outcome run_isolated(std::size_t index, const Invocation &invocation, const Library &library)
{
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) {
        return {check::Status::fail,
                std::string("no pipe for the property's process: ") + std::strerror(errno)};
    }
    // Empties the stdio buffers, or the child would inherit a copy of pending output that could be
    // printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return {check::Status::fail, std::string("no process for the property: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        close(ends[0]);
        // Set before the handlers are installed, as on_fault writes to it.
        report_fd = ends[1];
        watch_faults();
        const std::string line =
            check::encode(check::properties()[index].run(library.routine, invocation.quick));
        write_all(report_fd, line.data(), line.size());
        // Skips exit handlers, static destructors and stdio flushing, which belong to the parent's
        // copy of the program.
        _exit(0);
    }
    // While the parent held this end open, read would never report the end of the pipe, even after
    // the child had gone.
    close(ends[1]);
    std::string received;
    std::array<char, 4096> buffer{};
    bool timed_out = false;
    for (;;) {
        pollfd ready{ends[0], POLLIN, 0};
        // The limit is in milliseconds and covers one wait; it starts anew after an interruption
        // or after data arrives.
        const int polled = poll(&ready, 1, check::time_limit_seconds(invocation.quick) * 1000);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled == 0) {
            timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(ends[0], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        received.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    // Reaps the child on every path, the killed one included, so that none is left as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) {
        return {check::Status::fail, check::timed_out_text(invocation.quick)};
    }
    // Looked at before the wait status: a child that crashed has both, and its text says more than
    // the signal number.
    if (!received.empty()) {
        return check::decode(received);
    }
    // Reached when a signal ended the child before it wrote anything, for instance one that has no
    // handler here.
    if (WIFSIGNALED(status)) {
        return {check::Status::fail, std::string("the routine crashed: signal ") +
                                         std::to_string(WTERMSIG(status)) + " (SIG" +
                                         sigabbrev_np(WTERMSIG(status)) + ")"};
    }
    return {check::Status::fail, "the property's process ended with status " +
                                     std::to_string(WEXITSTATUS(status)) + " and no result"};
}

} // namespace platform

namespace check {

// The processors this process may run on, which taskset or a container may
// make fewer than the machine's.
unsigned processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    // Never 0, since values_and_doubles starts one worker per processor and would check no chunk
    // without any.
    return 1;
}

} // namespace check
