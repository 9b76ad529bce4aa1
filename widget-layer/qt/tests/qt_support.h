// Helpers for tests that run the layer on the real Qt backend in process
// (Qt's offscreen platform): run a test inside the event loop, find the
// native widgets behind forms, and answer the error box.
#ifndef WIDGETS_TESTS_QT_SUPPORT_H
#define WIDGETS_TESTS_QT_SUPPORT_H

#include "widgets/application.h"
#include "widgets/form.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace qtsupport {

/// Makes the main form with CreateForm, runs test inside Application->Run
/// once the window is on screen, and closes the form after it, so that Run
/// returns and frees everything.
template <class Form> void runWithMainForm(Form *&form, const std::function<void()> &test)
{
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(form);
    QTimer::singleShot(0, [&] {
        test();
        form->Close();
    });
    Application->Run();
}

/// The top-level widget with this window title, or null.
inline QWidget *windowTitled(const std::string &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == QString::fromStdString(title)) {
            return widget;
        }
    }
    return nullptr;
}

/// Watches for modal message boxes while it lives, notes the title and text
/// of each and closes it as a user would.
class ErrorBoxWatcher {
public:
    ErrorBoxWatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if ((box == nullptr) || !box->isVisible()) {
                return;
            }
            ++seen;
            title = box->windowTitle().toStdString();
            text = box->text().toStdString();
            critical = box->icon() == QMessageBox::Critical;
            box->accept();
        });
        timer_.start(10);
    }

    int seen = 0;
    std::string title;
    std::string text;
    bool critical = false;

private:
    QTimer timer_;
};

} // namespace qtsupport

#endif
