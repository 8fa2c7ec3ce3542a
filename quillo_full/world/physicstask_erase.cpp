// The player's erase.
#include "quillo_full/world/bodyqueries.h"
#include "quillo_full/world/physicstaskimpl.h"
#include "quillo_full/world/userpins.h"

#include <string>
#include <vector>

namespace quillo {

// Erases one thing per call: a pin, a whole rope or a single body. Nothing happens while the world
// is locked, since Box2D cannot destroy bodies during a step.
void CPhysicsTask::EraseAt(const CVector2<float>& point)
{
    b2World* world = myImpl->GetWorld();
    if (!world || myImpl->IsOverloaded() || world->IsLocked()) return;
    // A pin the player may erase goes alone: the body under it stays.
    if (myImpl->RemoveUserPinAt(point, false)) return;
    const CNearestBody nearest = FindNearestBody(point, *world, 1.25f, false);
    if (!nearest.body || !(nearest.distance < 0.25f)) return;
    CQuilloGraphicsBridge* bridge = GetBridge(nearest.body);
    if (bridge && bridge->myName.find("da_rope") != std::string::npos) {
        const std::string id = bridge->myName;
        std::vector<b2Body*> pieces;
        // The pieces of a rope share one name. They are collected first, because removing a body
        // while walking the world's list would break the GetNext chain.
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
            if (GetBridge(body) && GetBridge(body)->myName == id) pieces.push_back(body);
        for (b2Body* piece : pieces) myImpl->RemoveBody(piece, true);
    } else {
        myImpl->RemoveBody(nearest.body, true);
    }
    // Reported once per erase, however many rope pieces went; erasing a pin has returned before
    // this.
    if (!myImpl->myEditorMode) myImpl->myScriptedEvents.OnEraseObject();
}

} // namespace quillo
