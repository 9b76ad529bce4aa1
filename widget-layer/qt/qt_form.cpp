#include "qt/qt_form.h"

#include "qt/qt_control.h"
#include "qt/qt_font.h"
#include "qt/qt_text.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QPointer>
#include <QResizeEvent>

namespace widgets::qt {

namespace {

// The widths of the frame that a window manager put around the window, in
// Qt's units; Qt learns of the frame only once the window is on screen.
QMargins frameOf(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

void FormWidget::placeBy(const backend::Placement &place)
{
    place_ = place;
    this->place();
}

bool FormWidget::event(QEvent *event)
{
    const bool maybeFramed = event->type() == QEvent::Move || event->type() == QEvent::Show;
    const bool handled = QWidget::event(event);
    // A window manager adds its frame only once the window is mapped; when
    // the frame then differs from the one placed by, place once more. Only
    // the frame counts, so that a user resizing the window does not move it.
    if (maybeFramed && place_ && isVisible() && frameOf(*this) != placedFrame_) {
        place();
        place_ = nullptr;
    }
    return handled;
}

void FormWidget::place()
{
    placedFrame_ = frameOf(*this);
    const QRect outer = frameGeometry();
    const Point at = place_({outer.width(), outer.height()});
    // A top-level widget's position is that of its frame's outer corner.
    move(at.x, at.y);
}

void FormWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    events_.clientResized(event->size().width(), event->size().height());
}

void FormWidget::closeEvent(QCloseEvent *event)
{
    // The layer decides what closing means (for the main form: the end of
    // the program), so Qt must not hide or quit on its own.
    event->ignore();
    events_.closeRequested();
}

namespace {

// Qt gives a top-level QWidget that is neither a QMainWindow nor a QDialog
// the role of a window's client area, a filler to AT-SPI, where a screen
// reader announces a window by its frame's name. Qt asks the factory
// installed last first.
QAccessibleInterface *formAccessible([[maybe_unused]] const QString &className, QObject *object)
{
    auto *form = dynamic_cast<FormWidget *>(object);
    return form != nullptr ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

class QtForm final : public backend::FormPeer {
public:
    explicit QtForm(backend::FormEvents &events)
        : widget_(std::make_unique<FormWidget>(events)), font_(*widget_)
    {
        widget_->setAutoFillBackground(true);
        QAccessible::installFactory(formAccessible);
    }

    QWidget *widget() const { return widget_.get(); }

    void setCaption(const std::string &caption) override { widget_->setWindowTitle(toQString(caption)); }
    void setClientSize(int width, int height) override { widget_->resize(width, height); }

    void setColor(TColor color) override
    {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Window, toQColor(color));
        widget_->setPalette(palette);
    }

    void setFont(const TFont &font) override { font_.set(font); }

    void setTabOrder(const std::vector<backend::ControlPeer *> &controls) override
    {
        QWidget *previous = nullptr;
        firstInTabOrder_ = nullptr;
        for (backend::ControlPeer *control : controls) {
            QWidget *next = dynamic_cast<QtChild &>(*control).widget();
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, next);
            } else {
                firstInTabOrder_ = next;
            }
            previous = next;
        }
    }

    void show(const backend::Placement &place) override
    {
        widget_->placeBy(place);
        // A shown window starts with the keyboard focus on its first control.
        if (firstInTabOrder_ != nullptr) {
            firstInTabOrder_->setFocus(Qt::TabFocusReason);
        }
        widget_->show();
        // Without a window manager nobody else gives the new window the
        // keyboard; with one, this asks it to.
        widget_->activateWindow();
    }

private:
    std::unique_ptr<FormWidget> widget_;
    WidgetFont font_;
    QPointer<QWidget> firstInTabOrder_;
};

} // namespace

std::unique_ptr<backend::FormPeer> createFormPeer(backend::FormEvents &events)
{
    return std::make_unique<QtForm>(events);
}

QWidget *formWidget(backend::FormPeer &peer)
{
    return static_cast<QtForm &>(peer).widget();
}

} // namespace widgets::qt
