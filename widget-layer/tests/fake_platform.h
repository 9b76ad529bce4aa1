// A backend that records what the common code asks of it, for unit tests
// that need no display.
#ifndef WIDGETS_TESTS_FAKE_PLATFORM_H
#define WIDGETS_TESTS_FAKE_PLATFORM_H

#include "common/backend.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fake {

using namespace widgets;

struct FakeControl {
    Rect bounds;
    std::string fontName;
};

struct FakeButton final : backend::ButtonPeer, FakeControl {
    explicit FakeButton(backend::ButtonEvents &events) : events(events) {}
    void setBounds(const Rect &r) override { bounds = r; }
    void setFont(const TFont &font) override { fontName = font.Name(); }
    void setCaption(const std::string &c) override { caption = c; }

    backend::ButtonEvents &events;
    std::string caption;
};

struct FakeMemo final : backend::MemoPeer, FakeControl {
    void setBounds(const Rect &r) override { bounds = r; }
    void setFont(const TFont &font) override { fontName = font.Name(); }
    void setText(const std::string &t) override
    {
        text_ = t;
        calls.emplace_back("setText");
    }
    void appendLines(const std::string &lines) override
    {
        if (!text_.empty() && text_.back() != '\n') {
            text_ += '\n';
        }
        text_ += lines;
        calls.emplace_back("appendLines");
    }
    void setRedraw(bool redraw) override { calls.emplace_back(redraw ? "redraw on" : "redraw off"); }
    void setScrollBars(TScrollStyle /*scrollBars*/) override {}
    void setWordWrap(bool /*wordWrap*/) override {}
    void setWantReturns(bool /*wantReturns*/) override {}
    void setReadOnly(bool /*readOnly*/) override {}

    /// Stands for the user typing into the box: changes the text unrecorded.
    void type(const std::string &t) { text_ = t; }

    std::string text_;
    std::vector<std::string> calls;
};

struct FakeForm final : backend::FormPeer {
    FakeForm(backend::FormEvents &events, int pixelsPerInch) : events(events), density(pixelsPerInch) {}
    void setCaption(const std::string &c) override { caption = c; }
    void setClientSize(int width, int height) override { client = {width, height}; }
    void setColor(TColor /*color*/) override {}
    void setFont(const TFont & /*font*/) override {}
    void setTabOrder(const std::vector<backend::ControlPeer *> &controls) override { tabOrder = controls; }
    void show(const backend::Placement &place) override
    {
        if (!showFailure.empty()) {
            throw std::runtime_error(showFailure);
        }
        position = place({client.width + 2 * frame, client.height + frame + titleBar});
        visible = true;
    }
    int pixelsPerInch() const override { return density; }

    /// The user drags the window to a screen of another density; the window
    /// takes the size that the system suggests.
    void moveToScreen(int pixelsPerInch, Size suggestedClient)
    {
        density = pixelsPerInch;
        events.densityChanged(pixelsPerInch);
        resizeTo(suggestedClient.width, suggestedClient.height);
    }

    /// The user drags the window's edge.
    void resizeTo(int width, int height)
    {
        client = {width, height};
        events.clientResized(width, height);
    }

    static constexpr int frame = 4, titleBar = 20;
    /// When not empty, no window can be made: show fails with this message.
    static inline std::string showFailure;
    backend::FormEvents &events;
    int density;
    std::string caption;
    Size client;
    Point position{-1, -1};
    bool visible = false;
    std::vector<backend::ControlPeer *> tabOrder;
};

/// The fake toolkit. Its event loop runs queued actions until quit, standing
/// for what the user does while the program runs.
struct FakePlatform final : backend::Platform {
    explicit FakePlatform(backend::PlatformEvents &events) : events(events) { current = this; }
    ~FakePlatform() override { current = nullptr; }

    std::unique_ptr<backend::FormPeer> createForm(backend::FormEvents &e) override
    {
        auto form = std::make_unique<FakeForm>(e, screenDensity);
        forms.push_back(form.get());
        return form;
    }
    std::unique_ptr<backend::ButtonPeer> createButton(backend::FormPeer & /*parent*/,
                                                      backend::ButtonEvents &e) override
    {
        auto button = std::make_unique<FakeButton>(e);
        buttons.push_back(button.get());
        return button;
    }
    std::unique_ptr<backend::MemoPeer> createMemo(backend::FormPeer & /*parent*/) override
    {
        auto memo = std::make_unique<FakeMemo>();
        memos.push_back(memo.get());
        return memo;
    }

    void runEventLoop() override
    {
        quit = false;
        while (!quit && !queue.empty()) {
            std::function<void()> action = std::move(queue.front());
            queue.pop_front();
            action();
        }
    }
    void quitEventLoop() override { quit = true; }
    /// The error box is recorded, and shown on the standard error stream,
    /// where a test of a program that ends with it can read it.
    void showErrorBox(const std::string &title, const std::string &message) override
    {
        errors.push_back(title + ": " + message);
        std::fprintf(stderr, "error box \"%s\": %s\n", title.c_str(), message.c_str());
    }
    Rect primaryScreen() const override { return screen; }
    Rect desktop() const override { return desktopArea; }
    std::string programPath() const override { return "/opt/kanvo/bin/kanvo.bin"; }
    std::string decimalSeparator() const override { return separator; }

    static inline FakePlatform *current = nullptr;
    static inline std::string separator = ".";
    /// The density of the screen that new forms lie on.
    static inline int screenDensity = designPixelsPerInch;
    /// When not empty, the platform does not start and says this.
    static inline std::string startFailure;

    backend::PlatformEvents &events;
    std::vector<FakeForm *> forms;
    std::vector<FakeButton *> buttons;
    std::vector<FakeMemo *> memos;
    std::deque<std::function<void()>> queue;
    std::vector<std::string> errors;
    Rect screen{0, 0, 1024, 768};
    Rect desktopArea{0, 0, 1024, 768};
    bool quit = false;
};

} // namespace fake

#endif
