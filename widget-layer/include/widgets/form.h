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
struct Point;
struct Size;
/// The layer's own way to a form's native window (see common/form_window.h).
FormWindow &windowOf(TForm &form);
} // namespace widgets

/// Where a form goes when it is first shown.
enum TPosition {
    /// At its designed Left and Top.
    poDesigned,
    /// Centred on the primary screen.
    poScreenCenter,
    /// Centred over the application's main form; the main form itself, or a
    /// form shown before there is one, is centred on the primary screen.
    poMainFormCenter
};

/// A top-level window. Its controls are laid out again whenever its client
/// area changes size. The native window is made at construction, which
/// starts the toolkit if the application's Initialize has not yet.
class TForm : public TComponent {
public:
    explicit TForm(TComponent *AOwner);
    ~TForm() override;

    /// The title bar text, UTF-8.
    void SetCaption(const std::string &Value);
    const std::string &Caption() const { return caption_; }

    /// Sets the designed size of the client area and resizes the window to it.
    /// Controls' designed places are relative to this size.
    void SetClientSize(int AWidth, int AHeight);
    /// The current size of the client area.
    int ClientWidth() const;
    int ClientHeight() const;

    /// The designed place of the window's outer top left corner on the desktop,
    /// used as it stands only by poDesigned.
    void SetLeft(int Value);
    void SetTop(int Value);
    int Left() const { return left_; }
    int Top() const { return top_; }

    /// Where the window goes when it is first shown; default poDesigned.
    void SetPosition(TPosition Value) { position_ = Value; }
    TPosition Position() const { return position_; }

    /// The background colour of the client area; default clBtnFace.
    void SetColor(TColor Value);
    TColor Color() const { return color_; }

    /// The form's font, which controls follow unless they have their own.
    TFont *const Font;

    /// Shows the window, placing it by Position the first time.
    void Show();
    /// Closes the window; closing the main form ends the application's Run.
    void Close();
    /// Whether the window is shown.
    bool Visible() const { return visible_; }

private:
    friend widgets::FormWindow &widgets::windowOf(TForm &form);

    widgets::Point placeFor(widgets::Size outer) const;

    TFont font_;
    std::string caption_;
    int left_ = 0, top_ = 0;
    TPosition position_ = poDesigned;
    TColor color_ = clBtnFace;
    bool visible_ = false;
    bool placed_ = false;
    // Where the window went when first shown, for forms centred over it.
    int placedLeft_ = 0, placedTop_ = 0, placedWidth_ = 0, placedHeight_ = 0;
    std::unique_ptr<widgets::FormWindow> window_;
};

#endif
