// Prints the message of the error box that a program shows, for the shared
// harness, which sees Wine's boxes only as pictures: the text of the static
// control (id 0xFFFF, as MessageBox makes it) of the visible dialog whose
// title is the argument, in UTF-8. Exits 1 when no such box is shown.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    std::wstring title;
    HWND box = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM searched)
{
    // EnumWindows hands on the search as a number.
    Search &search = *reinterpret_cast<Search *>(searched); // NOLINT(performance-no-int-to-ptr)
    wchar_t name[64] = {};
    wchar_t title[256] = {};
    GetClassNameW(window, name, 64);
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) != FALSE && std::wstring(name) == L"#32770" && search.title == title) {
        search.box = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: error_box_text TITLE\n");
        return 2;
    }
    Search search;
    const std::string title = argv[1];
    search.title.assign(title.begin(), title.end());
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    if (search.box == nullptr) {
        std::fprintf(stderr, "no box titled %s is shown\n", argv[1]);
        return 1;
    }
    std::wstring text(4096, L'\0');
    text.resize(static_cast<std::size_t>(GetDlgItemTextW(search.box, 0xFFFF, text.data(), 4096)));
    std::string utf8(static_cast<std::size_t>(4 * text.size()), '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    std::fputs(utf8.c_str(), stdout);
    return 0;
}
