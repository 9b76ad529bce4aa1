// The Qt 6 Widgets backend. This file: its Platform, the QApplication and
// what it knows about screens, the program and the locale.
//
// Implements: forms as top-level QWidgets whose children the layer places
// (no Qt layouts), placed again once a window manager has framed them; push
// buttons (QPushButton); multi-line text boxes (QPlainTextEdit); fonts with
// a face of the same kind at the same pixel height when the family is
// missing or has the wrong pitch; system colours from the application's
// palette; the event loop; modal error boxes; the primary screen; the
// program's path; the user's decimal separator and its changes; the keyboard
// focus on a window's first control at start, Enter pressing the focused
// button; the program's icon from its install. It speaks only Qt, so it runs
// on every platform plugin Qt has (xcb, wayland, offscreen).
//
// Known limits:
// - Linux only: the program's path, needed before Qt starts, comes from
//   qt_system_linux.cpp; another system needs its own qt_system_<system>.cpp.
// - Without a display it does not start: it says so in one line and the
//   program ends with exit status 1.
// - Places and sizes are Qt's device-independent units, which Qt scales by
//   the screen's factor, and the centring rule is applied in those units.
//   It is exact in the screen's pixels at factors 1 and 2 (QT_SCALE_FACTOR,
//   or Xft.dpi 96 and 192) where a window manager's frame is whole in those
//   units, and within one pixel otherwise (a fractional factor, a frame of
//   an odd width at factor 2); at 1.5 a window manager may size the window
//   in steps of two pixels.
// - Where the display server places windows itself (Wayland), the window
//   goes where the compositor puts it.
// - Character sets are not asked for: Qt picks glyphs by the text's script.
// - Every top-level window stands for itself on the desktop, so
//   MainFormOnTaskBar changes nothing.
// - A line separator (U+2028) typed into a text box reads as a line break
//   but does not start a line of its own in the count of lines.
#include "common/backend.h"
#include "common/program_title.h"
#include "qt/qt_control.h"
#include "qt/qt_form.h"
#include "qt/qt_system.h"
#include "qt/qt_text.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace widgets::qt {
namespace {

// QApplication keeps references to its argc and argv for its whole life, and
// the program's own are not handed to the layer; the program's path stands
// in for argv[0], from which Qt takes the application name.
int &argumentCount()
{
    static int argc = 1;
    return argc;
}

char **arguments()
{
    static std::string path = [] {
        const std::string self = executablePath();
        return self.empty() ? std::string("widgets") : self;
    }();
    static char *argv[] = {path.data(), nullptr};
    return argv;
}

std::string noDisplayMessage()
{
    return programTitle(arguments()[0]) + ": no display could be opened; set DISPLAY or WAYLAND_DISPLAY";
}

// Qt's platform plugins need a display, or a platform named outright (such
// as offscreen).
bool displayNamed()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QtMessageHandler qtsOwnHandler = nullptr;

// A display that is named but cannot be opened ends the process inside
// QApplication's constructor, by a fatal message that cannot be caught; the
// user is told what the program says without a display, with no core dump.
void handleStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", noDisplayMessage().c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    if (qtsOwnHandler != nullptr) {
        qtsOwnHandler(type, context, message);
    }
}

std::unique_ptr<QApplication> startApplication()
{
    if (!displayNamed()) {
        throw backend::StartFailure(noDisplayMessage());
    }
    qtsOwnHandler = qInstallMessageHandler(handleStartMessage);
    auto application = std::make_unique<QApplication>(argumentCount(), arguments());
    qInstallMessageHandler(qtsOwnHandler);
    return application;
}

// Passes the toolkit's announcement of a locale change to the layer.
class LocaleWatcher final : public QObject {
public:
    explicit LocaleWatcher(backend::PlatformEvents &events) : events_(events) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LocaleChange) {
            events_.localeChanged();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    backend::PlatformEvents &events_;
};

// The icon that the program's desktop entry names, read from where the
// program's install puts it in the hicolor theme, under the data folder beside
// the program's own. Looking the name up through Qt's icon themes finds the
// same picture but costs about a tenth of the program's start-up. A program
// run from its build folder has none.
QIcon programIcon()
{
    const QString file = QCoreApplication::applicationDirPath() + "/../share/icons/hicolor/48x48/apps/" +
                         QCoreApplication::applicationName() + ".png";
    return QFileInfo::exists(file) ? QIcon(file) : QIcon();
}

Rect rectOf(const QRect &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

class QtPlatform final : public backend::Platform {
public:
    explicit QtPlatform(backend::PlatformEvents &events) : application_(startApplication()), watcher_(events)
    {
        // Closing windows is the layer's business (see FormWidget::closeEvent).
        QApplication::setQuitOnLastWindowClosed(false);
        application_->installEventFilter(&watcher_);
        QApplication::setWindowIcon(programIcon());
    }

    std::unique_ptr<backend::FormPeer> createForm(backend::FormEvents &events) override
    {
        return createFormPeer(events);
    }

    std::unique_ptr<backend::ButtonPeer> createButton(backend::FormPeer &parent,
                                                      backend::ButtonEvents &events) override
    {
        return createButtonPeer(formWidget(parent), events);
    }

    std::unique_ptr<backend::MemoPeer> createMemo(backend::FormPeer &parent) override
    {
        return createMemoPeer(formWidget(parent));
    }

    void runEventLoop() override { QApplication::exec(); }
    void quitEventLoop() override { QApplication::exit(0); }

    void showErrorBox(const std::string &title, const std::string &message) override
    {
        QMessageBox::critical(QApplication::activeWindow(), toQString(title), toQString(message));
    }

    Rect primaryScreen() const override { return rectOf(QGuiApplication::primaryScreen()->geometry()); }
    Rect desktop() const override { return rectOf(QGuiApplication::primaryScreen()->virtualGeometry()); }

    std::string programPath() const override { return toStdString(QCoreApplication::applicationFilePath()); }

    std::string decimalSeparator() const override { return toStdString(QLocale::system().decimalPoint()); }

private:
    std::unique_ptr<QApplication> application_;
    LocaleWatcher watcher_;
};

} // namespace
} // namespace widgets::qt

namespace widgets::backend {

std::unique_ptr<Platform> createPlatform(PlatformEvents &events)
{
    return std::make_unique<qt::QtPlatform>(events);
}

} // namespace widgets::backend
