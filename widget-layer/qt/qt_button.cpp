#include "qt/qt_control.h"
#include "qt/qt_text.h"

#include <QPushButton>

namespace widgets::qt {
namespace {

class QtButton final : public QtControl<backend::ButtonPeer, QPushButton> {
public:
    QtButton(QWidget *parent, backend::ButtonEvents &events) : QtControl(new QPushButton(parent))
    {
        // Enter and keypad Enter press the focused button, as Space does; an
        // auto-default button also shows itself as the default while focused.
        native()->setAutoDefault(true);
        // The button is the connection's context, so the connection dies with it.
        QObject::connect(native(), &QPushButton::clicked, native(), [&events] { events.clicked(); });
    }

    void setCaption(const std::string &caption) override { native()->setText(toQString(caption)); }
};

} // namespace

std::unique_ptr<backend::ButtonPeer> createButtonPeer(QWidget *parent, backend::ButtonEvents &events)
{
    return std::make_unique<QtButton>(parent, events);
}

} // namespace widgets::qt
