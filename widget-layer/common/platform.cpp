#include "common/platform.h"

#include "widgets/format.h"

#include <cstdio>
#include <cstdlib>

namespace widgets {
namespace {

// Plain pointers, constant-initialised and never destroyed by the run time:
// the application object, a static of its own, shuts the platform down from
// its destructor in whatever order the statics go.
backend::Platform *runningPlatform = nullptr;
TForm *theMainForm = nullptr;

// Keeps FormatSettings in step with the user's locale while the platform runs.
class LocaleFollower final : public backend::PlatformEvents {
public:
    void localeChanged() override { FormatSettings.DecimalSeparator = runningPlatform->decimalSeparator(); }
};

LocaleFollower localeFollower;

} // namespace

backend::Platform &platform()
{
    if (runningPlatform == nullptr) {
        try {
            runningPlatform = backend::createPlatform(localeFollower).release();
        } catch (const backend::StartFailure &failure) {
            // Without the platform there is no window to tell the user in.
            std::fprintf(stderr, "%s\n", failure.what());
            std::exit(EXIT_FAILURE);
        }
        localeFollower.localeChanged();
    }
    return *runningPlatform;
}

void stopPlatform()
{
    delete runningPlatform;
    runningPlatform = nullptr;
    theMainForm = nullptr;
}

TForm *mainForm()
{
    return theMainForm;
}

void setMainForm(TForm *form)
{
    theMainForm = form;
}

} // namespace widgets
