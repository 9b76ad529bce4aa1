// The running toolkit of the application: the backend's Platform and the
// locale settings it reports.
#ifndef WIDGETS_TOOLKIT_H
#define WIDGETS_TOOLKIT_H

#include "common/backend.h"

#include <memory>

class TApplication;

namespace widgets {

/// Owns the backend's Platform while the application runs and keeps
/// FormatSettings in step with the user's locale.
class Toolkit final : private backend::PlatformEvents {
public:
    Toolkit();
    ~Toolkit();

    backend::Platform &platform() { return *platform_; }

    /// The Platform of application, initialising the application first if
    /// need be.
    static backend::Platform &of(TApplication &application);

private:
    void localeChanged() override;

    std::unique_ptr<backend::Platform> platform_;
};

/// The Platform of the global Application.
backend::Platform &platform();

} // namespace widgets

#endif
