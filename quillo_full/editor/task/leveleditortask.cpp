/*
 * Runs the level editor as a task: mouse events and command lines go to a CLevelEditor, and the
 * editor menu is shown over it and its requests carried out. InitWithParameters takes a document
 * delivered beforehand or reads the file, then builds the impl; Update drives it, and Stop
 * destroys it. While the menu is open the editor gets neither mouse events nor updates. Leaving is
 * done in two steps: a request sets the quit or swap flag, and the task's Update acts on it last,
 * because a successful switch deletes the task.
 */
#include "quillo_full/editor/task/leveleditortask.h"

#include "kest/application/application.h"
#include "kest/input/mouse.h"
#include "kest/input/mouseable.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/editor/console/editorcommands.h"
#include "quillo_full/editor/facade/leveleditor.h"
#include "quillo_full/editor/mouse/editormousecontroller.h"
#include "quillo_full/flow/root/popuprequests.h"
#include "quillo_full/flow/root/quillomanagertask.h"

#include <cctype>
#include <ctime>

namespace quillo {

namespace {

// A static inside a function exists from its first use, so the maker can be set while globals of
// other source files are still being built. It is empty until set, which OpenMenu checks.
EditorMenuMaker& MenuMaker()
{
    static EditorMenuMaker maker;
    return maker;
}

SaveFailureNotice& FailureNotice()
{
    static SaveFailureNotice notice;
    return notice;
}

// An installed notice wins; otherwise the root task shows a message box. Without a root task named
// "Game" nothing is shown.
void ShowSaveFailure(const std::string& file)
{
    if (FailureNotice()) {
        FailureNotice()(file);
        return;
    }
    CQuilloManagerTask* root =
        dynamic_cast<CQuilloManagerTask*>(kest::CTaskFactory::GetSingletonPtr()->FindTask("Game"));
    // The texts go to the box as they are, never through a console line.
    if (root)
        root->OpenPopUp(POPUP_MESSAGEBOX,
                        {Localize("LOL_LEVEL_NOT_SAVED") + "\n" + file, "Game::ClosePopUp();", Localize("LOL_ERROR"), ""},
                        true);
}

const kest::CColor<unsigned char>& RandomTableColor()
{
    static const kest::CColor<unsigned char> colors[] = {
        {55, 68, 223, 0}, {221, 107, 23, 0}, {102, 162, 26, 0}, {1, 92, 247, 0},   {0, 0, 211, 0},   {207, 61, 6, 0},
        {205, 143, 73, 0}, {205, 143, 73, 0}, {71, 33, 144, 0}, {71, 33, 144, 0}, {18, 90, 77, 0}};
    // The table has eleven entries, so the upper bound is 10 and has to change with the table. Two
    // colours are listed twice, which makes them likelier.
    return colors[kest::Random(0, 10)];
}

bool IsPlainFileName(const std::string& file)
{
    // The cast is needed because isalnum is undefined for negative char values, which bytes of
    // non-ASCII names can be.
    for (char c : file)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

} // namespace

void SetEditorMenuMaker(EditorMenuMaker maker) { MenuMaker() = std::move(maker); }
void SetSaveFailureNotice(SaveFailureNotice notice) { FailureNotice() = std::move(notice); }

const char* const CLevelEditorTask::CLEAR_LEVEL_FILE = CLevelEditor::EMPTY_LEVEL;
const char* const CLevelEditorTask::MENU_OPENS = "CLevelEditorTask - the editor menu opens";
const char* const CLevelEditorTask::MENU_GONE = "CLevelEditorTask - the editor menu has gone";

// Holds everything that lives only while a level is being edited, so Stop or a new
// InitWithParameters can drop it in one go.
class CLevelEditorTask::CLevelEditorTaskImpl : public kest::CMouseableImpl
{
public:
    // document: the level file as read (by the root task or the task), or none.
    CLevelEditorTaskImpl(const std::string& file, LevelDocument document)
        : myEditor(file, std::move(document)),
          myConsole(kest::CApplicationFactory::GetSingletonPtr()->CreateConsole()),
          myCommands(myEditor)
    {
        kest::SetRandomSeed(static_cast<double>(std::time(nullptr)));
        kest::CMouse::GetSingletonPtr()->AddCapture(this);
        // Registered on the editor's own console, which is where ExecuteCommand sends the lines it
        // does not know itself.
        myCommands.Register(*myConsole);
    }
    ~CLevelEditorTaskImpl() override
    {
        myMenu.reset();
        // Left to the members' reverse order, myCommands would be destroyed before the console it
        // is registered on; the reset here puts the console first.
        myConsole.reset();
        // The facade goes with the members; the mouse forgets this target
        // in the base's destructor.
    }

    void OnMouseButtonDown(int button) override
    {
        if (!myMenuOpen) myEditor.MouseButtonDown(button);
    }
    void OnMouseButtonUp(int button) override
    {
        if (!myMenuOpen) myEditor.MouseButtonUp(button);
    }
    void OnMouseMove(int x, int y) override
    {
        // The editor works in world pixels, so the camera converts the screen position first.
        if (!myMenuOpen) myEditor.MouseMoveTo(CCamera::GetSingletonPtr()->ScreenToWorld(CVector2<int>(x, y)));
    }

    void Update()
    {
        if (!myMenuOpen) myEditor.Update();
        if (!myMenu) return;
        myMenu->Update();
        if (!myMenu->IsClosing()) return;
        // Runs on every frame of the closing, because the upload and the quit wait for the menu to
        // get far enough.
        ProcessMenuRequests();
        if (myMenu->GetClosingTime() > MENU_DELETE_AFTER_MS) {
            // Copied out, since the requests go with the menu. It is false if ProcessMenuRequests
            // has already started the upload, so there is no second one.
            const bool upload = myMenu->GetRequests().uploadLevel;
            myMenu.reset();
            myMenuOpen = false;
            // Until now Esc only closed the closing menu again.
            kest::CLog::GetSingletonPtr()->Debug() << CLevelEditorTask::MENU_GONE << std::endl;
            // A slow machine may not have slid the menu away by now: gone
            // with it, it no longer stands in the upload's way.
            if (upload) myEditor.UploadLevel();
        }
    }

    void ExecuteCommand(const std::string& line)
    {
        // Lines are compared whole, so the same command with an extra space or an argument falls
        // through to the last branch.
        if (line == "ToggleSimulation()")
            myEditor.ToggleSimulation();
        else if (line == "AddAWallPin()")
            myEditor.AddAWallPin();
        else if (line == "AddAGamePin()")
            myEditor.AddAGamePin();
        else if (line == "AddCollectable()")
            myEditor.AddCollectable();
        else if (line == "AddTheBall()")
            myEditor.AddTheBall();
        else if (line == "RandomDrawingColor()")
            myEditor.SetDrawingColor(RandomTableColor());
        else if (line == "TogglePhysicsCollisions()") {
            bool& wireframe = CGlobalOptions::GetSingletonPtr()->myDebug->physicsShowWireframeCollisions;
            wireframe = !wireframe;
        } else if (line == "SaveToFileWithoutDialog()")
            Save(myEditor.GetLevelFileName());
        else if (line == "ToggleDrawingToBackground()")
            myCommands.drawingToBackground = !myCommands.drawingToBackground;
        else if (line == "ToggleDrawingStatic()")
            myCommands.drawingStatic = !myCommands.drawingStatic;
        else if (line == "EscPressed()")
            EscPressed();
        else if (line == "Undo()")
            myEditor.Undo();
        else if (line == "Redo()")
            myEditor.Redo();
        else if (line == "SwapToBetweenEditorAndGame()")
            mySwapRequested = true;
        else {
            // An unknown line goes to both: the console, for the registered commands, and then the
            // editor.
            myConsole->Execute(line);
            myEditor.ExecuteCommand(line);
        }
        // Follows every line, because this is what carries a changed variable of myCommands over
        // to the editor.
        ApplyVariables();
    }

    void EscPressed()
    {
        // While the simulation runs, Esc only returns to editing; the menu opens from edit mode
        // alone.
        if (!myEditor.IsEditMode()) {
            myEditor.ToggleSimulation();
            return;
        }
        if (myMenu)
            myMenu->Close();
        else
            OpenMenu();
    }

    void OpenMenu()
    {
        if (!MenuMaker()) {
            kest::CLog::GetSingletonPtr()->Warning() << "CLevelEditorTask - no editor menu in this build" << std::endl;
            return;
        }
        myMenuOpen = true;
        // Emptied first, so that an old menu is gone before the maker builds the next one; a
        // single reset would have both alive for a moment.
        myMenu.reset();
        myMenu.reset(MenuMaker()());
        kest::CLog::GetSingletonPtr()->Debug() << CLevelEditorTask::MENU_OPENS << std::endl;
    }

    void ProcessMenuRequests()
    {
        // Held by reference, so that clearing a flag reaches the menu's own requests. Each flag is
        // cleared before its action, so later frames of the closing do not repeat it.
        SEditorMenuRequests& requests = myMenu->GetRequests();
        if (requests.clearLevel) {
            requests.clearLevel = false;
            myEditor.LoadLevel(CLEAR_LEVEL_FILE);
        }
        if (requests.loadLevel) {
            requests.loadLevel = false;
            // An empty path uses up the request without loading anything.
            if (!requests.loadPath.empty()) myEditor.LoadLevel(requests.loadPath);
        }
        if (requests.saveLevel) {
            requests.saveLevel = false;
            if (!requests.savePath.empty()) Save(requests.savePath);
        }
        // The upload's box (or the login box before it) holds the editor,
        // and with it the menu's slide, until it closes: it opens once the
        // menu has left the screen, not over it.
        if (requests.uploadLevel && myMenu->IsOutOfSight()) {
            requests.uploadLevel = false;
            myEditor.UploadLevel();
        }
        // Quitting waits for the closing time to pass QUIT_AFTER_MS; until then the flag stays set
        // and is looked at again on the next frame.
        if (requests.quitToMenu && myMenu->GetClosingTime() > QUIT_AFTER_MS) {
            requests.quitToMenu = false;
            myQuitRequested = true;
        }
    }

    void ApplyVariables()
    {
        myEditor.SetDrawingToBackground(myCommands.drawingToBackground);
        myEditor.SetDrawingStatic(myCommands.drawingStatic);
        myEditor.SetDrawingRope(myCommands.drawingRope);
        CEditorMouseController* mouse = myEditor.GetEditorMouseController();
        if (mouse) {
            // Moving can be switched on by the variable or by the moving tool, so it is switched
            // off only when neither asks for it.
            if (myCommands.movingObjects)
                mouse->SetMovingObjects(true);
            else if (!myEditor.GetMovingTool())
                mouse->SetMovingObjects(false);
            mouse->SetMovingShiftDown(myCommands.movingShiftDown);
        }
        // The calls above may have switched off the tool chosen in the toolbar, so it is applied
        // again once no variable overrides it.
        if (!myCommands.drawingRope && !myCommands.movingObjects)
            if (IEditorToolbars* toolbars = myEditor.GetToolbars()) toolbars->ApplySelectedTool();
    }

    // Declared before myCommands, which is constructed from it, and so also destroyed after it.
    CLevelEditor myEditor;
    std::unique_ptr<kest::CConsole> myConsole;
    CEditorCommands myCommands;
    bool myMenuOpen = false;
    std::unique_ptr<IEditorMenu> myMenu;
    bool myQuitRequested = false;
    bool mySwapRequested = false;

private:
    void Save(const std::string& file)
    {
        if (!myEditor.SaveLevel(file)) ShowSaveFailure(file);
    }
};

CLevelEditorTask::CLevelEditorTask() { SetPriority(10); }
CLevelEditorTask::~CLevelEditorTask() {}

bool CLevelEditorTask::InitWithParameters(kest::CConsoleArgs* args)
{
    // A missing or non-string first argument gives an empty name: no file is read, and the editor
    // starts without a document.
    const std::string file =
        args && args->Size() > 0 && args->IsType(0, kest::CVariable::TYPE_STRING) ? args->GetString(0) : std::string();
    // A delivered document counts only if it came under the very name asked for now.
    const bool arrived = myArrivedDocument && myArrivedFile == file;
    // The document the root task read is the level; else the file is read
    // here, once, and the editor takes what was read.
    LevelDocument document = arrived ? std::move(myArrivedDocument) : LevelDocument();
    // One that did not match is dropped here, so that a later start cannot pick it up.
    myArrivedDocument.reset();
    // The old editor, with its console and mouse capture, is gone before the new one is built.
    myImpl.reset();
    if (!file.empty() && !document) document = ReadLevelDocument(file, "CLevelEditorTask");
    // An empty name is no failure; only a named file that gave no document is.
    myUnreadable = !file.empty() && !document;
    // Reports success all the same: the task stays without an impl until Update sends the player
    // back to the menu.
    if (myUnreadable) return true;
    kest::CLog::GetSingletonPtr()->Debug() << "CLevelEditorTask - editing the level: " << file << std::endl;
    myImpl.reset(new CLevelEditorTaskImpl(file, std::move(document)));
    return true;
}

// Has to be called before InitWithParameters with the same name, which takes the document or drops
// it.
void CLevelEditorTask::TakeLevelDocument(const std::string& file, LevelDocument document)
{
    myArrivedFile = file;
    myArrivedDocument = std::move(document);
}

bool CLevelEditorTask::Init() { return InitWithParameters(nullptr); }

// A plain name such as levels/a.xml goes in bare, while one with a space is put in quotes. A name
// with a quote or a control character cannot be written that way and gives an empty string, which
// Update logs as an error.
std::string CLevelEditorTask::TestPlayLine(const std::string& file)
{
    if (IsPlainFileName(file)) return "Game::StartSubTask( Game, " + file + ", 1 )";
    for (char c : file)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::string();
    return "Game::StartSubTask( Game, \"" + file + "\", 1 )";
}

void CLevelEditorTask::Update()
{
    if (myUnreadable) {
        // Cleared before the line runs, because the task's members are gone afterwards.
        myUnreadable = false;
        // Deletes this task: nothing may follow.
        kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute("Game::StartSubTask( Menu )");
        return;
    }
    if (!myImpl) return;
    myImpl->Update();
    std::string line;
    // Checked first, so quitting wins if both flags are set in the same frame.
    if (myImpl->myQuitRequested) {
        line = "Game::StartSubTask( Menu )";
    } else if (myImpl->mySwapRequested) {
        line = TestPlayLine(myImpl->myEditor.GetLevelFileName());
        if (line.empty()) {
            kest::CLog::GetSingletonPtr()->Error()
                << "CLevelEditorTask - cannot play a level file of that name: " << myImpl->myEditor.GetLevelFileName()
                << std::endl;
            // Without this the same error would be logged on every frame. The editor stays open.
            myImpl->mySwapRequested = false;
            return;
        }
    } else {
        return;
    }
    // The root task stops and deletes this task while the line runs, unless
    // it refuses the level: then the editor goes on as it was.
    if (RunSubTaskSwitch(line)) return;
    // Reached only when the switch was refused and the task still exists. Flags left set would try
    // the same switch again on the next frame.
    myImpl->mySwapRequested = false;
    myImpl->myQuitRequested = false;
}

// Update, ExecuteCommand and the getters check for a null impl, so they may still be called
// afterwards.
void CLevelEditorTask::Stop() { myImpl.reset(); }

bool CLevelEditorTask::ExecuteCommand(const std::string& line)
{
    if (myImpl) myImpl->ExecuteCommand(line);
    // The line counts as handled even when there is no editor to take it.
    return true;
}

// Null before a level is opened, after Stop and when the file could not be read; the pointer is
// good only as long as the impl lives.
CLevelEditor* CLevelEditorTask::GetEditor() { return myImpl ? &myImpl->myEditor : nullptr; }
kest::IMouseable* CLevelEditorTask::GetMouseTarget() { return myImpl.get(); }

} // namespace quillo
