// The Qt backend in process on Qt's offscreen platform: fonts, the text box,
// updates, the error box, a start that fails and locale changes.
#include "qt/qt_font.h"
#include "qt_support.h"
#include "widgets/button.h"
#include "widgets/format.h"
#include "widgets/memo.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

// A form with a button and a text box, designed as the program's window.
class TestForm : public TForm {
public:
    explicit TestForm(TComponent *Owner) : TForm(Owner), Button(new TButton(this)), Memo(new TMemo(this))
    {
        SetCaption("TestForm");
        SetClientSize(284, 282);
        Button->SetParent(this);
        Button->SetBounds(6, 4, 75, 25);
        Button->SetCaption("Button");
        Memo->SetParent(this);
        Memo->SetBounds(0, 31, 284, 251);
        Memo->SetAlign(alBottom);
        Memo->SetAnchors({akLeft, akTop, akRight, akBottom});
        Memo->SetScrollBars(ssVertical);
    }

    TButton *Button;
    TMemo *Memo;
};

TestForm *Form = nullptr;

QPlainTextEdit *nativeMemo()
{
    return qtsupport::windowTitled("TestForm")->findChild<QPlainTextEdit *>();
}

QPushButton *nativeButton()
{
    return qtsupport::windowTitled("TestForm")->findChild<QPushButton *>();
}

// Fixed pitch as a user sees it: the narrow characters all take one width.
bool looksFixedPitch(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int m = metrics.horizontalAdvance(QLatin1Char('m'));
    return metrics.horizontalAdvance(QLatin1Char('i')) == m &&
           metrics.horizontalAdvance(QLatin1Char('W')) == m;
}

struct FontCase {
    const char *name;
    int height;
    TFontPitch pitch;
    const char *family; // the face expected, or null for any of the right kind
};

TEST(QtFonts, MissingFamiliesFallBackToTheSameKindAtTheSamePixelHeight)
{
    const FontCase cases[] = {
        // A Japanese family name finds the installed Japanese fixed-pitch face.
        {"ＭＳ ゴシック", -15, fpFixed, "IPAGothic"},
        {"No Such Face", -20, fpFixed, nullptr},
        // Present but proportional, so not what a fixed-pitch request wants.
        {"DejaVu Sans", -12, fpFixed, nullptr},
        {"DejaVu Sans Mono", -13, fpFixed, "DejaVu Sans Mono"},
        {"Tahoma", -11, fpDefault, nullptr},
        {"DejaVu Serif", -14, fpDefault, "DejaVu Serif"},
        // Family names are matched without regard to case, as Qt matches them.
        {"dejavu serif", -14, fpDefault, "DejaVu Serif"},
    };
    Application->Initialize();
    for (const FontCase &c : cases) {
        SCOPED_TRACE(c.name);
        TFont request;
        request.SetName(c.name);
        request.SetHeight(c.height);
        request.SetPitch(c.pitch);
        const QFont font = widgets::qt::resolveFont(request);
        EXPECT_EQ(QFontInfo(font).pixelSize(), -c.height);
        if (c.pitch == fpFixed) {
            EXPECT_TRUE(looksFixedPitch(font)) << QFontInfo(font).family().toStdString();
        }
        if (c.family != nullptr) {
            EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family);
        }
    }
    Application->Run();
}

TEST(QtMemo, IsAWrappingEditableTextBoxWithOnlyAVerticalScrollBar)
{
    qtsupport::runWithMainForm(Form, [] {
        QPlainTextEdit *edit = nativeMemo();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_TRUE(edit->tabChangesFocus());

        Form->Memo->Lines->Clear();
        QTest::keyClicks(edit, "one");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "two");
        EXPECT_EQ(edit->blockCount(), 2) << "Enter starts a new line";
        EXPECT_EQ(edit->document()->lastBlock().text().toStdString(), "two");

        Form->Memo->SetWantReturns(false);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->blockCount(), 2);
    });
}

TEST(QtMemo, AnUpdateStopsRedrawingAndEndsWithOneChangeOfText)
{
    qtsupport::runWithMainForm(Form, [] {
        QPlainTextEdit *edit = nativeMemo();
        int changes = 0;
        QObject::connect(edit, &QPlainTextEdit::textChanged, [&] { ++changes; });
        TStrings *lines = Form->Memo->Lines;
        lines->Clear();
        changes = 0;

        lines->BeginUpdate();
        EXPECT_FALSE(edit->updatesEnabled());
        for (int i = 0; i < 100; ++i) {
            lines->Add("line " + std::to_string(i));
        }
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(edit->toPlainText().isEmpty());

        lines->EndUpdate();
        EXPECT_TRUE(edit->updatesEnabled());
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(edit->blockCount(), 100);
        EXPECT_EQ(edit->document()->lastBlock().text().toStdString(), "line 99");
    });
}

TEST(QtMemo, AppendedLinesLeaveTheCaretTheViewAndNoUndoHistory)
{
    qtsupport::runWithMainForm(Form, [] {
        QPlainTextEdit *edit = nativeMemo();
        TStrings *lines = Form->Memo->Lines;
        lines->Clear();
        lines->BeginUpdate();
        for (int i = 0; i < 500; ++i) {
            lines->Add("line " + std::to_string(i));
        }
        lines->EndUpdate();
        EXPECT_EQ(edit->textCursor().position(), 0)
            << "the caret stays at the start, as after setting the text";
        EXPECT_EQ(edit->verticalScrollBar()->value(), 0) << "the first lines stay in view";
        EXPECT_FALSE(edit->document()->isUndoAvailable());
        EXPECT_EQ(edit->blockCount(), 500);

        QTextCursor caret = edit->textCursor();
        caret.setPosition(3);
        edit->setTextCursor(caret);
        lines->Add("last");
        EXPECT_EQ(edit->textCursor().position(), 3);
        EXPECT_EQ(edit->document()->lastBlock().text().toStdString(), "last");
        EXPECT_EQ(edit->blockCount(), 501);
        EXPECT_FALSE(edit->document()->isUndoAvailable());
    });
}

TEST(QtButton, EnterKeypadEnterAndSpacePressTheFocusedButton)
{
    struct KeyCase {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const KeyCase cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    qtsupport::runWithMainForm(Form, [&] {
        int clicks = 0;
        Form->Button->OnClick = [&](TObject *) { ++clicks; };
        for (const KeyCase &c : cases) {
            SCOPED_TRACE(c.name);
            clicks = 0;
            QTest::keyClick(nativeButton(), c.key, c.modifiers);
            EXPECT_EQ(clicks, 1);
        }
    });
}

TEST(QtForm, AtStartTheFirstControlInTabOrderHasTheFocus)
{
    Application->Initialize();
    Application->CreateForm(Form);
    // Against the order in which the controls were made.
    Form->Memo->SetTabOrder(0);
    Form->Button->SetTabOrder(1);
    QTimer::singleShot(0, [] {
        QWidget *window = qtsupport::windowTitled("TestForm");
        EXPECT_EQ(window->focusWidget(), nativeMemo());
        QTest::keyClick(nativeMemo(), Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), nativeButton());
        Form->Close();
    });
    Application->Run();
}

TEST(QtApplication, AnExceptionInAClickShowsTheErrorBoxAndTheProgramRunsOn)
{
    int clicksAfterwards = 0;
    qtsupport::runWithMainForm(Form, [&] {
        qtsupport::ErrorBoxWatcher watcher;
        Form->Button->OnClick = [](TObject *) { throw std::runtime_error("Something went wrong"); };
        QTest::mouseClick(nativeButton(), Qt::LeftButton);
        EXPECT_EQ(watcher.seen, 1);
        EXPECT_EQ(watcher.title, "widgets_qt_test");
        EXPECT_EQ(watcher.text, "Something went wrong");
        EXPECT_TRUE(watcher.critical);

        Form->Button->OnClick = [&](TObject *) { ++clicksAfterwards; };
        QTest::mouseClick(nativeButton(), Qt::LeftButton);
    });
    EXPECT_EQ(clicksAfterwards, 1);
}

TEST(QtApplication, ClosingTheMainWindowEndsRun)
{
    Application->Initialize();
    Application->CreateForm(Form);
    QTimer::singleShot(0, [] { qtsupport::windowTitled("TestForm")->close(); });
    Application->Run();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no window is left behind";
}

TEST(QtApplication, ALocaleChangeRereadsTheDecimalSeparator)
{
    Application->Initialize();
    const std::string system = QLocale::system().decimalPoint().toStdString();
    EXPECT_EQ(FormatSettings.DecimalSeparator, system);
    FormatSettings.DecimalSeparator = "?";
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    EXPECT_EQ(FormatSettings.DecimalSeparator, system);
    Application->Run();
}

// A form that cannot be made: it fails once its window exists.
class UnmadeForm : public TForm {
public:
    explicit UnmadeForm(TComponent *Owner) : TForm(Owner)
    {
        throw std::runtime_error("Form1 could not be made");
    }
};

TEST(QtApplication, AFormThatCannotBeMadeIsToldInOneLineAndInTheErrorBoxAndEndsTheProgramWithStatus1)
{
    EXPECT_EXIT(
        {
            Application->Initialize();
            // Reads the modal box as its user would, on the standard error
            // stream that the test reads, and closes it.
            QTimer reader;
            QObject::connect(&reader, &QTimer::timeout, [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box != nullptr && box->isVisible()) {
                    std::fprintf(stderr, "error box \"%s\"%s: %s\n", qPrintable(box->windowTitle()),
                                 box->icon() == QMessageBox::Critical ? " (critical)" : "",
                                 qPrintable(box->text()));
                    box->accept();
                }
            });
            reader.start(10);
            UnmadeForm *form = nullptr;
            Application->CreateForm(form);
        },
        // Among what Qt itself says on the way.
        testing::ExitedWithCode(1),
        "(^|\n)widgets_qt_test: Form1 could not be made\n"
        "(.*\n)?error box \"widgets_qt_test\" \\(critical\\): Form1 could not be made\n");
}

} // namespace
