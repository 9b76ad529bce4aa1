// The application object: start-up, forms and the event loop.
#ifndef WIDGETS_APPLICATION_H
#define WIDGETS_APPLICATION_H

#include "widgets/component.h"

class TForm;

/// The program's one application object (see Application). It owns the forms
/// made by CreateForm; the first of them is the main form, and closing it ends
/// Run. When Run's event loop ends, the forms are freed and the platform shut
/// down, as the program ends after Run.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    /// Starts the platform: the native application, the user's number format.
    /// When the platform cannot start (no display), prints why in one line on
    /// the standard error stream and ends the program with exit status 1.
    void Initialize();

    /// Whether the main form itself, and no hidden application window, owns
    /// the program's taskbar button. The layer implements only true, which
    /// every backend's top-level windows do by themselves.
    bool MainFormOnTaskBar = false;

    /// Makes a form of class T owned by the application and stores it in
    /// Reference; the first form made becomes the main form. A form that
    /// cannot be made ends the program as Run does when its window cannot be.
    template <class T> void CreateForm(T *&Reference)
    {
        try {
            Reference = new T(this);
        } catch (...) {
            abandon();
        }
        formCreated(Reference);
    }

    /// Shows the main form and runs the event loop until the main form is
    /// closed; then frees the forms and shuts the platform down. Without a
    /// main form there is no loop to run, and only the shutting down is done.
    /// When the window cannot be shown, or the loop itself fails, it says why
    /// on the standard error stream and in the error box, where one can be
    /// shown, and ends the program with exit status 1.
    void Run();

private:
    static void formCreated(TForm *form);
    /// From a handler of the exception that keeps the program from going on:
    /// tells the user, frees the forms and ends the program with status 1.
    [[noreturn]] void abandon() noexcept;
};

/// The program's application object, there before main starts.
extern TApplication *Application;

#endif
