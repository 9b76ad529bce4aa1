// Forms: top-level windows that hold controls.
#ifndef WIDGETS_FORM_H
#define WIDGETS_FORM_H

#include "widgets/color.h"
#include "widgets/component.h"
#include "widgets/font.h"

#include <memory>
#include <string>

class TForm;
namespace widgets {
class FormWindow;
/// The layer's own way to a form's native window (see common/form_window.h).
FormWindow &windowOf(TForm &form);
} // namespace widgets

/// Where a form goes when it is first shown.
enum TPosition {
    /// Centred over the application's main form; the main form itself is
    /// centred on the primary screen.
    poMainFormCenter
};

/// A top-level window. Its controls are laid out again whenever its client
/// area changes size. The native window is made at construction, which
/// starts the platform if the application's Initialize has not yet. The one
/// placement there is centres the main form on the primary screen when it is
/// first shown.
class TForm : public TComponent {
public:
    explicit TForm(TComponent *AOwner);
    ~TForm() override;

    /// The title bar text, UTF-8.
    void SetCaption(const std::string &Value);

    /// Sets the designed size of the client area and resizes the window to it.
    /// Controls' designed places are relative to this size.
    void SetClientSize(int AWidth, int AHeight);

    /// The designed place of the window on the desktop. The window is hidden
    /// until it is first shown, which centres it, so the designed place is
    /// never seen.
    static void SetLeft(int /*Value*/) {}
    static void SetTop(int /*Value*/) {}
    static void SetPosition(TPosition /*Value*/) {}

    /// The background colour of the client area; default clBtnFace.
    void SetColor(TColor Value);

    /// The form's font, which controls take unless they have their own.
    TFont *const Font;

    /// Shows the window, centred on the primary screen.
    void Show();
    /// Closes the window; closing the main form ends the application's Run.
    void Close();

private:
    friend widgets::FormWindow &widgets::windowOf(TForm &form);

    TFont font_;
    std::unique_ptr<widgets::FormWindow> window_;
};

#endif
