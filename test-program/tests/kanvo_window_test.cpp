// Kanvo's window and test run in process, with the real Trelix: the design,
// the layout on resizing, the lines a press gives and the error box.
#include "program_window.h"

#include "widgets/format.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace kanvo_test;

QRect rectOf(int left, int top, int width, int height)
{
    return {left, top, width, height};
}

// What one press must leave: "-1", then 1000 + i and its double for i from
// 0 to 500.
std::vector<std::string> expectedLines()
{
    std::vector<std::string> lines{"-1"};
    for (int i = 0; i <= 500; ++i) {
        lines.push_back(std::to_string(1000 + i) + "    " + std::to_string(2 * (1000 + i)));
    }
    return lines;
}

TEST(KanvoWindow, ShowsTheDesignedWindow)
{
    runProgram([] {
        ASSERT_NE(window(), nullptr) << "a window titled Form1";
        EXPECT_TRUE(window()->isVisible());
        EXPECT_EQ(window()->size(), QSize(284, 282)) << "client area";
        EXPECT_EQ(window()->palette().color(QPalette::Window),
                  QApplication::palette().color(QPalette::Button))
            << "button-face background";
        EXPECT_EQ(QFontInfo(window()->font()).pixelSize(), 11);

        EXPECT_EQ(button()->text(), "Button1");
        EXPECT_EQ(button()->geometry(), rectOf(6, 4, 75, 25));
        EXPECT_EQ(QFontInfo(button()->font()).pixelSize(), 11) << "the button follows the window's font";
        EXPECT_EQ(memo()->geometry(), rectOf(0, 31, 284, 251));
        EXPECT_EQ(memo()->toPlainText(), "Memo1");
        EXPECT_EQ(memo()->blockCount(), 1);

        button()->setFocus();
        EXPECT_EQ(button()->nextInFocusChain(), memo()) << "Tab goes from the button to the memo";

        EXPECT_EQ(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_FALSE(memo()->isReadOnly());
    });
}

TEST(KanvoWindow, IsCentredOnThePrimaryScreenByItsOuterSize)
{
    runProgram([] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect outer = window()->frameGeometry();
        EXPECT_EQ(outer.left(), std::max(screen.left() + (screen.width() - outer.width()) / 2, 0));
        EXPECT_EQ(outer.top(), std::max(screen.top() + (screen.height() - outer.height()) / 2, 0));
        EXPECT_NE(outer.topLeft(), QPoint(510, 215)) << "the designed position is replaced";
    });
}

TEST(KanvoWindow, TheMemosFontIsFixedPitchAt15Pixels)
{
    runProgram([] {
        const QFont font = memo()->font();
        const QFontMetrics metrics(font);
        EXPECT_EQ(QFontInfo(font).pixelSize(), 15);
        for (QLatin1Char c : {QLatin1Char('i'), QLatin1Char('W'), QLatin1Char('1'), QLatin1Char(' ')}) {
            EXPECT_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('m')))
                << char(c.unicode());
        }
        // fonts-ipafont-gothic is installed by the bootstrap.
        EXPECT_EQ(QFontInfo(font).family(), "IPAGothic") << "a fixed-pitch Japanese gothic face";
    });
}

struct ResizeCase {
    const char *what;
    QSize client;
    QRect memo;
};

TEST(KanvoWindow, TheMemoFollowsResizingAndTheButtonStays)
{
    const ResizeCase cases[] = {
        {"wider", {400, 282}, rectOf(0, 31, 400, 251)},
        {"taller", {284, 450}, rectOf(0, 31, 284, 419)},
        {"smaller", {200, 100}, rectOf(0, 31, 200, 69)},
        {"back as designed", {284, 282}, rectOf(0, 31, 284, 251)},
    };
    runProgram([&] {
        for (const ResizeCase &c : cases) {
            SCOPED_TRACE(c.what);
            window()->resize(c.client);
            QCoreApplication::processEvents();
            EXPECT_EQ(memo()->geometry(), c.memo);
            EXPECT_EQ(button()->geometry(), rectOf(6, 4, 75, 25));
        }
    });
}

TEST(KanvoRun, APressListsTheResultAndTheConvertedPairs)
{
    runProgram([] {
        press();
        const std::vector<std::string> lines = shownLines();
        ASSERT_EQ(lines.size(), 502u);
        EXPECT_EQ(lines.front(), "-1");
        EXPECT_EQ(lines[1], "1000    2000");
        EXPECT_EQ(lines.back(), "1500    3000");
        EXPECT_EQ(lines, expectedLines());
        EXPECT_EQ(memo()->blockCount(), 502);
        EXPECT_TRUE(memo()->updatesEnabled()) << "redrawing resumes after the run";
    });
}

TEST(KanvoRun, ASecondPressGivesTheSameLinesNotTwiceAsMany)
{
    runProgram([] {
        press();
        press();
        EXPECT_EQ(shownLines(), expectedLines());
    });
}

TEST(KanvoRun, TextTypedBeforeAPressIsGone)
{
    runProgram([] {
        memo()->setFocus();
        QTest::keyClicks(memo(), "typed by the user");
        ASSERT_TRUE(memo()->toPlainText().contains("typed by the user"));
        press();
        EXPECT_FALSE(memo()->toPlainText().contains("typed"));
        EXPECT_EQ(shownLines(), expectedLines());
    });
}

TEST(KanvoRun, ACommaDecimalSeparatorLeavesTheLinesUnchanged)
{
    runProgram([] {
        FormatSettings.DecimalSeparator = ",";
        press();
        EXPECT_EQ(shownLines(), expectedLines());
    });
}

TEST(KanvoRun, AnExceptionInTheClickHandlerIsShownAndTheProgramRunsOn)
{
    runProgram([] {
        qtsupport::ErrorBoxWatcher watcher;
        Form1->Button1->OnClick = [](TObject *) { throw std::runtime_error("Out of paper"); };
        press();
        EXPECT_EQ(watcher.seen, 1);
        EXPECT_EQ(watcher.title, "kanvo_unit_test") << "the program's file name";
        EXPECT_EQ(watcher.text, "Out of paper");
        EXPECT_TRUE(window()->isVisible());

        Form1->Button1->OnClick = [](TObject *Sender) { Form1->Button1Click(Sender); };
        press();
        EXPECT_EQ(shownLines(), expectedLines());
        EXPECT_EQ(watcher.seen, 1);
    });
}

} // namespace
