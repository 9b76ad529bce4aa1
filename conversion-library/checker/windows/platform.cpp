// The system's part of trelix-check on Windows: LoadLibraryW, and each
// property in a fresh run of the checker itself (Windows has no fork), with a
// hidden option, whose standard output carries the outcome back. A vectored
// handler there reports a hardware exception, with the module whose code
// raised it, before any frame of the routine's can see it.
#include "platform.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

namespace platform {

namespace {

// Asks for the size first, then converts. The length -1 makes the size count the terminator, which
// the resize drops: "ab" gives 3, then 2 characters. If the conversion fails, the size is 0 and
// the single placeholder character is dropped, leaving an empty string.
std::string utf8_of(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// The reverse of utf8_of, with the same handling of the terminator and of failure.
std::wstring wide_of(const std::string &text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    out.resize(out.size() - 1);
    return out;
}

std::string system_words(DWORD error)
{
    wchar_t *text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores the address of a buffer of its own
    // in text, hence the cast and the LocalFree. Where the system has no message, text stays null
    // and the number stands in for it.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string words = text != nullptr ? utf8_of(text) : "error " + std::to_string(error);
    LocalFree(text);
    // System messages end in a line break, which would otherwise fall before the error number.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) {
        words.pop_back();
    }
    return words + " (error " + std::to_string(error) + ")";
}

std::wstring module_file(HMODULE module)
{
    // Large enough for the longest path Windows allows, beyond MAX_PATH. A null module means the
    // running executable, which is how run_isolated finds the checker to start.
    std::array<wchar_t, 32768> path{};
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    return {path.data(), n};
}

// An argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring &argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quotation mark: there each is doubled and one more
        // escapes the mark, so one backslash and a mark become three and the mark. Before another
        // character they stay as they are.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Doubled, or a trailing backslash, as in C:\dir\, would escape the closing quotation mark and
    // run this argument into the next.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Null means that the exception is not one to report, and on_exception then passes it on.
const char *exception_name(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "misaligned data";
    case EXCEPTION_IN_PAGE_ERROR:
        return "in-page error";
    default:
        return nullptr;
    }
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS *pointers)
{
    const EXCEPTION_RECORD &record = *pointers->ExceptionRecord;
    const char *name = exception_name(record.ExceptionCode);
    if (name == nullptr) {
        // Software exceptions, C++ ones among them, may be the routine's own business.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    check::CrashText text;
    // Begins with the word and space that decode looks for, since the parent reads this text in
    // place of an encoded outcome.
    text.add("FAIL the routine crashed: exception ").hex(record.ExceptionCode).add(" (").add(name).add(")");
    // The module's name in UTF-8, as the rest of the report, converted into
    // buffers of the handler's own: the heap may be what the routine broke.
    HMODULE module = nullptr;
    std::array<wchar_t, MAX_PATH> wide{};
    // A UTF-16 unit takes at most three bytes in UTF-8, so four for each leaves room for the
    // terminator too.
    std::array<char, std::size_t{4} * MAX_PATH> file{};
    // UNCHANGED_REFCOUNT means there is no reference to release. If a step fails, as when the
    // address lies in no module, the report merely leaves the name out.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(record.ExceptionAddress), &module) != 0 &&
        GetModuleFileNameW(module, wide.data(), static_cast<DWORD>(wide.size())) != 0 &&
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, file.data(), static_cast<int>(file.size()), nullptr,
                            nullptr) != 0) {
        text.add(" in ").add(file.data());
    }
    text.add(" at ").hex(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress));
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        // For an access violation the system gives the kind of access first (0 a read, 1 a write,
        // 8 an execution), then the address accessed.
        const ULONG_PTR kind = record.ExceptionInformation[0];
        text.add(kind == 1 ? ", a write at " : kind == 8 ? ", an execution at " : ", a read at ");
        text.place(record.ExceptionInformation[1], kind == 1);
    } else {
        text.add(", ").place(0, false);
    }
    text.add("\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.text(), static_cast<DWORD>(text.size()), &written,
              nullptr);
    // Ends the process at once, so neither the routine's own handlers nor any destructor runs
    // after the report.
    TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

std::vector<std::string> arguments(int /*argc*/, char ** /*argv*/)
{
    int count = 0;
    // Taken from the wide command line, since argv is in the system's code page and could lose
    // characters of a file name.
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        out.push_back(utf8_of(wide[i]));
    }
    LocalFree(wide);
    return out;
}

bool load(const std::string &name, Library &library, std::string &error)
{
    // No dialog box for a missing dependency: the error comes back here.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryW(wide_of(name).c_str());
    if (module == nullptr) {
        error = "cannot load " + name + ": " + system_words(GetLastError());
        return false;
    }
    FARPROC symbol = GetProcAddress(module, "test_conv");
    if (symbol == nullptr) {
        error = name + " has no test_conv: " + system_words(GetLastError());
        return false;
    }
    // The module is never freed here, so the routine stays valid for the rest of the process. The
    // step through void (*)() is the form that compilers accept without a warning for a cast
    // between function types.
    library.routine = reinterpret_cast<trelix_test_conv_fn>(reinterpret_cast<void (*)()>(symbol));
    library.file = utf8_of(module_file(module).c_str());
    return true;
}

check::Outcome run_isolated(std::size_t index, const Invocation &invocation, const Library & /*library*/)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (CreatePipe(&read_end, &write_end, &inherit, 0) == 0) {
        return {check::Status::fail, "no pipe for the property's process: " + system_words(GetLastError())};
    }
    // Both ends were created inheritable, but the child needs only the one it writes to.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // Gives, for instance, "C:\t\checker.exe" --property-process 4 --quick "a.dll". The index must
    // mean the same property in both processes, which holds because both run the same executable.
    std::wstring command = quoted(module_file(nullptr)) + L" --property-process " + std::to_wstring(index) +
                           (invocation.quick ? L" --quick " : L" ") + quoted(wide_of(invocation.library));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // A start that fails is tried again: Wine on a busy machine may fail one
    // with an internal error, which says nothing of the routine.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 3 && started == 0; ++attempt) {
        if (attempt > 0) {
            Sleep(200);
        }
        // CreateProcessW may write to the command line it is given, so it gets the string's own
        // buffer.
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &process);
        // Saved at once, because a later call such as CloseHandle may replace it; it is used only
        // if no attempt succeeded.
        start_error = GetLastError();
    }
    // The parent's copy must go before the reading starts: while any write end is open, ReadFile
    // waits for more and reader.join would not return.
    CloseHandle(write_end);
    if (started == 0) {
        CloseHandle(read_end);
        return {check::Status::fail, "no process for the property: " + system_words(start_error)};
    }
    // The pipe is read on a thread of its own, so that a hung property is
    // ended at its time limit while the pipe is still open.
    std::string received;
    std::thread reader([&] {
        std::array<char, 4096> buffer{};
        DWORD n = 0;
        while (ReadFile(read_end, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) != 0 &&
               n > 0) {
            received.append(buffer.data(), n);
        }
    });
    // In milliseconds: 600,000 for a quick run and 14,400,000 for a full one, both well within a
    // DWORD.
    const DWORD limit = static_cast<DWORD>(check::time_limit_seconds(invocation.quick)) * 1000U;
    const bool timed_out = WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT;
    if (timed_out) {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only requests the end; the wait makes sure of it before the pipe is
        // drained and the status read.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    // The reader appends to received without a lock, so the string may be read only after this.
    reader.join();
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(read_end);
    // Tested before the output, so whatever a hung process had already written is ignored.
    if (timed_out) {
        return {check::Status::fail, check::timed_out_text(invocation.quick)};
    }
    if (!received.empty()) {
        return check::decode(received);
    }
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "0x%08lx", static_cast<unsigned long>(status));
    return {check::Status::fail, std::string("the property's process ended with status ") + code.data() +
                                     " and no result: the routine ended the process"};
}

int run_child(std::size_t index, const Library &library, bool quick)
{
    // SEM_NOGPFAULTERRORBOX keeps a crash from opening a dialog that would hold the process until
    // its time limit.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // The 1 puts the handler first in the list, ahead of those registered earlier.
    AddVectoredExceptionHandler(1, on_exception);
    const std::string line = check::encode(check::properties()[index].run(library.routine, quick));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
              nullptr);
    // Zero even for a failed property: the outcome travels in the line, and the parent looks at
    // the exit status only when no output came.
    return 0;
}

} // namespace platform

namespace check {

unsigned processors()
{
    // hardware_concurrency returns 0 when the number is unknown.
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace check
