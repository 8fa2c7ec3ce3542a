/*
 * Checks the gate with tables of lines that must pass or be refused through IsAllowed, and through
 * Run where logging and execution matter. The fixture's console knows three commands that share
 * one counter, so a refused line that still ran one of them would show. Real files are made under
 * a temporary home because file arguments are judged by what is on disk. The refusal tables assert
 * only that a line is refused, not for which reason.
 */
#include "quillo_full/world/scripts/scriptgate/levelscriptgate.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consolecommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

using quillo::CLevelScriptGate;

namespace {

// Shared by the tests, which leave their files in place; each test creates what it needs and copes
// with what is already there.
kest_test::CTempHome* const theHome = kest_test::TempHome();

class CCounted : public kest::CConsoleCommand
{
public:
    std::string ExecuteNoArgs() override
    {
        ++myRuns;
        return std::string();
    }
    int myRuns = 0;
};

// A console that knows "quit", "taskload" and "starttask", like the main one.
struct CGateFixture
{
    CGateFixture()
    {
        // One object stands behind all three names, so myRuns adds up their runs. Its address is
        // taken in the constructor's body, when both members exist, although quit is declared
        // after console.
        for (const char* name : {"quit", "taskload", "starttask"}) console.AddCommand(name, &quit);
    }
    kest::CConsole console;
    CCounted quit;
};

} // namespace

TEST(LevelScriptGateTest, GameplayLinesOfOurLevelsPass)
{
    std::filesystem::create_directories(theHome->Path("Quillotopia/data/sfx"));
    // The two Audio lines below pass only if these files exist, since a missing effect is refused.
    for (const char* sound : {"star.wav", "hit_soft.ogg"})
        ASSERT_TRUE(kest_test::WriteText(theHome->Path("Quillotopia/data/sfx/") + sound, "RIFF"));
    CGateFixture f;
    const CLevelScriptGate gate(&f.console);
    // Among the cases are an unquoted nested call, a command in lower case, a trailing comment,
    // bare words the console does not know, a negative number and a blank line.
    for (const char* line : {
             "Game::GameSetLevelEnd()",
             "Game::SetTimeout( Game::GameSetLevelEnd(), 100 )",
             "Game::SetTimeout( \"Game::MovieBarsClose()\", 2500 )",
             "Game::settimeout( \"Game::PlayParticleEffect( smoke, 10, 20 )\", 0 )",
             "Game::MovieBarsOpen(); Game::TutorialStart() // comment",
             "Game::PhysicsSetCollisionBetween( box_a, box_b, 0 )",
             "Game::PhysicsAddConstantForce( 0, -1.5 )",
             "Audio::PlayEffect( data/sfx/star.wav )",
             "Audio::PlayEffect( \"data/sfx/hit_soft.ogg\" )",
             "  ",
         }) {
        std::string why;
        EXPECT_TRUE(gate.IsAllowed(line, &why)) << line << ": " << why;
    }
}

TEST(LevelScriptGateTest, WhatAHostileLevelMightRunIsRefused)
{
    std::filesystem::create_directories(theHome->Path("Quillotopia/data/sfx"));
    const std::string pipe = theHome->Path("Quillotopia/data/sfx/pipe.wav");
    // mkfifo fails on an existing path, so this lets the test repeat in the same home. The name
    // pipe.wav satisfies IsEffectFile, which leaves the refusal to the data file rule.
    if (!std::filesystem::exists(pipe)) {
        ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    }
    CGateFixture f;
    const CLevelScriptGate gate(&f.console);
    // Many lines are one step away from an allowed one. "game::Reset()" shows that the name space,
    // unlike the command, is case-sensitive. In the line with "quit" between two quote marks the
    // semicolons are quoted, so it stays one statement and fails for not ending in ")".
    for (const char* line : {
             "quit",
             "quit()",
             "taskload( opengl )",
             "starttask( unittest )",
             "Window::Resize( 10, 10 )",
             "Game::DragNDropFile( /etc/passwd )",
             "Game::CheatAllStars()",
             "Game::StartSubTask( Editor, x )",
             "debug_runAutomatedTests = 1",
             "Game::Reset( x = 1 )",
             "Game::SetTimeout( \"quit\", 0 )",
             "Game::SetTimeout( quit, 0 )",
             "Game::SetTimeout( \"Game::SetTimeout( \\\"quit\\\", 0 )\", 0 )",
             "Game::SetTimeout( Game::CheatAllStars(), 0 )",
             "Game::GameSetLevelEnd(); quit",
             "Game::GameSetLevelEnd() ; taskload(opengl)",
             "Game::PhysicsRemoveAJoint( quit )",
             "Game::PhysicsRemoveAJoint( Game::Reset(), quit() )",
             "Game::Reset(\"); quit; (\"",
             "Game::Reset() quit",
             "Game::Reset",
             "Game::Reset()\nquit",
             "Game::Reset()\rquit",
             "Audio::PlayMusic( data/music/theme.ogg )",
             "Audio::PlayEffect( data/sfx/../../etc/passwd )",
             "Audio::PlayEffect( /dev/zero )",
             "Audio::PlayEffect( data/sfx/a.wav, data/sfx/b.wav )",
             "Audio::PlayEffect( data/sfx/missing.wav )",
             "Audio::PlayEffect( data/sfx )",
             "Audio::PlayEffect( data/sfx/pipe.wav )",
             "Game::SetTimeAt( \"Window::Resize(1,1)\", 1 )",
             "game::Reset()",
             "Game::SetTimeAt( \"Game::SetTimeout( \\\"Game::Reset()\\\", 0 )\", 10 )",
         }) {
        std::string why;
        EXPECT_FALSE(gate.IsAllowed(line, &why)) << line;
    }
}

TEST(LevelScriptGateTest, WithoutAConsoleEveryBareWordCountsAsACommand)
{
    // Without a console the gate's function answers true for whatever word it is asked about.
    // Quoted text and numbers are accepted before that question comes up, so they still pass.
    const CLevelScriptGate gate(static_cast<const kest::CConsole*>(nullptr));
    EXPECT_FALSE(gate.IsAllowed("Game::PhysicsRemoveAJoint( quit )"));
    EXPECT_TRUE(gate.IsAllowed("Game::PhysicsRemoveAJoint( \"box_a\" )"));
    EXPECT_TRUE(gate.IsAllowed("Game::PhysicsAddConstantForce( 0, -1.5 )"));
}

TEST(LevelScriptGateTest, RefusedLinesNeverRunAndAreLoggedOnce)
{
    CGateFixture f;
    kest_test::CLogCapture log;
    CLevelScriptGate gate(&f.console);
    for (int i = 0; i < 3; ++i) gate.Run(&f.console, "Game::SetTimeout( quit, 0 )");
    // Refused for its control character before the word is looked at. Being a second distinct
    // line, it brings the count to 2, after one entry for the three equal runs above.
    gate.Run(&f.console, "quit\x1b[2J");
    EXPECT_EQ(f.quit.myRuns, 0);
    EXPECT_EQ(log.Count("level line refused"), 2);
    EXPECT_TRUE(log.Has("quit\\x1b[2J"));
    EXPECT_FALSE(log.Has("\x1b"));

    // An allowed line runs on the console.
    gate.Run(&f.console, "Game::Reset()");
    EXPECT_EQ(log.Count("level line refused"), 2);
}

// A camera animation or a tutorial runs when its file passes the rule for
// file names from level data; a name that climbs out, an absolute path or a
// folder is dropped with a log line, and so is a call that is not one file
// name. A tutorial without a file is the game's own.
TEST(LevelScriptGateTest, CameraAnimationsAndTutorialsOnlyOfDataFiles)
{
    std::filesystem::create_directories(theHome->Path("Quillotopia/data/camera"));
    ASSERT_TRUE(kest_test::WriteText(theHome->Path("Quillotopia/data/camera/pan.xml"), "<CameraAnimation/>"));
    CGateFixture f;
    const CLevelScriptGate gate(&f.console);
    EXPECT_TRUE(gate.IsAllowed("Game::TutorialStart()"));
    EXPECT_TRUE(gate.IsAllowed("Game::TutorialStart(  )"));
    for (const std::string command : {"CameraLoadAnimation", "TutorialStart"}) {
        SCOPED_TRACE(command);
        const std::string call = "Game::" + command + "(";
        for (const std::string& line : {call + " data/camera/pan.xml )", call + " \"data/camera/pan.xml\" )",
                                        "Game::SetTimeout( \"" + call + " data/camera/pan.xml )\", 1500 )"}) {
            std::string why;
            EXPECT_TRUE(gate.IsAllowed(line, &why)) << line << ": " << why;
        }

        kest_test::CLogCapture log;
        CLevelScriptGate running(&f.console);
        // The same file passes under its relative name, so the refusal comes from the absolute
        // form and not from a missing file.
        const std::string absolute = theHome->Path("Quillotopia/data/camera/pan.xml");
        const std::string refused[] = {
            call + " ../x.xml )",
            call + " data/camera/../../x.xml )",
            call + " " + absolute + " )",
            call + " data/camera )",
            call + " data/camera/missing.xml )",
            call + " /dev/zero )",
            call + " data/camera/pan.xml, data/camera/pan.xml )",
            call + " data/camera/pan.xml ); quit",
            "Game::SetTimeout( \"" + call + " ../x.xml )\", 0 )",
        };
        for (const std::string& line : refused) {
            EXPECT_FALSE(gate.IsAllowed(line)) << line;
            running.Run(&f.console, line);
        }
        // Holds only while the entries are distinct: a duplicate would be logged once and leave
        // the count short. The gate and the log capture are new for each command, so both rounds
        // count from zero.
        EXPECT_EQ(log.Count("level line refused"), static_cast<int>(sizeof(refused) / sizeof(refused[0])));
    }
    // Unlike TutorialStart, a camera animation has no form without a file.
    EXPECT_FALSE(gate.IsAllowed("Game::CameraLoadAnimation()"));
    EXPECT_EQ(f.quit.myRuns, 0);
}
