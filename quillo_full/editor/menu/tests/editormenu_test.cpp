// The editor's pause menu with a fake graphics world, a clock the test steps
// and the dialogs answered through the dialog layer's handler.
#include "quillo_full/editor/menu/editormenu.h"

#include "kest/platform/dialogs/dialogs.h"
#include "kest/tasks/task.h"
#include "kest/tasks/taskfactory.h"
#include "kest/ui/button.h"
#include "kest/ui/desktop.h"
#include "quillo_full/flow/menuwidget/mainmenuwidget.h"
#include "quillo_full/flow/overlays/tests/overlaytest.h"
#include "quillo_full/flow/root/flowservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quillo::CEditorMenu;
using quillo::CMainMenuWidget;
using Slot = CMainMenuWidget::ESlot;
using Strings = std::vector<std::string>;

// Answers dialogs at once with preset strings and logs which kind was asked for. An empty answer
// stands for a cancelled dialog. Choose leaves no trace in the log.
class CDialogAnswers : public kest::IDialogHandler
{
public:
    int Choose(const kest::CChoiceBox&) override { return 0; }
    std::string OpenFile(const kest::COpenFileBox&) override
    {
        asked.push_back("open");
        return openAnswer;
    }
    std::string SaveFile(const kest::CSaveFileBox&) override
    {
        asked.push_back("save");
        return saveAnswer;
    }
    std::string openAnswer, saveAnswer;
    Strings asked;
};

// The task factory creates the "Game" task itself, so the lines go to one static list that tests
// can read without holding the task. It lasts for the whole program, which is why SetUp empties
// it.
Strings& GameLines()
{
    static Strings lines;
    return lines;
}

// "Game": the lines the root task would get.
class CGameLines : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        GameLines().push_back(line);
        return true;
    }
};

// Replaces what the menu reaches outside itself: file dialogs, the fade service and the "Game"
// task. SetUp hands out pointers into the fixture, so TearDown must take them back before the
// fixture dies.
class EditorMenuTest : public quillo_test::COverlayTest
{
protected:
    void SetUp() override
    {
        quillo_test::COverlayTest::SetUp();
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CGameLines>("gamelines");
        // A "Game" task that is still running is reused, not started twice under the same name.
        if (!factory->FindTask("Game")) {
            ASSERT_TRUE(factory->StartTask("gamelines", "Game", 10));
        }
        GameLines().clear();
        kest::SetDialogHandler(&dialogs);
        // Captures this fixture, so a fade requested after its end would write into a dead vector;
        // TearDown resets the services for that reason.
        quillo::GetFlowServices().fadeToBlack = [this](unsigned ms) { fades.push_back(ms); };
    }
    void TearDown() override
    {
        kest::SetDialogHandler(nullptr);
        quillo::GetFlowServices() = quillo::SFlowServices();
        quillo_test::COverlayTest::TearDown();
    }

    // Emits the button's signal directly, with no mouse input or hit test. A missing button ends
    // only this helper, and the calling test runs on.
    static void Click(CEditorMenu& menu, int slot)
    {
        kest::ui::CButtonWidget* button = menu.GetWidget()->GetButton(slot);
        ASSERT_NE(button, nullptr) << slot;
        button->myClicked.Emit();
    }
    // Each turn is exactly one animation step: 18 ms is the least that passes the menu's 17 ms
    // limit, and Update resets its timer after stepping.
    static void Step(CEditorMenu& menu, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
        {
            Advance(18);
            menu.Update();
        }
    }
    // Looks at the flags only; a stored path without its flag is no request.
    static bool AnyRequest(CEditorMenu& menu)
    {
        const quillo::CEditorMenuRequests& r = menu.GetRequests();
        return r.clearLevel || r.loadLevel || r.saveLevel || r.uploadLevel || r.quitToMenu;
    }

    CDialogAnswers dialogs;
    std::vector<unsigned> fades;
};

TEST_F(EditorMenuTest, TheWindowAndItsShades)
{
    CEditorMenu menu;
    CMainMenuWidget* window = menu.GetWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), "mainmenu Window");
    EXPECT_EQ(window->GetParent(), kest::ui::CDesktopWidget::GetSingletonPtr());
    for (int slot : {Slot::SLOT_CLOSE_OR_CONTINUE, Slot::SLOT_RESTART_OR_CLEAR, Slot::SLOT_END, Slot::SLOT_SAVE_LEVEL,
                     Slot::SLOT_UPLOAD_LEVEL, Slot::SLOT_OPTIONS, Slot::SLOT_QUIT})
        EXPECT_NE(window->GetButton(slot), nullptr) << slot;

    ASSERT_EQ(menu.GetFaders().size(), 4u);
    std::vector<kest::CSpritePtr> shades = menu.GetFaders();
    shades.push_back(menu.GetOverlay());
    for (const kest::CSpritePtr& shade : shades)
    {
        ASSERT_TRUE(shade.IsValid());
        EXPECT_EQ(shade->GetLayer(), window->GetMaxButtonLayer());
        EXPECT_FALSE(shade->GetUseCamera());
        EXPECT_EQ(shade->GetAlpha(), 0);
    }
    for (int target : menu.GetFaderTargets())
    {
        EXPECT_GE(target, 0);
        EXPECT_LE(target, 96);
    }

    // 17 ms is not more than the step.
    Advance(17);
    // This call returns early and leaves the timer running, so the next Step sees 35 ms. That
    // still counts as one step, and the overlay goes to 1, not 2.
    menu.Update();
    EXPECT_EQ(menu.GetOverlay()->GetAlpha(), 0);
    Step(menu);
    EXPECT_EQ(menu.GetOverlay()->GetAlpha(), 1);
    // 301 steps by now. The overlay gains 1 a step, so it stopped at its limit of 175 long before.
    Step(menu, 300);
    EXPECT_EQ(menu.GetOverlay()->GetAlpha(), 175);
    // Holds whatever the random targets are: a fader moves only between its present alpha and a
    // target, and both lie in 0 to 96.
    for (const kest::CSpritePtr& fader : menu.GetFaders()) EXPECT_LE(fader->GetAlpha(), 96);

    // Closing: the faders reach 0 by the end of the cycle, the overlay falls
    // by 2 a step; the window is out of sight once its slide ends (768 up
    // in 20 steps).
    EXPECT_FALSE(menu.IsOutOfSight());
    menu.Close();
    EXPECT_EQ(menu.GetFaderTargets(), std::vector<int>(4, 0));
    // Ten steps take 2 each from the overlay, 175 - 20 = 155, and the slide is only half done.
    Step(menu, 10);
    EXPECT_EQ(menu.GetOverlay()->GetAlpha(), 155);
    EXPECT_FALSE(menu.IsOutOfSight());
    Step(menu, 10);
    EXPECT_TRUE(menu.IsOutOfSight());
    EXPECT_LE(window->GetRect().y + window->GetRect().h, 0) << "the window is still on the screen";
    // 85 steps since Close. The targets are checked again below because a cycle's end must not
    // draw new ones while closing.
    Step(menu, 65);
    for (const kest::CSpritePtr& fader : menu.GetFaders()) EXPECT_EQ(fader->GetAlpha(), 0);
    EXPECT_EQ(menu.GetFaderTargets(), std::vector<int>(4, 0));
    // The overlay is at 5 before these steps (175 - 2 * 85). It goes 3, 1, 0 and stays there: an
    // alpha of 1 is set to 0, not lowered below it.
    Step(menu, 20);
    EXPECT_EQ(menu.GetOverlay()->GetAlpha(), 0);
}

// Each button's request; a cancelled dialog leaves the menu open.
TEST_F(EditorMenuTest, ButtonsRequestAndClose)
{
    const std::string level = myWork.Path("mine.png");
    ASSERT_TRUE(kest_test::WriteText(level, "x"));
    const struct
    {
        int slot;
        std::string openAnswer, saveAnswer;
        // The one flag the click should set, as a member pointer; null where no request is
        // expected.
        bool quillo::CEditorMenuRequests::*request;
        bool closes;
    } cases[] = {
        {Slot::SLOT_CLOSE_OR_CONTINUE, "", "", nullptr, true},
        {Slot::SLOT_RESTART_OR_CLEAR, "", "", &quillo::CEditorMenuRequests::clearLevel, true},
        {Slot::SLOT_END, level, "", &quillo::CEditorMenuRequests::loadLevel, true},
        {Slot::SLOT_END, "", "", nullptr, false},
        {Slot::SLOT_SAVE_LEVEL, "", myWork.Path("new"), &quillo::CEditorMenuRequests::saveLevel, true},
        {Slot::SLOT_SAVE_LEVEL, "", "", nullptr, false},
        {Slot::SLOT_UPLOAD_LEVEL, "", "", &quillo::CEditorMenuRequests::uploadLevel, true},
        {Slot::SLOT_QUIT, "", "", &quillo::CEditorMenuRequests::quitToMenu, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.slot) + " " + c.openAnswer + c.saveAnswer);
        dialogs.openAnswer = c.openAnswer;
        dialogs.saveAnswer = c.saveAnswer;
        fades.clear();
        // A new menu for each case, since a closing menu never opens again and its flags would
        // carry over.
        CEditorMenu menu;
        // Moves the close timer off 0, so the closing time below is a real difference: 1601 - 100
        // = 1501.
        Advance(100);
        Click(menu, c.slot);
        EXPECT_EQ(menu.IsClosing(), c.closes);
        // Also catches a flag set by a button that should only close the menu or do nothing.
        EXPECT_EQ(AnyRequest(menu), c.request != nullptr);
        if (c.request) {
            EXPECT_TRUE(menu.GetRequests().*c.request);
        }
        EXPECT_EQ(fades, c.request == &quillo::CEditorMenuRequests::quitToMenu ? std::vector<unsigned>{1400}
                                                                      : std::vector<unsigned>{});
        if (c.closes)
        {
            EXPECT_EQ(menu.GetClosingStart(), menu.GetCloseTimer().GetTime());
            Advance(1501);
            EXPECT_EQ(menu.GetClosingTime(), 1501u);
        }
    }
}

TEST_F(EditorMenuTest, TheDialogsPathsAndNothingWhileClosing)
{
    const std::string level = myWork.Path("mine.png");
    ASSERT_TRUE(kest_test::WriteText(level, "x"));
    {
        CEditorMenu menu;
        dialogs.openAnswer = level;
        Click(menu, Slot::SLOT_END);
        EXPECT_EQ(menu.GetRequests().loadPath, level);
        // Closing: no dialog, no request.
        Click(menu, Slot::SLOT_SAVE_LEVEL);
        Click(menu, Slot::SLOT_UPLOAD_LEVEL);
        Click(menu, Slot::SLOT_QUIT);
        // Only the load click reached a dialog; the save click was turned away before asking.
        EXPECT_EQ(dialogs.asked, Strings{"open"});
        EXPECT_FALSE(menu.GetRequests().saveLevel || menu.GetRequests().uploadLevel ||
                     menu.GetRequests().quitToMenu);
        EXPECT_TRUE(fades.empty());
    }
    {
        CEditorMenu menu;
        dialogs.saveAnswer = myWork.Path("typed");
        Click(menu, Slot::SLOT_SAVE_LEVEL);
        // The answer had no extension. It is added on the way from the dialog to the menu, which
        // stores the path as it gets it.
        EXPECT_EQ(menu.GetRequests().savePath, myWork.Path("typed.png"));
        EXPECT_TRUE(menu.GetRequests().saveLevel);
    }
}

// The options button keeps the window's own binding: the options pop-up
// opens over the menu, which stays.
TEST_F(EditorMenuTest, OptionsOpenThePopUpAndTheMenuStays)
{
    CEditorMenu menu;
    Click(menu, Slot::SLOT_OPTIONS);
    EXPECT_EQ(GameLines(), Strings{"OpenPopUp(popup_options)"});
    EXPECT_FALSE(menu.IsClosing());
    EXPECT_FALSE(AnyRequest(menu));
    EXPECT_TRUE(dialogs.asked.empty());
}

// As the program ends the desktop may go first, with the menu's window.
TEST_F(EditorMenuTest, TheMenuMayOutliveItsWindow)
{
    CEditorMenu menu;
    // Deletes the widget tree and the menu's window with it, so the steps below must run without a
    // slide.
    kest::CStaticSingleton<kest::ui::CDesktopWidget>::Delete();
    EXPECT_EQ(menu.GetWidget(), nullptr);
    Step(menu, 3);
    menu.Close();
    // True right after Close, with no step in between, as there is no window left to slide.
    EXPECT_TRUE(menu.IsOutOfSight());
    Step(menu, 3);
    EXPECT_TRUE(menu.IsClosing());
}

} // namespace
