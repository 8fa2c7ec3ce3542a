/*
 * Turns mouse presses, moves and releases into edits of a level world. A press settles one mode
 * (turning the selection, dragging it, dragging one object, a stroke or an erase) and records it
 * in a flag; moves go to the target that the flags name, and the release ends the mode and decides
 * whether an undo step is due. Events that fit no editor mode fall through to the base stroke
 * controller. The selection and the single dragged handle are owned raw pointers, so a path that
 * drops one has to delete it as well.
 */
#include "quillo_full/editor/mouse/editormousecontroller.h"
#include "quillo_full/editor/mouse/editoreraser.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/editor/handles/draggable.h"
#include "quillo_full/editor/handles/selection.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/strokecanvas.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/objects/wallpins.h"

#include <cmath>

namespace quillo {

namespace {

CVector2<float> WholePixels(const CVector2<float>& p)
{
    return CVector2<float>(static_cast<float>(WholePixel(p.x)), static_cast<float>(WholePixel(p.y)));
}

// Read once: the pick-up copy is a debugging aid of the whole run.
bool DumpsPickUps()
{
    static const bool dumps = CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug;
    return dumps;
}

CMouseCursor& Cursor() { return *CMouseCursor::GetSingletonPtr(); }

} // namespace

CEditorMouseController::CEditorMouseController(const CStrokeSettings& settings)
    : CMouseController(settings), myOwnEraser(new CEditorEraser)
{
    // Only the default: SetEraser may point myEraser elsewhere, and myOwnEraser still frees this
    // one.
    myEraser = myOwnEraser.get();
    // Bodies drawn in the editor belong to the level.
    myAddFlag = false;
}

CEditorMouseController::~CEditorMouseController()
{
    ReleaseSelection();
    // A controller destroyed in mid-drag gets no release, so the handle it still holds is deleted
    // here.
    DeleteDraggable(myDragged);
}

CVector2<float> CEditorMouseController::PhysicsPoint(const CVector2<float>& position) const
{
    return mySettings.ToPhysics(position);
}

bool CEditorMouseController::IsBusy() const { return myStrokeInProgress || myDraggingOne || myDraggingSelection; }

bool CEditorMouseController::IsLocked() const { return myEditWorld && myEditWorld->IsEditorMode(); }

void CEditorMouseController::SetRopeTool(bool on)
{
    // Keeps cursor pushes and pops paired: a second "on" would push twice, and the one pop would
    // leave the rope cursor behind.
    if (on == myRopeTool) return;
    myRopeTool = on;
    if (on)
        Cursor().PushCursor(CURSOR_DRAW_ROPE);
    else
        Cursor().PopCursor(CURSOR_DRAW_ROPE);
}

bool CEditorMouseController::PlaceAt(const CVector2<float>& point, const kest::CSpritePtr& sprite)
{
    (void)sprite;
    // GetBodyAt takes the point in physics units, while the pin gets it converted back by the
    // camera. With no body there, nothing is placed and no undo step is made.
    if (!myEditWorld || !myEditWorld->GetBodyAt(point)) return false;
    myEditWorld->AddWallPin(new CWallPin(mySettings.camera.PhysicsToWorld(point), 2));
    myEditWorld->UpdateUndoState();
    return true;
}

void CEditorMouseController::UpdateUndo()
{
    if (myEditWorld) myEditWorld->UpdateUndoState();
}

void CEditorMouseController::StartSelectionDrag(IDraggableInterface* handle, const CVector2<float>& press)
{
    if (!mySelection) mySelection = new CEditorSelection(myEditWorld, nullptr);
    mySelection->AddDraggable(handle);
    myDraggingSelection = true;
    // Measured after the handle is added, so that the offset belongs to the selection with its new
    // member.
    myDragOffset = mySelection->GetScreenPosition() - WholePixels(press);
}

void CEditorMouseController::OnMouseButtonDown(int button)
{
    if (button == RIGHT) {
        if (myDrawingToBackground) {
            myErasing = true;
            if (myEraser && myEditWorld) myEraser->BeginEraseAll(*myEditWorld);
        } else if (!myDraggingOne && !myDraggingSelection) {
            // Deselects first, because the selection may hold a handle to the very object that is
            // removed next.
            ReleaseSelection();
            if (myEditWorld) myEditWorld->RemoveObjectAt(PhysicsPoint(myPosition));
        }
        return;
    }
    if (button != LEFT) {
        CMouseController::OnMouseButtonDown(button);
        return;
    }

    // Restarted at each left press, so that the release can tell a drag from a click.
    myMoveCount = 0;
    const CVector2<float> p = myPosition;
    // With none of the three set, a drawn body gives no handle and a press on it starts a stroke;
    // the ball still gives one.
    const bool whole = myPickAnyBody || mySelection || myMovingObjects;
    // A handle found here is owned by this method: each branch below deletes it, keeps it in
    // myDragged or gives it to the selection.
    IDraggableInterface* h = GetDraggableAt(myEditWorld, PhysicsPoint(p), whole);

    // The rotation handle comes first, shown or not.
    if (mySelection && !myRotatingSelection && mySelection->IsNearRotateHandle(p)) {
        myRotatingSelection = true;
        DeleteDraggable(h);
        return;
    }
    if (mySelection && h && mySelection->Contains(h)) {
        // The selection already has a handle for this object, so the new one is surplus. Shift
        // plays no part here: the whole selection is dragged.
        DeleteDraggable(h);
        myDraggingSelection = true;
        myDragOffset = mySelection->GetScreenPosition() - WholePixels(p);
        return;
    }
    if (!myMovingObjects) {
        // The rope tool ignores the handle, so a rope can start on top of the ball.
        if (h && !myRopeTool) {
            myDraggingOne = true;
            myDragged = h;
            myDragOffset = h->GetScreenPosition() - WholePixels(p);
            if (DumpsPickUps()) ExportObject(myEditWorld, h, DRAG_DUMP_FILE);
            return;
        }
        // The base still starts the stroke; the flag only sends its release to
        // FinishBackgroundStroke.
        if (myDrawingToBackground) myBackgroundStroke = true;
        CMouseController::OnMouseButtonDown(button);
        DeleteDraggable(h);
        return;
    }
    if (!mySelection || myMovingShiftDown) {
        if (h) {
            StartSelectionDrag(h, p);
            return;
        }
        myDraggingSelection = false;
        // Shift on empty space keeps the selection, so a missed click does not lose what was
        // gathered.
        if (!myMovingShiftDown) ReleaseSelection();
        return;
    }
    // A press outside the selection without shift starts a new one.
    mySelection->ReleaseDraggable(true);
    // The selection object is empty now but still exists; StartSelectionDrag reuses it with h as
    // its only member.
    if (h) {
        StartSelectionDrag(h, p);
        return;
    }
    myDraggingSelection = false;
    ReleaseSelection();
}

void CEditorMouseController::OnMouseMove(const CVector2<float>& position)
{
    if (myRotatingSelection && mySelection)
        mySelection->RotateByHandle(position);
    else if (mySelection)
        mySelection->UpdateHover(position);

    if (myDraggingSelection && mySelection) {
        mySelection->DragTo(position + myDragOffset);
    } else if (myDraggingOne && myDragged) {
        myDragged->DragTo(position + myDragOffset);
    } else if (!myBackgroundStroke && myErasing) {
        if (myEraser) myEraser->EraseTo(position);
        // The base does not hear erase moves, so myPosition stays at the point of the press.
        return;
    }
    // Drags are passed on as well, because the release reads myPosition to decide on a drop.
    CMouseController::OnMouseMove(position);
}

void CEditorMouseController::OnMouseButtonUp(int button)
{
    bool dragEnded = true;
    if (button == LEFT && myRotatingSelection && mySelection) {
        myRotatingSelection = false;
    } else if (button == LEFT && myDraggingSelection && mySelection) {
        mySelection->Refresh();
        myDraggingSelection = false;
    } else if (button == LEFT && myDraggingOne) {
        const float y = myPosition.y;
        if (myDragged) myDragged->Refresh();
        myDraggingOne = false;
        // The handle goes before RemoveObjectAt, so that it does not outlive the object it stands
        // for.
        DeleteDraggable(myDragged);
        myDragged = nullptr;
        if (y > DROP_DELETE_Y && myEditWorld) myEditWorld->RemoveObjectAt(PhysicsPoint(myPosition));
    } else {
        dragEnded = false;
    }
    if (dragEnded) {
        // A click without movement is no change.
        if (myMoveCount > 2) UpdateUndo();
        return;
    }
    if (button == LEFT && myBackgroundStroke) {
        FinishBackgroundStroke();
        return;
    }
    if (button == RIGHT && myErasing) {
        myErasing = false;
        if (myEraser) myEraser->ApplyAndClear();
        return;
    }
    CMouseController::OnMouseButtonUp(button);
}

void CEditorMouseController::FinishBackgroundStroke()
{
    myStrokeInProgress = false;
    // Copied out, because the path is cleared on the next line.
    const std::vector<CVector2<float> > points = myMousePath.GetPathPoints();
    myMousePath.Clear();
    myBackgroundStroke = false;
    if (points.empty() || !myEditWorld) {
        // The canvas has to finish its stroke even when the result is thrown away.
        myCanvas->FinishStroke();
        return;
    }
    const kest::CSpritePtr sprite = myCanvas->FinishStroke();
    CQuilloDrawingData* drawing = new CQuilloDrawingData(points, myCanvas->GetColor(), CVector2<int>(0, 0));
    // The first point alone picks the target: a stroke that begins on a body with a bridge joins
    // that body, wherever it leads; any other goes to the background.
    b2Body* body = myEditWorld->GetBodyAt(PhysicsPoint(points.front()));
    if (CQuilloGraphicsBridge* bridge = GetBridge(body)) {
        bridge->AddDrawingData(drawing);
        bridge->AddSprite(sprite, body->GetAngle());
        UpdateUndo();
        return;
    }
    drawing->myBrush = myCanvas->GetBrush();
    drawing->myBrushFile = myCanvas->GetBrushFile();
    myEditWorld->GetBackground().AddDrawing(drawing, sprite);
    UpdateUndo();
}

void CEditorMouseController::RotateDragged(float angle)
{
    const CVector2<float> at = WholePixels(myPosition);
    IDraggableInterface* turned = myDraggingOne ? myDragged : (myDraggingSelection ? mySelection : nullptr);
    if (!turned) return;
    turned->RotateAround(at, angle);
    // Turning about the mouse moves the grip, so the offset is taken anew; with the old one the
    // object would jump at the next move.
    myDragOffset = turned->GetScreenPosition() - at;
    UpdateUndo();
}

void CEditorMouseController::SetMovingObjects(bool on)
{
    // The editor task repeats this call after each command line, so an unchanged value must
    // neither push the cursor again nor drop the selection.
    if (on == myMovingObjects) return;
    myMovingObjects = on;
    if (on) {
        Cursor().PushCursor(CURSOR_MOVE_ARROW);
        return;
    }
    // Leaving the mode in mid-drag finishes the drag first, while the selection still exists.
    if (myDraggingSelection && mySelection) {
        mySelection->Refresh();
        myDraggingSelection = false;
        if (myMoveCount > 1) UpdateUndo();
    }
    ReleaseSelection();
    Cursor().PopCursor(CURSOR_MOVE_ARROW);
}

void CEditorMouseController::ReleaseSelection()
{
    if (mySelection) {
        mySelection->ReleaseDraggable(true);
        delete mySelection;
        mySelection = nullptr;
    }
    myDraggingSelection = false;
    myRotatingSelection = false;
}

bool CEditorMouseController::ExportSelection(const std::string& name)
{
    return mySelection && ExportObject(myEditWorld, mySelection, name);
}

void CEditorMouseController::SetDrawingToBackground(bool on)
{
    myDrawingToBackground = on;
    // Switched off in mid-stroke, the release goes to the base controller like that of an ordinary
    // stroke.
    if (!on) myBackgroundStroke = false;
}

} // namespace quillo
