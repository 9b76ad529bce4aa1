#include "common/toolkit.h"

#include "widgets/format.h"

#include <cstdio>
#include <cstdlib>

namespace widgets {
namespace {

// Plain pointers and flags, constant-initialised and never destroyed by the
// run time: the application object, a static of its own, shuts the toolkit
// down from its destructor in whatever order the statics go.
Toolkit *runningToolkit = nullptr;
TForm *theMainForm = nullptr;
bool endRequested = false;

} // namespace

Toolkit::Toolkit() : platform_(backend::createPlatform(*this))
{
    localeChanged();
}

Toolkit::~Toolkit() = default;

Toolkit &Toolkit::running()
{
    if (runningToolkit == nullptr) {
        try {
            runningToolkit = new Toolkit;
        } catch (const backend::StartFailure &failure) {
            // Without the toolkit there is no window to tell the user in.
            std::fprintf(stderr, "%s\n", failure.what());
            std::exit(EXIT_FAILURE);
        }
    }
    return *runningToolkit;
}

void Toolkit::stop()
{
    delete runningToolkit;
    runningToolkit = nullptr;
    theMainForm = nullptr;
    endRequested = false;
}

TForm *Toolkit::mainForm()
{
    return theMainForm;
}

void Toolkit::setMainForm(TForm *form)
{
    theMainForm = form;
}

void Toolkit::terminate()
{
    endRequested = true;
    if (runningToolkit != nullptr) {
        runningToolkit->platform().quitEventLoop();
    }
}

bool Toolkit::terminated()
{
    return endRequested;
}

void Toolkit::localeChanged()
{
    FormatSettings.DecimalSeparator = platform_->decimalSeparator();
}

backend::Platform &platform()
{
    return Toolkit::running().platform();
}

} // namespace widgets
