// The interface between the layer's common code and a platform backend. The
// common code keeps every setting, does all layout and placement arithmetic
// and handles events; a backend makes native windows ("peers"), puts them
// where it is told and reports what the user and the system did. Each backend
// defines createPlatform (widget-layer/README.md tells how to write one).
#ifndef WIDGETS_BACKEND_H
#define WIDGETS_BACKEND_H

#include "common/density.h"
#include "common/geometry.h"
#include "widgets/color.h"
#include "widgets/font.h"
#include "widgets/memo.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace widgets::backend {

/// Thrown by createPlatform when the platform cannot start (without a display,
/// say). Its message is the one line the user is told, program name first.
class StartFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a form's native window reports. Calls come on the GUI thread, from the
/// event loop or from within a peer call that caused them.
class FormEvents {
public:
    /// The client area now has this size (also when the peer itself resized it).
    virtual void clientResized(int width, int height) = 0;
    /// The user asked to close the window; the common code decides what happens.
    virtual void closeRequested() = 0;
    /// The window now lies on a screen of another density (FormPeer's
    /// pixelsPerInch). Its fonts follow already; its new size comes with
    /// clientResized.
    virtual void densityChanged(int pixelsPerInch) = 0;

protected:
    ~FormEvents() = default;
};

/// What a push button reports.
class ButtonEvents {
public:
    /// The user pressed the button (mouse, keyboard or accessibility action).
    virtual void clicked() = 0;

protected:
    ~ButtonEvents() = default;
};

/// What the platform announces for the whole application.
class PlatformEvents {
public:
    /// The user's locale settings changed; Platform::decimalSeparator may now
    /// give another answer.
    virtual void localeChanged() = 0;

protected:
    ~PlatformEvents() = default;
};

/// Computes where a window's outer top left corner goes from its outer size
/// (frame included); given to FormPeer::show.
using Placement = std::function<Point(Size outerSize)>;

/// A child window on a form.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    /// Places the window, relative to the parent's client area.
    virtual void setBounds(const Rect &bounds) = 0;
    /// Uses font, or a face of the same kind at the same pixel height when its
    /// family is missing; the height is the design's, which the peer scales
    /// to its form's density.
    virtual void setFont(const TFont &font) = 0;
};

/// A push button.
class ButtonPeer : public ControlPeer {
public:
    virtual void setCaption(const std::string &caption) = 0;
};

/// A multi-line text box. Text crosses as UTF-8 with "\n" line breaks; a
/// backend whose control uses other breaks converts them.
class MemoPeer : public ControlPeer {
public:
    /// Replaces the whole text in one operation.
    virtual void setText(const std::string &text) = 0;
    /// Appends lines (joined by "\n") after the last line in one operation:
    /// a line break goes first unless the text is empty or ends with one. The
    /// caret, the selection and the scroll position stay as they were.
    virtual void appendLines(const std::string &lines) = 0;
    /// Stops (false) or resumes (true) redrawing; resuming repaints once.
    virtual void setRedraw(bool redraw) = 0;
    /// Scroll bars and word wrap come before the form is first shown: a
    /// backend may read them only when it makes the native window.
    virtual void setScrollBars(TScrollStyle scrollBars) = 0;
    virtual void setWordWrap(bool wordWrap) = 0;
    /// Whether Enter starts a new line rather than going to the window.
    virtual void setWantReturns(bool wantReturns) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
};

/// A top-level window; its client area is the parent of control peers.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual void setCaption(const std::string &caption) = 0;
    /// Resizes the window so that its client area has this size.
    virtual void setClientSize(int width, int height) = 0;
    virtual void setColor(TColor color) = 0;
    /// As ControlPeer::setFont.
    virtual void setFont(const TFont &font) = 0;
    /// The density of the screen the window lies on, in pixels per inch, by
    /// which the common code scales the design's places and sizes (see
    /// common/density.h). A platform that scales from 96 pixels per inch by
    /// itself keeps this default.
    virtual int pixelsPerInch() const { return designPixelsPerInch; }
    /// The controls in the order Tab visits them.
    virtual void setTabOrder(const std::vector<ControlPeer *> &controls) = 0;
    /// Shows the window, which is shown once. The peer asks place for the
    /// position from the outer size as soon as it knows it, and again should
    /// the outer size turn out different once the window is on screen.
    virtual void show(const Placement &place) = 0;
};

/// The platform: makes peers, runs the event loop and answers questions about
/// the screen, the program and the locale.
class Platform {
public:
    virtual ~Platform() = default;

    /// A hidden top-level window reporting to events.
    virtual std::unique_ptr<FormPeer> createForm(FormEvents &events) = 0;
    /// A push button on parent's client area, reporting to events.
    virtual std::unique_ptr<ButtonPeer> createButton(FormPeer &parent, ButtonEvents &events) = 0;
    /// A multi-line text box on parent's client area.
    virtual std::unique_ptr<MemoPeer> createMemo(FormPeer &parent) = 0;

    /// Runs the event loop until quitEventLoop.
    virtual void runEventLoop() = 0;
    /// Makes runEventLoop return once the current event has been handled.
    virtual void quitEventLoop() = 0;

    /// Shows a modal error box and returns when the user has closed it.
    virtual void showErrorBox(const std::string &title, const std::string &message) = 0;

    /// The primary display, in desktop coordinates.
    virtual Rect primaryScreen() const = 0;
    /// The bounding rectangle of all displays.
    virtual Rect desktop() const = 0;
    /// The full path of the running program, UTF-8.
    virtual std::string programPath() const = 0;
    /// The decimal separator of the user's locale, UTF-8.
    virtual std::string decimalSeparator() const = 0;
};

/// Starts the platform; defined once by each backend. Called by the
/// application's Initialize, at most once until the Platform is destroyed.
/// Throws StartFailure when the platform cannot start.
std::unique_ptr<Platform> createPlatform(PlatformEvents &events);

} // namespace widgets::backend

#endif
