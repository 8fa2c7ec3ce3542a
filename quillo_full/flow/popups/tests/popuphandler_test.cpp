// The pop-up handler: the slide of a box, the step pacing, closing and
// cross-fading, the box table with its argument rules, and the root task's
// hard and soft pop-ups around a counting sub-task.
#include "quillo_full/flow/popups/tests/popuptest.h"

#include "kest/testing/logcapture.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/flow/popups/messagebox.h"
#include "quillo_full/flow/popups/newstarbox.h"
#include "quillo_full/flow/popups/optionsbox.h"
#include "quillo_full/flow/popups/slideshow.h"
#include "quillo_full/flow/popups/uploadbox.h"

using namespace quillo;
using quillo_test::PopUpTest;
using quillo_test::Strings;

namespace {

// Counts the boxes destroyed.
class CCountedBox : public IPopUpWindow
{
public:
    // The shown place comes first and the hidden one second: once closed, a box of this class
    // heads for y -300.
    CCountedBox() : IPopUpWindow(CVector2<float>(251, 250), CVector2<float>(251, -300)) {}
    ~CCountedBox() override { ++Destroyed(); }
    static int& Destroyed()
    {
        // The count outlives a test, so a test that reads it sets it to 0 first.
        static int n = 0;
        return n;
    }
};

class PopUpHandlerTest : public PopUpTest
{
protected:
    void Step(CPopUpHandler& handler, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
        {
            // 17 ms is the least that passes the pacing, so each turn makes one step of the slide;
            // with 16 ms the first turn would move nothing.
            kest_test::CFakeClock::Now() += 17;
            handler.Update();
        }
    }
    // Steps until the current box rests; the count of steps.
    int StepsToRest(CPopUpHandler& handler)
    {
        // The limit of 100 keeps a box that does not come to rest from hanging the test; the
        // caller's check of the count fails instead. With no current box the result is 0.
        int steps = 0;
        while (handler.GetCurrent() && handler.GetCurrent()->IsMoving() && steps < 100)
        {
            Step(handler);
            ++steps;
        }
        return steps;
    }
};

TEST_F(PopUpHandlerTest, ABoxSlidesInStepByStepAndRestsOnTheTruncatedPlace)
{
    CPopUpHandler handler;
    // The widget named stop_events is on the desktop as soon as the handler exists, before the
    // first box opens.
    EXPECT_TRUE(DesktopHas("stop_events"));
    EXPECT_FALSE(Desktop()->GetClipping());
    handler.OpenPopUp(POPUP_MESSAGEBOX, {"Hello", ""});
    CMessageBox* box = dynamic_cast<CMessageBox*>(handler.GetCurrent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetRect().y, -300);
    // 16 ms or less since the last step: no step.
    kest_test::CFakeClock::Now() += 16;
    handler.Update();
    EXPECT_EQ(box->GetCurrentPosition().y, -300.0f);
    // The 16 ms already passed still count: 16 + 1 = 17 makes a step. If the skipped update had
    // restarted the pacing, this one would move nothing either.
    kest_test::CFakeClock::Now() += 1;
    handler.Update();
    // The first step covers 0.35 of the 550 pixels: -300 + 192.5 = -107.5. The widget's rect holds
    // whole pixels, so the cast cuts this to -107.
    EXPECT_FLOAT_EQ(box->GetCurrentPosition().y, -300.0f + 0.35f * 550.0f);
    EXPECT_EQ(box->GetRect().y, static_cast<int>(-300.0f + 0.35f * 550.0f));
    // 550 pixels take 18 steps in all; the widget keeps the last placed
    // (truncated) place while the position snaps to 250.
    EXPECT_EQ(StepsToRest(handler) + 1, 18);
    // A further step at rest must not place the widget again, or its rect would become 250 and the
    // check for 249 would fail.
    Step(handler);
    EXPECT_EQ(box->GetCurrentPosition().y, 250.0f);
    EXPECT_EQ(box->GetRect().y, 249);
    EXPECT_EQ(box->GetRect().x, 251);

    // Closing moves the same box from current to leaving. The handler keeps it alive until the
    // slide-out ends, which takes the same 18 steps for the same 550 pixels.
    handler.ClosePopUp();
    EXPECT_EQ(handler.GetCurrent(), nullptr);
    EXPECT_EQ(handler.GetLeaving(), box);
    int steps = 0;
    while (handler.GetLeaving() && steps < 100)
    {
        Step(handler);
        ++steps;
    }
    EXPECT_EQ(steps, 18);
    EXPECT_TRUE(handler.IsFinished());
}

TEST_F(PopUpHandlerTest, OpensCrossFadeAndAThirdOpenDropsTheFirstBoxAtOnce)
{
    CCountedBox::Destroyed() = 0;
    CPopUpHandler handler;
    // The handler owns the boxes it is given. This pointer may be read only until the third open,
    // which destroys the box.
    CCountedBox* first = new CCountedBox;
    handler.ShowPopUp(first);
    Step(handler, 30);
    CCountedBox* second = new CCountedBox;
    handler.ShowPopUp(second);
    EXPECT_EQ(handler.GetLeaving(), first);
    EXPECT_EQ(first->GetTargetPosition().y, -300.0f);
    Step(handler, 2);
    // There is room for one leaving box. The first has made 2 of its 18 steps out when the second
    // needs that room, so it is destroyed in mid-slide and the count is 1.
    handler.ShowPopUp(new CCountedBox);
    EXPECT_EQ(CCountedBox::Destroyed(), 1);
    EXPECT_EQ(handler.GetLeaving(), second);

    // A close, then an open before the slide-out ends: no finish.
    Step(handler, 30);
    handler.ClosePopUp();
    Step(handler, 2);
    handler.ShowPopUp(new CCountedBox);
    // No step lies between these two opens, so the box just shown turns to leaving before it has
    // moved. The star box is then the current one and keeps the handler from finishing.
    handler.OpenPopUp(POPUP_NEWSTARBOX, {});
    Step(handler, 60);
    EXPECT_FALSE(handler.IsFinished());
    EXPECT_NE(dynamic_cast<CNewStarBox*>(handler.GetCurrent()), nullptr);
}

TEST_F(PopUpHandlerTest, AnOpenThatMakesNoBoxStillLetsTheHandlerFinish)
{
    {
        CPopUpHandler handler;
        // A message box needs at least two texts, the message and a second one that may be empty.
        // With one text nothing is made, and a single step finishes the handler.
        handler.OpenPopUp(POPUP_MESSAGEBOX, {"only one text"});
        EXPECT_EQ(handler.GetCurrent(), nullptr);
        Step(handler);
        EXPECT_TRUE(handler.IsFinished());
    }
    // The scope above has destroyed the handler, and its stop_events widget must be gone from the
    // desktop with it.
    EXPECT_FALSE(DesktopHas("stop_events"));
    {
        // The same while the last box leaves: finished once it is gone.
        CPopUpHandler handler;
        handler.OpenPopUp(POPUP_NEWSTARBOX, {});
        Step(handler, 30);
        handler.ClosePopUp();
        // This request makes no box here. It must not cancel the finish that the close before it
        // has begun.
        handler.OpenPopUp(POPUP_LOGIN, {});
        Step(handler, 30);
        EXPECT_TRUE(handler.IsFinished());
    }
    // With a box on screen the box stays.
    CPopUpHandler handler;
    handler.OpenPopUp(POPUP_NEWSTARBOX, {});
    IPopUpWindow* box = handler.GetCurrent();
    // Without texts no message box is made. The failed request must neither close nor replace the
    // current box, so the same pointer is expected back.
    handler.OpenPopUp(POPUP_MESSAGEBOX, {});
    EXPECT_EQ(handler.GetCurrent(), box);
    Step(handler, 30);
    EXPECT_FALSE(handler.IsFinished());
}

TEST_F(PopUpHandlerTest, TheBoxTableAndItsArgumentRules)
{
    CPopUpHandler handler;
    struct SCase
    {
        int type;
        Strings texts;
        std::string title;
        bool link;
    };
    // The number of texts decides what the box gets: two leave the title at "Error:", a third
    // replaces it, and a fourth makes the message clickable.
    const SCase messages[] = {
        {POPUP_MESSAGEBOX, {"Message", ""}, "Error:", false},
        {POPUP_MESSAGEBOX, {"Message", "", "Title"}, "Title", false},
        {POPUP_MESSAGEBOX, {"Message", "", "Title", "https://example.org/"}, "Title", true},
    };
    for (const SCase& c : messages)
    {
        handler.OpenPopUp(c.type, c.texts);
        CMessageBox* box = dynamic_cast<CMessageBox*>(handler.GetCurrent());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetTitleLabel()->GetSprite()->GetText(), c.title);
        EXPECT_EQ(box->GetMessageLabel()->GetSprite()->GetText(), "Message");
        // A link shows as a connection on the message label's click signal. The number of texts is
        // printed to tell which case failed.
        EXPECT_EQ(box->GetMessageLabel()->myClicked.IsEmpty(), !c.link) << c.texts.size();
        EXPECT_EQ(box->GetName(), "connecting_to");
        EXPECT_EQ(box->GetParent(), Desktop());
    }

    CLevelStats::GetSingletonPtr()->myTime = 73210;
    {
        kest_test::CLogCapture log;
        handler.OpenPopUp(POPUP_TIMEPLAYED, {});
        // The log gets the raw number, while the box shows it through FormatTime.
        EXPECT_TRUE(log.Has("Time: 73210"));
    }
    CMessageBox* time = dynamic_cast<CMessageBox*>(handler.GetCurrent());
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetMessageLabel()->GetSprite()->GetText(), FormatTime(73210));
    EXPECT_EQ(time->GetTitleLabel()->GetSprite()->GetText(), Localize("LOL_TIME:"));
    EXPECT_TRUE(time->GetMessageLabel()->myClicked.IsEmpty());

    handler.OpenPopUp(POPUP_OPTIONS, {});
    EXPECT_NE(dynamic_cast<COptionsBox*>(handler.GetCurrent()), nullptr);
    handler.OpenPopUp(POPUP_UPLOAD, {"data/levels/mine.xml"});
    EXPECT_NE(dynamic_cast<CUpload*>(handler.GetCurrent()), nullptr);
    handler.OpenPopUp(POPUP_NEWSTARBOX, {});
    EXPECT_NE(dynamic_cast<CNewStarBox*>(handler.GetCurrent()), nullptr);
    // The test's working folder has no such file; the slide show box is made all the same.
    handler.OpenPopUp(POPUP_SLIDESHOW, {"data/none.xml"});
    EXPECT_NE(dynamic_cast<CSlideShow*>(handler.GetCurrent()), nullptr);

    // The boxes of other rooms come through their makers, with the texts.
    Strings given;
    SetPopUpBoxMaker(POPUP_REGISTER, [&given](kest::ui::CWidget* desktop, const Strings& texts) -> IPopUpWindow* {
        given = texts;
        EXPECT_EQ(desktop, Desktop());
        return new CCountedBox;
    });
    handler.OpenPopUp(POPUP_REGISTER, {"543", "371"});
    // The maker holds a reference to the local variable above, so it is removed before the test
    // ends; a later open would write to a dead object.
    SetPopUpBoxMaker(POPUP_REGISTER, nullptr);
    EXPECT_EQ(given, (Strings{"543", "371"}));
    EXPECT_NE(dynamic_cast<CCountedBox*>(handler.GetCurrent()), nullptr);

    const SRegisterPlacement skip = RegisterPlacementFor({"543", "371"});
    EXPECT_EQ(skip.shown.x, 543.0f);
    EXPECT_EQ(skip.shown.y, 371.0f);
    EXPECT_TRUE(skip.skip);
    // Both numbers are needed. If the second is missing or the first is empty, the whole placement
    // falls back to (265, 250), and the 371 of the last case is not used.
    for (const Strings& texts : {Strings{}, Strings{"543"}, Strings{"", "371"}})
    {
        const SRegisterPlacement plain = RegisterPlacementFor(texts);
        EXPECT_EQ(plain.shown.x, 265.0f);
        EXPECT_EQ(plain.shown.y, 250.0f);
        EXPECT_FALSE(plain.skip);
    }
}

TEST_F(PopUpHandlerTest, TwoHandlesOnOneBoxDestroyItOnceAndItsBindingsWithIt)
{
    CCountedBox::Destroyed() = 0;
    {
        CPopUpWindowPtr one(new CCountedBox);
        // The second handle is made from the raw pointer, yet shares the count with the first.
        // With separate counts, clearing the first would destroy the box under the second.
        CPopUpWindowPtr two(one.Get());
        one = nullptr;
        EXPECT_EQ(CCountedBox::Destroyed(), 0);
    }
    EXPECT_EQ(CCountedBox::Destroyed(), 1);

    // The buttons are declared outside the scope so that they outlive the box. Its destruction
    // must empty both signals, or a later click would call a dead object.
    kest::ui::CButtonWidget first(nullptr, kest::ui::Rect(0, 0, 10, 10), false, "a", std::string());
    kest::ui::CButtonWidget second(nullptr, kest::ui::Rect(0, 0, 10, 10), false, "b", std::string());
    {
        CPopUpWindowPtr box(new CNewStarBox(Desktop()));
        CNewStarBox* star = dynamic_cast<CNewStarBox*>(box.Get());
        first.myClicked.Connect(star, &CNewStarBox::CloseBox);
        second.myClicked.Connect(star, &CNewStarBox::CloseBox);
        EXPECT_EQ(first.myClicked.GetConnectionCount(), 1);
        first.myClicked.Emit();
        EXPECT_TRUE(star->IsClosed());
    }
    EXPECT_TRUE(first.myClicked.IsEmpty());
    EXPECT_TRUE(second.myClicked.IsEmpty());
}

// Through the root task: Enter, hard and soft.
TEST_F(PopUpTest, AHardPopUpStopsTheSubTaskAndASoftOneDoesNot)
{
    Frame();
    const int before = quillo_test::CCountingSubTask::Updates();
    Run("Game::OpenPopUp(popup_newstarbox)");
    // Pause adds one and Resume takes one away, so 1 means paused once and 0 means that the two
    // are balanced.
    EXPECT_EQ(quillo_test::CCountingSubTask::Pauses(), 1);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(quillo_test::CCountingSubTask::Updates(), before);
    Run("Game::EscPressed()");
    ASSERT_TRUE(FramesUntilNoPopUp());
    EXPECT_EQ(quillo_test::CCountingSubTask::Pauses(), 0);
    Frame();
    EXPECT_GT(quillo_test::CCountingSubTask::Updates(), before);

    const int soft = quillo_test::CCountingSubTask::Updates();
    Run("Game::OpenPopUpSoft(popup_newstarbox)");
    for (int i = 0; i < 30; ++i) Frame();
    // Under a soft pop-up each frame still updates the sub-task once: 30 frames, 30 updates.
    EXPECT_EQ(quillo_test::CCountingSubTask::Updates(), soft + 30);
    EXPECT_EQ(quillo_test::CCountingSubTask::Pauses(), 0);
    Run("Game::ClosePopUp()");
    EXPECT_TRUE(FramesUntilNoPopUp());

    // A request that makes no box leaves nothing paused.
    Run("Game::OpenPopUp(popup_messagebox, \"one\")");
    // Three frames are too few for a slide of 18 steps, so this passes only if the handler goes
    // without one.
    EXPECT_TRUE(FramesUntilNoPopUp(3));
    EXPECT_EQ(quillo_test::CCountingSubTask::Pauses(), 0);
    EXPECT_FALSE(DesktopHas("stop_events"));
}

TEST_F(PopUpTest, EnterDoesNothingWhileTheBoxSlidesAndClosesItOnceAtRest)
{
    // The second text is a console line that Enter runs. The recorder named Audio receives it
    // without the "Audio::" in front.
    Run("Game::OpenPopUp(popup_messagebox, \"Saved\", \"Audio::PlayEffect(a.wav)\", \"Done\")");
    // Two frames are 2 of the 18 steps, so the box is still moving when Enter comes.
    Frame();
    Frame();
    Run("Game::EnterPressed()");
    EXPECT_TRUE(quillo_test::LinesTo()["Audio"].empty());
    for (int i = 0; i < 30; ++i) Frame();
    Run("Game::EnterPressed()");
    EXPECT_EQ(quillo_test::LinesTo()["Audio"], (Strings{"PlayEffect(a.wav)"}));
    // Once only: a second Enter while it slides out does nothing.
    Frame();
    Run("Game::EnterPressed()");
    EXPECT_EQ(quillo_test::LinesTo()["Audio"].size(), 1u);
    EXPECT_TRUE(FramesUntilNoPopUp());
}

} // namespace
