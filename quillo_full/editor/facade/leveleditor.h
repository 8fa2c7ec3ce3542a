// The level editor facade: the one object through which the editor task,
// the toolbars, the editor console and the re-save task edit a level. It
// owns the level world, the editor mouse controller, the toolbar set (made
// by the maker the toolbars install; none without one), the drawing
// colours, the undo history and, during a test play, the gameplay object.
//
// Edit mode: the world stands still and every change becomes an undo
// snapshot. Play mode: the gameplay object runs the world as in the game;
// leaving play puts back the level as it was when play began.
//
// Positions are world pixels; objects are placed at the editor mouse
// controller's position. Main thread only.
#ifndef QUILLO_EDITOR_FACADE_LEVELEDITOR_H
#define QUILLO_EDITOR_FACADE_LEVELEDITOR_H

#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"
#include "quillo_full/base/utils/leveltext.h"
#include "quillo_full/editor/facade/toolbarcommands.h"

#include <functional>
#include <memory>
#include <string>

namespace quillo {

class CEditorMouseController;
class CMouseController;
class CPhysicsTask;
class UndoQueue;

// What the toolbars ask of the editor, and the tool state. The x and y a
// button reports are not used: objects go where the editor mouse is, and
// follow it until the button is released.
class ILevelEditorCommandSet : public IEditorToolbarCommands
{
public:
    virtual bool IsDrawingTool() = 0;
    virtual bool IsMovingObjects() = 0;
    virtual bool IsDrawingRope() = 0;
};

// The toolbar set as the facade drives it.
class IEditorToolbars
{
public:
    virtual ~IEditorToolbars() {}
    virtual void SetEditMode(bool edit) = 0;
    virtual void MouseHover(const CVector2<int>& point) = 0;
    // The point (world pixels) lies on a toolbar: a press there is the toolbars'.
    virtual bool HoldsPoint(const CVector2<float>& point) const = 0;
    virtual void Update() = 0;
    // The next button release goes to the mouse controller, not the toolbars.
    virtual void SetFocusToEditor() = 0;
    // The drawing toolbar's chosen tool again.
    virtual void ApplySelectedTool() = 0;
};

// Installed by the toolbars; the caller owns what it makes. An empty maker: none.
typedef std::function<IEditorToolbars*(ILevelEditorCommandSet* commands)> EditorToolbarsMaker;
void SetEditorToolbarsMaker(EditorToolbarsMaker maker);

class CLevelEditor
{
public:
    class CLevelEditorImpl;

    static constexpr const char* EMPTY_LEVEL = "data/editor/empty_level.xml";
    static constexpr const char* COLORS_FILE = "data/editor/editor_colors.xml";
    static constexpr const char* EDITOR_CAMERA_FILE = "data/editor/camera_editor.xml";
    static constexpr const char* PLAYABLE_CAMERA_FILE = "data/editor/camera_playable.xml";
    static constexpr const char* GAME_VERSION = "00.00.55";

    // document: the level file's document when the caller has read it
    // already (it is not read again), else none.
    explicit CLevelEditor(const std::string& levelFile, LevelDocument document = LevelDocument());
    virtual ~CLevelEditor();
    CLevelEditor(const CLevelEditor&) = delete;
    CLevelEditor& operator=(const CLevelEditor&) = delete;

    virtual void MouseMoveTo(const CVector2<float>& worldPoint);
    void MouseButtonDown(int button);
    void MouseButtonUp(int button);
    void Update();
    // Lines the editor task does not know: "Reset()" in play, the colour
    // steps, and in play anything the gameplay console knows.
    void ExecuteCommand(const std::string& line);

    // "xml" and "png" files; another extension keeps the level loaded before.
    // False, with an error line, when the file could not be read as a level.
    bool LoadLevel(const std::string& file);
    // "xml": level text, anything else: a level picture. Written whole or
    // not at all; false, with an error line, when it could not be written
    // (the level then stays marked unsaved and keeps its file name).
    bool SaveLevel(const std::string& file);
    void UploadLevel();
    void RestartLevel();
    void SetEditMode(bool edit);
    void ToggleSimulation();
    bool IsEditMode() const;
    std::string GetLevelFileName() const;
    // Changed since the last load or save.
    bool HasUnsavedChanges() const;
    void UpdateMetaData();

    void Undo();
    void Redo();

    void AddTheBall();
    void AddCollectable();
    void AddAWallPin();
    void AddAGamePin();
    // Object files: relative names under the per-user folder (the import
    // falls back to the game's own file).
    void ImportObject(const std::string& objectFile);
    void ExportObject(const std::string& objectFile);
    void DropSelection();

    void SetDrawingColor(const kest::CColor<unsigned char>& color);
    void LoadBrushFromFile(const std::string& brushFile);
    void SetDrawingToBackground(bool on);
    void SetDrawingStatic(bool on);
    void SetDrawingRope(bool on);
    void SetMovingTool(bool on);
    bool GetMovingTool() const;
    void NextDrawingColor();
    void PrevDrawingColor();
    void RandomDrawingColor();

    // Null while the mouse controller in use is not the editor's (play).
    CEditorMouseController* GetEditorMouseController();
    // The editor's in edit mode, the gameplay's in play.
    CMouseController* GetMouseController();
    CPhysicsTask* GetPhysicsTask();
    UndoQueue* GetUndoHistory();
    ILevelEditorCommandSet* GetCommandSet();
    // The toolbar set, null without one.
    IEditorToolbars* GetToolbars();

private:
    std::unique_ptr<CLevelEditorImpl> myImpl;
};

} // namespace quillo

#endif
