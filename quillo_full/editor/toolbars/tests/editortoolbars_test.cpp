// The editor's toolbars and stop window with a fake graphics world, the
// game's editor sprites, a clock the test steps and a recording command set.
#include "quillo_full/editor/toolbars/editortoolbars.h"

#include "kest/tasks/task.h"
#include "kest/tasks/taskfactory.h"
#include "kest/ui/button.h"
#include "kest/ui/desktop.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/editor/facade/toolbarcommands.h"
#include "quillo_full/flow/cheapwidgets/cheapwidget.h"
#include "quillo_full/flow/overlays/tests/overlaytest.h"

#include "kest/testing/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using quillo::CEditorToolbars;
using Strings = std::vector<std::string>;

Strings& Calls()
{
    static Strings calls;
    return calls;
}

class CRecordingCommands : public quillo::IEditorToolbarCommands
{
public:
    static std::string P(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void AddBallOnDrag(int x, int y) override { Calls().push_back("ball " + P(x, y)); }
    void AddCollectableOnDrag(int x, int y) override { Calls().push_back("star " + P(x, y)); }
    void AddWallPinOnDrag(int x, int y, int pin) override
    {
        Calls().push_back("wall pin " + std::to_string(pin) + " " + P(x, y));
    }
    void AddGamePinOnDrag(int x, int y, int pin) override
    {
        Calls().push_back("game pin " + std::to_string(pin) + " " + P(x, y));
    }
    void ImportObjectOnDrag(const std::string& file, int x, int y) override
    {
        Calls().push_back("import " + file + " " + P(x, y));
    }
    void SetDrawingTool(bool on) override { Calls().push_back(std::string("draw ") + (on ? "on" : "off")); }
    void SetMovingObjects(bool on) override { Calls().push_back(std::string("move ") + (on ? "on" : "off")); }
    void SetDrawingRope(bool on) override { Calls().push_back(std::string("rope ") + (on ? "on" : "off")); }
    void StartSimulation() override { Calls().push_back("start"); }
    void StopSimulation() override { Calls().push_back("stop"); }
};

// "Game": the lines the root task would get.
class CGameLines : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Calls().push_back("Game::" + line);
        return true;
    }
};

const Strings DRAW_TOOL = {"draw on", "move off", "rope off"};

class EditorToolbarsTest : public quillo_test::COverlayTest
{
protected:
    void SetUp() override
    {
        quillo_test::COverlayTest::SetUp();
        // The game's editor sprites over the stand-ins of the overlays.
        using std::filesystem::copy_options;
        std::filesystem::copy(std::string(KEST_DATA) + "/gfx/editor", myWork.Path("data/gfx/editor"),
                              copy_options::overwrite_existing | copy_options::recursive);
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CGameLines>("gamelines");
        if (!factory->FindTask("Game")) {
            ASSERT_TRUE(factory->StartTask("gamelines", "Game", 10));
        }
        Calls().clear();
    }

    // Frames of 18 ms: one slide step each.
    static void Frames(CEditorToolbars& toolbars, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Advance(18);
            toolbars.Update();
        }
    }
    static int AdvancedY(CEditorToolbars& toolbars) { return toolbars.GetAdvanced().GetBackground()->GetY(); }
    static int StopY(CEditorToolbars& toolbars) { return toolbars.GetStopWindow()->GetRect().y; }
    static Strings Take()
    {
        Strings taken;
        taken.swap(Calls());
        return taken;
    }

    CRecordingCommands commands;
};

// The undo and redo keys: both start-up scripts bind them to the editor's
// lines, and the drawing tools' hover notes name them in every language.
TEST(EditorUndoKeys, BoundInBothScriptsAndNamedInTheDrawingToolsNotes)
{
    const Strings bindings = {
        "Keyboard::BindOnDown( \"left_ctrl z\", \"Game::Undo()\" )",
        "Keyboard::BindOnDown( \"right_ctrl z\", \"Game::Undo()\" )",
        "Keyboard::BindOnDown( \"left_ctrl y\", \"Game::Redo()\" )",
        "Keyboard::BindOnDown( \"right_ctrl y\", \"Game::Redo()\" )",
        "Keyboard::BindOnDown( \"left_ctrl left_shift z\", \"Game::Redo()\", 5 )",
        "Keyboard::BindOnDown( \"right_ctrl right_shift z\", \"Game::Redo()\", 5 )"};
    for (const char* script : {"autoexec.txt", "autoexec_d3d.txt"})
    {
        const std::string text = kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + script);
        for (const std::string& line : bindings)
            EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << script << ": " << line;
    }
    for (const char* locale : {"en.xml", "fi.xml"})
    {
        const std::string text = kest_test::ReadText(std::string(KEST_DATA) + "/locales/" + locale);
        for (const char* key : {"LOL_DRAWING_TOOL._DRAW", "LOL_MOVE_TOOL._ALLOWS", "LOL_ROPE_DRAWING_TOOL."})
        {
            const std::string::size_type at = text.find(std::string("id=\"") + key + "\"");
            ASSERT_NE(at, std::string::npos) << locale << ": " << key;
            const std::string entry = text.substr(at, text.find("</Entry>", at) - at);
            for (const char* keys : {"Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z"})
                EXPECT_NE(entry.find(keys), std::string::npos) << locale << ": " << key << " names no " << keys;
        }
    }
}

TEST_F(EditorToolbarsTest, TheSetAsBuilt)
{
    CEditorToolbars toolbars(&commands);
    EXPECT_EQ(toolbars.GetFocus(), CEditorToolbars::FOCUS_LEVEL);
    EXPECT_TRUE(toolbars.IsEditMode());
    EXPECT_EQ(toolbars.GetContainer().GetWidgets().size(), 11u);
    EXPECT_EQ(toolbars.GetBasic().GetButtons().size(), 3u);
    EXPECT_EQ(toolbars.GetAdvanced().GetButtons().size(), 3u);
    EXPECT_EQ(toolbars.GetDrawing().GetButtons().size(), 3u);
    EXPECT_FALSE(toolbars.GetMenu().GetBackground().IsValid());

    // Hover texts: hidden, shown and hidden by the hover, with their texts.
    const char* keys[] = {"LOL_PINS!_DRAG_THESE", "LOL_THE_BALL!_DRAG", "LOL_STARS!_DRAG_STARS"};
    for (int i = 0; i < 3; ++i)
    {
        const quillo::CCheapWidget* button = toolbars.GetBasic().GetButtons()[i];
        ASSERT_TRUE(button->myHoverSprite.IsValid());
        EXPECT_EQ(button->myHoverSprite->GetText(), quillo::Localize(keys[i]));
        EXPECT_NE(button->myHoverSprite->GetText(), keys[i]);
        EXPECT_FALSE(button->myHoverSprite->GetText().empty());
        EXPECT_EQ(button->myHoverEffect, quillo::CCheapWidget::HOVER_SHOW);
        EXPECT_TRUE(button->myDraggable);
    }
    EXPECT_FALSE(toolbars.GetPlay().GetButtons()[0]->myHoverSprite.IsValid());

    const quillo::CLevelEditorStopMenuWindow* stop = toolbars.GetStopWindow();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetName(), "StopMenu Window");
    EXPECT_EQ(stop->GetParent(), kest::ui::CDesktopWidget::GetSingletonPtr());
    EXPECT_EQ(stop->GetRect().x, 750);
    EXPECT_EQ(stop->GetRect().y, 768);
    ASSERT_NE(stop->GetStopButton(), nullptr);
    EXPECT_EQ(stop->GetStopButton()->GetName(), "stop_button");
    EXPECT_TRUE(Take().empty());
}

// The advanced toolbar retracts by itself at the start, comes out at once
// while the pointer is in its hover rectangle and goes back in only once
// more than 100 ms have passed since the pointer left.
TEST_F(EditorToolbarsTest, TheAdvancedToolbarSlides)
{
    CEditorToolbars toolbars(&commands);
    const int shownY = AdvancedY(toolbars);
    Frames(toolbars, 5);
    EXPECT_EQ(AdvancedY(toolbars), shownY);  // 90 ms: still waiting
    Frames(toolbars, 30);
    EXPECT_EQ(AdvancedY(toolbars), shownY + 100);
    EXPECT_EQ(toolbars.GetAdvancedSwitch().settled, CEditorToolbars::RETRACTED);

    const kest::CRect<int> hover = toolbars.GetAdvanced().GetHoverRect();
    EXPECT_EQ(hover.y, 772);
    toolbars.MouseHover(CVector2<int>(hover.x + 10, hover.y + 10));
    Frames(toolbars, 1);
    EXPECT_EQ(AdvancedY(toolbars), shownY + 50);
    Frames(toolbars, 20);
    EXPECT_EQ(AdvancedY(toolbars), shownY);

    toolbars.MouseHover(CVector2<int>(hover.x + 10, 300));
    Frames(toolbars, 5);
    EXPECT_EQ(AdvancedY(toolbars), shownY);
    Frames(toolbars, 30);
    EXPECT_EQ(AdvancedY(toolbars), shownY + 100);
    // The buttons go with it; the hover rectangle stays.
    EXPECT_EQ(toolbars.GetAdvanced().GetButtons()[0]->mySprite->GetY(), 782 + 100);
    EXPECT_EQ(toolbars.GetAdvanced().GetHoverRect().y, 772);

    // At most one step per 18 ms, however many frames.
    toolbars.MouseHover(CVector2<int>(hover.x + 10, hover.y + 10));
    Advance(18);
    toolbars.Update();
    toolbars.Update();
    Advance(17);
    toolbars.Update();
    EXPECT_EQ(AdvancedY(toolbars), shownY + 50);
}

// Presses belong to the toolbars only while the focus is on them.
TEST_F(EditorToolbarsTest, FocusFollowsThePointer)
{
    CEditorToolbars toolbars(&commands);
    // (The menu button's rectangle comes from its picture, which the fake
    // graphics world does not load.)
    const CVector2<int> overBasic(50, 800), overDrawing(700, 800), overLevel(500, 300);
    EXPECT_TRUE(toolbars.IsOverToolbars(overBasic));
    EXPECT_TRUE(toolbars.IsOverToolbars(overDrawing));
    EXPECT_TRUE(toolbars.IsOverToolbars(CVector2<int>(430, 772)));  // the advanced toolbar's hover area
    EXPECT_FALSE(toolbars.IsOverToolbars(overLevel));
    EXPECT_FALSE(toolbars.HoldsPoint(overBasic));

    toolbars.MouseHover(overBasic);
    EXPECT_EQ(toolbars.GetFocus(), CEditorToolbars::FOCUS_TOOLBARS);
    EXPECT_TRUE(toolbars.HoldsPoint(overBasic));
    EXPECT_FALSE(toolbars.HoldsPoint(overLevel));
    EXPECT_TRUE(toolbars.HoldsPoint(CVector2<float>(50.7f, 800.2f)));
    // An object dragged out of a toolbar: its release goes to the level.
    toolbars.SetFocusToEditor();
    EXPECT_FALSE(toolbars.HoldsPoint(overBasic));
    toolbars.MouseHover(overLevel);
    EXPECT_EQ(toolbars.GetFocus(), CEditorToolbars::FOCUS_LEVEL);
}

// The toolbars lie below the level's 1024 x 768 pixels: none takes a press
// meant for the level, and the play toolbar's tab lies under its button.
TEST_F(EditorToolbarsTest, TheToolbarsLieBelowTheLevel)
{
    CEditorToolbars toolbars(&commands);
    int taken = 0;
    CVector2<int> first(-1, -1);
    for (int y = 0; y < 768; y += 3)
        for (int x = 0; x < 1024; x += 3)
            if (toolbars.IsOverToolbars(CVector2<int>(x, y)) && taken++ == 0) first = CVector2<int>(x, y);
    EXPECT_EQ(taken, 0) << "first at " << first.x << ", " << first.y;

    const kest::CRect<int> tab = toolbars.GetPlay().GetBackgroundRect();
    ASSERT_EQ(toolbars.GetPlay().GetButtons().size(), 1u);
    const kest::CRect<int> play = toolbars.GetPlay().GetButtons()[0]->mySprite->GetRect();
    EXPECT_TRUE(tab.x <= play.x && play.x + play.w <= tab.x + tab.w && tab.y <= play.y &&
                play.y + play.h <= tab.y + tab.h)
        << "tab " << tab.x << ", " << tab.y << ", " << tab.w << ", " << tab.h << "; button " << play.x << ", "
        << play.y << ", " << play.w << ", " << play.h;
}

TEST_F(EditorToolbarsTest, WhatTheButtonsDo)
{
    CEditorToolbars toolbars(&commands);
    const auto& basic = toolbars.GetBasic().GetButtons();
    const auto& advanced = toolbars.GetAdvanced().GetButtons();
    const auto& drawing = toolbars.GetDrawing().GetButtons();
    basic[0]->myOnPress.Emit(75, 839);
    basic[1]->myOnDrag.Emit(100, 700);
    basic[2]->myOnDrag.Emit(120, 710);
    advanced[0]->myOnPress.Emit(468, 833);
    advanced[1]->myOnDrag.Emit(400, 600);
    advanced[2]->myOnDrag.Emit(410, 610);
    toolbars.GetPlay().GetButtons()[0]->myOnClick.Emit(0);
    toolbars.GetMenu().GetButtons()[0]->myOnClick.Emit(0);
    toolbars.GetStopWindow()->GetStopButton()->myClicked.Emit();
    EXPECT_EQ(Take(), (Strings{"wall pin 3 75,839", "ball 100,700", "star 120,710", "game pin 1 468,833",
                               "import data/editor/rocket_object.xml 400,600",
                               "import data/editor/force_object.xml 410,610", "start", "Game::EscPressed()",
                               "stop"}));

    const struct
    {
        int button;
        Strings calls;
    } tools[] = {
        {1, {"draw off", "move on", "rope off"}},
        {2, {"draw off", "move off", "rope on"}},
        {0, DRAW_TOOL},
    };
    for (const auto& t : tools)
    {
        drawing[t.button]->myOnClick.Emit(0);
        EXPECT_EQ(Take(), t.calls);
        EXPECT_EQ(toolbars.GetDrawing().GetSelectedTool(), t.button);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(drawing[i]->mySelected, i == t.button) << t.button << " " << i;
    }
    // Told again, as the editor does after its variables changed.
    drawing[2]->myOnClick.Emit(0);
    Take();
    toolbars.ApplySelectedTool();
    EXPECT_EQ(Take(), (Strings{"draw off", "move off", "rope on"}));
}

TEST_F(EditorToolbarsTest, ButtonsWithoutACommandSetDoNothing)
{
    CEditorToolbars toolbars(nullptr);
    toolbars.GetBasic().GetButtons()[1]->myOnDrag.Emit(100, 700);
    toolbars.GetMenu().GetButtons()[0]->myOnClick.Emit(0);
    toolbars.GetStopWindow()->GetStopButton()->myClicked.Emit();
    toolbars.GetDrawing().GetButtons()[1]->myOnClick.Emit(0);
    EXPECT_EQ(toolbars.GetDrawing().GetSelectedTool(), 1);
    EXPECT_TRUE(Take().empty());
}

// Play mode lowers the stop window to peek in; the bottom strip raises it
// (choosing the draw tool), leaving its area lowers it; edit mode hides it.
TEST_F(EditorToolbarsTest, TheStopWindowInPlay)
{
    CEditorToolbars toolbars(&commands);
    toolbars.SetEditMode(true);
    EXPECT_TRUE(Take().empty());

    toolbars.SetEditMode(false);
    EXPECT_EQ(Take(), DRAW_TOOL);
    Frames(toolbars, 40);
    EXPECT_EQ(StopY(toolbars), 718);

    toolbars.MouseHover(CVector2<int>(800, 760));
    EXPECT_EQ(Take(), DRAW_TOOL);
    Frames(toolbars, 1);
    EXPECT_EQ(StopY(toolbars), 690);
    Frames(toolbars, 20);
    EXPECT_EQ(StopY(toolbars), 662);
    toolbars.MouseHover(CVector2<int>(800, 700));  // still in its area
    toolbars.MouseHover(CVector2<int>(100, 100));
    EXPECT_TRUE(Take().empty());
    Frames(toolbars, 40);
    EXPECT_EQ(StopY(toolbars), 718);
    EXPECT_EQ(toolbars.GetStopWindow()->GetRect().x, 750);

    toolbars.SetEditMode(true);
    EXPECT_EQ(Take(), DRAW_TOOL);
    Frames(toolbars, 40);
    EXPECT_EQ(StopY(toolbars), 768);
    // In edit mode the pointer moves the focus, not the stop window.
    toolbars.MouseHover(CVector2<int>(800, 760));
    Frames(toolbars, 10);
    EXPECT_EQ(StopY(toolbars), 768);
}

} // namespace
