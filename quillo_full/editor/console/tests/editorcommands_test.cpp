// The editor console's commands on the facade of a headless level world,
// run as console lines: their answers without arguments, the colour's
// channels, the object files under the per-user folder, the snapshot
// picture and the variables.
#include "quillo_full/editor/console/editorcommands.h"

#include "kest/testing/bufferpixel.h"
#include "kest/utils/console/console.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/editor/facade/leveleditor.h"
#include "quillo_full/editor/handles/selection.h"
#include "quillo_full/editor/mouse/editormousecontroller.h"
#include "quillo_full/editor/undo/undoqueue.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <filesystem>

using quillo::CLevelEditor;

namespace {

// The comma expression runs the set-up while statics are initialised, before any test, and gives
// the constant something to hold.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Turns physics units into mouse pixels, 32 to a unit with the origin at (512, 584): (0, -6)
// becomes (512, 392).
CVector2<float> Pixels(float x, float y) { return CVector2<float>(512 + 32 * x, 584 + 32 * y); }

// Gives each test a new editor on an empty level, with its commands registered on a console of its
// own.
class EditorCommandsTest : public ::testing::Test
{
protected:
    // The scope takes the factory's address, so myFactory has to be declared before myScope.
    EditorCommandsTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        // The options are shared by the whole process; TearDown puts this copy back so that no
        // test sees another's changes.
        mySavedGameplay = quillo_test::Gameplay();
        std::error_code ignored;
        // Relative names such as data/gfx/... resolve through this link. An error is ignored, for
        // instance when the link is already there.
        std::filesystem::create_directory_symlink(QUILLO_DATA_DIR, "data", ignored);
        // Has to come before the editor is made, because its constructor starts a camera animation
        // when this is on, and Pixels counts on a camera that stands still.
        quillo_test::Gameplay().editorZoomCamera = false;
        myEditor.reset(new CLevelEditor(CLevelEditor::EMPTY_LEVEL));
        myCommands.reset(new quillo::CEditorCommands(*myEditor));
        myCommands->Register(myConsole);
    }
    void TearDown() override
    {
        // The commands hold a pointer to the editor, so they go before it. No console line may run
        // after this.
        myCommands.reset();
        myEditor.reset();
        quillo_test::Gameplay() = mySavedGameplay;
        std::error_code ignored;
        std::filesystem::remove("data", ignored);
    }

    std::string Run(const std::string& line) { return myConsole.Execute(line); }
    quillo::CEditorMouseController& Mouse() { return *myEditor->GetEditorMouseController(); }
    // One box, selected in the moving-objects mode.
    void SelectABox()
    {
        quillo::CWorldTestAccess(*myEditor->GetPhysicsTask())
            .AddSimpleBody(CVector2<float>(0, -6), 0, CVector2<float>(2, 2), 0, false);
        Mouse().SetMovingObjects(true);
        // The pointer has to be over the box before the press: the press carries no position of
        // its own.
        myEditor->MouseMoveTo(Pixels(0, -6));
        myEditor->MouseButtonDown(quillo::CMouseController::LEFT);
        myEditor->MouseButtonUp(quillo::CMouseController::LEFT);
        // ASSERT_NE works only in a function that returns void, and on failure it leaves just this
        // helper.
        ASSERT_NE(nullptr, Mouse().GetSelection());
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
    kest_test::CLogCapture myLog;
    quillo::GameplayOptions mySavedGameplay;
    std::unique_ptr<CLevelEditor> myEditor;
    // The commands live longer than the console's use of them.
    std::unique_ptr<quillo::CEditorCommands> myCommands;
    kest::CConsole myConsole;
};

} // namespace

TEST_F(EditorCommandsTest, CommandsWithoutAnArgumentListAnswerWithTheirErrorTexts)
{
    // LoadBrushFromFile(3) does have an argument list, but its number is no file name, so it ends
    // in the same error. The last two commands need no arguments and answer with nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"SetDrawingColor", "Error: parameters required (r, g, b)"},
        {"LoadBrushFromFile", "Error: LoadBrushFromFile( file ) - at least one parameter required."},
        {"LoadBrushFromFile(3)", "Error: LoadBrushFromFile( file ) - at least one parameter required."},
        {"ImportObject", "Error: ImportObject() - parameters required ( file )"},
        {"ExportObject", "Error: ExportObject() - parameters required ( file )"},
        {"SetMovingTool", "Error: SetMovingTool() - parameters required ( bool )"},
        {"DeleteSelection", ""},
        {"SaveSnapshotToPng", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second, Run(c.first));
    }
}

TEST_F(EditorCommandsTest, TheColourTakesTheLowEightBitsOfEachWholeNumber)
{
    struct Case
    {
        const char* line;
        unsigned char r, g, b;
    };
    // 256, 257 and 258 wrap to 0, 1 and 2; 1.9 loses its fraction; 511 keeps its low byte 255; -1
    // wraps to 255; the quoted "7" is text and counts as 0.
    const Case cases[] = {{"SetDrawingColor(255)", 255, 0, 0},
                          {"SetDrawingColor(256, 257, 258)", 0, 1, 2},
                          {"SetDrawingColor(1.9, 70.2, 511)", 1, 70, 255},
                          {"SetDrawingColor(-1, \"7\", 3)", 255, 0, 3},
                          {"SetDrawingColor()", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts from a colour that no case expects, so a line without effect would be noticed.
        Run("SetDrawingColor(9, 9, 9)");
        EXPECT_EQ("", Run(c.line));
        const kest::CColor<unsigned char> color = Mouse().GetDrawingColor();
        EXPECT_EQ(c.r, color.r);
        EXPECT_EQ(c.g, color.g);
        EXPECT_EQ(c.b, color.b);
        EXPECT_EQ(0, color.a);
    }
}

TEST_F(EditorCommandsTest, ObjectFilesStayUnderThePerUserFolder)
{
    SelectABox();
    EXPECT_EQ("", Run("ExportObject(box_object.xml)"));
    const std::string written = kest::GetUserDataPath("box_object.xml");
    ASSERT_TRUE(std::filesystem::exists(written));

    // A name that climbs out writes nothing anywhere.
    const std::filesystem::path userFolder = std::filesystem::path(written).parent_path();
    // The answer is empty although nothing is written, so only the disk can show the refusal. The
    // places looked at are the climb from the user folder, the climb from the working folder, and
    // the bare name inside the user folder.
    EXPECT_EQ("", Run("ExportObject(../../x.xml)"));
    for (const std::filesystem::path& place :
         {userFolder / "../../x.xml", std::filesystem::path("../../x.xml"), userFolder / "x.xml"}) {
        EXPECT_FALSE(std::filesystem::exists(place)) << place;
    }

    // The import puts the box again where the mouse is, with an undo state.
    const size_t bodies = myEditor->GetPhysicsTask()->GetBodies().size();
    // Both counts are taken before the selection is dropped, so the checks below also show that
    // dropping it removes no body.
    const size_t undo = myEditor->GetUndoHistory()->GetUndoCount();
    Run("DeleteSelection()");
    EXPECT_EQ(nullptr, Mouse().GetSelection());
    EXPECT_EQ(bodies, myEditor->GetPhysicsTask()->GetBodies().size());
    // The import lands at the mouse, so the pointer moves five units aside, to pixel (672, 392),
    // away from the first box.
    myEditor->MouseMoveTo(Pixels(5, -6));
    EXPECT_EQ("", Run("ImportObject(box_object.xml)"));
    EXPECT_EQ(bodies + 1, myEditor->GetPhysicsTask()->GetBodies().size());
    EXPECT_EQ(undo + 1, myEditor->GetUndoHistory()->GetUndoCount());
    // Argument 0 that is no text: an empty name, which imports nothing.
    EXPECT_EQ("", Run("ImportObject(5)"));
    // The climbing name must not be read either; the count below stays at one more than before for
    // both lines.
    EXPECT_EQ("", Run("ImportObject(../../box_object.xml)"));
    EXPECT_EQ(bodies + 1, myEditor->GetPhysicsTask()->GetBodies().size());
}

TEST_F(EditorCommandsTest, TheSnapshotGoesToThePerUserTempFolderWhateverTheArguments)
{
    const std::string picture = kest::GetUserDataPath(quillo::CEditorSaveSnapshotToPng::FILE_NAME);
    // A picture left by an earlier run would satisfy the check, so it is removed first.
    std::filesystem::remove(picture);
    // The command overrides only ExecuteNoArgs, yet a line with arguments must reach it and must
    // not choose the file.
    EXPECT_EQ("", Run("SaveSnapshotToPng(elsewhere.png, 3)"));
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_FALSE(std::filesystem::exists("elsewhere.png"));
    // The same relative name must not turn up under the working folder.
    EXPECT_FALSE(std::filesystem::exists("temp/temp_shot.png"));
}

TEST_F(EditorCommandsTest, TheMovingToolAndTheVariables)
{
    // The first four cases each flip the state, so none of them can pass on a value left by the
    // one before.
    const std::pair<const char*, bool> cases[] = {
        {"SetMovingTool(1)", true}, {"SetMovingTool(0)", false}, {"SetMovingTool(2)", true},
        {"SetMovingTool(yes)", false}, {"SetMovingTool()", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ("", Run(c.first));
        EXPECT_EQ(c.second, myEditor->GetMovingTool());
        // The tool's state is kept twice, in the facade and in the mouse controller, and the two
        // must agree.
        EXPECT_EQ(c.second, Mouse().IsMovingObjects());
    }
    for (const char* name :
         {"drawingToBackground", "drawingStatic", "draggingEverybody", "drawingRope", "movingObjects", "movingShiftDown"}) {
        SCOPED_TRACE(name);
        Run(std::string(name) + " = 1");
        EXPECT_EQ("1", Run(name));
    }
    // Looks at the members themselves, since the console was given their addresses and not copies.
    EXPECT_TRUE(myCommands->drawingStatic && myCommands->movingShiftDown && myCommands->draggingEverybody);
}
