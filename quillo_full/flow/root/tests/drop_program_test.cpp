// Files dragged onto the window of the real programs, by our XDND drag
// source as a file manager would drag them: each reaches the root task's
// dropped-file road with its path, and its content decides what happens.
#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/files.h"
#include "quillo_full/flow/root/tests/levelpicturefile.h"

#include <cstdlib>
#include <string>

namespace {

class DropProgramTest : public quillo_test::CGameProgramTest
{
protected:
    // The source's exit code (0: the window took the drop).
    int Drag(const std::string& paths) const
    {
        return std::system((std::string(KEST_XDND_SOURCE) + " " + myWindow + " " + paths).c_str()) >> 8;
    }
};

TEST_F(DropProgramTest, DraggedFilesReachTheDroppedFileRoad)
{
    const std::string level = myRun.Path("my level, 2.xml");
    const std::string other = myRun.Path("notes.txt");
    ASSERT_TRUE(kest_test::WriteText(level, "<Level version=\"1.8.0\" >\n</Level>\n"));
    ASSERT_TRUE(kest_test::WriteText(other, "just text\n"));
    for (const char* program : {QUILLO_OPENGL_PATH, QUILLO_FULL_PATH})
    {
        ASSERT_FALSE(Start(program, "taskload( " + std::string(program == std::string(QUILLO_FULL_PATH) ? "d3d" : "opengl") +
                                        " )\n"
                                        "starttask( window, Window, 1000, 640, 480, 0, 0, 0, \"Quillotopia\" )\n"
                                        "starttask( event, Event, 5 )\n"
                                        "starttask( gfx, Gfx, 50 )\n"
                                        "starttask( keyboard, Keyboard, 10 )\n"
                                        "Keyboard::BindOnDown( return, \"Game::EnterPressed()\" )\n"
                                        "starttask( quillo, Game, 30, Editor )\n")
                         .empty());
        // Two files in one drag: each on its own.
        EXPECT_EQ(Drag("'" + level + "' '" + other + "'"), 0) << program;
        EXPECT_TRUE(WaitForLog("Drag-n-dropped: " + level + ", 1"));
        EXPECT_TRUE(WaitForLog("Drag-n-dropped: " + other + ", 0"));
        EXPECT_TRUE(WaitForLog("CPopUpHandler::OpenPopUp() - box 2 opened"));
        // The message box holds the editor until it is closed; Return does
        // that once the box has come to rest.
        const std::string edited = "CLevelEditorTask - editing the level: " + level;
        for (int i = 0; i < 30 && !WaitForLog(edited, 1, 2); ++i) Press("Return");
        // The level went to the editor.
        EXPECT_TRUE(WaitForLog(edited));
        EXPECT_EQ(Quit(), 0);
    }
}

TEST_F(DropProgramTest, AFileNamedAtStartTakesTheSameRoad)
{
    const std::string solution = myRun.Path("run.xml");
    ASSERT_TRUE(kest_test::WriteText(solution, "<Playback version=\"1.2.0\" >\n</Playback>\n"));
    myRun.Write("script.txt", "taskload( opengl )\n"
                              "starttask( window, Window, 1000, 640, 480, 0, 0, 0, \"" + myCaption + "\" )\n"
                              "starttask( event, Event, 5 )\n"
                              "starttask( quillo, Game, 30 )\n"
                              "quit\n");
    const kest_test::SProgramResult run = myRun.RunWithWindow(QUILLO_OPENGL_PATH, {"script.txt", "--open", solution});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.With("Drag-n-dropped: " + solution + ", 2").size(), 1u);
    // It holds no level: an error line, not an empty playback.
    EXPECT_EQ(run.With("CQuilloTask - no level in the solution: " + solution).size(), 1u);
}

// A level picture our writer made, holding one of the game's levels: opened
// at start with "--open", and dragged on the window later, it opens in the
// level editor.
TEST_F(DropProgramTest, ALevelPictureOpenedOrDraggedOpensInTheEditor)
{
    const std::string picture = myRun.Path("my level.png");
    const std::string level = kest_test::ReadText(myRun.Path("data/levels/first_roll.xml"));
    ASSERT_FALSE(level.empty());
    ASSERT_TRUE(quillo_test::WriteLevelPictureFile(picture, level));
    ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, "taskload( opengl )\n"
                                           "starttask( window, Window, 1000, 640, 480, 0, 0, 0, \"Quillotopia\" )\n"
                                           "starttask( event, Event, 5 )\n"
                                           "starttask( gfx, Gfx, 50 )\n"
                                           "starttask( quillo, Game, 30, Editor )\n",
                       {"--open", picture})
                     .empty());
    const std::string edited = "CLevelEditorTask - editing the level: " + picture;
    EXPECT_TRUE(WaitForLog("Drag-n-dropped: " + picture + ", 1"));
    EXPECT_TRUE(WaitForLog(edited));
    EXPECT_EQ(Drag("'" + picture + "'"), 0);
    EXPECT_TRUE(WaitForLog("Drag-n-dropped: " + picture + ", 1", 2));
    EXPECT_TRUE(WaitForLog(edited, 2));
    EXPECT_EQ(myRun.LogCount("the level file is cut off or broken"), 0);
    EXPECT_EQ(Quit(), 0);
}

} // namespace
