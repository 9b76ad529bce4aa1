// The Qt peer of a form: a top-level QWidget whose children are placed by
// the layer, not by Qt layouts.
#ifndef WIDGETS_QT_FORM_H
#define WIDGETS_QT_FORM_H

#include "common/backend.h"

#include <QMargins>
#include <QWidget>

#include <memory>

namespace widgets::qt {

/// The top-level widget of a form; reports size changes and close requests.
class FormWidget final : public QWidget {
public:
    explicit FormWidget(backend::FormEvents &events) : events_(events) {}

    /// Places the window now by its outer size, and once more should a
    /// window manager frame it differently once it is on screen.
    void placeBy(const backend::Placement &place);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void place();

    backend::FormEvents &events_;
    backend::Placement place_;
    QMargins placedFrame_;
};

std::unique_ptr<backend::FormPeer> createFormPeer(backend::FormEvents &events);

/// The widget of a form peer made by createFormPeer.
QWidget *formWidget(backend::FormPeer &peer);

} // namespace widgets::qt

#endif
