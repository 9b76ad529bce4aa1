// The running toolkit and what the application's forms share with it: the
// backend's Platform, the locale settings it reports, the main form and
// whether the application was told to end.
#ifndef WIDGETS_TOOLKIT_H
#define WIDGETS_TOOLKIT_H

#include "common/backend.h"

#include <memory>

class TForm;

namespace widgets {

/// Owns the backend's Platform from the first use until stop, and keeps
/// FormatSettings in step with the user's locale.
class Toolkit final : private backend::PlatformEvents {
public:
    Toolkit(const Toolkit &) = delete;
    Toolkit &operator=(const Toolkit &) = delete;

    /// The running toolkit, started first if need be. A toolkit that cannot
    /// start (no display) is reported in one line on the standard error
    /// stream, and the program ends with exit status 1.
    static Toolkit &running();
    /// Shuts the running toolkit down, if any, and forgets the main form and
    /// any request to end.
    static void stop();

    backend::Platform &platform() { return *platform_; }

    /// The application's main form, or null.
    static TForm *mainForm();
    static void setMainForm(TForm *form);

    /// Ends the event loop once the current event has been handled, and keeps
    /// it from starting until stop.
    static void terminate();
    static bool terminated();

private:
    Toolkit();
    ~Toolkit();

    void localeChanged() override;

    std::unique_ptr<backend::Platform> platform_;
};

/// The Platform of the running toolkit, started first if need be.
backend::Platform &platform();

} // namespace widgets

#endif
