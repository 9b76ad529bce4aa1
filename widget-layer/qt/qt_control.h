// The Qt peers of controls: a QPushButton and a QPlainTextEdit.
#ifndef WIDGETS_QT_CONTROL_H
#define WIDGETS_QT_CONTROL_H

#include "common/backend.h"
#include "qt/qt_font.h"

#include <QPointer>
#include <QWidget>

namespace widgets::qt {

/// Gives the form's peer the widget behind a control's peer, for tab order.
class QtChild {
public:
    virtual QWidget *widget() const = 0;

protected:
    ~QtChild() = default;
};

/// What every control peer does with its widget. Held through QPointer, as
/// the widget dies with its parent should the parent go first.
template <class Peer, class Widget> class QtControl : public Peer, public QtChild {
public:
    // A control made before its window is shown shows with it; showing it
    // sooner would have Qt polish it, resolving its font, before the design
    // has set it.
    explicit QtControl(Widget *widget) : widget_(widget), font_(*widget)
    {
        if (widget->parentWidget()->isVisible()) {
            widget->show();
        }
    }
    ~QtControl() override { delete widget_.data(); }

    QWidget *widget() const override { return widget_; }

    void setBounds(const Rect &bounds) override
    {
        widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    }

    void setFont(const TFont &font) override { font_.set(font); }

protected:
    Widget *native() const { return widget_; }

private:
    QPointer<Widget> widget_;
    WidgetFont font_;
};

std::unique_ptr<backend::ButtonPeer> createButtonPeer(QWidget *parent, backend::ButtonEvents &events);
std::unique_ptr<backend::MemoPeer> createMemoPeer(QWidget *parent);

} // namespace widgets::qt

#endif
