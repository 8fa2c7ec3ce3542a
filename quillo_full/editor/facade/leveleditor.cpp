/*
 * Runs the level editor on one physics world, which is either edited with the editor's mouse or
 * played by a gameplay object. CLevelEditor forwards to CLevelEditorImpl, which also serves the
 * toolbars as their command set. While myGameplay exists, mouse input and updates go to it,
 * otherwise to myMouse and myWorld. XML snapshots carry the state: a restart returns to
 * myLoadedLevel, the end of play returns to myPlaySnapshot, and the undo history holds the editing
 * steps. Loading ends in RestartLevel, which leaves play before it fills the world.
 */
#include "quillo_full/editor/facade/leveleditor.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/userid/userid.h"
#include "quillo_full/base/utils/xmlnodeptr.h"
#include "quillo_full/editor/handles/draggable.h"
#include "quillo_full/editor/mouse/editormousecontroller.h"
#include "quillo_full/editor/undo/undoqueue.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/look/colorscheme/colorcollection.h"
#include "quillo_full/play/gameplay/gameplay.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/model/levelmetadata.h"
#include "quillo_full/world/core/levelsave.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"
#include "quillo_full/world/objects/wallpins.h"

#include <ctime>

namespace quillo {

namespace {

// A static inside the function is made on first use, so a registrar that runs before main can
// store its maker whatever the order of initialisation between files.
EditorToolbarsMaker& ToolbarsMaker()
{
    static EditorToolbarsMaker maker;
    return maker;
}

GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }

kest::CSpritePtr LoadSprite(const std::string& file)
{
    return kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
}

// The editor's backdrop is decoration: a build without its pictures shows
// the level alone, without an error line.
kest::CSpritePtr LoadDecoration(const std::string& file)
{
    return kest::IsReadableRegularFile(file) ? LoadSprite(file) : kest::CSpritePtr();
}

} // namespace

// Reaches only editors made afterwards, as the constructor asks for the maker once. Without one an
// editor runs with no toolbars.
void SetEditorToolbarsMaker(EditorToolbarsMaker maker) { ToolbarsMaker() = std::move(maker); }

// Holds the editor's whole state. The toolbars and the facade share methods such as SetMovingTool
// and SetEditMode, so both see the same state.
class CLevelEditor::CLevelEditorImpl : public ILevelEditorCommandSet
{
public:
    CLevelEditorImpl(const std::string& file, LevelDocument document);
    ~CLevelEditorImpl() override;

    // The command set of the toolbars.
    void AddBallOnDrag(int x, int y) override
    {
        // The coordinates are only logged; the ball goes where the mouse controller says the
        // pointer is.
        kest::CLog::GetSingletonPtr()->Debug() << "AddBallOnDrag(" << x << ", " << y << ") - called!" << std::endl;
        AddOnDrag([this] { AddTheBall(); });
    }
    void AddCollectableOnDrag(int, int) override
    {
        AddOnDrag([this] { AddCollectable(); });
    }
    void AddWallPinOnDrag(int, int, int spriteNumber) override
    {
        AddOnDrag([this, spriteNumber] { AddWallPin(spriteNumber); });
    }
    void AddGamePinOnDrag(int, int, int spriteNumber) override
    {
        // The 0 is part of the fixed text: number 3 gives data/gfx/game_pin_03.xml.
        AddOnDrag([this, spriteNumber] { AddGamePin("data/gfx/game_pin_0" + std::to_string(spriteNumber) + ".xml"); });
    }
    void ImportObjectOnDrag(const std::string& objectFile, int, int) override
    {
        AddOnDrag([this, objectFile] { ImportAtMouse(objectFile); });
    }
    void SetDrawingTool(bool) override {}
    void SetMovingObjects(bool on) override { SetMovingTool(on); }
    void SetDrawingRope(bool on) override { Mouse()->SetRopeTool(on); }
    // Drawing has no flag of its own; it is the state in which neither moving nor the rope is on.
    // During play IsMovingObjects() is false, so only the rope counts.
    bool IsDrawingTool() override { return !IsMovingObjects() && !IsDrawingRope(); }
    bool IsMovingObjects() override
    {
        CEditorMouseController* editor = EditorMouse();
        return editor && editor->IsMovingObjects();
    }
    bool IsDrawingRope() override
    {
        CMouseController* mouse = Mouse();
        return mouse && mouse->IsRopeTool();
    }
    void StartSimulation() override { SetEditMode(false); }
    void StopSimulation() override { SetEditMode(true); }

    bool LoadLevel(const std::string& file, LevelDocument document = LevelDocument());
    bool SaveLevel(const std::string& file);
    void UploadLevel();
    void RestartLevel();
    void SetEditMode(bool edit);
    void UpdateMetaData();
    void Undo(bool redo);
    void ExecuteCommand(const std::string& line);
    void Update();
    void MouseMoveTo(const CVector2<float>& point);
    void MouseButtonDown(int button);
    void MouseButtonUp(int button);

    void AddTheBall() { myWorld->AddBall(MousePhysics()); }
    void AddCollectable() { myWorld->AddCollectable(MousePhysics()); }
    void AddWallPin(int number)
    {
        // A wall pin takes the mouse position as it is, cut to whole numbers, while the ball,
        // collectables and game pins get it converted by MousePhysics().
        const CVector2<float>& at = Mouse()->GetPosition();
        myWorld->AddWallPin(new CWallPin(CVector2<int>(static_cast<int>(at.x), static_cast<int>(at.y)), number));
    }
    void AddGamePin(const std::string& spriteFile) { myWorld->AddUserPin(MousePhysics(), LoadSprite(spriteFile), true); }
    void ImportAtMouse(const std::string& objectFile)
    {
        // The qualified name is needed: a plain ImportObject would find the member of the
        // enclosing CLevelEditor first.
        quillo::ImportObject(myWorld.get(), objectFile, MousePhysics());
    }
    void SetMovingTool(bool on)
    {
        // A repeated call changes nothing. During play there is no editor mouse to tell, so only
        // the flag changes.
        if (on == myMovingTool) return;
        myMovingTool = on;
        if (CEditorMouseController* editor = EditorMouse()) editor->SetMovingObjects(on);
    }
    void ReleaseSelection()
    {
        if (CEditorMouseController* editor = EditorMouse()) editor->ReleaseSelection();
    }
    // The list's current colour, its position unchanged.
    void ReapplyColor()
    {
        Mouse()->SetDrawingColor(myColors.NextColor());
        Mouse()->SetDrawingColor(myColors.PrevColor());
    }
    bool HasUnsavedChanges() const
    {
        // Compares the addresses of the snapshots, not their contents: the level counts as
        // unchanged while the current undo state is the very node marked at the last load or save.
        // The handle in mySavedState keeps that node alive, so its address cannot be reused.
        // Without a history the answer is true.
        return !myUndo || myUndo->GetCurrent().Get() != mySavedState.Get();
    }

    // The controller in charge, which changes with the mode. Ask for it each time and don't keep
    // the pointer across SetEditMode.
    CMouseController* Mouse()
    {
        return myGameplay ? myGameplay->GetMouseController() : static_cast<CMouseController*>(myMouse.get());
    }
    // Null during play. Callers test for that, which turns the editing calls into no-ops while the
    // level runs.
    CEditorMouseController* EditorMouse() { return myGameplay ? nullptr : myMouse.get(); }
    // Converts through the camera, so the same mouse position gives another physics point once the
    // camera has moved.
    CVector2<float> MousePhysics()
    {
        const CVector2<float>& at = Mouse()->GetPosition();
        return CCamera::GetSingletonPtr()->WorldToPhysics(
            CVector2<int>(static_cast<int>(at.x), static_cast<int>(at.y)));
    }

    std::unique_ptr<CQuilloGameplay> myGameplay;
    std::unique_ptr<CEditorMouseController> myMouse;
    std::unique_ptr<IEditorToolbars> myToolbars;
    std::unique_ptr<CPhysicsTask> myWorld;
    kest::CSpritePtr myBackground;
    kest::CSpritePtr myBlackHole;
    CCameraTarget myEditorCamera;
    CCameraTarget myPlayableCamera;
    std::string myLevelFileName;
    // The level as last loaded. SaveLevel leaves it alone, so a restart after a save still goes
    // back to the state at loading.
    types::CXmlNodePtr myLoadedLevel;
    bool myEditMode = true;
    bool myMovingTool = false;
    CColorCollection myColors;
    // The world as it was when play began. Both Reset() during play and the return to editing load
    // it.
    types::CXmlNodePtr myPlaySnapshot;
    std::unique_ptr<UndoQueue> myUndo;
    // The undo state the file last loaded or saved holds.
    types::CXmlNodePtr mySavedState;

private:
    // Adds an object at the mouse and then passes on a left press, so that a drag begun on a
    // toolbar goes on with the new object under the pointer. The object has to exist before the
    // press. A busy mouse adds nothing.
    template <typename F>
    void AddOnDrag(F add)
    {
        CMouseController* mouse = Mouse();
        if (mouse->IsBusy()) return;
        add();
        mouse->OnMouseButtonDown(CMouseController::LEFT);
        if (myToolbars) myToolbars->SetFocusToEditor();
    }
    // Starts the run from the snapshot. The reset positions are stored after loading and before
    // the simulation is switched on, so they are those of the start.
    void RestartPlay()
    {
        myWorld->LoadFromXml(myPlaySnapshot.Get());
        myWorld->RebuildPins();
        myWorld->StoreResetPositions();
        myWorld->SetSimulationRunning(true);
    }
};

// The order counts: LoadLevel ends in a restart that sets a colour on the mouse, so the mouse and
// the colour list have to be there before it.
CLevelEditor::CLevelEditorImpl::CLevelEditorImpl(const std::string& file, LevelDocument document)
    : myWorld(new CPhysicsTask), myLevelFileName(file)
{
    myBackground = LoadDecoration("data/gfx/editor/editor_background.xml");
    myBlackHole = LoadDecoration("data/gfx/editor/editor_blackhole.xml");
    // The desk fills the window whatever the camera shows.
    if (myBlackHole.IsValid()) {
        myBlackHole->SetSize(1024, 768);
        myBlackHole->SetUseCamera(false);
    }
    myMouse.reset(new CEditorMouseController(GameStrokeSettings()));
    myMouse->SetEditWorld(myWorld.get());
    // The maker gets this object while its constructor still runs: no level and no colour list is
    // loaded yet.
    if (ToolbarsMaker()) myToolbars.reset(ToolbarsMaker()(this));
    myWorld->SetResetAfterLoad(false);
    myWorld->SetSimulationRunning(false);
    myWorld->SetEditorMode(true);
    kest::XmlFileToValue(myColors, CLevelEditor::COLORS_FILE, "ColorScheme");
    myMouse->LoadColorScheme(CLevelEditor::COLORS_FILE);
    LoadLevel(file, std::move(document));
    // Comes after the load, because the restart in it applies the list's current colour and would
    // replace this one.
    myMouse->SetDrawingColor(myColors.RandomColor());
    // Read before the animation below, which heads for myEditorCamera. The other camera is used
    // when play starts.
    kest::XmlFileToValue(myEditorCamera, CLevelEditor::EDITOR_CAMERA_FILE, "CameraTarget");
    kest::XmlFileToValue(myPlayableCamera, CLevelEditor::PLAYABLE_CAMERA_FILE, "CameraTarget");
    if (Gameplay().editorZoomCamera) CCameraAnimator::GetSingletonPtr()->AnimateTo(myEditorCamera, 500);
}

// Left to themselves, the members would go in reverse order of declaration, with myWorld before
// the toolbars, the mouse and the gameplay. The order is therefore spelled out.
CLevelEditor::CLevelEditorImpl::~CLevelEditorImpl()
{
    // The world forgets the history before it goes.
    myWorld->myUndoHistory = nullptr;
    myUndo.reset();
    myPlaySnapshot = nullptr;
    myLoadedLevel = nullptr;
    mySavedState = nullptr;
    // The gameplay and the mouse point at the world: they go first.
    myGameplay.reset();
    myToolbars.reset();
    myMouse.reset();
    myWorld.reset();
}

// Takes the level from the ready document if there is one, otherwise by the file's extension. Each
// branch goes on to set the file name and restart, so a failed read also starts a new undo
// history; the result tells whether the level was read.
bool CLevelEditor::CLevelEditorImpl::LoadLevel(const std::string& file, LevelDocument document)
{
    const std::string extension = kest::GetFileExtension(file);
    bool read = false;
    if (document) {
        // Read whole by the caller: a level text or a level picture's.
        myWorld->LoadFromXml(document.get());
        // A restart needs a tree that outlasts this call, so the world is written back into one of
        // its own.
        myLoadedLevel = myWorld->SaveToXml();
        read = true;
    } else if (extension == "xml") {
        // Checked whole first: the world would keep a cut-off file's first part.
        const LevelDocument level = ReadLevelDocument(file, "CLevelEditor::LoadLevel()");
        read = level != nullptr;
        if (read) myWorld->LoadFromXml(level.get());
        // Runs after a failed read too: the tree then holds the world as it stood, and the restart
        // brings that back.
        myLoadedLevel = myWorld->SaveToXml();
    } else if (extension == "png") {
        // The world is not touched here; RestartLevel fills it from this tree.
        myLoadedLevel = ParseLevelFile(file);
        read = myLoadedLevel.IsValid();
        if (!read)
            kest::CLog::GetSingletonPtr()->Error()
                << "CLevelEditor::LoadLevel() - cannot read the level file: " << file << std::endl;
    } else {
        kest::CLog::GetSingletonPtr()->Error()
            << "CLevelEditor::LoadLevel() - not a level file name: " << file << std::endl;
    }
    // Set before the restart, which falls back on the name when there is no loaded tree.
    myLevelFileName = file;
    RestartLevel();
    return read;
}

void CLevelEditor::CLevelEditorImpl::RestartLevel()
{
    // Has to come first: leaving play loads the play snapshot into the world and would overwrite
    // the level if it came later.
    SetEditMode(true);
    if (myLoadedLevel.IsValid())
        myWorld->LoadFromXml(myLoadedLevel.Get());
    else if (kest::GetFileExtension(myLevelFileName) == "xml")
        myWorld->LoadLevel(myLevelFileName);
    myWorld->OnLevelLoaded();
    // The world drops its pointer before the old queue is destroyed by the reset below.
    myWorld->myUndoHistory = nullptr;
    myUndo.reset(new UndoQueue);
    myWorld->myUndoHistory = myUndo.get();
    // Records the loaded level as the first state of the new history. Marking that state as saved
    // makes HasUnsavedChanges() false right after a load.
    myWorld->UpdateUndoState();
    mySavedState = myUndo->GetCurrent();
    ReapplyColor();
}

void CLevelEditor::CLevelEditorImpl::SetEditMode(bool edit)
{
    // Called even when the mode stays the same, as in a new editor, whose myEditMode is already
    // true before its first restart.
    SetEditorModeFlag(edit);
    if (edit == myEditMode) return;
    myEditMode = edit;
    // Done while the editor's mouse can still be reached: once myGameplay exists, EditorMouse() is
    // null and the selection would stay.
    ReleaseSelection();
    myWorld->SetEditorMode(edit);
    if (!edit) {
        if (Gameplay().editorZoomCamera)
            CCameraAnimator::GetSingletonPtr()->AnimateTo(myPlayableCamera, Gameplay().editorZoomInTime);
        // Also before myGameplay is made, so that the editor's mouse hears of it and not just the
        // flag.
        SetMovingTool(false);
        // The history is switched off for the time of play, so that the run adds no editing steps.
        if (myUndo) myUndo->myEnabled = false;
        // A reset with the new object alone would build it while the old one still lives; this
        // line destroys the old one first.
        myGameplay.reset();
        myGameplay.reset(new CQuilloGameplay);
        // Taken before RestartPlay(), which loads this very tree.
        myPlaySnapshot = myWorld->SaveToXml();
        RestartPlay();
        myGameplay->SetPhysicsTask(myWorld.get());
    } else {
        if (Gameplay().editorZoomCamera)
            CCameraAnimator::GetSingletonPtr()->AnimateTo(myEditorCamera, Gameplay().editorZoomOutTime);
        if (myUndo) myUndo->myEnabled = true;
        // The gameplay points at the world, so it goes before the world is refilled. From here on
        // EditorMouse() works again.
        myGameplay.reset();
        myWorld->SetSimulationRunning(false);
        // Takes back whatever the run has moved or changed.
        if (myPlaySnapshot.IsValid()) myWorld->LoadFromXml(myPlaySnapshot.Get());
    }
    if (myToolbars) myToolbars->SetEditMode(edit);
    // Mouse() now gives the other controller, which has to be told the current colour.
    ReapplyColor();
}

void CLevelEditor::CLevelEditorImpl::UpdateMetaData()
{
    CLevelMetaData& meta = myWorld->GetLevelMetaData();
    meta.UID = GetUserId();
    // The logged-in player's web id; nobody offline.
    const auto& author = GetFlowServices().webUserId;
    meta.Author = author ? author() : std::string();
    char date[81] = {0};
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local struct, where localtime would use a buffer shared by the
    // process.
    std::tm local{};
    localtime_r(&now, &local);
    // Weekday, month, day and 12-hour time, without a year. The text is far shorter than the 80
    // characters that fit.
    std::strftime(date, sizeof(date), "%a,%b %d,%I:%M %p", &local);
    meta.DateCreated = date;
    meta.GameVersion = CLevelEditor::GAME_VERSION;
}

bool CLevelEditor::CLevelEditorImpl::SaveLevel(const std::string& file)
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    log->Debug() << "Update meta data" << std::endl;
    // Has to precede the write, so that the file carries the new data.
    UpdateMetaData();
    log->Debug() << "Update meta data done" << std::endl;
    // Any extension other than xml is written as a level picture.
    const bool written =
        kest::GetFileExtension(file) == "xml" ? myWorld->SaveLevel(file) : SaveLevelPng(*myWorld, file);
    if (!written) {
        log->Error() << "CLevelEditor::SaveLevel() - could not write the level file: " << file << std::endl;
        return false;
    }
    // The name and the saved mark change only after a successful write, so a failed save leaves
    // the level marked as it was.
    myLevelFileName = file;
    if (myUndo) mySavedState = myUndo->GetCurrent();
    return true;
}

// Sends a temporary picture of the level. The file name and the saved mark stay as they are, so an
// upload does not count as a save.
void CLevelEditor::CLevelEditorImpl::UploadLevel()
{
    UpdateMetaData();
    const std::string path = kest::GetUserTempPath(RandomString(8) + "qxl.png");
    // With no path or no written picture it ends here, and nothing is sent.
    if (path.empty() || !SaveLevelPng(*myWorld, path)) return;
    const auto& upload = GetFlowServices().uploadLevelPicture;
    if (upload)
        upload(path);
    else
        kest::CLog::GetSingletonPtr()->Warning()
            << "CLevelEditor::UploadLevel() - no web service in this build, the level stays in " << path << std::endl;
}

void CLevelEditor::CLevelEditorImpl::Undo(bool redo)
{
    if (!myUndo) return;
    // Loading a state refills the world, so the selection is let go before its bodies are
    // replaced.
    ReleaseSelection();
    const UndoQueue::Snapshot state = redo ? myUndo->Redo() : myUndo->Undo();
    // An invalid state means there is no step to take; the world stays as it is.
    if (state.IsValid()) myWorld->LoadFromXml(state.Get());
}

void CLevelEditor::CLevelEditorImpl::ExecuteCommand(const std::string& line)
{
    // Lines are compared as whole texts. While editing, Reset() falls through to the last line and
    // does nothing, because there is no gameplay to take it.
    if (line == "Reset()" && !myEditMode) {
        if (myPlaySnapshot.IsValid()) RestartPlay();
        return;
    }
    if (line == "NextDrawingColor()") {
        Mouse()->SetDrawingColor(myColors.NextColor());
        return;
    }
    if (line == "PrevDrawingColor()") {
        Mouse()->SetDrawingColor(myColors.PrevColor());
        return;
    }
    if (myGameplay) myGameplay->ExecuteCommand(line);
}

void CLevelEditor::CLevelEditorImpl::Update()
{
    if (myGameplay)
        myGameplay->Update();
    else
        myWorld->Update(0);
    // The toolbars and the camera go on in both modes, so an animation begun by a mode change can
    // finish.
    if (myToolbars) myToolbars->Update();
    CCameraAnimator::GetSingletonPtr()->Update();
}

void CLevelEditor::CLevelEditorImpl::MouseMoveTo(const CVector2<float>& point)
{
    if (myGameplay)
        myGameplay->MouseMoveTo(point);
    else
        myMouse->MouseMoveTo(point);
    // No hover while the mouse is busy, so dragging something across a toolbar does not wake its
    // buttons.
    if (myToolbars && !Mouse()->IsBusy())
        myToolbars->MouseHover(CVector2<int>(static_cast<int>(point.x), static_cast<int>(point.y)));
}

void CLevelEditor::CLevelEditorImpl::MouseButtonDown(int button)
{
    if (myGameplay) {
        myGameplay->MouseButtonDown(button);
        return;
    }
    // A press on a toolbar does not reach the editor's mouse. The wheel steps below are taken
    // there all the same.
    if (!myToolbars || !myToolbars->HoldsPoint(myMouse->GetPosition())) myMouse->OnMouseButtonDown(button);
    // One wheel step does two things: it changes the drawing colour and turns what is being
    // dragged, by 0.1 forward or back.
    if (button == CMouseController::WHEEL_NEXT) {
        myMouse->SetDrawingColor(myColors.NextColor());
        myMouse->RotateDragged(0.1f);
    } else if (button == CMouseController::WHEEL_PREVIOUS) {
        myMouse->SetDrawingColor(myColors.PrevColor());
        myMouse->RotateDragged(-0.1f);
    }
}

void CLevelEditor::CLevelEditorImpl::MouseButtonUp(int button)
{
    // Unlike a press, a release is passed on even over a toolbar, so a drag that ends there is
    // still finished.
    if (myGameplay)
        myGameplay->MouseButtonUp(button);
    else
        myMouse->OnMouseButtonUp(button);
}

// The facade ----------------------------------------------------------------

CLevelEditor::CLevelEditor(const std::string& levelFile, LevelDocument document)
    : myImpl(new CLevelEditorImpl(levelFile, std::move(document)))
{
}
// Defined here, where CLevelEditorImpl is a complete type, which deleting it through myImpl
// requires.
CLevelEditor::~CLevelEditor() {}

void CLevelEditor::MouseMoveTo(const CVector2<float>& worldPoint) { myImpl->MouseMoveTo(worldPoint); }
void CLevelEditor::MouseButtonDown(int button) { myImpl->MouseButtonDown(button); }
void CLevelEditor::MouseButtonUp(int button) { myImpl->MouseButtonUp(button); }
void CLevelEditor::Update() { myImpl->Update(); }
void CLevelEditor::ExecuteCommand(const std::string& line) { myImpl->ExecuteCommand(line); }
// Passes no document, so the level is read from the file by its extension.
bool CLevelEditor::LoadLevel(const std::string& file) { return myImpl->LoadLevel(file); }
bool CLevelEditor::SaveLevel(const std::string& file) { return myImpl->SaveLevel(file); }
void CLevelEditor::UploadLevel() { myImpl->UploadLevel(); }
void CLevelEditor::RestartLevel() { myImpl->RestartLevel(); }
void CLevelEditor::SetEditMode(bool edit) { myImpl->SetEditMode(edit); }
void CLevelEditor::ToggleSimulation() { myImpl->SetEditMode(!myImpl->myEditMode); }
bool CLevelEditor::IsEditMode() const { return myImpl->myEditMode; }
std::string CLevelEditor::GetLevelFileName() const { return myImpl->myLevelFileName; }
bool CLevelEditor::HasUnsavedChanges() const { return myImpl->HasUnsavedChanges(); }
void CLevelEditor::UpdateMetaData() { myImpl->UpdateMetaData(); }
void CLevelEditor::Undo() { myImpl->Undo(false); }
void CLevelEditor::Redo() { myImpl->Undo(true); }
void CLevelEditor::AddTheBall() { myImpl->AddTheBall(); }
void CLevelEditor::AddCollectable() { myImpl->AddCollectable(); }
void CLevelEditor::AddAWallPin() { myImpl->AddWallPin(kest::Random(2, 5)); }
void CLevelEditor::AddAGamePin() { myImpl->AddGamePin("data/gfx/game_pin_01.xml"); }

void CLevelEditor::ImportObject(const std::string& objectFile)
{
    myImpl->ImportAtMouse(objectFile);
    // Recorded after the import, so one undo step takes back the whole object.
    myImpl->myWorld->UpdateUndoState();
}

void CLevelEditor::ExportObject(const std::string& objectFile)
{
    // During play there is no editor mouse, and nothing is exported.
    if (CEditorMouseController* editor = myImpl->EditorMouse()) editor->ExportSelection(objectFile);
}

void CLevelEditor::DropSelection() { myImpl->ReleaseSelection(); }
void CLevelEditor::SetDrawingColor(const kest::CColor<unsigned char>& color) { myImpl->Mouse()->SetDrawingColor(color); }
void CLevelEditor::LoadBrushFromFile(const std::string& brushFile) { myImpl->Mouse()->SetBrushFile(brushFile); }

void CLevelEditor::SetDrawingToBackground(bool on)
{
    if (CEditorMouseController* editor = myImpl->EditorMouse()) editor->SetDrawingToBackground(on);
}

void CLevelEditor::SetDrawingStatic(bool on) { myImpl->Mouse()->myDrawingStatic = on; }
void CLevelEditor::SetDrawingRope(bool on) { myImpl->SetDrawingRope(on); }
void CLevelEditor::SetMovingTool(bool on) { myImpl->SetMovingTool(on); }
bool CLevelEditor::GetMovingTool() const { return myImpl->myMovingTool; }
void CLevelEditor::NextDrawingColor() { myImpl->Mouse()->SetDrawingColor(myImpl->myColors.NextColor()); }
void CLevelEditor::PrevDrawingColor() { myImpl->Mouse()->SetDrawingColor(myImpl->myColors.PrevColor()); }
void CLevelEditor::RandomDrawingColor() { myImpl->Mouse()->SetDrawingColor(myImpl->myColors.RandomColor()); }
// Null during play; test it before use.
CEditorMouseController* CLevelEditor::GetEditorMouseController() { return myImpl->EditorMouse(); }
CMouseController* CLevelEditor::GetMouseController() { return myImpl->Mouse(); }
CPhysicsTask* CLevelEditor::GetPhysicsTask() { return myImpl->myWorld.get(); }
// RestartLevel() replaces the queue, so this pointer is good only until the next load or restart.
UndoQueue* CLevelEditor::GetUndoHistory() { return myImpl->myUndo.get(); }
ILevelEditorCommandSet* CLevelEditor::GetCommandSet() { return myImpl.get(); }
// Null when no toolbars maker was set before this editor was made.
IEditorToolbars* CLevelEditor::GetToolbars() { return myImpl->myToolbars.get(); }

} // namespace quillo
