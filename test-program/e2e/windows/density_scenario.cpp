// The window at the screen densities 96, 144 and 192 dots per inch, each set
// in the prefix as the system's density for the one program started then:
// the client area, the controls and the text box's fonts scaled from the
// design's 96 pixels per inch, the window centred by its scaled size, and a
// press still lists its lines.
#include "driver.h"
#include "scenarios.h"

#include <cstdlib>
#include <optional>

namespace {

using namespace driver;

// The density that programs started meanwhile take as the system's, set in
// the user's desktop settings for as long as it lives.
class SystemDensity {
public:
    explicit SystemDensity(DWORD dotsPerInch)
    {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          &key_) != ERROR_SUCCESS) {
            throw CheckFailed("cannot open HKCU\\Control Panel\\Desktop");
        }
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = 0;
        if (RegQueryValueExW(key_, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD) {
            saved_ = value;
        }
        write(dotsPerInch);
    }

    ~SystemDensity()
    {
        if (saved_) {
            write(*saved_);
        } else {
            RegDeleteValueW(key_, L"LogPixels");
        }
        RegCloseKey(key_);
    }

    SystemDensity(const SystemDensity &) = delete;
    SystemDensity &operator=(const SystemDensity &) = delete;

private:
    void write(DWORD dotsPerInch) const
    {
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dotsPerInch),
                       sizeof dotsPerInch);
    }

    HKEY key_ = nullptr;
    std::optional<DWORD> saved_;
};

// The design's lengths at the density, by the widget layer's rule: halves
// away from zero.
int scaled(int length, int dotsPerInch)
{
    return (length * dotsPerInch + 48) / 96;
}

// The distance from one line of the text box to the next: its font's height.
int linePitch(HWND memo)
{
    DWORD_PTR second = 0;
    DWORD_PTR first = 0;
    DWORD_PTR next = 0;
    SendMessageTimeoutW(memo, EM_LINEINDEX, 1, 0, SMTO_ABORTIFHUNG, replyTimeout, &second);
    SendMessageTimeoutW(memo, EM_POSFROMCHAR, 0, 0, SMTO_ABORTIFHUNG, replyTimeout, &first);
    SendMessageTimeoutW(memo, EM_POSFROMCHAR, second, 0, SMTO_ABORTIFHUNG, replyTimeout, &next);
    return static_cast<int>(HIWORD(next)) - static_cast<int>(HIWORD(first));
}

struct Measured {
    Box client;
    Box button;
    Box memo;
    int pitch;
};

Box scaled(const Box &box, int dotsPerInch)
{
    return {scaled(box.left, dotsPerInch), scaled(box.top, dotsPerInch), scaled(box.width, dotsPerInch),
            scaled(box.height, dotsPerInch)};
}

Measured measureAt(const Subject &kanvo, int dotsPerInch)
{
    const SystemDensity density(static_cast<DWORD>(dotsPerInch));
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    clickByMessage(form.button);
    const std::string at = " at " + std::to_string(dotsPerInch) + " dpi";
    checkTestRunLines(form.memo, kanvo.press, "a press" + at);
    const Measured measured{clientBox(form.window), boxInClient(form.window, form.button),
                            boxInClient(form.window, form.memo), linePitch(form.memo)};
    saveCapture(form.window, L"kanvo-" + std::to_wstring(dotsPerInch) + L"dpi.bmp");

    const auto [width, height] = kanvo.design.pair("Form1", "client");
    const Box client{0, 0, scaled(width, dotsPerInch), scaled(height, dotsPerInch)};
    check(measured.client == client,
          "the client area" + at + " is " + show(client) + ", got " + show(measured.client));
    const std::string &buttonName = kanvo.design.button();
    const Box button = scaled(designed(kanvo.design, buttonName), dotsPerInch);
    check(measured.button == button,
          buttonName + at + " lies at " + show(button) + ", got " + show(measured.button));
    const std::string &memoName = kanvo.design.memo();
    const int memoHeight = scaled(designed(kanvo.design, memoName).height, dotsPerInch);
    const Box memo{0, client.height - memoHeight, client.width, memoHeight};
    check(measured.memo == memo, memoName + at + " lies at " + show(memo) + ", got " + show(measured.memo));
    checkCentred(form.window, at);
    program.close(form);
    return measured;
}

} // namespace

void scenarios::densities(const Subject &kanvo)
{
    const Measured design = measureAt(kanvo, 96);
    const int fontHeight = kanvo.design.number(kanvo.design.memo(), "font-height");
    check(design.pitch > fontHeight,
          "the text box's lines are " + std::to_string(design.pitch) +
              " pixels apart at 96 dpi, more than its font's character height of " +
              std::to_string(fontHeight));
    for (const int dotsPerInch : {144, 192}) {
        const Measured measured = measureAt(kanvo, dotsPerInch);
        const int proportional = design.pitch * dotsPerInch;
        check(std::abs(measured.pitch * 96 - proportional) <= 96,
              "the text box's lines are " + std::to_string(measured.pitch) + " pixels apart at " +
                  std::to_string(dotsPerInch) + " dpi, within a pixel of " + std::to_string(design.pitch) +
                  " x " + std::to_string(dotsPerInch) + " / 96");
    }
}
