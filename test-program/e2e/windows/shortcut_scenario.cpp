// A Start menu shortcut, as the installer made it: it leads to the installed
// kanvo.exe, starts it in the program's own folder, and the program it starts
// gives the test run's lines.
#include "driver.h"
#include "scenarios.h"

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

using namespace driver;

namespace {

// The link's target and working folder, read through the shell as Explorer
// reads them.
struct Link {
    std::wstring target;
    std::wstring folder;
};

std::wstring untilNul(const std::wstring &buffer)
{
    return buffer.substr(0, buffer.find(L'\0'));
}

Link readLink(const std::wstring &shortcut)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        throw CheckFailed("COM does not start");
    }
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    Link read;
    std::wstring buffer(MAX_PATH, L'\0');
    const bool loaded = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_IShellLinkW, reinterpret_cast<void **>(&link))) &&
                        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))) &&
                        SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
                        SUCCEEDED(link->GetPath(buffer.data(), MAX_PATH, nullptr, 0));
    if (loaded) {
        read.target = untilNul(buffer);
        buffer.assign(MAX_PATH, L'\0');
        link->GetWorkingDirectory(buffer.data(), MAX_PATH);
        read.folder = untilNul(buffer);
    }
    if (file != nullptr) {
        file->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    CoUninitialize();
    check(loaded, "the shortcut " + narrow(shortcut) + " reads as a link to a file");
    return read;
}

// Windows paths name the same file whatever their case, and a folder with or
// without a closing backslash.
bool samePath(const std::wstring &left, const std::wstring &right)
{
    std::wstring paths[] = {fullPath(left), fullPath(right)};
    for (std::wstring &path : paths) {
        if (path.size() > 3 && path.back() == L'\\') {
            path.pop_back();
        }
    }
    return lstrcmpiW(paths[0].c_str(), paths[1].c_str()) == 0;
}

} // namespace

void scenarios::shortcut(const std::wstring &shortcut, const driver::Subject &kanvo)
{
    const std::wstring &program = kanvo.program;
    const Link link = readLink(shortcut);
    check(samePath(link.target, program),
          "it leads to " + narrow(program) + " (" + narrow(link.target) + ")");
    check(samePath(link.folder, folderOf(program)),
          "it starts the program in its folder (" + narrow(link.folder) + ")");
    check(PathFileExistsW(link.target.c_str()) != FALSE, "the program is there");
    press({link.target, kanvo.design, kanvo.press});
}
