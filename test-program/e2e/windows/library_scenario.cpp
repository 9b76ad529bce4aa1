// A copy of kanvo.exe alone in a folder, without trelix.dll beside it: the
// loader stops it before it shows a window.
#include "driver.h"
#include "scenarios.h"

#include <cstdio>

using namespace driver;

namespace {

// The exit status of a process whose loader found a DLL missing.
constexpr DWORD dllNotFound = 0xC0000135;

} // namespace

void scenarios::withoutLibrary(const std::wstring &kanvo)
{
    std::wstring temporary(MAX_PATH, L'\0');
    temporary.resize(GetTempPathW(MAX_PATH, temporary.data()));
    const std::wstring folder = temporary + L"kanvo-alone-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\kanvo.exe";
    check(CopyFileW(fullPath(kanvo).c_str(), copy.c_str(), FALSE) != FALSE,
          "kanvo.exe copied alone into " + narrow(folder));
    check(GetFileAttributesW((folder + L"\\trelix.dll").c_str()) == INVALID_FILE_ATTRIBUTES,
          "no trelix.dll beside the copy");

    std::optional<DWORD> code;
    std::vector<HWND> windows;
    {
        const Program program(copy);
        code = program.exitCode(startTimeout);
        windows = program.windows();
    }
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    check(code.has_value(), "the copy ends by itself");
    check(windows.empty(), "the copy shows no window");
    std::string hex(16, '\0');
    hex.resize(static_cast<std::size_t>(
        std::snprintf(hex.data(), hex.size(), "0x%08lX", static_cast<unsigned long>(code.value_or(0)))));
    check(*code == dllNotFound,
          "the loader stops the copy for want of a DLL (STATUS_DLL_NOT_FOUND), exit code " + hex);
}
