// The level editor's mouse: the game's stroke controller, plus picking up
// and dragging one object by its handle, a moving-objects mode with a
// selection of several objects (dragged, turned and stretched by its
// handles), strokes drawn onto the level background or onto a body, erasing
// drawings with the right button, removing the object under the mouse with
// the right button, and removing an object by dropping it below the level
// (y > 770). Positions are world pixels, as the base stores them. Bodies
// drawn here are part of the level (not tagged "removeable").
// Main thread only.
#ifndef QUILLO_EDITOR_MOUSE_EDITORMOUSECONTROLLER_H
#define QUILLO_EDITOR_MOUSE_EDITORMOUSECONTROLLER_H

#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/world/core/editfront.h"

#include <memory>
#include <string>

namespace quillo {

class CEditorSelection;
class IDraggableInterface;

// What the right button erases with in draw-to-background mode: gathers the
// drawings of the background and the bodies, rubs them out along the mouse
// and applies the result on release.
class IEditorEraser
{
public:
    virtual ~IEditorEraser() {}
    virtual void BeginEraseAll(IEditFront& world) = 0;
    virtual void EraseTo(const CVector2<float>& position) = 0;
    virtual void ApplyAndClear() = 0;
};

class CEditorMouseController : public CMouseController
{
public:
    // A drop with the mouse below this removes the dragged object.
    static constexpr float DROP_DELETE_Y = 770.0f;
    // The pick-up copy of the start-up debug flag "runningDebug".
    static constexpr const char* DRAG_DUMP_FILE = "data/editor/drag_rocket.xml";

    explicit CEditorMouseController(const CStrokeSettings& settings);
    ~CEditorMouseController() override;

    int GetControllerType() const override { return 1; }
    // The editor's world, whose play front the strokes go into; not owned.
    void SetEditWorld(IEditFront* world)
    {
        myEditWorld = world;
        SetWorld(world);
    }
    IEditFront* GetEditWorld() const { return myEditWorld; }
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    void OnMouseMove(const CVector2<float>& position) override;
    // A stroke, one dragged object or the dragged selection.
    bool IsBusy() const override;
    // Cursor 6 while on.
    void SetRopeTool(bool on) override;
    bool IsLocked() const override;
    // A wall pin on the body at the point (world units).
    bool PlaceAt(const CVector2<float>& point, const kest::CSpritePtr& sprite) override;

    // Cursor 5 while on; leaving drops the selection.
    void SetMovingObjects(bool on);
    void SetMovingShiftDown(bool down) { myMovingShiftDown = down; }
    void ReleaseSelection();
    // The selection as an object file (a relative name under the per-user
    // folder); false when nothing is selected or written.
    bool ExportSelection(const std::string& name);
    // Turns what is dragged about the mouse (the wheel gives +-0.1).
    void RotateDragged(float angle);
    void SetDrawingToBackground(bool on);
    bool IsDrawingToBackground() const { return myDrawingToBackground; }
    void SetPickAnyBody(bool on) { myPickAnyBody = on; }
    bool IsPickAnyBody() const { return myPickAnyBody; }
    // The controller's own eraser (CEditorEraser) unless another is set; not
    // owned; null: the right button in draw-to-background mode erases nothing.
    void SetEraser(IEditorEraser* eraser) { myEraser = eraser; }
    IEditorEraser* GetEraser() const { return myEraser; }

    bool IsMovingObjects() const { return myMovingObjects; }
    bool IsDraggingOne() const { return myDraggingOne; }
    bool IsDraggingSelection() const { return myDraggingSelection; }
    bool IsRotatingSelection() const { return myRotatingSelection; }
    bool IsErasing() const { return myErasing; }
    CEditorSelection* GetSelection() const { return mySelection; }
    IDraggableInterface* GetDragged() const { return myDragged; }

private:
    CVector2<float> PhysicsPoint(const CVector2<float>& position) const;
    // The selection takes the handle and is dragged from the press point.
    void StartSelectionDrag(IDraggableInterface* handle, const CVector2<float>& press);
    void FinishBackgroundStroke();
    void UpdateUndo();

    IEditFront* myEditWorld = nullptr;
    bool myDrawingToBackground = false;
    bool myBackgroundStroke = false;
    bool myErasing = false;
    bool myPickAnyBody = false;
    bool myMovingObjects = false;
    bool myMovingShiftDown = false;
    bool myDraggingOne = false;
    bool myDraggingSelection = false;
    bool myRotatingSelection = false;
    IDraggableInterface* myDragged = nullptr;  // owned while set
    CVector2<float> myDragOffset;
    std::unique_ptr<IEditorEraser> myOwnEraser;
    IEditorEraser* myEraser = nullptr;
    CEditorSelection* mySelection = nullptr;  // owned
};

} // namespace quillo

#endif
