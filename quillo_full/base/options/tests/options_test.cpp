/*
 * Runs the option store against real files, in a fresh game folder that is the working directory
 * and a per-user folder under a temporary home. A test first plants default or player files, then
 * makes the store with its first GetSingletonPtr call, which loads them, and checks the values,
 * the log lines and the files written back. Values come in three layers: built-in, default file,
 * player's file, the later one winning key by key. The store is one object for the whole process,
 * so the fixture deletes it after each test and the next one loads anew.
 */
#include "quillo_full/base/options/globaloptions.h"

#include "kest/gfx/renderer/renderglobals.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using quillo::CGlobalOptions;
using Strings = std::vector<std::string>;

// One home serves the whole test process, so what one test saves there stays for the next unless
// SetUp clears it.
kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

// The element names under the root of an XML text, in order, as "name=text"
// or "name{x,y}" for the vector elements.
Strings Elements(const std::string& fileName)
{
    // Stays empty when the file cannot be read, so a comparison with an expected list fails
    // instead of crashing on a null root.
    Strings found;
    kest::CXmlNode* root = kest::XmlReadFile(fileName);
    if (!root) return found;
    for (int i = 0; i < root->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = root->GetChild(i);
        // The x attribute alone marks a vector, and y is then taken to be there. For instance
        // ropeExtents with x 1 and y 0.2 gives "ropeExtents{1,0.2}", while a musicVolume element
        // holding 1 gives "musicVolume=1".
        if (child->HasAttribute("x"))
            found.push_back(child->GetName() + "{" + child->GetAttributeRef("x").ToString() + "," +
                            child->GetAttributeRef("y").ToString() + "}");
        else
            found.push_back(child->GetName() + "=" + child->GetContent());
    }
    // The tree belongs to the caller of XmlReadFile. The strings in found are copies, so they
    // outlive it.
    kest::CXmlNode::FreeNode(root);
    return found;
}

// Gives each test an empty data/dev in its own working directory and a per-user folder without
// data. It does not make the store, so a test can write files and start a log capture before
// loading begins.
class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, which would otherwise write its files into
        // whatever directory the process runs in.
        ASSERT_TRUE(myGame.Make());
        myWorking.reset(new kest_test::CWorkingFolder(myGame.GetPath()));
        // Default files are made only when this folder exists; the last test removes it to show
        // that.
        std::filesystem::create_directories("data/dev");
        // The overload with an error code does not throw, so trouble while clearing the folder
        // does not end the test here.
        std::error_code ignored;
        std::filesystem::remove_all(theHome->Path("Quillotopia/data"), ignored);
    }
    void TearDown() override
    {
        // A store left alive would hand its loaded values to the next test, whose own files would
        // then never be read. Tests that called ShutDown arrive here with no store.
        CGlobalOptions::Delete();
        // The camera and the render state outlive a test as well. The fullscreen test sets
        // modeKnown, and if that stayed set, later saves would replace the fullscreen option with
        // the mode held in the state.
        quillo::CCamera::Delete();
        *kest::impl::GetRendererGlobals()->GetRenderState() = kest::CRenderState();
        // Ends the use of the game folder as working directory while myGame, which owns that
        // folder, still exists.
        myWorking.reset();
    }

    // The path the store uses for the player's copy of an option file, under the temporary home.
    static std::string UserFile(const std::string& name)
    {
        return theHome->Path("Quillotopia/data/dev/" + name);
    }
    static void WriteUserFile(const std::string& name, const std::string& text)
    {
        // SetUp removed the whole data folder of the user, so the directories have to be made
        // again before a file can be written.
        std::filesystem::create_directories(theHome->Path("Quillotopia/data/dev"));
        kest_test::WriteText(UserFile(name), text);
    }

    // Declared before myWorking so that it is destroyed after it: members go in reverse order.
    kest_test::CTempFolder myGame{"quillo_options"};
    std::unique_ptr<kest_test::CWorkingFolder> myWorking;
};

// With no files at all, the built-in values must hold, the default files must appear at once, and
// the player's files must appear only at shutdown.
TEST_F(OptionsTest, FirstStartWritesTheDefaultFilesWithTheBuiltInValues)
{
    // The capture has to start before the store is made, because making it is what loads the
    // options and logs.
    kest_test::CLogCapture log;
    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    ASSERT_NE(options, nullptr);

    // The exact list also fixes the load order: debug, then gameplay, then game options. The
    // fullscreen value is logged before and after loading, and is 1 both times because no file
    // changed it.
    EXPECT_EQ(log.Texts(),
              (Strings{"Reloading CGlobalOptions\n", "  game fullscreen: 1\n",
                       "CGlobalOptions::Reload() - no data/dev/debugoptions.xml of the player yet, the defaults hold\n",
                       "CGlobalOptions::Reload() - no data/dev/gameplayoptions.xml of the player yet, the defaults hold\n",
                       "CGlobalOptions::Reload() - no data/dev/gameoptions.xml of the player yet, the defaults hold\n",
                       "  game fullscreen: 1\n", "Reloading CGlobalOptions done\n"}));
    // The first start is no error.
    EXPECT_EQ(log.Count("", kest::LOG_ERROR) + log.Count("", kest::LOG_WARNING), 0);

    // These lists fix the order of the keys as well as their values, so a new, moved or renamed
    // option has to be entered here too.
    EXPECT_EQ(Elements("data/dev/default_debugoptions.xml"),
              (Strings{"runningDebug=0", "physicsShowWireframeCollisions=0",
                       "physicsCollisionsRotateBalls=0", "physicsShowCollisions=0",
                       "showScriptedLinesInLog=0", "physicsPrintOutImpactInfo=0",
                       "runAutomatedTests=0", "saveDrawnDrawings=0", "logSkippingFrames=0",
                       "automaticRecording=0", "mapEditing=0", "mapEditingRedrawConnections=0",
                       "mapCreateIslandPng=0"}));
    EXPECT_EQ(Elements("data/dev/default_gameoptions.xml"),
              (Strings{"fullscreen=1", "resolution=1024", "resolutionY=0", "soundFxVolume=1",
                       "musicVolume=1", "automaticUpdates=0", "playOffline=0",
                       "showWelcomeMessage=1", "touchpadControlsInUse=0", "language=en"}));
    EXPECT_EQ(
        Elements("data/dev/default_gameplayoptions.xml"),
        (Strings{"screenWidth=1024", "screenHeight=768", "userPinMaxWidths{1,1}",
                 "userPinsCanBeAttachedToTheBall=0", "userPinsCanBeAttachedToBackground=0",
                 "userPinInGameRadius=0.35", "userPinsAttachToMultipleBodies=1",
                 "showUserPinsAtSinglePointWallpins=1", "wallPinInGameRadius=0.25",
                 "useTheRightMouseButton=1", "touchpadDoubleClickTime=750", "mouseOnlyMenu=0",
                 "mouseOnlyMenuExecute=Game::EscPressed()", "drawingAnimationDuration=2000",
                 "physicsLineBoxThickness=0.035", "physicsDefaultDensity=1",
                 "physicsDefaultRestitution=0.15", "physicsWorldWidth=50",
                 "physicsWorldHeight=50", "physicsDoHollowObjectsIfSomethingIsInside=1",
                 "physicsDoHollowObjectsInEditor=0", "editorSelectionBuffer=0.85",
                 "editorZoomCamera=1", "editorZoomInTime=1500", "editorZoomOutTime=1500",
                 "editorUndoHistorySize=50", "forcePinBuffer=0.85", "normalPinBuffer=0.85",
                 "resetBallIfShapeLifting=0", "showMapAfterLevelFinish=1",
                 "showFloatingMovingBoat=1", "showStarCounter=1",
                 "showOnlySinglePointWallpins=1", "useOnlyLineMethod=0",
                 "highDetailPixelPlot=3", "highDetailPixelChange=0.15", "lowDetailPixelPlot=9",
                 "lowDetailPixelChange=4.5", "quilloBallRadius=0.75",
                 "quilloBallRestitution=0.3", "gameResetThingsIfLevelFinished=0", "ropeInUse=1",
                 "ropeExtents{1,0.2}", "ropeFriction=0.9", "ropeDensity=0.5", "ropeOverlap=0.2",
                 "ropeUserPinExtraRadius=0.3", "ropeOnePinRopesInUse=0",
                 "ropeAllowRopeFixing=1", "rocketImpactThreshold=5", "ballClickForceInUse=1",
                 "ballClickForceLinear=500", "ballClickForceAngular=4.95",
                 "ballClickTimeout=2500", "customCursorsInUse=1", "waitBeforeLoadingNextLevel=0",
                 "editorMouseWheelRotationStep=0.05", "playSoundEffects=1",
                 "mapCanWeDrawOnZoomOut=0", "mainMenuStopMotion=0"}));

    // Nothing in the per-user folder until the store is saved.
    EXPECT_FALSE(std::filesystem::exists(UserFile("gameoptions.xml")));
    // ShutDown saves all three records and then deletes the store.
    CGlobalOptions::ShutDown();
    EXPECT_FALSE(CGlobalOptions::Exists());
    // No value was changed, so the player's files must match the default files character for
    // character.
    EXPECT_EQ(kest_test::ReadText(UserFile("debugoptions.xml")),
              kest_test::ReadText("data/dev/default_debugoptions.xml"));
    EXPECT_EQ(kest_test::ReadText(UserFile("gameplayoptions.xml")),
              kest_test::ReadText("data/dev/default_gameplayoptions.xml"));
    EXPECT_EQ(kest_test::ReadText(UserFile("gameoptions.xml")),
              kest_test::ReadText("data/dev/default_gameoptions.xml"));
    CGlobalOptions::ShutDown();  // no store: nothing happens
}

TEST_F(OptionsTest, TheShippedDefaultFilesHoldTheBuiltInValues)
{
    // A shipped file that drifts from the built-in values changes every
    // player's game (automatic updates once came on that way).
    ASSERT_NE(CGlobalOptions::GetSingletonPtr(), nullptr);
    // The game folder starts without default files, so the store has just written these three from
    // its built-in values, and they can stand as the reference.
    for (const char* name : {"default_debugoptions.xml", "default_gameoptions.xml", "default_gameplayoptions.xml"})
    {
        SCOPED_TRACE(name);
        // Compares raw text, so a difference in key order or white space fails as well as one in a
        // value.
        EXPECT_EQ(kest_test::ReadText(std::string(KEST_DATA) + "/dev/" + name),
                  kest_test::ReadText(std::string("data/dev/") + name));
    }
}

TEST_F(OptionsTest, UserFileOverDefaultFileOverBuiltInValues)
{
    // The layers can be followed by key: musicVolume goes from 1 to 0.5 here and to 0.25 in the
    // player's file, while resolution goes from 1024 to 800 and stays there because the player's
    // file does not name it.
    kest_test::WriteText("data/dev/default_gameoptions.xml",
                         "<GameOptions><musicVolume>0.5</musicVolume>"
                         "<resolution>800</resolution><noSuchKey>7</noSuchKey></GameOptions>");
    // Another root name, and only one key.
    WriteUserFile("gameoptions.xml", "<Settings><musicVolume>0.25</musicVolume></Settings>");
    // Keys in another order, an unknown one, and a vector.
    WriteUserFile("gameplayoptions.xml",
                  "<GameplayOptions><ropeFriction>0.5</ropeFriction><bogus/>"
                  "<ropeExtents x=\"2\" y=\"0.5\"/><screenWidth>640</screenWidth>"
                  "</GameplayOptions>");

    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    // A record constructed by itself has touched no file, so it holds the built-in values.
    const quillo::GameOptions builtIn;
    EXPECT_FLOAT_EQ(options->myGame->musicVolume, 0.25f);
    EXPECT_EQ(options->myGame->resolution, 800);
    EXPECT_FLOAT_EQ(options->myGame->soundFxVolume, builtIn.soundFxVolume);
    EXPECT_EQ(options->myGame->language, "en");
    EXPECT_FLOAT_EQ(options->myGameplay->ropeFriction, 0.5f);
    EXPECT_EQ(options->myGameplay->screenWidth, 640);
    EXPECT_FLOAT_EQ(options->myGameplay->ropeExtents.x, 2.0f);
    EXPECT_FLOAT_EQ(options->myGameplay->ropeExtents.y, 0.5f);
    // Stands in no file, so reading its neighbours must have left it alone.
    EXPECT_FLOAT_EQ(options->myGameplay->ropeDensity, 0.5f);
    // An existing default file is read, never rewritten.
    EXPECT_EQ(Elements("data/dev/default_gameoptions.xml").size(), 3u);

    // Saving writes every key again under the record's own root name.
    options->SaveGameOptions();
    const Strings saved = Elements(UserFile("gameoptions.xml"));
    // Has to be fatal, since the checks below index into the list.
    ASSERT_EQ(saved.size(), 10u);
    // Keys are written in the record's order: resolution is second and musicVolume fifth. The 800
    // came from the default file and is now fixed in the player's file, while noSuchKey is gone,
    // as the count of ten shows.
    EXPECT_EQ(saved[1], "resolution=800");
    EXPECT_EQ(saved[4], "musicVolume=0.25");
    // The file was read under the root name Settings, so the root name does not matter for reading
    // but is put right on saving.
    EXPECT_NE(kest_test::ReadText(UserFile("gameoptions.xml")).find("<GameOptions>"),
              std::string::npos);
    // Saving the game options must not bring the debug record to disk with them.
    EXPECT_FALSE(std::filesystem::exists(UserFile("debugoptions.xml")));
}

// The gameplay record is its 60 tunables: a key the build keeps (the solution
// seal) that a player's file from an older version still carries is read by
// nothing and is gone once the files are written at exit.
TEST_F(OptionsTest, TheGameplayFileHoldsItsSixtyKeysAndNoBuiltInKey)
{
    WriteUserFile("gameplayoptions.xml",
                  "<GameplayOptions><solutionSealKey>mine</solutionSealKey>"
                  "<ropeFriction>0.5</ropeFriction></GameplayOptions>");
    // The pointer is not needed: making the store reads the file, and ShutDown writes it back.
    CGlobalOptions::GetSingletonPtr();
    CGlobalOptions::ShutDown();

    for (const std::string& file : {std::string("data/dev/default_gameplayoptions.xml"), UserFile("gameplayoptions.xml")}) {
        const Strings keys = Elements(file);
        EXPECT_EQ(keys.size(), 60u) << file;
        // The last key in its place, together with the count, shows that nothing was appended
        // after the known options.
        EXPECT_EQ(keys.back(), "mainMenuStopMotion=0") << file;
        EXPECT_EQ(kest_test::ReadText(file).find("solutionSealKey"), std::string::npos) << file;
    }
    EXPECT_NE(kest_test::ReadText(UserFile("gameplayoptions.xml")).find("0.5"), std::string::npos);
}

// A value that does not read keeps what the layer below gave, and says so.
TEST_F(OptionsTest, ABadValueKeepsTheEarlierOneWithAWarning)
{
    // Gives resolution a middle layer, so that a rejected player value must fall back to 800 and
    // not to the built-in 1024.
    kest_test::WriteText("data/dev/default_gameoptions.xml",
                         "<GameOptions><resolution>800</resolution></GameOptions>");
    // The line breaks around abc are part of the element's text, yet the expected warning quotes
    // the bare word. The good musicVolume between two bad keys must still be taken.
    WriteUserFile("gameoptions.xml", "<GameOptions><resolution>\n  abc\n</resolution>"
                                     "<musicVolume>0.25</musicVolume><playOffline>yes</playOffline></GameOptions>");
    // Each component of a vector is judged by itself: x is refused and keeps 1 while y becomes
    // 0.5. An empty element counts as a bad value, not as a missing key, and so does a negative
    // double click time.
    WriteUserFile("gameplayoptions.xml",
                  "<GameplayOptions><ropeExtents x=\"wide\" y=\"0.5\"/><ropeFriction></ropeFriction>"
                  "<touchpadDoubleClickTime>-1</touchpadDoubleClickTime></GameplayOptions>");
    kest_test::CLogCapture log;
    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    const quillo::GameplayOptions builtIn;
    EXPECT_EQ(options->myGame->resolution, 800);
    EXPECT_FLOAT_EQ(options->myGame->musicVolume, 0.25f);
    EXPECT_FALSE(options->myGame->playOffline);
    EXPECT_FLOAT_EQ(options->myGameplay->ropeExtents.x, builtIn.ropeExtents.x);
    EXPECT_FLOAT_EQ(options->myGameplay->ropeExtents.y, 0.5f);
    EXPECT_FLOAT_EQ(options->myGameplay->ropeFriction, builtIn.ropeFriction);
    EXPECT_EQ(options->myGameplay->touchpadDoubleClickTime, builtIn.touchpadDoubleClickTime);
    // Warnings follow the record's key order, not the file's: touchpadDoubleClickTime stands last
    // in the file and is reported first. The gameplay file is read before the game file, so its
    // three lines lead.
    EXPECT_EQ(log.Texts(kest::LOG_WARNING),
              (Strings{"GameplayOptions::Serialize() - \"-1\" is not a value for touchpadDoubleClickTime, which stays 750\n",
                       "GameplayOptions::Serialize() - \"wide\" is not a value for ropeExtents x, which stays 1\n",
                       "GameplayOptions::Serialize() - \"\" is not a value for ropeFriction, which stays 0.9\n",
                       "GameOptions::Serialize() - \"abc\" is not a value for resolution, which stays 800\n",
                       "GameOptions::Serialize() - \"yes\" is not a value for playOffline, which stays 0\n"}));
}

TEST_F(OptionsTest, AnUnreadableUserFileIsKeptAsideAndWrittenAfresh)
{
    // The closing tag of the root is missing, which makes the whole file unreadable.
    WriteUserFile("gameoptions.xml", "<GameOptions><musicVolume>0.25</musicVolume>");
    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    // The 0.25 stands before the break, yet nothing of a broken file is applied.
    EXPECT_FLOAT_EQ(options->myGame->musicVolume, quillo::GameOptions().musicVolume);
    EXPECT_TRUE(std::filesystem::exists(UserFile("gameoptions.xml") + ".broken"));
    // The save must make a complete file of ten keys under the old name and leave the broken text,
    // with the player's 0.25, where it was put aside.
    options->SaveGameOptions();
    EXPECT_EQ(Elements(UserFile("gameoptions.xml")).size(), 10u);
    EXPECT_NE(kest_test::ReadText(UserFile("gameoptions.xml") + ".broken").find("0.25"), std::string::npos);
}

// An option file of the player's that is a pipe or a link to /dev/zero
// would block the start or fill the memory: it is not read (the defaults
// hold, with a line), and the next save puts a file in its place.
TEST_F(OptionsTest, AnOptionFileThatIsNoFileOfOursIsNotRead)
{
    std::filesystem::create_directories(theHome->Path("Quillotopia/data/dev"));
    ASSERT_EQ(mkfifo(UserFile("gameoptions.xml").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", UserFile("gameplayoptions.xml"));
    // Has to stand before the store is made, because opening a pipe that nobody writes to blocks.
    kest_test::CHangGuard guard;
    kest_test::CLogCapture log;
    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    EXPECT_FLOAT_EQ(options->myGame->musicVolume, quillo::GameOptions().musicVolume);
    for (const char* name : {"gameoptions.xml", "gameplayoptions.xml"}) {
        // Unlike a file that fails to parse, these two are reported as not opened and get no
        // ".broken" copy.
        EXPECT_TRUE(log.Has("Unable to open xml-file: " + UserFile(name), kest::LOG_ERROR)) << name;
        EXPECT_FALSE(std::filesystem::exists(UserFile(name) + ".broken")) << name;
    }
    // The pipe still bears the file's name at this point, so a save that opened it for writing
    // would block too.
    options->SaveGameOptions();
    EXPECT_EQ(Elements(UserFile("gameoptions.xml")).size(), 10u);
}

// Gameplay values may be changed while a level runs. RestoreGameplayOptions brings back those of
// the last load, which need not be the built-in ones.
TEST_F(OptionsTest, LevelLoadsRestoreTheGameplayOptionsOfTheLastReload)
{
    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    options->myGameplay->ropeInUse = false;
    options->myGameplay->quilloBallRadius = 2.0f;
    options->RestoreGameplayOptions();
    EXPECT_TRUE(options->myGameplay->ropeInUse);
    EXPECT_FLOAT_EQ(options->myGameplay->quilloBallRadius, 0.75f);

    WriteUserFile("gameplayoptions.xml",
                  "<GameplayOptions><quilloBallRadius>1.5</quilloBallRadius></GameplayOptions>");
    // Reload takes the new file and also renews what a restore goes back to: 3 then returns to
    // 1.5, not to the 0.75 of the first load.
    options->Reload();
    options->myGameplay->quilloBallRadius = 3.0f;
    options->RestoreGameplayOptions();
    EXPECT_FLOAT_EQ(options->myGameplay->quilloBallRadius, 1.5f);
}

TEST_F(OptionsTest, FullscreenIsTheRunningWindowsModeOnceAWindowHasSetOne)
{
    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    // Without a known window mode the option itself is what gets saved, so the 2 must reach the
    // file.
    options->myGame->fullscreen = 2;
    options->SaveGameOptions();
    EXPECT_EQ(Elements(UserFile("gameoptions.xml"))[0], "fullscreen=2");  // no window yet

    kest::CRenderState* state = kest::impl::GetRendererGlobals()->GetRenderState();
    state->fullscreenMode = 0;
    // This flag makes the save prefer the window's mode. With it set and the mode 0, the stored 2
    // is replaced both in the file and in the option.
    state->modeKnown = true;
    options->SaveGameOptions();
    EXPECT_EQ(Elements(UserFile("gameoptions.xml"))[0], "fullscreen=0");
    EXPECT_EQ(options->myGame->fullscreen, 0);
}

TEST_F(OptionsTest, WithoutTheDevFolderNoDefaultFileIsMade)
{
    // Undoes the folder SetUp made, so the relative default paths lead nowhere while the per-user
    // folder can still be created.
    std::filesystem::remove_all("data");
    kest_test::CLogCapture log;
    CGlobalOptions::GetSingletonPtr();
    EXPECT_FALSE(std::filesystem::exists("data"));
    EXPECT_EQ(log.Count("", kest::LOG_ERROR), 0);  // no default file to make is no error either
    // The player's files do not depend on the game's data folder: the save creates their
    // directories itself.
    CGlobalOptions::ShutDown();
    EXPECT_TRUE(std::filesystem::exists(UserFile("gameplayoptions.xml")));
}

} // namespace
