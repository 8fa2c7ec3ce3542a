// The editor's level dialogs, answered through the dialog layer's handler.
#include "quillo_full/editor/filedialogs/leveldialogs.h"

#include "kest/application/application.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/platform/dialogs/dialogs.h"
#include "kest/tasks/task.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Set up during static initialisation, so it is in place before the fixture reads HOME.
const kest_test::CTempHome* const gHome = kest_test::TempHome();

// Shared through a function because the factory creates the window task from its type, leaving the
// tests no object of their own to inspect.
std::vector<std::string>& WindowLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// The window task: toggles the mode the renderer reports.
class CFakeWindowTask : public kest::CTask
{
public:
    void Update() override {}
    // Takes whatever line arrives as a toggle and records its text. The target name is gone by
    // then: the dialogs send "Window::ToggleFullscreen()" and the tests find "ToggleFullscreen()"
    // here.
    bool ExecuteCommand(const std::string& line) override
    {
        WindowLines().push_back(line);
        kest::CRenderState* state = kest::impl::GetRendererGlobals()->GetRenderState();
        const bool fullscreen = state->fullscreenMode != 0;
        // Flips both stored values together: mode 1 becomes false and 0, mode 0 becomes true and
        // 1.
        state->Store(!fullscreen, fullscreen ? 0 : 1);
        return true;
    }
};

// Gives the prepared answer and notes what the dialog code asked for. The renderer's mode is
// sampled during the call, which is how a test can tell that full screen was left before the box
// appeared and not merely toggled at some point.
class CAnsweringHandler : public kest::IDialogHandler
{
public:
    int Choose(const kest::CChoiceBox&) override { return 0; }
    std::string OpenFile(const kest::COpenFileBox& box) override
    {
        boxes.push_back(box);
        modesSeen.push_back(kest::impl::GetRendererGlobals()->GetRenderState()->fullscreenMode);
        return answer;
    }
    // Goes through OpenFile so that both kinds of dialog fill the same records; only the flag
    // tells them apart, and it stays set for the rest of the test.
    std::string SaveFile(const kest::CSaveFileBox& box) override
    {
        saving = true;
        return OpenFile(box);
    }
    std::string answer;
    bool saving = false;
    std::vector<kest::COpenFileBox> boxes;
    std::vector<int> modesSeen;
};

class LevelDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A value inherited from the environment could place the documents folder somewhere other
        // than below HOME, where the next line expects it.
        unsetenv("XDG_DOCUMENTS_DIR");
        levels = std::string(std::getenv("HOME")) + "/Documents/Quillotopia/My Levels/";
        kest::SetDialogHandler(&handler);
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CFakeWindowTask>("fakewindow");
        // The factory is a singleton that outlives the fixture, so a later test finds the task of
        // an earlier one and must not start a second.
        if (!factory->FindTask("Window")) {
            ASSERT_TRUE(factory->StartTask("fakewindow", "Window", 10));
        }
        WindowLines().clear();
        // The recorded lines and the render state are shared between tests; each one starts
        // windowed with an empty record.
        kest::impl::GetRendererGlobals()->GetRenderState()->Store(false, 0);
    }
    // The handler is a member of the fixture and dies with it, so the dialog layer must let go of
    // the pointer first.
    void TearDown() override { kest::SetDialogHandler(nullptr); }

    CAnsweringHandler handler;
    std::string levels;
};

TEST_F(LevelDialogsTest, WindowedOpenStartsInMyLevelsAndTogglesNothing)
{
    kest_test::CLogCapture log;
    handler.answer = "";
    EXPECT_EQ(quillo::OpenLevelFileDialog(), "");

    struct stat info;
    ASSERT_EQ(stat(levels.c_str(), &info), 0) << levels;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ASSERT_EQ(handler.boxes.size(), 1u);
    EXPECT_FALSE(handler.saving);
    EXPECT_EQ(handler.boxes[0].myFolder, levels);
    ASSERT_EQ(handler.boxes[0].myFilters.size(), 2u);
    EXPECT_EQ(handler.boxes[0].myFilters[0].myName, "Quillotopia Level (*.png)");
    EXPECT_EQ(handler.boxes[0].myFilters[0].myPattern, "*.png");
    EXPECT_EQ(handler.boxes[0].myFilters[1].myName, "All Files (*.*)");
    EXPECT_TRUE(WindowLines().empty());
    EXPECT_TRUE(log.Has("Fullscreen is: 0"));
    EXPECT_FALSE(log.Has("Toggling fullscreen"));

    const std::string level = levels + "island.png";
    // The file has to exist before it is offered as the answer, since opening gives back only
    // paths that are there.
    ASSERT_TRUE(kest_test::WriteText(level, "x"));
    handler.answer = level;
    EXPECT_EQ(quillo::OpenLevelFileDialog(), level);
    // A file that is not there is not given back.
    handler.answer = levels + "gone.png";
    EXPECT_EQ(quillo::OpenLevelFileDialog(), "");
}

// Full screen is left for the dialog and restored after it, also on cancel.
TEST_F(LevelDialogsTest, FullScreenIsLeftAndRestored)
{
    for (bool save : {false, true})
    {
        SCOPED_TRACE(save ? "save" : "open");
        kest::impl::GetRendererGlobals()->GetRenderState()->Store(true, 1);
        WindowLines().clear();
        handler.modesSeen.clear();
        kest_test::CLogCapture log;
        EXPECT_EQ(save ? quillo::SaveLevelFileDialog() : quillo::OpenLevelFileDialog(), "");
        // Two equal lines: one toggle before the dialog and one after it.
        EXPECT_EQ(WindowLines(), std::vector<std::string>(2, "ToggleFullscreen()"));
        // One entry of 0 proves that the box was shown once, and while windowed.
        EXPECT_EQ(handler.modesSeen, std::vector<int>{0});
        EXPECT_TRUE(quillo::IsFullscreen());
        // Only the open dialog logs its toggle, so the same checks are expected to fail for save.
        EXPECT_EQ(log.Has("Toggling fullscreen: 1"), !save);
        EXPECT_EQ(log.Has("Fullscreen  is now: 0"), !save);
    }
}

TEST_F(LevelDialogsTest, SaveAddsPngToANameWithoutExtension)
{
    // 300 characters exceed the limit of 259 whatever the folder's length, so this case ends as a
    // cancel.
    const std::string longName(300, 'n');
    const struct
    {
        std::string answer, expected;
    } cases[] = {
        {levels + "mine", levels + "mine.png"},
        {levels + "mine.xml", levels + "mine.xml"},
        {levels + "mine.png", levels + "mine.png"},
        {levels + ".hidden", levels + ".hidden.png"},
        {levels + longName, ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        handler.answer = c.answer;
        EXPECT_EQ(quillo::SaveLevelFileDialog(), c.expected);
        EXPECT_TRUE(handler.saving);
        ASSERT_FALSE(handler.boxes.empty());
        EXPECT_EQ(handler.boxes.back().myFolder, levels);
        ASSERT_EQ(handler.boxes.back().myFilters.size(), 1u);
        EXPECT_EQ(handler.boxes.back().myFilters[0].myPattern, "*.png");
    }
    // Checked once after the loop: none of the windowed saves, refused and cancelled ones
    // included, may have sent a toggle.
    EXPECT_TRUE(WindowLines().empty());
}

TEST(LevelDialogs, ToBackslashes)
{
    EXPECT_EQ(quillo::ToBackslashes("My Levels/a/b.png"), "My Levels\\a\\b.png");
    EXPECT_EQ(quillo::ToBackslashes(""), "");
}

} // namespace
