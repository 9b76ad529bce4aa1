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

QRect designed(const std::string &control)
{
    const oracle::Bounds box = design().bounds(control);
    return {box.left, box.top, box.width, box.height};
}

QSize designedClient()
{
    const auto [width, height] = design().pair("Form1", "client");
    return {width, height};
}

// The memo's place at a client size: bottom-aligned and anchored on all sides, it keeps its designed
// top and fills the rest of the client area.
QRect memoAt(QSize client)
{
    const int top = designed(design().memo()).top();
    return {0, top, client.width(), client.height() - top};
}

// The lines are worked out once, on the first call, and each caller gets its own copy.
std::vector<std::string> expectedLines()
{
    static const std::vector<std::string> lines = oracle::pressLines(KANVO_PRESS_LINES);
    return lines;
}

TEST(KanvoWindow, ShowsTheDesignedWindow)
{
    runProgram([] {
        ASSERT_NE(window(), nullptr) << "a window titled " << design().text("Form1", "caption");
        EXPECT_TRUE(window()->isVisible());
        EXPECT_EQ(window()->size(), designedClient()) << "client area";
        EXPECT_EQ(window()->palette().color(QPalette::Window),
                  QApplication::palette().color(QPalette::Button))
            << "button-face background";
        EXPECT_EQ(QFontInfo(window()->font()).pixelSize(), design().number("Form1", "font-height"));

        ASSERT_NE(button(), nullptr) << "a button where " << design().button() << " is designed";
        EXPECT_EQ(button()->text().toStdString(), design().text(design().button(), "caption"));
        EXPECT_EQ(button()->geometry(), designed(design().button()));
        EXPECT_EQ(QFontInfo(button()->font()).pixelSize(), design().number("Form1", "font-height"))
            << "the button follows the window's font";
        EXPECT_EQ(memo()->geometry(), designed(design().memo()));
        EXPECT_EQ(memo()->toPlainText().toStdString(), design().text(design().memo(), "text"));
        EXPECT_EQ(memo()->blockCount(), 1);
        const std::vector<std::string> order = design().tabOrder();
        for (std::size_t i = 1; i < order.size(); ++i) {
            control(order[i - 1])->setFocus();
            EXPECT_EQ(control(order[i - 1])->nextInFocusChain(), control(order[i]))
                << "Tab goes from " << order[i - 1] << " to " << order[i] << ", as designed";
        }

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
        // frameGeometry includes the frame, so the outer size is what gets centred. An 800 wide
        // screen and a 1000 wide window give -100, which is raised to 0 to keep the left edge on
        // the screen.
        EXPECT_EQ(outer.left(), std::max(screen.left() + (screen.width() - outer.width()) / 2, 0));
        EXPECT_EQ(outer.top(), std::max(screen.top() + (screen.height() - outer.height()) / 2, 0));
        const auto [left, top] = design().pair("Form1", "position");
        // Without this, a design whose own position happened to be the centre would pass the two
        // checks above with no centring done.
        EXPECT_NE(outer.topLeft(), QPoint(left, top)) << "the designed position is replaced";
    });
}

TEST(KanvoWindow, TheMemosFontIsFixedPitchAtItsDesignedHeight)
{
    ASSERT_EQ(design().text(design().memo(), "font-pitch"), "fixed");
    runProgram([] {
        const QFont font = memo()->font();
        const QFontMetrics metrics(font);
        EXPECT_EQ(QFontInfo(font).pixelSize(), design().number(design().memo(), "font-height"));
        for (QLatin1Char c : {QLatin1Char('i'), QLatin1Char('W'), QLatin1Char('1'), QLatin1Char(' ')}) {
            EXPECT_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('m')))
                << char(c.unicode());
        }
        // fonts-ipafont-gothic is installed by the bootstrap.
        EXPECT_EQ(QFontInfo(font).family(), "IPAGothic") << "a fixed-pitch Japanese gothic face";
    });
}

// One step of the resize test; what names the step in the message of a failing check.
struct ResizeCase {
    const char *what;
    QSize client;
};

TEST(KanvoWindow, TheMemoFollowsResizingAndTheButtonStays)
{
    const QSize client = designedClient();
    const ResizeCase cases[] = {
        {"wider", {client.width() + 116, client.height()}},
        {"taller", {client.width(), client.height() + 168}},
        {"smaller", {client.width() - 84, client.height() - 182}},
        {"back as designed", client},
    };
    runProgram([&] {
        for (const ResizeCase &c : cases) {
            SCOPED_TRACE(c.what);
            window()->resize(c.client);
            QCoreApplication::processEvents();
            EXPECT_EQ(memo()->geometry(), memoAt(c.client));
            EXPECT_EQ(button()->geometry(), designed(design().button()));
        }
    });
}

TEST(KanvoRun, APressListsTheResultAndTheConvertedPairs)
{
    runProgram([] {
        press();
        EXPECT_EQ(shownLines(), expectedLines());
        // Each line is a text block of its own, so the block count has to agree with the number of
        // lines.
        EXPECT_EQ(memo()->blockCount(), static_cast<int>(expectedLines().size()));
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
        // Proves that the typing arrived; otherwise its absence after the press would mean
        // nothing.
        ASSERT_TRUE(memo()->toPlainText().contains("typed by the user"));
        press();
        EXPECT_FALSE(memo()->toPlainText().contains("typed"));
        EXPECT_EQ(shownLines(), expectedLines());
    });
}

TEST(KanvoRun, ACommaDecimalSeparatorLeavesTheLinesUnchanged)
{
    runProgram([] {
        // Set once the program is running and before the press, so the handler formats its numbers
        // with the comma already in force.
        FormatSettings.DecimalSeparator = ",";
        press();
        EXPECT_EQ(shownLines(), expectedLines());
    });
}

TEST(KanvoRun, AnExceptionInTheClickHandlerIsShownAndTheProgramRunsOn)
{
    runProgram([] {
        // The error box is modal, so press() does not return until it has been closed. The watcher
        // therefore has to exist before the press.
        qtsupport::ErrorBoxWatcher watcher;
        // Replaces the handler on the live button, so the exception starts inside a real click and
        // passes through the layer's own event handling.
        Form1->Button1->OnClick = [](TObject *) { throw std::runtime_error("Out of paper"); };
        press();
        EXPECT_EQ(watcher.seen, 1);
        EXPECT_EQ(watcher.title, "kanvo_unit_test") << "the program's file name";
        EXPECT_EQ(watcher.text, "Out of paper");
        EXPECT_TRUE(window()->isVisible());

        // Puts the form's own handler back, so the next press shows that a normal run still works
        // after the error.
        Form1->Button1->OnClick = [](TObject *Sender) { Form1->Button1Click(Sender); };
        press();
        EXPECT_EQ(shownLines(), expectedLines());
        // Still 1, not 2: the second press raised no further box.
        EXPECT_EQ(watcher.seen, 1);
    });
}

} // namespace
