// Guarded calls on Windows, where GCC has no __try: the guard records where
// it stands (RtlCaptureContext; on 32-bit x86 setjmp), and a vectored
// exception handler, in place for the call only, resumes there when a
// hardware exception is the guarded thread's, as a longjmp would;
// GetModuleHandleExW names the module.
// Limits: the handler runs before any handler of the library's own, so a
// library that means to catch its own access violations (probing memory
// under __try, say) has them reported instead; a stack overflow is not
// caught; software exceptions (RaiseException, C++ throws) pass by.
#include "guarded_call.h"

#include "fault.h"

#include <windows.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

struct Kind {
    DWORD code;
    const char *what;
};

// The hardware exceptions, as the system's documentation names them.
constexpr std::array<Kind, 15> hardwareFaults = {{
    {EXCEPTION_ACCESS_VIOLATION, "Access violation"},
    {EXCEPTION_IN_PAGE_ERROR, "In-page error"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "Misaligned data"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Array bounds exceeded"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "Privileged instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, "Integer overflow"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "Floating-point denormal operand"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "Floating-point division by zero"},
    {EXCEPTION_FLT_INEXACT_RESULT, "Floating-point inexact result"},
    {EXCEPTION_FLT_INVALID_OPERATION, "Invalid floating-point operation"},
    {EXCEPTION_FLT_OVERFLOW, "Floating-point overflow"},
    {EXCEPTION_FLT_STACK_CHECK, "Floating-point stack check"},
    {EXCEPTION_FLT_UNDERFLOW, "Floating-point underflow"},
}};

const Kind *hardwareFault(DWORD code)
{
    for (const Kind &kind : hardwareFaults) {
        if (kind.code == code) {
            return &kind;
        }
    }
    return nullptr;
}

struct Guard {
#if defined(__i386__)
    // On 32-bit x86, Wine's RtlCaptureContext records the stack pointer as a
    // cdecl return would leave it, 4 bytes short of where its own stdcall
    // return leaves it; setjmp's buffer (msvcrt's _JUMP_BUFFER) holds what
    // the code after it expects.
    jmp_buf resume;
#else
    CONTEXT resume{};
#endif
    // Set by the handler before it resumes the context; read after the
    // capture returns, whichever time that is.
    volatile bool faulted = false;
    EXCEPTION_RECORD record{};
};

thread_local Guard *active = nullptr;

LONG CALLBACK onException(EXCEPTION_POINTERS *exception)
{
    Guard *guard = active;
    if (guard == nullptr || hardwareFault(exception->ExceptionRecord->ExceptionCode) == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    active = nullptr;
    guard->record = *exception->ExceptionRecord;
    guard->faulted = true;
    CONTEXT &context = *exception->ContextRecord;
#if defined(__i386__)
    // The registers that longjmp restores, and setjmp's second result.
    static_assert(sizeof guard->resume >= sizeof(_JUMP_BUFFER));
    _JUMP_BUFFER saved;
    std::memcpy(&saved, &guard->resume, sizeof saved);
    context.Ebp = saved.Ebp;
    context.Ebx = saved.Ebx;
    context.Edi = saved.Edi;
    context.Esi = saved.Esi;
    context.Esp = saved.Esp;
    context.Eip = saved.Eip;
    context.Eax = 1;
#else
    context = guard->resume;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The handler is in place, and the thread marked as guarded, from the
// guard's start to its end, also when the routine throws.
class Installed {
public:
    explicit Installed(Guard &guard) : handler_(AddVectoredExceptionHandler(1, onException))
    {
        if (handler_ == nullptr) {
            throw std::runtime_error("AddVectoredExceptionHandler failed, error " +
                                     std::to_string(GetLastError()));
        }
        active = &guard;
    }
    ~Installed()
    {
        active = nullptr;
        RemoveVectoredExceptionHandler(handler_);
    }
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;

private:
    PVOID handler_;
};

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), size,
                        nullptr, nullptr);
    return converted;
}

std::string describe(const EXCEPTION_RECORD &record)
{
    guard::Fault fault;
    fault.what = hardwareFault(record.ExceptionCode)->what;
    fault.instruction = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(record.ExceptionAddress), &module) != FALSE) {
        std::wstring file(MAX_PATH, L'\0');
        DWORD length = 0;
        while ((length = GetModuleFileNameW(module, file.data(), static_cast<DWORD>(file.size()))) ==
               file.size()) {
            file.resize(file.size() * 2);
        }
        file.resize(length);
        fault.module = utf8(file);
        fault.moduleBase = reinterpret_cast<std::uintptr_t>(module);
    }
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
        record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) {
        // The first parameter is 0 for a read, 1 for a write and 8 for an
        // execution that data execution prevention stopped.
        fault.ofMemory = true;
        switch (record.ExceptionInformation[0]) {
        case 0:
            fault.access = guard::Access::read;
            break;
        case 1:
            fault.access = guard::Access::write;
            break;
        case 8:
            fault.access = guard::Access::execute;
            break;
        default:
            break;
        }
        fault.address = record.ExceptionInformation[1];
    }
    return guard::describe(fault);
}

// The capture and the call in a frame of their own, which the resumed
// context returns into; nothing in it changes after the capture but what the
// handler writes through guard.
[[gnu::noinline]] bool callOrResume(Guard &guard, trelix_test_conv_fn routine, const int32_t *input,
                                    int32_t inputHigh, float *values, int32_t valuesHigh, float *doubles,
                                    int32_t doublesHigh, trelix_bool &result)
{
#if defined(__i386__)
    if (setjmp(guard.resume) != 0) {
        return false;
    }
#else
    RtlCaptureContext(&guard.resume);
    if (guard.faulted) {
        return false;
    }
#endif
    result = routine(input, inputHigh, values, valuesHigh, doubles, doublesHigh);
    return true;
}

} // namespace

trelix_bool GuardedTestConv(trelix_test_conv_fn Routine, const int32_t *Input, int32_t InputHigh,
                            float *Values, int32_t ValuesHigh, float *Doubles, int32_t DoublesHigh)
{
    Guard guard;
    trelix_bool result = 0;
    bool returned = false;
    {
#if defined(__i386__)
        // Exception handlers that the routine registered in the thread's
        // chain, at fs:[0], stay there when the context is resumed; the chain
        // is put back as it was. (NtCurrentTeb's read of fs trips GCC's
        // array bounds check, hence the instructions themselves.)
        void *chain = nullptr;
        asm volatile("movl %%fs:0, %0" : "=r"(chain));
#endif
        const Installed installed(guard);
        returned =
            callOrResume(guard, Routine, Input, InputHigh, Values, ValuesHigh, Doubles, DoublesHigh, result);
#if defined(__i386__)
        asm volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
#endif
    }
    if (!returned) {
        throw std::runtime_error(describe(guard.record));
    }
    return result;
}
