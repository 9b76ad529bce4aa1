#include "widgets/application.h"

#include "common/form_window.h"
#include "common/program_title.h"
#include "common/toolkit.h"
#include "widgets/form.h"

#include <cstdio>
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
    // Forms go before the toolkit their windows belong to.
    DestroyComponents();
}

void TApplication::Initialize()
{
    if (toolkit_) {
        return;
    }
    try {
        toolkit_ = std::make_unique<widgets::Toolkit>();
    } catch (const widgets::backend::StartFailure &failure) {
        // Without the toolkit there is no window to tell the user in.
        std::fprintf(stderr, "%s\n", failure.what());
        std::exit(EXIT_FAILURE);
    }
}

void TApplication::formCreated(TForm *form)
{
    if (mainForm_ != nullptr) {
        return;
    }
    mainForm_ = form;
    form->window_->peer().setMainWindow(MainFormOnTaskBar);
}

void TApplication::ComponentRemoved(TComponent *Component)
{
    if (Component == mainForm_) {
        mainForm_ = nullptr;
    }
}

void TApplication::Run()
{
    if (mainForm_ != nullptr) {
        widgets::backend::Platform &platform = widgets::Toolkit::of(*this);
        mainForm_->Show();
        if (!terminated_) {
            platform.runEventLoop();
        }
    }
    // Qt and its kind must outlive every window and be gone before main
    // returns, so the program's end is brought forward to here.
    DestroyComponents();
    mainForm_ = nullptr;
    terminated_ = false;
    toolkit_.reset();
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (toolkit_) {
        toolkit_->platform().quitEventLoop();
    }
}

std::string TApplication::Title()
{
    return widgets::programTitle(widgets::Toolkit::of(*this).programPath());
}

void TApplication::ShowException(const std::exception &E)
{
    widgets::Toolkit::of(*this).showErrorBox(Title(), E.what());
}
