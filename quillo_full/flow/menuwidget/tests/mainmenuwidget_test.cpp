// The five menu builders (slots, places, labels in the player's language),
// the two buttons the widget wires itself, the clear-maps action and the
// slide of the pause menus on a hand-stepped clock.
#include "quillo_full/flow/menuwidget/mainmenuwidget.h"

#include "kest/application/application.h"
#include "kest/tasks/task.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/ui/desktop.h"
#include "kest/ui/event.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/progress/levellist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace quillo;
using kest::ui::CButtonWidget;
using Slot = CMainMenuWidget::ESlot;

namespace {

kest_test::CTempHome* const gHome = kest_test::TempHome();

std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Stands for the root task "Game": writes down the lines it is given.
class CLineRecorder : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Lines().push_back(line);
        return true;
    }
};

const char* const BUTTON_SPRITES[] = {
    "mainmenu_text_button_blue", "mainmenu_text_button_green", "mainmenu_text_button_yellow",
    "mainmenu_text_button_red",  "pause_text_button_blue",     "pause_text_button_green",
    "pause_text_button_yellow",  "pause_text_button_red",      "pause_close_button",
    "pause_background"};

class MainMenuWidgetTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        ASSERT_TRUE(myWork.Make());
        std::filesystem::create_directories(myWork.Path("data/gfx/ui"));
        std::filesystem::copy(std::string(KEST_DATA) + "/locales", myWork.Path("data/locales"));
        for (const char* name : BUTTON_SPRITES)
            ASSERT_TRUE(kest_test::WriteText(myWork.Path(std::string("data/gfx/ui/") + name + ".xml"),
                                             "<Sprite type=\"sprite_text\"><ImageRect x=\"0\" y=\"0\" w=\"100\" "
                                             "h=\"20\"/><Z>40</Z><Text></Text><FontFile>nothing</FontFile></Sprite>\n"));
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        ResetLocalesForTests();
        // As after the logo screen: menus may stand above the screen.
        kest::ui::CDesktopWidget::GetSingletonPtr()->SetClipping(false);
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CLineRecorder>("linerecorder");
        if (!factory->FindTask("Game"))
        {
            ASSERT_TRUE(factory->StartTask("linerecorder", "Game", 10));
        }
        Lines().clear();
        CQuilloLevelList::GetSingletonPtr()->myStarManager.myStars.clear();
    }

    void TearDown() override
    {
        myMenu.reset();
        myCwd.reset();
        ResetLocalesForTests();
        kest_test::CSpriteTest::TearDown();
    }

    CMainMenuWidget* NewMenu(bool screenSpace = true)
    {
        myMenu.reset(new CMainMenuWidget(kest::ui::CDesktopWidget::GetSingletonPtr(),
                                         kest::ui::Rect(261, 250, 522, 505), "mainmenu_window", screenSpace));
        return myMenu.get();
    }

    struct SButton
    {
        int slot;
        int x, y, w, h;
        const char* label;
    };

    // Exactly these slots, at these places, with these texts.
    // dy: where the menu is on its slide.
    static void ExpectButtons(const CMainMenuWidget& menu, const std::vector<SButton>& expected, const char* which,
                              int dy = 0)
    {
        std::vector<bool> seen(CMainMenuWidget::SLOT_COUNT + 1, false);
        for (const SButton& b : expected)
        {
            seen[b.slot] = true;
            CButtonWidget* button = menu.GetButton(b.slot);
            ASSERT_NE(button, nullptr) << which << " slot " << b.slot;
            EXPECT_EQ(button->GetRect(), kest::ui::Rect(b.x, b.y + dy, b.w, b.h)) << which << " slot " << b.slot;
            ASSERT_TRUE(button->GetSprite().IsValid()) << which << " slot " << b.slot;
            EXPECT_EQ(button->GetSprite()->GetText(), b.label) << which << " slot " << b.slot;
            EXPECT_EQ(button->GetName(), CMainMenuWidget::CHILD_NAME);
        }
        for (int slot = 1; slot <= CMainMenuWidget::SLOT_COUNT; ++slot)
            if (!seen[slot])
            {
                EXPECT_EQ(menu.GetButton(slot), nullptr) << which << " slot " << slot;
            }
    }

    kest_test::CTempFolder myWork;
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    std::unique_ptr<CMainMenuWidget> myMenu;
};

TEST_F(MainMenuWidgetTest, MainMenuWithAndWithoutProgress)
{
    const std::vector<SButton> rest = {{Slot::SLOT_NEW_GAME, 261, 413, 522, 60, "New game"},
                                       {Slot::SLOT_LEVEL_EDITOR, 261, 473, 522, 60, "Level editor"},
                                       {Slot::SLOT_OPTIONS, 261, 537, 522, 60, "Options"},
                                       {Slot::SLOT_QUIT, 261, 656, 522, 60, "Quit"}};
    NewMenu(false)->CreateMainMenu(false);
    // No Continue, and nothing moves up in its place.
    ExpectButtons(*myMenu, rest, "main, no progress");
    EXPECT_TRUE(myMenu->GetDecorations().empty());
    // Drawn through the camera, as the sprite file says.
    EXPECT_TRUE(myMenu->GetButton(Slot::SLOT_QUIT)->GetSprite()->GetUseCamera());

    std::vector<SButton> all = rest;
    all.push_back({Slot::SLOT_CLOSE_OR_CONTINUE, 261, 349, 522, 60, "Continue"});
    NewMenu(false)->CreateMainMenu(true);
    ExpectButtons(*myMenu, all, "main with progress");

    // In Finnish.
    ASSERT_TRUE(SetLanguage("fi"));
    NewMenu(false)->CreateMainMenu(true);
    EXPECT_EQ(myMenu->GetButton(Slot::SLOT_CLOSE_OR_CONTINUE)->GetSprite()->GetText(), "Jatka");
    EXPECT_EQ(myMenu->GetButton(Slot::SLOT_QUIT)->GetSprite()->GetText(), "Lopeta");
}

TEST_F(MainMenuWidgetTest, PauseMenusByStarsAndTheirFrames)
{
    const SButton close = {Slot::SLOT_CLOSE_OR_CONTINUE, 595, 565, 123, 54, "Close"};
    const std::vector<SButton> playback = {close,
                                           {Slot::SLOT_OPTIONS, 274, 319, 475, 50, "Options"},
                                           {Slot::SLOT_QUIT, 274, 469, 475, 50, "Quit to menu"}};
    const std::vector<SButton> level = {close,
                                        {Slot::SLOT_RESTART_OR_CLEAR, 274, 269, 475, 50, "Restart level"},
                                        {Slot::SLOT_OPTIONS, 274, 319, 475, 50, "Options"},
                                        {Slot::SLOT_QUIT, 274, 469, 475, 50, "Quit to menu"}};
    struct SCase
    {
        const char* name;
        void (CMainMenuWidget::*build)();
        std::vector<SButton> buttons;
        SButton withStars;
    };
    const SCase cases[] = {
        {"playback", &CMainMenuWidget::CreatePlaybackMenu, playback,
         {Slot::SLOT_END, 274, 419, 475, 50, "End playback"}},
        {"level", &CMainMenuWidget::CreateLevelMenu, level, {Slot::SLOT_END, 274, 419, 475, 50, "End level"}},
    };
    kest_test::CFakeClock::Install(5000);
    for (const SCase& c : cases)
    {
        CQuilloLevelList::GetSingletonPtr()->myStarManager.myStars.clear();
        CMainMenuWidget* menu = NewMenu();
        (menu->*c.build)();
        // Built 768 above its place, to slide in.
        EXPECT_EQ(menu->GetRect().y, 250 - 768) << c.name;
        ExpectButtons(*menu, c.buttons, c.name, -768);
        ASSERT_EQ(menu->GetDecorations().size(), 2u);
        EXPECT_EQ(menu->GetDecorations()[0]->GetRect(), kest::ui::Rect(274, 119 - 768, 475, 529));
        EXPECT_EQ(menu->GetDecorations()[1]->GetRect(), kest::ui::Rect(438, 119 - 768, 146, 53));
        EXPECT_FALSE(menu->GetButton(Slot::SLOT_QUIT)->GetSprite()->GetUseCamera()) << c.name;

        CQuilloLevelList::GetSingletonPtr()->myStarManager.myStars["level_1"] = true;
        menu = NewMenu();
        (menu->*c.build)();
        std::vector<SButton> more = c.buttons;
        more.push_back(c.withStars);
        ExpectButtons(*menu, more, c.name, -768);
        // The background's layer counts; the text buttons are in front of it.
        EXPECT_GE(menu->GetMaxButtonLayer(), menu->GetDecorations()[0]->GetSprite()->GetLayer());
    }
}

TEST_F(MainMenuWidgetTest, MapAndEditorMenus)
{
    kest_test::CFakeClock::Install(5000);
    CMainMenuWidget* menu = NewMenu();
    menu->CreateMapMenu();
    ExpectButtons(*menu,
                  {{Slot::SLOT_END, 595, 565, 123, 54, "Close"},
                   {Slot::SLOT_OPTIONS, 274, 319, 475, 50, "Options"},
                   {Slot::SLOT_CLEAR_MAPS, 274, 394, 475, 50, "Clear maps"},
                   {Slot::SLOT_QUIT, 274, 469, 475, 50, "Quit to menu"}},
                  "map", -768);
    menu = NewMenu();
    menu->CreateEditorMenu();
    ExpectButtons(*menu,
                  {{Slot::SLOT_CLOSE_OR_CONTINUE, 595, 565, 123, 54, "Close"},
                   {Slot::SLOT_RESTART_OR_CLEAR, 274, 219, 475, 50, "Clear level"},
                   {Slot::SLOT_END, 274, 269, 475, 50, "Load level"},
                   {Slot::SLOT_SAVE_LEVEL, 274, 319, 475, 50, "Save level"},
                   {Slot::SLOT_UPLOAD_LEVEL, 274, 369, 475, 50, "Upload level"},
                   {Slot::SLOT_OPTIONS, 274, 469, 475, 50, "Options"},
                   {Slot::SLOT_QUIT, 274, 519, 475, 50, "Quit to menu"}},
                  "editor", -768);
}

TEST_F(MainMenuWidgetTest, OptionsAndClearMapsAreWiredHere)
{
    CMainMenuWidget* menu = NewMenu();
    menu->CreateMapMenu();
    menu->GetButton(Slot::SLOT_OPTIONS)->myClicked.Emit();
    EXPECT_EQ(Lines(), std::vector<std::string>{"OpenPopUp(popup_options)"});

    // A player's own drawing of island 2 goes; the shipped one of island 3
    // stays.
    Lines().clear();
    const std::string own = kest::GetUserDataPath("data/map/island02_drawing.xml");
    ASSERT_TRUE(kest_test::WriteText(own, "<Drawing/>\n"));
    std::filesystem::create_directories(myWork.Path("data/map"));
    ASSERT_TRUE(kest_test::WriteText(myWork.Path("data/map/island03_drawing.xml"), "<Drawing/>\n"));
    menu->GetButton(Slot::SLOT_CLEAR_MAPS)->myClicked.Emit();
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_TRUE(std::filesystem::exists(myWork.Path("data/map/island03_drawing.xml")));
    const std::vector<std::string> expected = {"ClearUserDrawnMaps()", "ClearUserDrawnMaps()", "EscPressed()"};
    EXPECT_EQ(Lines(), expected);
    // Nothing of the player's left: the same three lines, nothing deleted.
    Lines().clear();
    ClearUserDrawnMapFiles();
    EXPECT_EQ(Lines(), expected);

    // A drawing planted as a link to another file: the link goes, the file
    // it names keeps every byte.
    const std::string victim = myWork.Path("victim.txt");
    ASSERT_TRUE(kest_test::WriteText(victim, "keep me\n"));
    std::filesystem::create_symlink(victim, own);
    menu->GetButton(Slot::SLOT_CLEAR_MAPS)->myClicked.Emit();
    EXPECT_FALSE(std::filesystem::is_symlink(own));
    EXPECT_EQ("keep me\n", kest_test::ReadText(victim));
}

// Files are written through the engine's safe writes only: no output file
// stream in the program's code (tests and tools aside).
TEST(ProgramSourcesTest, NoOutputFileStreamOutsideTestsAndTools)
{
    std::vector<std::string> found;
    for (const char* room : {"kest", "quillo_full"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QUILLO_SOURCE_ROOT) + "/" + room)) {
            const std::string path = entry.path().string();
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            if (path.find("/tests/") != std::string::npos || path.find("/kest/testing/") != std::string::npos) continue;
            if (kest_test::ReadText(path).find("std::ofstream") != std::string::npos) found.push_back(path);
        }
    EXPECT_TRUE(found.empty()) << found.front();
}

TEST_F(MainMenuWidgetTest, SlideStepsAtSixteenMillisecondsAndSnaps)
{
    kest_test::CFakeClock::Install(5000);
    CMainMenuWidget* menu = NewMenu();
    EXPECT_EQ(menu->GetMaxButtonLayer(), -50);  // no buttons
    menu->StartSlideIn();
    EXPECT_EQ(menu->GetRect().y, 250 - 768);
    // Every 5 ms: only the calls that find 16 ms on the timer move it.
    std::vector<int> moves;
    int last = menu->GetRect().y;
    for (int call = 1; call <= 200; ++call)
    {
        kest_test::CFakeClock::Now() += 5;
        menu->UpdateSlide();
        if (menu->GetRect().y != last) moves.push_back(call);
        last = menu->GetRect().y;
    }
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[0], 4);  // 20 ms
    EXPECT_EQ(moves[1], 8);
    // 19 steps leave about 0.21 pixels: the widget shows 249 (truncated)
    // and the snap that follows does not move it.
    EXPECT_LE(moves.size(), 19u);
    EXPECT_EQ(menu->GetRect().y, 249);

    menu->StartSlideOut();
    for (int i = 0; i < 30; ++i)
    {
        kest_test::CFakeClock::Now() += 16;
        menu->UpdateSlide();
    }
    EXPECT_NEAR(menu->GetRect().y, 249 - 768, 1);  // truncated toward zero
}

} // namespace
