// The editor facade on a headless level world: the empty level, placing the
// ball and a star at the mouse, a test play that gives the level back, undo
// and redo within the history depth, and saving as level text or picture.
#include "quillo_full/editor/facade/leveleditor.h"

#include "kest/testing/bufferpixel.h"
#include "kest/testing/files.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "kest/utils/xml/xmlwriter.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/editor/mouse/editormousecontroller.h"
#include "quillo_full/editor/undo/undoqueue.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"
#include "quillo_full/world/model/levelmetadata.h"
#include "quillo_full/world/objects/wallpins.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

using quillo::CLevelEditor;

namespace {

// The comma expression runs the call while the file's constants are initialised, so the world
// environment is in place before the first test body starts. The value itself is just true; the
// constant exists to carry the call.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// World pixels of a physics point.
CVector2<float> Pixels(float x, float y) { return CVector2<float>(512 + 32 * x, 584 + 32 * y); }

std::string Text(const kest::CXmlNode* level) { return kest::XmlNodeToString(level, true); }

// Levels are compared as their saved text throughout these tests: a difference in anything the
// world writes out counts, while state that SaveToXml does not write goes unnoticed.
std::string LevelText(quillo::CPhysicsTask& world)
{
    quillo::types::CXmlNodePtr level(world.SaveToXml());
    return Text(level.Get());
}

// Gives each test a fresh editor on the empty level, with the graphics factory, clock and log
// replaced by test ones. The gameplay options and the data link outlive a single test, so SetUp
// and TearDown have to put them in place and take them back in pairs.
class LevelEditorTest : public ::testing::Test
{
protected:
    LevelEditorTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        // Copied before anything is changed, so that TearDown also undoes what a test sets itself,
        // such as the history depth.
        mySavedGameplay = quillo_test::Gameplay();
        std::error_code ignored;
        // The editor's file names are relative and begin with data/, so the working folder needs a
        // link of that name. An error is ignored because a link left by an earlier run serves just
        // as well.
        std::filesystem::create_directory_symlink(QUILLO_DATA_DIR, "data", ignored);
        // Set before the editor is made, so the option already holds while the constructor loads
        // the level.
        quillo_test::Gameplay().editorZoomCamera = false;
        myEditor.reset(new CLevelEditor(CLevelEditor::EMPTY_LEVEL));
    }
    void TearDown() override
    {
        // The editor goes first, while the options and the data link it was running with are still
        // there.
        myEditor.reset();
        quillo_test::Gameplay() = mySavedGameplay;
        std::error_code ignored;
        // Removing a symbolic link takes away the link alone; the data folder it points to stays.
        std::filesystem::remove("data", ignored);
    }

    // Asks the facade for the world at each use instead of keeping a pointer across loads and mode
    // changes.
    quillo::CPhysicsTask& World() { return *myEditor->GetPhysicsTask(); }
    quillo::CWorldTestAccess Probe() { return quillo::CWorldTestAccess(World()); }
    // Takes physics units, as the probe reports positions, and hands the facade world pixels: (-4,
    // -5) becomes (512 - 128, 584 - 160) = (384, 424). y grows downwards, so -5 lies above the
    // origin.
    void MouseAt(float x, float y) { myEditor->MouseMoveTo(Pixels(x, y)); }
    // A ball at (-4, -5), a star at (6, 2) and a static ground below them.
    void DrawLevel()
    {
        MouseAt(-4, -5);
        myEditor->AddTheBall();
        MouseAt(6, 2);
        myEditor->AddCollectable();
        // The ground goes straight into the world, past the facade's commands, so the undo state
        // has to be updated by hand on the next line for the history to include it.
        Probe().AddSimpleBody(CVector2<float>(0, 8), 0, CVector2<float>(30, 1), 0, true);
        World().UpdateUndoState();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The clock stands still unless it is moved here, so it must advance before each
            // update for time to pass in play. Frames(60) moves it on by 60 * 17 = 1020.
            kest_test::CFakeClock::Now() += 17;
            myEditor->Update();
        }
    }

    // The order of these members matters: the scope is built from the factory's address, so the
    // factory comes first, and the editor comes last so that it is destroyed before the log, the
    // scope and the factory.
    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
    kest_test::CLogCapture myLog;
    quillo::GameplayOptions mySavedGameplay;
    std::unique_ptr<CLevelEditor> myEditor;
};

} // namespace

TEST_F(LevelEditorTest, OpensTheEmptyLevelInEditModeWithOneUndoState)
{
    EXPECT_TRUE(myEditor->IsEditMode());
    EXPECT_EQ(CLevelEditor::EMPTY_LEVEL, myEditor->GetLevelFileName());
    EXPECT_EQ(nullptr, Probe().FindBall());
    EXPECT_TRUE(Probe().GetCollectables().empty());
    ASSERT_NE(nullptr, myEditor->GetUndoHistory());
    // The current state is held apart from the steps that can be undone: a fresh level has a
    // current state and yet an undo count of 0.
    EXPECT_FALSE(myEditor->GetUndoHistory()->GetCurrent().IsNull());
    EXPECT_EQ(0u, myEditor->GetUndoHistory()->GetUndoCount());
    EXPECT_FALSE(myEditor->HasUnsavedChanges());
    EXPECT_TRUE(World().IsEditorMode());
    // The mode is kept in two places, in the world and in a global flag. Both are checked here and
    // again after the switch to play, since they have to change together.
    EXPECT_TRUE(quillo::IsEditorModeSet());
    EXPECT_NE(nullptr, myEditor->GetEditorMouseController());
}

TEST_F(LevelEditorTest, TheBallAndAStarGoWhereTheMouseIsInWholePixels)
{
    // 0.9 of a pixel is cut off before the conversion.
    myEditor->MouseMoveTo(CVector2<float>(512 + 32 * 3 + 0.9f, 584 - 32 * 2 + 0.9f));
    // The mouse is at pixel (608.9, 520.9), cut to (608, 520), which converts to (96 / 32, -64 /
    // 32) = (3, -2). With the fraction kept, x would be about 3.028, far outside the tolerance of
    // 1e-4.
    myEditor->AddTheBall();
    ASSERT_NE(nullptr, Probe().FindBall());
    EXPECT_NEAR(3.0f, Probe().FindBall()->GetPosition().x, 1e-4f);
    EXPECT_NEAR(-2.0f, Probe().FindBall()->GetPosition().y, 1e-4f);

    MouseAt(-5, 1);
    myEditor->AddCollectable();
    ASSERT_EQ(1u, Probe().GetCollectables().size());
    EXPECT_NEAR(-5.0f, Probe().GetCollectables()[0].position.x, 1e-4f);
    EXPECT_NEAR(1.0f, Probe().GetCollectables()[0].position.y, 1e-4f);
}

TEST_F(LevelEditorTest, PlayingAndStoppingGivesBackTheLevelAsItWas)
{
    DrawLevel();
    const std::string before = LevelText(World());
    // Counted before play, to show further down that neither playing nor stopping adds a step to
    // the history.
    const size_t undoStates = myEditor->GetUndoHistory()->GetUndoCount();
    const float ballY = Probe().FindBall()->GetPosition().y;

    myEditor->ToggleSimulation();
    EXPECT_FALSE(myEditor->IsEditMode());
    EXPECT_FALSE(World().IsEditorMode());
    EXPECT_FALSE(quillo::IsEditorModeSet());
    EXPECT_EQ(nullptr, myEditor->GetEditorMouseController());
    // Time for the ball to fall clearly; y grows downwards, so a fall shows as a larger y.
    Frames(60);
    // The ball fell on its way to the ground.
    EXPECT_GT(Probe().FindBall()->GetPosition().y, ballY + 1.0f);
    // Asks for a snapshot while the ball is away from its place. The history must not take it up:
    // the count after play equals the one before, and an Undo can never lead into the middle of a
    // test play.
    World().UpdateUndoState();

    myEditor->ToggleSimulation();
    EXPECT_TRUE(myEditor->IsEditMode());
    EXPECT_EQ(before, LevelText(World()));
    EXPECT_EQ(undoStates, myEditor->GetUndoHistory()->GetUndoCount());
    EXPECT_NE(nullptr, myEditor->GetEditorMouseController());
}

TEST_F(LevelEditorTest, ResetInPlayStartsThePlayOverAndIsNothingInEditMode)
{
    DrawLevel();
    const std::string before = LevelText(World());
    // Still in edit mode, where the line must leave the level alone.
    myEditor->ExecuteCommand("Reset()");
    EXPECT_EQ(before, LevelText(World()));
    myEditor->SetEditMode(false);
    Frames(30);
    // Proves that play has moved something. Otherwise the comparison after the reset would hold
    // even if the reset did nothing.
    EXPECT_NE(before, LevelText(World()));
    myEditor->ExecuteCommand("Reset()");
    EXPECT_EQ(before, LevelText(World()));
}

TEST_F(LevelEditorTest, UndoAndRedoRestoreTheStatesWithinTheHistoryDepth)
{
    // The editor exists already, so the count of 2 below also needs the depth to be looked up
    // after construction.
    quillo_test::Gameplay().editorUndoHistorySize = 2;
    // states[0] is the empty level and states[n] the level after n stars. After four stars the
    // current state is states[4], and a depth of 2 leaves states[3] and states[2] to go back to.
    std::vector<std::string> states{LevelText(World())};
    for (int i = 0; i < 4; ++i) {
        MouseAt(-6.0f + 3 * i, 0);
        // Each star is an undo step of its own.
        myEditor->AddCollectable();
        states.push_back(LevelText(World()));
    }
    EXPECT_TRUE(myEditor->HasUnsavedChanges());
    EXPECT_EQ(2u, myEditor->GetUndoHistory()->GetUndoCount());
    myEditor->Undo();
    EXPECT_EQ(states[3], LevelText(World()));
    myEditor->Undo();
    EXPECT_EQ(states[2], LevelText(World()));
    // The depth is reached: the older states are gone.
    myEditor->Undo();
    // A third Undo finds no step left and must leave the level as it is, without using up a step
    // of Redo.
    EXPECT_EQ(states[2], LevelText(World()));
    myEditor->Redo();
    EXPECT_EQ(states[3], LevelText(World()));
    myEditor->Redo();
    EXPECT_EQ(states[4], LevelText(World()));
    // Likewise at the newest state: a Redo with nothing ahead changes nothing.
    myEditor->Redo();
    EXPECT_EQ(states[4], LevelText(World()));
}

TEST_F(LevelEditorTest, SavesLevelTextForXmlAndALevelPictureForAnyOtherName)
{
    DrawLevel();
    struct Case
    {
        const char* file;
        bool picture;
    };
    // The third name has neither known extension and shows that the picture is the fallback of
    // saving. Loading differs: there an unknown extension reads nothing.
    for (const Case& c : {Case{"saved.xml", false}, Case{"saved.png", true}, Case{"saved.level", true}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(myEditor->SaveLevel(c.file));
        EXPECT_EQ(c.file, myEditor->GetLevelFileName());
        EXPECT_FALSE(myEditor->HasUnsavedChanges());
        // The file is read back by the reader that fits the expected format, so a level written in
        // the wrong format gives no node here.
        quillo::types::CXmlNodePtr level(c.picture ? quillo::ParseLevelFile(c.file) : kest::XmlReadFile(c.file));
        ASSERT_FALSE(level.IsNull());
        EXPECT_EQ("Level", level->GetName());
        // The saved level loads into the same world (with the meta data filled in).
        quillo::CPhysicsTask copy;
        // A new world for each case, so nothing from the previous round can stand in for what the
        // file lacks.
        copy.LoadFromXml(level.Get());
        // World() is written out after the save, which has filled in its meta data by then; a text
        // taken before the save could differ from the file.
        EXPECT_EQ(LevelText(World()), LevelText(copy));
        EXPECT_EQ(CLevelEditor::GAME_VERSION, World().GetLevelMetaData().GameVersion);
        EXPECT_FALSE(World().GetLevelMetaData().UID.empty());
        EXPECT_FALSE(World().GetLevelMetaData().DateCreated.empty());
    }
}

TEST_F(LevelEditorTest, AFailedSaveKeepsTheNameAndTheUnsavedMark)
{
    DrawLevel();
    MouseAt(1, 1);
    myEditor->AddCollectable();
    World().UpdateUndoState();
    ASSERT_TRUE(myEditor->HasUnsavedChanges());
    // A missing parent folder makes the write fail for both formats, the text and the picture.
    for (const char* file : {"no/such/folder/level.xml", "no/such/folder/level.png"}) {
        SCOPED_TRACE(file);
        // Cleared in each round so that the error line counted below comes from this save and not
        // from the one before.
        myLog.Clear();
        EXPECT_FALSE(myEditor->SaveLevel(file));
        EXPECT_EQ(CLevelEditor::EMPTY_LEVEL, myEditor->GetLevelFileName());
        EXPECT_TRUE(myEditor->HasUnsavedChanges());
        EXPECT_GE(myLog.Count("could not write the level file"), 1);
    }
}

TEST_F(LevelEditorTest, LoadingAnotherKindOfFileKeepsTheLevelLoadedBefore)
{
    DrawLevel();
    ASSERT_TRUE(myEditor->SaveLevel("kept.xml"));
    const std::string saved = LevelText(World());
    // Empties the level in between, so the drawn level can only come back by way of the file.
    myEditor->LoadLevel(CLevelEditor::EMPTY_LEVEL);
    EXPECT_EQ(nullptr, Probe().FindBall());
    myEditor->LoadLevel("kept.xml");
    EXPECT_EQ(saved, LevelText(World()));
    // The file name changes although no level is read: the name follows the request, the content
    // stays that of kept.xml.
    myEditor->LoadLevel("notes.txt");
    EXPECT_EQ("notes.txt", myEditor->GetLevelFileName());
    EXPECT_EQ(saved, LevelText(World()));
    // The drawing steps of DrawLevel are gone: loading starts the history anew, and an Undo cannot
    // lead back into another level.
    EXPECT_EQ(0u, myEditor->GetUndoHistory()->GetUndoCount());
}

TEST_F(LevelEditorTest, LoadingSaysWhetherALevelWasReadAndAFailureKeepsTheLevel)
{
    DrawLevel();
    ASSERT_TRUE(myEditor->SaveLevel("read.xml"));
    ASSERT_TRUE(myEditor->SaveLevel("read.png"));
    // The text breaks off inside an open element, so the file exists and can be opened but does
    // not parse as a level.
    ASSERT_TRUE(kest_test::WriteText("cut.xml", "<Level version=\"1.3.0\"><Bodies>"));
    // Taken after both saves, so it includes the meta data they fill in. Both files hold this same
    // level, which is why one text fits every case below, read or refused.
    const std::string saved = LevelText(World());
    struct Case
    {
        const char* file;
        bool read;
    };
    for (const Case& c : {Case{"read.xml", true}, Case{"read.png", true}, Case{"missing.xml", false},
                          Case{"cut.xml", false}, Case{"missing.png", false}, Case{"notes.txt", false}}) {
        SCOPED_TRACE(c.file);
        myLog.Clear();
        EXPECT_EQ(c.read, myEditor->LoadLevel(c.file));
        EXPECT_EQ(saved, LevelText(World()));
        // The error line and the result go together: a refused file logs at least one line with
        // this prefix, a read one logs none.
        EXPECT_EQ(c.read, myLog.Count("CLevelEditor::LoadLevel() - ") == 0);
    }
    std::remove("cut.xml");
}

TEST_F(LevelEditorTest, AddingFromAToolbarButtonAddsOneObjectAndDragsIt)
{
    quillo::ILevelEditorCommandSet* commands = myEditor->GetCommandSet();
    MouseAt(2, -3);
    // The reported point (900, 700) is far from the mouse on purpose; the star must appear at the
    // mouse all the same.
    commands->AddCollectableOnDrag(900, 700);
    ASSERT_EQ(1u, Probe().GetCollectables().size());
    // The button keeps reporting while the star follows the mouse.
    MouseAt(4, -3);
    commands->AddCollectableOnDrag(900, 700);
    EXPECT_EQ(1u, Probe().GetCollectables().size());
    // The release ends the drag. The star is then expected at x 4, where the mouse let go, and not
    // at 2, where it was made.
    myEditor->MouseButtonUp(quillo::CMouseController::LEFT);
    EXPECT_NEAR(4.0f, Probe().GetCollectables()[0].position.x, 0.05f);
    EXPECT_TRUE(commands->IsDrawingTool());
    // The drawing and the moving tool exclude each other: turning moving on ends IsDrawingTool
    // without a call of its own.
    commands->SetMovingObjects(true);
    EXPECT_TRUE(commands->IsMovingObjects());
    EXPECT_TRUE(myEditor->GetMovingTool());
    EXPECT_FALSE(commands->IsDrawingTool());
    // Play ends the moving tool.
    commands->StartSimulation();
    EXPECT_FALSE(myEditor->GetMovingTool());
    commands->StopSimulation();
    EXPECT_TRUE(myEditor->IsEditMode());
}

TEST_F(LevelEditorTest, TheUploadHandsALevelPictureInThePerUserTempFolderToTheWebService)
{
    DrawLevel();
    std::vector<std::string> uploaded;
    quillo::SFlowServices& services = quillo::GetFlowServices();
    // A full copy, because services refers to the program's one shared set and the replacements
    // would otherwise reach later tests.
    const quillo::SFlowServices saved = services;
    // Captures a local by reference, so this function must not stay installed once the test has
    // returned.
    services.uploadLevelPicture = [&uploaded](const std::string& picture) { uploaded.push_back(picture); };
    services.webUserName = [] { return std::string("maker"); };
    services.webUserId = [] { return std::string("4711"); };
    myEditor->UploadLevel();
    // The second upload of the same level must get a file name of its own, so that it cannot
    // overwrite a picture still being sent.
    myEditor->UploadLevel();
    // Put back before the first ASSERT, since a failing ASSERT returns at once and would skip it.
    services = saved;
    ASSERT_EQ(2u, uploaded.size());
    EXPECT_NE(uploaded[0], uploaded[1]);
    // Asks for the path of a file named x; without that last character it is the folder prefix the
    // uploaded names have to share.
    const std::string folder = kest::GetUserTempPath("x");
    for (const std::string& picture : uploaded) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(folder.substr(0, folder.size() - 1), picture.substr(0, folder.size() - 1));
        EXPECT_EQ("qxl.png", picture.substr(picture.size() - 7));
        quillo::types::CXmlNodePtr level(quillo::ParseLevelFile(picture));
        EXPECT_FALSE(level.IsNull());
    }
    // The author is the web user's id, not the name.
    EXPECT_EQ("4711", World().GetLevelMetaData().Author);
    // An upload is no save.
    EXPECT_EQ(CLevelEditor::EMPTY_LEVEL, myEditor->GetLevelFileName());
}

// The shipped rocket and force, from the console's import and from their
// toolbar buttons dragged into the level: one Undo takes each away whole,
// one Redo puts it back where it was dropped.
TEST_F(LevelEditorTest, OneUndoTakesAnImportedObjectAway)
{
    quillo::ILevelEditorCommandSet* commands = myEditor->GetCommandSet();
    for (const char* file : {"data/editor/rocket_object.xml", "data/editor/force_object.xml"}) {
        for (const bool fromToolbar : {false, true}) {
            SCOPED_TRACE(std::string(file) + (fromToolbar ? " from the toolbar" : " from the console"));
            const std::string before = LevelText(World());
            MouseAt(4, -3);
            if (fromToolbar) {
                commands->ImportObjectOnDrag(file, 900, 800);
                // Drags from (4, -3) by way of (3, -4) to (-1, -8). None of these moves may become
                // an undo step of its own, or a single Undo would only shift the object back.
                for (int i = 1; i <= 5; ++i) MouseAt(4 - i, -3 - i);
                myEditor->MouseButtonUp(quillo::CMouseController::LEFT);
            } else {
                myEditor->ImportObject(file);
            }
            const std::string placed = LevelText(World());
            // If nothing had been placed, the comparisons after Undo and Redo would hold without
            // proving anything.
            ASSERT_NE(before, placed);
            myEditor->Undo();
            EXPECT_EQ(before, LevelText(World()));
            myEditor->Redo();
            EXPECT_EQ(placed, LevelText(World()));
            // Takes the object away again, so each of the four rounds starts from the same level.
            myEditor->Undo();
        }
    }
}

// Each pin of the pins button comes out with its own sprite: a level that
// names it saves and loads without a refused name.
TEST_F(LevelEditorTest, EveryPinOfThePinsButtonHasItsSprite)
{
    quillo::ILevelEditorCommandSet* commands = myEditor->GetCommandSet();
    for (int pin = 1; pin <= 3; ++pin) {
        SCOPED_TRACE(pin);
        myLog.Clear();
        MouseAt(-6.0f + 3 * pin, -2);
        commands->AddWallPinOnDrag(42, 821, pin);
        // Drags the pin down from y -2 to y 0 in four steps of half a unit, as a user pulling it
        // from the button would.
        for (int i = 1; i <= 4; ++i) MouseAt(-6.0f + 3 * pin, -2.0f + 0.5f * i);
        myEditor->MouseButtonUp(quillo::CMouseController::LEFT);
        const std::string level = LevelText(World());
        EXPECT_NE(level.find("gfx_file=\"" + quillo::WallPinSpriteFile(pin) + "\""), std::string::npos);
        myEditor->Undo();
        // The Redo brings the pin back from its stored state, so its sprite name is also tested on
        // the way in, and a refusal would show in the log count below.
        myEditor->Redo();
        EXPECT_EQ(level, LevelText(World()));
        EXPECT_EQ(0, myLog.Count("refused file name")) << ::testing::PrintToString(myLog.Texts());
    }
}

// Every sprite file the editor names (its toolbars, the pins it makes, its
// selection and backdrop) and every sprite file a shipped level or object
// file names lies in data/.
TEST(EditorSpriteFiles, EverySpriteFileTheEditorOrTheShippedDataNamesShips)
{
    // The names begin with data/ themselves, so they are looked up from the folder above the data
    // folder.
    const std::string root = std::string(QUILLO_DATA_DIR) + "/../";
    // A set, because many levels name the same sprites and one check for each name is enough.
    std::set<std::string> names;
    for (const char* file :
         {"center_point", "rotation_point", "editor_alt_text", "editor_basic_background", "editor_pins_button",
          "editor_ball_button", "editor_star_button", "editor_advanced_background", "editor_userpins_button",
          "editor_rocket_button", "editor_force_button", "editor_drawing_background", "editor_draw_icon",
          "editor_move_icon", "editor_rope_icon", "editor_play_background", "editor_play_button",
          "editor_menu_button", "editor_stop_background", "editor_stop_button", "editor_background",
          "editor_blackhole"})
        names.insert(std::string("data/gfx/editor/") + file + ".xml");
    // The pins button's three and the random one of AddAWallPin; the game
    // pins button's three.
    for (int pin = 1; pin <= 5; ++pin) names.insert(quillo::WallPinSpriteFile(pin));
    for (int pin = 1; pin <= 3; ++pin) names.insert("data/gfx/game_pin_0" + std::to_string(pin) + ".xml");

    // The match is lazy and ends at the first .xml. Quotes and spaces are not in the character
    // class, so it cannot run on into the next attribute.
    const std::regex sprite("data/gfx/[A-Za-z0-9_./-]+?\\.xml");
    int levels = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUILLO_DATA_DIR)) {
        const std::string path = entry.path().string();
        const std::string extension = entry.path().extension().string();
        std::string text;
        // Only pictures below a levels folder carry a level; other png files are plain graphics
        // and are passed over with an empty text.
        if (path.find("/levels/") != std::string::npos && extension == ".png") {
            quillo::types::CXmlNodePtr level(quillo::ParseLevelFile(path));
            ASSERT_FALSE(level.IsNull()) << path;
            text = Text(level.Get());
            ++levels;
        } else if (extension == ".xml") {
            // Searched as raw text without parsing, so this works for any kind of xml file, and a
            // name inside an xml comment counts too.
            text = kest_test::ReadText(path);
        }
        for (std::sregex_iterator at(text.begin(), text.end(), sprite), end; at != end; ++at) names.insert(at->str());
    }
    // Guards against a moved or empty levels folder, with which the loop would find nothing to
    // complain about.
    EXPECT_GT(levels, 0);
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::is_regular_file(root + name)) << name << " is missing";
}

namespace {

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search goes on one character after each hit, so overlapping matches would count too:
    // "aa" occurs twice in "aaa". The tags counted below cannot overlap.
    for (std::string::size_type at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

// A rope drawn with the rope tool between two game pins is one rope in the
// level and nothing else: the empty rope entries stay one for each other
// body (here the ground alone), through undo, a test play and a save.
TEST_F(LevelEditorTest, ARopeStrokeAddsOneRopeAndNoOtherEntry)
{
    const std::string empty = "<RopeBodies game_specific=\"\" >";
    const int before = Occurrences(LevelText(World()), empty);
    EXPECT_EQ(1, before);
    // Between two game pins, which hold its ends.
    MouseAt(-6, -4);
    myEditor->AddAGamePin();
    MouseAt(6, -4);
    myEditor->AddAGamePin();
    myEditor->GetCommandSet()->SetDrawingRope(true);
    MouseAt(-6, -4);
    myEditor->MouseButtonDown(quillo::CMouseController::LEFT);
    // Twenty-four steps of half a unit cover 12 units, from the pin at x -6 exactly to the one at
    // x 6.
    for (int i = 1; i <= 24; ++i) MouseAt(-6.0f + 0.5f * i, -4);
    myEditor->MouseButtonUp(quillo::CMouseController::LEFT);
    Frames(5);
    myEditor->GetCommandSet()->SetDrawingRope(false);
    const std::string drawn = LevelText(World());
    // The pattern stops after the prefix, so it matches a drawn rope whatever the rest of its name
    // is.
    EXPECT_EQ(1, Occurrences(drawn, "<RopeBodies game_specific=\"da_rope_")) << drawn;
    EXPECT_EQ(before, Occurrences(drawn, empty)) << drawn;

    myEditor->Undo();
    myEditor->Redo();
    EXPECT_EQ(before, Occurrences(LevelText(World()), empty));
    myEditor->ToggleSimulation();
    Frames(30);
    myEditor->ToggleSimulation();
    EXPECT_EQ(before, Occurrences(LevelText(World()), empty));
    ASSERT_TRUE(myEditor->SaveLevel("rope.xml"));
    // Leaves out the end of the tag that the other pattern includes, so the count does not depend
    // on how the file writer closes it.
    EXPECT_EQ(before, Occurrences(kest_test::ReadText("rope.xml"), "<RopeBodies game_specific=\"\""));
    std::remove("rope.xml");
}

// The right button in draw-to-background mode rubs out what it crosses with
// the editor's own eraser: a stroke on the background loses the stamps
// under the eraser's path and keeps the rest; a drawn body's stroke changes
// only where the path crosses it.
TEST_F(LevelEditorTest, TheRightButtonErasesTheBackgroundAndTheBodiesDrawings)
{
    // Moves to the start before pressing, so the stroke does not begin where the last one ended.
    // The last of the 20 steps lands exactly on the end point; a stroke 4 units long advances 6.4
    // pixels a step.
    const auto stroke = [this](int button, CVector2<float> from, CVector2<float> to) {
        MouseAt(from.x, from.y);
        myEditor->MouseButtonDown(button);
        for (int i = 1; i <= 20; ++i) MouseAt(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20);
        myEditor->MouseButtonUp(button);
    };
    const int LEFT = quillo::CMouseController::LEFT, RIGHT = quillo::CMouseController::RIGHT;
    // A body drawn the usual way, then a line on the background.
    stroke(LEFT, CVector2<float>(4, 2), CVector2<float>(8, 2));
    // The empty level brings one body of its own, the ground, which is taken off to leave the
    // drawn one.
    ASSERT_EQ(1u, World().GetBodies().size() - 1);
    myEditor->SetDrawingToBackground(true);
    stroke(LEFT, CVector2<float>(-8, -4), CVector2<float>(-2, -4));
    ASSERT_TRUE(World().GetBackground().myDrawing);
    ASSERT_EQ(1u, World().GetBackground().myDrawing->myDrawings.size());
    // Refers to the drawing inside the world, to watch the eraser change it in place. Do not put
    // an Undo or a load between here and the last use of line, as either may replace the drawing.
    const quillo::CQuilloDrawingData& line = *World().GetBackground().myDrawing->myDrawings[0];

    // Far from both: nothing changes.
    const std::string before = LevelText(World());
    stroke(RIGHT, CVector2<float>(-8, 6), CVector2<float>(8, 6));
    EXPECT_EQ(before, LevelText(World()));
    EXPECT_FALSE(myEditor->GetEditorMouseController()->IsErasing());

    // Across the line: the stamps by the crossing go, the others stay.
    stroke(RIGHT, CVector2<float>(-5, -6), CVector2<float>(-5, -2));
    // Some stamps must be left, both because the eraser should spare the rest of the line and
    // because the loop below would pass on an empty list.
    ASSERT_FALSE(line.myStamps.empty());
    // Pixel (352, 456). Stamps are in world pixels, and the line ran from x 256 to 448, so the
    // crossing lies in its middle and leaves stamps on both sides.
    const CVector2<float> crossing = Pixels(-5, -4);
    for (const CVector2<float>& stamp : line.myStamps)
        EXPECT_GT((stamp - crossing).Length(), 4.0f) << stamp.x << ", " << stamp.y;
    const std::string lineErased = LevelText(World());
    EXPECT_NE(before, lineErased);

    // Across the body's stroke: the level changes again.
    stroke(RIGHT, CVector2<float>(6, 0), CVector2<float>(6, 4));
    EXPECT_NE(lineErased, LevelText(World()));
}

// The edit camera at rest shows the level and every toolbar (at its place
// when shown) whole in the 1024 x 768 window.
TEST(EditorCamera, ShowsTheLevelAndEveryToolbarWholeInTheWindow)
{
    const std::string data = std::string(QUILLO_DATA_DIR) + "/";
    quillo::CCameraTarget camera;
    ASSERT_TRUE(kest::XmlFileToValue(camera, data + "editor/camera_editor.xml", "CameraTarget"));
    // The conversion below has no rotation in it, so it is right only for an angle of 0.
    EXPECT_EQ(0.0f, camera.Angle);
    // World point (512, 384) lands on the camera's offset and everything else is scaled about it.
    // With offset (512, 384) and scale 0.5, the corner (0, 0) would show at (256, 192).
    const auto onScreen = [&camera](float x, float y) {
        return CVector2<float>(camera.Offset.x + camera.Scale * (x - 512), camera.Offset.y + camera.Scale * (y - 384));
    };
    std::vector<std::pair<std::string, kest::CRect<int> > > parts = {{"the level", kest::CRect<int>(0, 0, 1024, 768)}};
    for (const char* file : {"editor_basic_background", "editor_advanced_background", "editor_drawing_background",
                             "editor_play_background", "editor_menu_button", "editor_play_button"}) {
        kest::CXmlNode* sprite = kest::XmlReadFile(data + "gfx/editor/" + file + ".xml");
        ASSERT_NE(nullptr, sprite) << file;
        const kest::CXmlNode* rect = kest::XmlFindChild(sprite, "ImageRect");
        kest::CRect<int> r;
        // The chain stops at the first failure, so a sprite without an ImageRect is reported and
        // never dereferenced.
        EXPECT_TRUE(rect && kest::XmlReadAttribute(rect, "x", r.x) && kest::XmlReadAttribute(rect, "y", r.y) &&
                    kest::XmlReadAttribute(rect, "w", r.w) && kest::XmlReadAttribute(rect, "h", r.h))
            << file;
        // The numbers are copied into parts, so the sprite's tree can be freed right after.
        parts.emplace_back(file, r);
        kest::CXmlNode::FreeNode(sprite);
    }
    for (const auto& part : parts) {
        const kest::CRect<int>& r = part.second;
        // Without rotation two opposite corners are enough: if the top left and the bottom right
        // are in the window, so is all between them.
        const CVector2<float> a = onScreen(r.x, r.y), b = onScreen(r.x + r.w, r.y + r.h);
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && b.x <= 1024 && b.y <= 768)
            << part.first << " shows from " << a.x << ", " << a.y << " to " << b.x << ", " << b.y;
    }
}
