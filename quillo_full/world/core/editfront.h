// IEditFront: the level world as the editor's mouse and handles meet it, on
// top of the play front (the editor draws strokes as the player does): the
// objects under a point, whether an object is still in the world, its parts
// added back, the level's contents and background, and the undo history the
// world tells of its changes. The physics task implements it (see
// physicstask.h for what each call does); the front does not own the world.
// World units; main thread only.
#ifndef QUILLO_WORLD_CORE_EDITFRONT_H
#define QUILLO_WORLD_CORE_EDITFRONT_H

#include "quillo_full/world/core/playfront.h"

#include <cstddef>
#include <vector>

namespace quillo {

class CForceObject;
class CLevelBackground;
class CWallPin;
class ILevelChangeListener;
struct CCollectable;
struct CLevelContents;

class IEditFront : public IPlayFront
{
public:
    virtual bool IsEditorMode() const = 0;

    // Picking at a point.
    virtual b2Body* GetBodyAt(const CVector2<float>& point) const = 0;
    virtual std::vector<b2Body*> GetBodies() const = 0;
    virtual std::vector<b2Body*> GetBodiesNear(const CVector2<float>& point, bool includeAll, float radius) const = 0;
    virtual CWallPin* FindWallPinAt(const CVector2<float>& point) const = 0;
    virtual CForceObject* FindForceObjectAt(const CVector2<float>& point) const = 0;
    virtual int FindCollectableIndexAt(const CVector2<float>& point) const = 0;
    virtual bool RemoveObjectAt(const CVector2<float>& point) = 0;

    // What a handle checks before it touches its object.
    virtual bool CanMoveBodies() const = 0;
    virtual bool HasBody(const b2Body* body) const = 0;
    virtual bool HasWallPin(const CWallPin* pin) const = 0;
    virtual bool HasForceObject(const CForceObject* force) const = 0;
    virtual bool HasUserPin(const CUserPin* pin) const = 0;
    virtual CCollectable* GetCollectable(size_t index) = 0;

    // Contents: parts given back to the world (taking ownership), and what
    // the level document reads and writes.
    virtual void AddWallPin(CWallPin* pin) = 0;
    virtual void AddForceObject(CForceObject* force) = 0;
    virtual void AddUserPin(CUserPin* pin) = 0;
    virtual CLevelContents GetLevelContents() = 0;
    virtual CLevelBackground& GetBackground() = 0;

    // The history told of every change (not owned; null for none).
    virtual ILevelChangeListener* GetUndoHistory() const = 0;
    virtual void SetUndoHistory(ILevelChangeListener* history) = 0;
};

} // namespace quillo

#endif
