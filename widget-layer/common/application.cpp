#include "widgets/application.h"

#include "common/event_dispatch.h"
#include "common/platform.h"
#include "widgets/form.h"

#include <cstdlib>

namespace {
// Constant-initialised pointer to a statically constructed object, so that
// Application is valid before main whatever the order of initialisation.
TApplication theApplication;
} // namespace

TApplication *Application = &theApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    // Forms go before the platform their windows belong to.
    DestroyComponents();
    widgets::stopPlatform();
}

// A member, as the program calls it on its application object, though what
// it starts is the one running platform.
void TApplication::Initialize() // NOLINT(readability-convert-member-functions-to-static)
{
    widgets::platform();
}

void TApplication::formCreated(TForm *form)
{
    if (widgets::mainForm() == nullptr) {
        widgets::setMainForm(form);
    }
}

void TApplication::Run()
{
    if (TForm *main = widgets::mainForm()) {
        // Exceptions from the program's handlers never get here: the event
        // dispatch shows them and the loop runs on.
        try {
            main->Show();
            widgets::platform().runEventLoop();
        } catch (...) {
            abandon();
        }
    }
    // A platform such as Qt must outlive every window and be gone before
    // main returns, so the program's end is brought forward to here.
    DestroyComponents();
    widgets::stopPlatform();
}

void TApplication::abandon() noexcept
{
    widgets::reportFatal();
    DestroyComponents();
    widgets::stopPlatform();
    std::exit(EXIT_FAILURE);
}
