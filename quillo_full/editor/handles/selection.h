// The level editor's selection: a group of handles moved, turned and
// stretched together. It is itself a handle (kind 6) with its own grip point
// (the centre point, marked by a sprite) and, while a member can turn, a
// rotation point with a sprite of its own. It owns its members and deletes
// them on release; it is never part of the level (undo snapshots leave it
// out). Positions are world pixels. Main thread only.
#ifndef QUILLO_EDITOR_HANDLES_SELECTION_H
#define QUILLO_EDITOR_HANDLES_SELECTION_H

#include "quillo_full/editor/handles/draggable.h"

#include "kest/gfx/sprites/sprite.h"

#include <vector>

namespace quillo {

extern const char* const SELECTION_CENTER_SPRITE;    // "data/gfx/editor/center_point.xml"
extern const char* const SELECTION_ROTATION_SPRITE;  // "data/gfx/editor/rotation_point.xml"

class CEditorSelection : public IDraggableInterface
{
public:
    // A press this close to the rotation point takes the rotation handle.
    static constexpr float ROTATE_HANDLE_REACH = 10.0f;
    // Smaller turns of the rotation handle wait until they add up.
    static constexpr float MIN_ROTATION_STEP = 0.05f;

    // task deletes the members; factory (may be null) reads them from XML.
    CEditorSelection(IEditFront* world, IDraggableInterfaceFactory* factory);
    ~CEditorSelection() override;
    CEditorSelection(const CEditorSelection&) = delete;
    CEditorSelection& operator=(const CEditorSelection&) = delete;

    int GetDraggableType() const override { return EDITOR_SELECTION; }
    // A selection is never the same as another handle, itself included.
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override { return myCenterPoint; }
    void DragTo(const CVector2<float>& position) override;
    void Refresh() override;
    void RotateAround(const CVector2<float>& centre, float angle) override;
    // "CenterPoint", "RotateSpritePoint" and one "Draggable" per member.
    void Serialize(kest::CXmlSerializeContext& context) override;

    // Takes ownership; a handle of an object already selected is deleted.
    void AddDraggable(IDraggableInterface* handle);
    bool Contains(const IDraggableInterface* handle) const;
    // The rotation point, the resize flag and the two sprites.
    void UpdateHandles();
    // Deletes every member; logs and keeps them without a physics task.
    void ReleaseDraggable(bool unhighlight);
    // Also keeps the mouse as the reference of a rotation drag.
    bool IsNearRotateHandle(const CVector2<float>& mouse);
    // The rotation sprite's "mouse_over" / "mouse_out".
    void UpdateHover(const CVector2<float>& mouse);
    // One step of a rotation-handle drag; resizable members are stretched
    // between the centre point and the mouse.
    void RotateByHandle(const CVector2<float>& mouse);

    size_t GetCount() const { return myDraggables.size(); }
    IDraggableInterface* GetDraggable(size_t index) const { return myDraggables[index]; }
    CVector2<float> GetRotatePoint() const { return myRotatePoint; }
    bool IsResizable() const { return myResizable; }
    const kest::CSpritePtr& GetCenterSprite() const { return myCenterSprite; }
    const kest::CSpritePtr& GetRotateSprite() const { return myRotateSprite; }

private:
    void PlaceSprites();

    std::vector<IDraggableInterface*> myDraggables;
    CVector2<float> myCenterPoint;
    CVector2<float> myRotatePoint;
    IEditFront* myWorld;  // not owned
    kest::CSpritePtr myCenterSprite;
    kest::CSpritePtr myRotateSprite;
    bool myResizable = false;
    CVector2<float> myLastMousePosition;
    IDraggableInterfaceFactory* myFactory;  // not owned
};

} // namespace quillo

#endif
