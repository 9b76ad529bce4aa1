#include "widgets/application.h"

#include "common/platform.h"
#include "widgets/form.h"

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
        main->Show();
        widgets::platform().runEventLoop();
    }
    // A platform such as Qt must outlive every window and be gone before
    // main returns, so the program's end is brought forward to here.
    DestroyComponents();
    widgets::stopPlatform();
}
