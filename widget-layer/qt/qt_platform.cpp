// The Qt 6 Widgets backend. This file: its Platform, the QApplication and
// what it knows about screens, the program and the locale.
//
// Implements: forms as top-level QWidgets whose children the layer places (no
// Qt layouts), placed again once a window manager has framed them, and windows
// (frames) to screen readers; push buttons (QPushButton); multi-line text
// boxes (QPlainTextEdit); fonts with a face of the same kind at the same pixel
// height when the family is missing or has the wrong pitch, resolved as Qt
// first polishes a widget, on its window's first show; system colours
// from the application's palette; the event loop; modal error boxes; the
// primary screen; the program's path; the user's decimal separator and its
// changes; the keyboard focus on a window's first control at start, Enter
// pressing the focused button; the program's icon from its install. It speaks
// only Qt, so it runs on every platform plugin Qt has (xcb, wayland,
// offscreen).
//
// Known limits:
// - The program's path, which Qt needs before it starts, is read from Linux's
//   /proc/self/exe; on a system without it Qt is started under the name
//   "widgets", which the start-failure line then gives and under which the
//   program's icon is looked for.
// - When no window can be opened it does not start: it says why in one line
//   (no display named, the display named not open, the platform plugin not
//   loaded) and the program ends with exit status 1.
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
#include "common/backend.h"
#include "common/program_title.h"
#include "qt/qt_control.h"
#include "qt/qt_form.h"
#include "qt/qt_text.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace widgets::qt {
namespace {

// QApplication keeps references to its argc and argv for its whole life, and
// the program's own are not handed to the layer; the program's path, which
// Qt cannot tell before it starts, stands in for argv[0], from which Qt takes
// the application name.
int &argumentCount()
{
    static int argc = 1;
    return argc;
}

char **arguments()
{
    static std::string path = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string("widgets") : self.string();
    }();
    static char *argv[] = {path.data(), nullptr};
    return argv;
}

// The one line the user is told when no window can be opened, program name first.
std::string startFailure(const QString &what)
{
    return programTitle(arguments()[0]) + ": cannot open a window: " + toStdString(what);
}

// Qt's platform plugins need a display, or a platform named outright (such
// as offscreen).
bool displayNamed()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What Qt says while QApplication starts is held back. When no platform plugin
// starts, Qt ends the process inside QApplication's constructor by a fatal
// message that cannot be caught, after lines of its own about each plugin it
// tried; the user is told instead, in one line, why each of them failed, with
// no core dump. When one starts, Qt's handler gets what was held back.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::mutex heldMutex;
std::vector<HeldMessage> held;
QtMessageHandler qtsOwnHandler = nullptr;

// Why the platform plugin `name` did not start: a plugin that was found and
// failed is xcb's or Wayland's for want of its display, any other one could
// not be loaded.
QString whyNotStarted(const QString &name, bool found)
{
    if (found && name == "xcb") {
        const QString display = qEnvironmentVariable("DISPLAY");
        return display.isEmpty() ? QString("DISPLAY is not set")
                                 : QString("the X display \"%1\" could not be opened").arg(display);
    }
    if (found && name.startsWith("wayland")) {
        return QString("the Wayland display \"%1\" could not be opened")
            .arg(qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0"));
    }
    return QString("the Qt platform plugin \"%1\" could not be loaded").arg(name);
}

// Qt names each plugin it tried and failed with in a message of its plugin
// loading category; without such a message Qt's own fatal one is all there is.
QString whyNoPlatformStarted(const QString &fatal)
{
    static const QRegularExpression tried(R"re(^Could not (find|load) the Qt platform plugin "([^"]*)")re");
    QStringList reasons;
    for (const HeldMessage &message : held) {
        const QRegularExpressionMatch match = tried.match(message.text);
        if (message.category == "qt.qpa.plugin" && match.hasMatch()) {
            reasons << whyNotStarted(match.captured(2), match.captured(1) == "load");
        }
    }
    return reasons.isEmpty() ? fatal.section('\n', 0, 0) : reasons.join(", and ");
}

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::lock_guard lock(heldMutex);
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", startFailure(whyNoPlatformStarted(message)).c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    held.push_back({type, context.category != nullptr ? context.category : "", message});
}

std::unique_ptr<QApplication> startApplication()
{
    if (!displayNamed()) {
        throw backend::StartFailure(startFailure("neither DISPLAY nor WAYLAND_DISPLAY is set"));
    }
    qtsOwnHandler = qInstallMessageHandler(holdStartMessage);
    auto application = std::make_unique<QApplication>(argumentCount(), arguments());
    qInstallMessageHandler(qtsOwnHandler);
    const std::lock_guard lock(heldMutex);
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qtsOwnHandler(message.type, context, message.text);
    }
    held.clear();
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
        QMessageBox box(QMessageBox::Critical, toQString(title), toQString(message), QMessageBox::Ok,
                        QApplication::activeWindow());
        // The message may be selected and copied, as Windows' box copies
        // itself on Ctrl+C: a fault's address and module belong in a report
        // as they stand.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.exec();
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
