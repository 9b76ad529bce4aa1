// Kanvo's window as the tests see it: the unit's Form1 and the Qt widgets
// behind it, while the program runs in process on Qt's offscreen platform.
#ifndef KANVO_TESTS_PROGRAM_WINDOW_H
#define KANVO_TESTS_PROGRAM_WINDOW_H

#include "Unit1.h"
#include "oracle.h"
#include "qt_support.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace kanvo_test {

/// Starts the program as its entry does and runs test once the window is
/// shown; closes the window afterwards.
inline void runProgram(const std::function<void()> &test)
{
    qtsupport::runWithMainForm(Form1, test);
}

/// The window as designed, from the design table.
inline const oracle::Design &design()
{
    static const oracle::Design table(KANVO_DESIGN_TABLE);
    return table;
}

inline QWidget *window()
{
    return qtsupport::windowTitled(design().text("Form1", "caption"));
}

/// The control that the design names: the window's own child at the middle of its designed
/// bounds, where a person would click it.
inline QWidget *control(const std::string &name)
{
    const oracle::Bounds box = design().bounds(name);
    QWidget *widget = window()->childAt(box.left + box.width / 2, box.top + box.height / 2);
    while (widget != nullptr && widget->parentWidget() != window()) {
        widget = widget->parentWidget();
    }
    return widget;
}

inline QPushButton *button()
{
    return qobject_cast<QPushButton *>(control(design().button()));
}

/// The memo moves and shrinks as the window is resized, so it is found by its kind.
inline QPlainTextEdit *memo()
{
    return window()->findChild<QPlainTextEdit *>();
}

/// Presses the test run's button with the mouse, as a user would.
inline void press()
{
    QTest::mouseClick(button(), Qt::LeftButton);
}

/// The lines the text box shows.
inline std::vector<std::string> shownLines()
{
    std::vector<std::string> lines;
    for (const QString &line : memo()->toPlainText().split(QLatin1Char('\n'))) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

} // namespace kanvo_test

#endif
