// The application's life, its forms and their events, against the fake
// toolkit, whose event loop runs the actions queued as the user's.
#include "fake_platform.h"
#include "widgets/application.h"
#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/format.h"
#include "widgets/memo.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using fake::FakePlatform;
using widgets::Point;
using widgets::Rect;

int formsFreed = 0;
int controlsFreed = 0;

class CountedButton : public TButton {
public:
    using TButton::TButton;
    ~CountedButton() override { ++controlsFreed; }
};

class CountedMemo : public TMemo {
public:
    using TMemo::TMemo;
    ~CountedMemo() override { ++controlsFreed; }
};

// The main window's design in small.
class MainForm : public TForm {
public:
    explicit MainForm(TComponent *Owner)
        : TForm(Owner), Button(new CountedButton(this)), Memo(new CountedMemo(this))
    {
        SetCaption("Form1");
        SetClientSize(284, 282);
        SetPosition(poMainFormCenter);
        Font->SetName("Arial");
        Button->SetParent(this);
        Button->SetBounds(6, 4, 75, 25);
        Button->SetTabOrder(0);
        Memo->SetParent(this);
        Memo->SetBounds(0, 31, 284, 251);
        Memo->SetAlign(alBottom);
        Memo->SetAnchors({akLeft, akTop, akRight, akBottom});
        Memo->Font->SetName("Courier");
        Memo->SetTabOrder(1);
    }
    ~MainForm() override { ++formsFreed; }

    CountedButton *Button;
    CountedMemo *Memo;
};

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        formsFreed = controlsFreed = 0;
        FakePlatform::separator = ".";
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(form);
        fake = FakePlatform::current;
    }

    // The fake's peers, valid until Run ends.
    fake::FakeForm &window() const { return *fake->forms.front(); }
    fake::FakeButton &button() const { return *fake->buttons.front(); }
    fake::FakeMemo &memo() const { return *fake->memos.front(); }

    void whileRunning(std::function<void()> action) { fake->queue.push_back(std::move(action)); }

    MainForm *form = nullptr;
    FakePlatform *fake = nullptr;
};

TEST_F(ApplicationTest, RunShowsTheMainFormCentredAndClosingItEndsRunAndFreesFormsAndControls)
{
    Point position;
    bool visible = false;
    bool ranAfterClose = false;
    whileRunning([&] {
        position = window().position;
        visible = window().visible;
        window().events.closeRequested();
    });
    whileRunning([&] { ranAfterClose = true; });
    Application->Run();
    EXPECT_TRUE(visible);
    // The fake's outer size, 292 x 306, centred on its 1024 x 768 screen.
    EXPECT_EQ(position, (Point{366, 231}));
    EXPECT_FALSE(ranAfterClose);
    EXPECT_EQ(formsFreed, 1);
    EXPECT_EQ(controlsFreed, 2);
    EXPECT_EQ(FakePlatform::current, nullptr) << "the platform is shut down when Run ends";
}

TEST_F(ApplicationTest, AnExceptionFromAClickIsShownAndTheLoopRunsOn)
{
    form->Button->OnClick = [](TObject *) { throw std::runtime_error("Conversion failed"); };
    std::vector<std::string> errors;
    int clicks = 0;
    whileRunning([&] { button().events.clicked(); });
    whileRunning([&] {
        form->Button->OnClick = [](TObject *) { throw 42; };
        button().events.clicked();
    });
    whileRunning([&] {
        form->Button->OnClick = [&](TObject *sender) {
            EXPECT_EQ(sender, form->Button);
            ++clicks;
        };
        button().events.clicked();
        errors = fake->errors;
        form->Close();
    });
    Application->Run();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "kanvo: Conversion failed") << "titled with the program's name";
    EXPECT_EQ(errors[1], "kanvo: An exception of an unknown type was raised.");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ApplicationTest, AnUpdateThatAThrowingClickLeftOpenIsEndedSoTheMemoRedrawsAgain)
{
    form->Button->OnClick = [this](TObject *) {
        form->Memo->Lines->Clear();
        form->Memo->Lines->BeginUpdate();
        form->Memo->Lines->Add("-1");
        throw std::runtime_error("Access violation");
    };
    std::vector<std::string> callsAfterThrow;
    std::string textAfterThrow;
    std::vector<std::string> callsAfterNextClick;
    whileRunning([&] {
        memo().calls.clear();
        button().events.clicked();
        callsAfterThrow = memo().calls;
        textAfterThrow = memo().text_;
    });
    whileRunning([&] {
        form->Button->OnClick = [this](TObject *) {
            form->Memo->Lines->BeginUpdate();
            form->Memo->Lines->Add("next");
            form->Memo->Lines->EndUpdate();
        };
        memo().calls.clear();
        button().events.clicked();
        callsAfterNextClick = memo().calls;
        form->Close();
    });
    Application->Run();
    EXPECT_EQ(callsAfterThrow,
              (std::vector<std::string>{"setText", "redraw off", "appendLines", "redraw on"}))
        << "the update is ended as EndUpdate ends it";
    EXPECT_EQ(textAfterThrow, "-1") << "the lines added before the throw are shown";
    EXPECT_EQ(callsAfterNextClick, (std::vector<std::string>{"redraw off", "appendLines", "redraw on"}))
        << "the next click's update is its own, ended once";
}

TEST_F(ApplicationTest, AMemoFreedInsideAnUpdateIsNotEndedAfterAThrow)
{
    form->Button->OnClick = [this](TObject *) {
        form->Memo->Lines->BeginUpdate();
        delete form->Memo;
        throw std::runtime_error("after the memo went");
    };
    std::vector<std::string> errors;
    whileRunning([&] {
        button().events.clicked();
        errors = fake->errors;
        form->Close();
    });
    Application->Run();
    EXPECT_EQ(errors, (std::vector<std::string>{"kanvo: after the memo went"}));
}

// The design at the densities of common screens: sizes and places scaled
// from 96 pixels per inch, the memo then aligned to the bottom of the scaled
// client area, which may put it a pixel above its scaled top.
struct DensityCase {
    int pixelsPerInch;
    widgets::Size client;
    Rect button;
    Rect memo;
};

class ScaledApplicationTest : public ApplicationTest, public testing::WithParamInterface<DensityCase> {
protected:
    void SetUp() override
    {
        FakePlatform::screenDensity = GetParam().pixelsPerInch;
        ApplicationTest::SetUp();
    }
    void TearDown() override { FakePlatform::screenDensity = widgets::designPixelsPerInch; }
};

TEST_P(ScaledApplicationTest, TheFormScalesItsDesignToTheScreensDensity)
{
    widgets::Size client;
    Rect buttonBounds;
    Rect memoBounds;
    whileRunning([&] {
        client = window().client;
        buttonBounds = button().bounds;
        memoBounds = memo().bounds;
        form->Close();
    });
    Application->Run();
    EXPECT_EQ(client, GetParam().client);
    EXPECT_EQ(buttonBounds, GetParam().button);
    EXPECT_EQ(memoBounds, GetParam().memo);
}

INSTANTIATE_TEST_SUITE_P(Densities, ScaledApplicationTest,
                         testing::Values(DensityCase{96, {284, 282}, {6, 4, 75, 25}, {0, 31, 284, 251}},
                                         DensityCase{120, {355, 353}, {8, 5, 94, 31}, {0, 39, 355, 314}},
                                         DensityCase{144, {426, 423}, {9, 6, 113, 38}, {0, 46, 426, 377}},
                                         DensityCase{192, {568, 564}, {12, 8, 150, 50}, {0, 62, 568, 502}}),
                         [](const testing::TestParamInfo<DensityCase> &info) {
                             return std::to_string(info.param.pixelsPerInch) + "ppi";
                         });

TEST_F(ApplicationTest, OnADenserScreenTheControlsAreScaledAgainAndFollowResizing)
{
    Rect moved;
    Rect buttonMoved;
    Rect resized;
    Rect buttonResized;
    whileRunning([&] {
        window().moveToScreen(192, {568, 564});
        moved = memo().bounds;
        buttonMoved = button().bounds;
        window().resizeTo(600, 600);
        resized = memo().bounds;
        buttonResized = button().bounds;
        form->Close();
    });
    Application->Run();
    EXPECT_EQ(moved, (Rect{0, 62, 568, 502}));
    EXPECT_EQ(buttonMoved, (Rect{12, 8, 150, 50}));
    EXPECT_EQ(resized, (Rect{0, 62, 600, 538}));
    EXPECT_EQ(buttonResized, (Rect{12, 8, 150, 50}));
}

TEST_F(ApplicationTest, TabOrderFollowsTheNumbersNotTheOrderOfCreation)
{
    std::vector<widgets::backend::ControlPeer *> designed;
    std::vector<widgets::backend::ControlPeer *> swapped;
    whileRunning([&] {
        designed = window().tabOrder;
        form->Memo->SetTabOrder(0);
        form->Button->SetTabOrder(1);
        swapped = window().tabOrder;
        form->Close();
    });
    Application->Run();
    ASSERT_EQ(designed.size(), 2u);
    ASSERT_EQ(swapped.size(), 2u);
    EXPECT_EQ(designed[0], swapped[1]);
    EXPECT_EQ(designed[1], swapped[0]);
}

TEST_F(ApplicationTest, ControlsFollowTheFormsFontUnlessTheyHaveTheirOwn)
{
    EXPECT_EQ(button().fontName, "Arial") << "the form's font, set before the button got its parent";
    EXPECT_EQ(memo().fontName, "Courier") << "the memo's own, set after it got its parent";
    form->Close();
    Application->Run();
}

TEST_F(ApplicationTest, TheDecimalSeparatorIsReadAtStartAndOnALocaleChange)
{
    Application->Run();
    FakePlatform::separator = ",";
    Application->Initialize();
    EXPECT_EQ(FormatSettings.DecimalSeparator, ",");

    FakePlatform::separator = "\u066B";
    FakePlatform::current->events.localeChanged();
    EXPECT_EQ(FormatSettings.DecimalSeparator, "\u066B");
    Application->CreateForm(form);
    form->Close();
    Application->Run();
    FormatSettings.DecimalSeparator = ".";
}

// A program that cannot go on past its start, each way it can fail there.
struct FailedStart {
    const char *name;
    std::function<void()> start;
    const char *told;
};

// By its name, in the test's listed name and its failures, not its bytes.
void PrintTo(const FailedStart &start, std::ostream *out)
{
    *out << start.name;
}

using FailedStartTest = testing::TestWithParam<FailedStart>;

TEST_P(FailedStartTest, IsToldOnStandardErrorAndInTheErrorBoxAndEndsTheProgramWithStatus1)
{
    const std::string told = GetParam().told;
    EXPECT_EXIT(GetParam().start(), testing::ExitedWithCode(1),
                "^kanvo: " + told + "\nerror box \"kanvo\": " + told + "\n$");
}

class UnmadeForm : public TForm {
public:
    explicit UnmadeForm(TComponent *Owner) : TForm(Owner) { throw 42; }
};

INSTANTIATE_TEST_SUITE_P(Failures, FailedStartTest,
                         testing::Values(FailedStart{"WindowNotMade",
                                                     [] {
                                                         fake::FakeForm::showFailure =
                                                             "CreateWindowExW failed";
                                                         MainForm *form = nullptr;
                                                         Application->Initialize();
                                                         Application->CreateForm(form);
                                                         Application->Run();
                                                     },
                                                     "CreateWindowExW failed"},
                                         FailedStart{"FormNotMade",
                                                     [] {
                                                         UnmadeForm *form = nullptr;
                                                         Application->Initialize();
                                                         Application->CreateForm(form);
                                                     },
                                                     "An exception of an unknown type was raised."},
                                         FailedStart{"EventLoopFailed",
                                                     [] {
                                                         MainForm *form = nullptr;
                                                         Application->Initialize();
                                                         Application->CreateForm(form);
                                                         FakePlatform::current->queue.emplace_back([] {
                                                             throw std::runtime_error("GetMessageW failed");
                                                         });
                                                         Application->Run();
                                                     },
                                                     "GetMessageW failed"}),
                         [](const testing::TestParamInfo<FailedStart> &info) { return info.param.name; });

TEST(ApplicationStart, APlatformThatCannotStartIsToldInOneLineAndEndsTheProgramWithStatus1)
{
    FakePlatform::startFailure = "kanvo: no display could be opened; set DISPLAY or WAYLAND_DISPLAY";
    EXPECT_EXIT(Application->Initialize(), testing::ExitedWithCode(1),
                "^kanvo: no display could be opened; set DISPLAY or WAYLAND_DISPLAY\n$");
    FakePlatform::startFailure.clear();
}

} // namespace
