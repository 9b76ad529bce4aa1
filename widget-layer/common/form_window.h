// A form's native window and the events it reports.
#ifndef WIDGETS_FORM_WINDOW_H
#define WIDGETS_FORM_WINDOW_H

#include "common/backend.h"

#include <memory>

class TForm;

namespace widgets {

/// Owns the peer of a TForm and passes its events on to the form.
class FormWindow final : private backend::FormEvents {
public:
    FormWindow(TForm &form, backend::Platform &platform);

    backend::FormPeer &peer() { return *peer_; }

private:
    void clientResized(int width, int height) override;
    void closeRequested() override;

    TForm &form_;
    std::unique_ptr<backend::FormPeer> peer_;
};

} // namespace widgets

#endif
