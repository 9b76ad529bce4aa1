#include "widgets/application.h"

#include "common/form_window.h"
#include "common/program_title.h"
#include "common/toolkit.h"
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
    // Forms go before the toolkit their windows belong to.
    DestroyComponents();
    widgets::Toolkit::stop();
}

// The program calls Initialize, MainForm, Terminate and Title on its
// Application object, as on the platform it comes from; what they act on is
// the running toolkit.
void TApplication::Initialize() // NOLINT(readability-convert-member-functions-to-static)
{
    widgets::Toolkit::running();
}

TForm *TApplication::MainForm() const // NOLINT(readability-convert-member-functions-to-static)
{
    return widgets::Toolkit::mainForm();
}

void TApplication::formCreated(TForm *form)
{
    if (widgets::Toolkit::mainForm() != nullptr) {
        return;
    }
    widgets::Toolkit::setMainForm(form);
    widgets::windowOf(*form).peer().setMainWindow(MainFormOnTaskBar);
}

void TApplication::ComponentRemoved(TComponent *Component)
{
    if (Component == widgets::Toolkit::mainForm()) {
        widgets::Toolkit::setMainForm(nullptr);
    }
}

void TApplication::Run()
{
    if (TForm *main = widgets::Toolkit::mainForm()) {
        widgets::backend::Platform &platform = widgets::platform();
        main->Show();
        if (!widgets::Toolkit::terminated()) {
            platform.runEventLoop();
        }
    }
    // Qt and its kind must outlive every window and be gone before main
    // returns, so the program's end is brought forward to here.
    DestroyComponents();
    widgets::Toolkit::stop();
}

void TApplication::Terminate() // NOLINT(readability-convert-member-functions-to-static)
{
    widgets::Toolkit::terminate();
}

std::string TApplication::Title() // NOLINT(readability-convert-member-functions-to-static)
{
    return widgets::programTitle(widgets::platform().programPath());
}

void TApplication::ShowException(const std::exception &E)
{
    widgets::platform().showErrorBox(Title(), E.what());
}
