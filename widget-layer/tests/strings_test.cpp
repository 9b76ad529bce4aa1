// A text box's lines against a recording fake of its native control.
#include "fake_platform.h"
#include "widgets/application.h"
#include "widgets/form.h"
#include "widgets/memo.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using fake::FakeMemo;
using fake::FakePlatform;
using Calls = std::vector<std::string>;

class MemoLinesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        form = new TForm(Application);
        memo = new TMemo(form);
        memo->SetParent(form);
        native = FakePlatform::current->memos.back();
        lines = memo->Lines;
    }

    // Run without a main form returns at once and shuts the toolkit down, so
    // that the next test, whatever its suite, starts from a fresh one.
    void TearDown() override
    {
        delete form;
        Application->Run();
    }

    TForm *form = nullptr;
    TMemo *memo = nullptr;
    FakeMemo *native = nullptr;
    TStrings *lines = nullptr;
};

TEST_F(MemoLinesTest, OnlyTheOutermostEndUpdateHandsTheControlAllLinesInOneCall)
{
    lines->Clear();
    native->calls.clear();

    lines->BeginUpdate();
    lines->Add("a");
    lines->BeginUpdate();
    lines->Add("b");
    lines->EndUpdate();
    lines->Add("c");
    EXPECT_EQ(native->calls, (Calls{"redraw off"})) << "nothing reaches the control inside an update";
    EXPECT_EQ(native->text(), "");
    EXPECT_EQ(lines->Count(), 3);
    EXPECT_EQ((*lines)[2], "c");

    lines->EndUpdate();
    EXPECT_EQ(native->calls, (Calls{"redraw off", "appendLines", "redraw on"}));
    EXPECT_EQ(native->text(), "a\nb\nc");
}

TEST_F(MemoLinesTest, APressSetsTheTextOnceAndAppendsItsLinesInOneCall)
{
    native->type("the last run\nof two lines");
    native->calls.clear();

    lines->Clear();
    lines->BeginUpdate();
    for (int i = 0; i < 502; ++i) {
        EXPECT_EQ(lines->Add(std::to_string(i)), i);
    }
    EXPECT_EQ(lines->Count(), 502);
    EXPECT_EQ((*lines)[501], "501");
    lines->EndUpdate();
    EXPECT_EQ(native->calls, (Calls{"setText", "redraw off", "appendLines", "redraw on"}))
        << "the text is set once and never read back and set again";
    EXPECT_EQ(lines->Count(), 502);
    EXPECT_EQ((*lines)[0], "0");
    EXPECT_EQ((*lines)[501], "501");
}

TEST_F(MemoLinesTest, AClearInsideAnUpdateReplacesTheTextInOneCall)
{
    native->type("old\nlines");
    native->calls.clear();
    lines->BeginUpdate();
    lines->Add("dropped");
    lines->Clear();
    lines->Add("kept");
    EXPECT_EQ(lines->Count(), 1);
    lines->EndUpdate();
    EXPECT_EQ(native->calls, (Calls{"redraw off", "setText", "redraw on"}));
    EXPECT_EQ(native->text(), "kept");
}

TEST_F(MemoLinesTest, OutsideAnUpdateTheLinesAreWhatTheUserTyped)
{
    native->type("first\r\nsecond\n");
    EXPECT_EQ(lines->Count(), 2);
    EXPECT_EQ((*lines)[1], "second");
    EXPECT_EQ(lines->Text(), "first\nsecond\n");
    EXPECT_THROW((*lines)[2], std::out_of_range);
    EXPECT_THROW((*lines)[-1], std::out_of_range);

    native->calls.clear();
    EXPECT_EQ(lines->Add("third"), 2);
    EXPECT_EQ(native->calls, (Calls{"appendLines"})) << "appended, not rewritten";
    EXPECT_EQ(native->text(), "first\r\nsecond\nthird");
    EXPECT_EQ(lines->Text(), "first\nsecond\nthird\n");

    native->type("no final break");
    EXPECT_EQ(lines->Add("next"), 1);
    EXPECT_EQ(native->text(), "no final break\nnext");
}

TEST_F(MemoLinesTest, AnUpdateStartsFromTheTypedTextUnlessCleared)
{
    native->type("typed");
    lines->BeginUpdate();
    lines->Add("added");
    lines->EndUpdate();
    EXPECT_EQ(native->text(), "typed\nadded");

    native->type("typed again");
    lines->BeginUpdate();
    lines->Clear();
    lines->Add("only");
    lines->EndUpdate();
    EXPECT_EQ(native->text(), "only");
}

TEST_F(MemoLinesTest, AnUnmatchedEndUpdateDoesNothing)
{
    native->calls.clear();
    lines->EndUpdate();
    EXPECT_TRUE(native->calls.empty());
    lines->BeginUpdate();
    lines->Add("x");
    EXPECT_TRUE(lines->Updating());
    lines->EndUpdate();
    EXPECT_FALSE(lines->Updating());
    EXPECT_EQ(native->text(), "x");
}

TEST_F(MemoLinesTest, SetTextReplacesAllLinesInOneCall)
{
    lines->Add("old");
    native->calls.clear();
    lines->SetText("one\r\ntwo\n");
    EXPECT_EQ(native->calls, (Calls{"redraw off", "setText", "redraw on"}));
    EXPECT_EQ(native->text(), "one\ntwo");
}

TEST_F(MemoLinesTest, LinesAddedBeforeTheMemoHasAParentReachItsControl)
{
    auto *early = new TMemo(form);
    early->Lines->Add("Memo1");
    EXPECT_EQ(early->Lines->Count(), 1);
    early->SetParent(form);
    EXPECT_EQ(FakePlatform::current->memos.back()->text(), "Memo1");
    EXPECT_EQ(early->Lines->Text(), "Memo1\n");
}

} // namespace
