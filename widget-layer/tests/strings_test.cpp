// A text box's lines against a recording fake of its native control.
#include "fake_platform.h"
#include "widgets/application.h"
#include "widgets/form.h"
#include "widgets/memo.h"

#include <gtest/gtest.h>

namespace {

using fake::FakeMemo;
using fake::FakePlatform;
using Calls = std::vector<std::string>;

// Tests change the text through lines, as the program would, and look at the outcome in native,
// the fake control behind the same memo.
class MemoLinesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        form = new TForm(Application);
        memo = new TMemo(form);
        // Getting a parent is what creates the native control, so the newest memo peer, fetched
        // next, belongs to this memo.
        memo->SetParent(form);
        native = FakePlatform::current->memos.back();
        lines = memo->Lines;
    }

    // Run without a main form returns at once and shuts the platform down, so
    // that the next test, whatever its suite, starts from a fresh one.
    void TearDown() override
    {
        // The form goes while the platform still exists, as Run ends the platform; memo, native
        // and lines are not to be used after this.
        delete form;
        Application->Run();
    }

    TForm *form = nullptr;
    TMemo *memo = nullptr;
    FakeMemo *native = nullptr;
    TStrings *lines = nullptr;
};

// Adds inside an update are collected and handed over by EndUpdate, before redrawing is switched
// on again, so the control paints once. The lines are joined by single breaks, with none after the
// last.
TEST_F(MemoLinesTest, AnUpdateHandsTheControlItsLinesInOneCallAndRedrawsOnce)
{
    lines->Clear();
    // Forgets the calls made by the set-up and by Clear, so that the comparisons see the update
    // alone.
    native->calls.clear();

    lines->BeginUpdate();
    lines->Add("a");
    lines->Add("b");
    lines->Add("c");
    EXPECT_EQ(native->calls, (Calls{"redraw off"})) << "nothing reaches the control inside an update";
    EXPECT_EQ(native->text_, "");

    lines->EndUpdate();
    EXPECT_EQ(native->calls, (Calls{"redraw off", "appendLines", "redraw on"}));
    EXPECT_EQ(native->text_, "a\nb\nc");
}

// Clear stands before the update and reaches the control at once as the one setText; the 502 lines
// then follow in a single append.
TEST_F(MemoLinesTest, APressSetsTheTextOnceAndAppendsItsLinesInOneCall)
{
    native->type("the last run\nof two lines");
    native->calls.clear();

    lines->Clear();
    lines->BeginUpdate();
    for (int i = 0; i < 502; ++i) {
        lines->Add(std::to_string(i));
    }
    lines->EndUpdate();
    EXPECT_EQ(native->calls, (Calls{"setText", "redraw off", "appendLines", "redraw on"}))
        << "the text is set once and never read back and set again";
    std::string expected = "0";
    for (int i = 1; i < 502; ++i) {
        expected += "\n" + std::to_string(i);
    }
    EXPECT_EQ(native->text_, expected);
}

// The append must be left out altogether: even an empty one would make the fake put a line break
// after "typed".
TEST_F(MemoLinesTest, AnUpdateWithoutLinesHandsTheControlNoText)
{
    native->type("typed");
    native->calls.clear();
    lines->BeginUpdate();
    lines->EndUpdate();
    EXPECT_EQ(native->calls, (Calls{"redraw off", "redraw on"}));
    EXPECT_EQ(native->text_, "typed");
}

// The typed text reaches the fake without any notice to the memo, so Add has to work on what the
// control holds now. A text that ends in a break gets no second one, and one without gets a break
// before the new line.
TEST_F(MemoLinesTest, LinesAreAddedAfterWhatTheUserTyped)
{
    native->type("first\r\nsecond\n");
    native->calls.clear();
    lines->Add("third");
    EXPECT_EQ(native->calls, (Calls{"appendLines"})) << "appended, not rewritten";
    EXPECT_EQ(native->text_, "first\r\nsecond\nthird");

    native->type("no final break");
    lines->Add("next");
    EXPECT_EQ(native->text_, "no final break\nnext");

    native->type("typed");
    lines->BeginUpdate();
    lines->Add("added");
    lines->EndUpdate();
    EXPECT_EQ(native->text_, "typed\nadded");
}

// The lines wait in the memo until SetParent creates the control and are then passed on. The form
// owns this second memo, so TearDown frees it too.
TEST_F(MemoLinesTest, LinesAddedBeforeTheMemoHasAParentReachItsControl)
{
    auto *early = new TMemo(form);
    early->Lines->Add("Memo1");
    early->Lines->Add("Memo2");
    early->SetParent(form);
    EXPECT_EQ(FakePlatform::current->memos.back()->text_, "Memo1\nMemo2");
}

} // namespace
