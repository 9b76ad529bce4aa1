// The lines under a user locale with a decimal comma, at start and after the
// program hears that the settings changed: the numbers are integers and keep
// no separators.
#include "driver.h"
#include "scenarios.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace {

using namespace driver;

// Sets values of the user's regional settings for as long as it lives.
class UserLocale {
public:
    UserLocale(std::initializer_list<std::pair<std::wstring, std::wstring>> values)
    {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) != ERROR_SUCCESS) {
            throw CheckFailed("cannot open HKCU\\Control Panel\\International");
        }
        for (const auto &[name, value] : values) {
            saved_.emplace(name, read(name));
            write(name, value);
        }
    }

    ~UserLocale()
    {
        for (const auto &[name, value] : saved_) {
            if (value) {
                write(name, *value);
            } else {
                RegDeleteValueW(key_, name.c_str());
            }
        }
        RegCloseKey(key_);
    }

    UserLocale(const UserLocale &) = delete;
    UserLocale &operator=(const UserLocale &) = delete;

private:
    std::optional<std::wstring> read(const std::wstring &name) const
    {
        std::wstring value(128, L'\0');
        auto size = static_cast<DWORD>(value.size()) * static_cast<DWORD>(sizeof(wchar_t));
        DWORD type = 0;
        if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(value.data()),
                             &size) != ERROR_SUCCESS ||
            type != REG_SZ) {
            return std::nullopt;
        }
        value.resize(size / sizeof(wchar_t));
        return value.substr(0, value.find(L'\0'));
    }

    void write(const std::wstring &name, const std::wstring &value) const
    {
        RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1) * static_cast<DWORD>(sizeof(wchar_t)));
    }

    HKEY key_ = nullptr;
    std::map<std::wstring, std::optional<std::wstring>> saved_;
};

std::wstring userLocaleInfo(LCTYPE item)
{
    std::wstring value(LOCALE_NAME_MAX_LENGTH, L'\0');
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, value.data(), LOCALE_NAME_MAX_LENGTH);
    return length > 0 ? value.substr(0, static_cast<std::size_t>(length - 1)) : std::wstring();
}

// The announcement that settings changed, as the control panel sends it, to
// every top-level window of the thread.
void announceSettingChange(DWORD thread)
{
    const std::wstring area = L"intl";
    for (HWND window : childrenOf(GetDesktopWindow())) {
        if (GetWindowThreadProcessId(window, nullptr) == thread) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area.c_str()),
                                SMTO_ABORTIFHUNG, replyTimeout, &result);
        }
    }
}

} // namespace

void scenarios::commaLocale(const Subject &kanvo)
{
    // A decimal comma and a thousands point, as in German.
    const UserLocale german{{L"sDecimal", L","}, {L"sThousand", L"."}};
    // Nothing in this process has read the settings before, so it sees what
    // a newly started program sees.
    check(userLocaleInfo(LOCALE_SDECIMAL) == L"," && userLocaleInfo(LOCALE_STHOUSAND) == L".",
          "the user locale now has a decimal comma and a thousands point");

    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    clickByMessage(form.button);
    checkTestRunLines(form.memo, kanvo.press, "under the comma locale");

    announceSettingChange(GetWindowThreadProcessId(form.window, nullptr));
    clickByMessage(form.button);
    checkTestRunLines(form.memo, kanvo.press, "after the program heard of a change of settings");

    program.close(form);
}
