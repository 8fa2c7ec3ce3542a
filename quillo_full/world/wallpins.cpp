/*
 * Turns pins stuck into the level into Box2D revolute joints or constant forces, and looks after
 * each pin's sprite and dragging. A pin keeps its place twice, in physics units for hit tests and
 * joints and in whole screen units for the sprite, with the camera converting between the two. The
 * level world owns the pins and force objects; a pin only lists the joints made for it, and each
 * such joint points back at its pin. A rebuild drops the old joints, lets force objects claim
 * their pins, joins the bodies under the remaining pins and then adjusts the sprites to the
 * result.
 */
#include "quillo_full/world/wallpins.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/camera/camera.h"
#include "quillo_full/options/globaloptions.h"
#include "quillo_full/utils/filenames.h"
#include "quillo_full/world/bodyqueries.h"
#include "quillo_full/world/constantforce.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include <algorithm>
#include <map>

namespace quillo {

namespace {

const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }
CCamera& Camera() { return *CCamera::GetSingletonPtr(); }

} // namespace

// The zero is a fixed part of the name: 3 gives data/gfx/pin_03.xml, but 10 would give
// pin_010.xml.
std::string WallPinSpriteFile(int number) { return "data/gfx/pin_0" + std::to_string(number) + ".xml"; }

// --- one wall pin ---------------------------------------------------------------------

CWallPin::CWallPin() : radius(Gameplay().wallPinInGameRadius) { LoadSprite(WallPinSpriteFile(kest::Random(2, 5))); }

// Loads the sprite first so that DragTo can place it; a drag that ends at once then sets both
// positions from the screen point.
CWallPin::CWallPin(const CVector2<int>& screenPoint, int number) : radius(Gameplay().wallPinInGameRadius)
{
    LoadSprite(WallPinSpriteFile(number));
    DragTo(screenPoint);
    EndDrag();
}

// Clearing the list only forgets the pointers and leaves the joints in the world.
// DestroyWallPinJoints has to run before a pin dies, or its joints would keep the address of a
// dead pin.
CWallPin::~CWallPin()
{
    joints.clear();
    sprite = kest::CSpritePtr();
}

void CWallPin::LoadSprite(const std::string& file)
{
    sprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
}

void CWallPin::PlaceSprite()
{
    if (!sprite.Get()) return;
    sprite->PlayAnimation("normal");
    sprite->SetCenterPosition(screenPosition.x, screenPosition.y);
}

bool CWallPin::IsAt(const CVector2<float>& point, float extra) const
{
    // Squares are compared, which saves a root. The edge itself is a miss: with radius 0.5 and
    // extra 0, a point 0.4 away hits (0.25 > 0.16) and one exactly 0.5 away does not.
    return (radius + extra) * (radius + extra) > (point - position).LengthSquared();
}

bool CWallPin::IsAtScreen(const CVector2<int>& screenPoint) const
{
    return IsAt(Camera().WorldToPhysics(screenPoint), 0);
}

void CWallPin::DragTo(const CVector2<int>& screenPoint)
{
    // Only the first call of a drag saves the layer; a later one would save -10 and EndDrag could
    // not restore the old layer.
    if (!dragging) {
        dragging = true;
        if (sprite.Get()) {
            sprite->PlayAnimation("on_drag");
            savedLayer = sprite->GetLayer();
            sprite->SetLayer(-10);
        }
    }
    if (sprite.Get()) sprite->SetCenterPosition(screenPoint.x, screenPoint.y);
    screenPosition = screenPoint;
    position = Camera().WorldToPhysics(screenPoint);
}

void CWallPin::EndDrag()
{
    if (!dragging) return;
    dragging = false;
    if (sprite.Get()) {
        sprite->PlayAnimation("normal");
        sprite->SetLayer(savedLayer);
    }
}

void CWallPin::SetWorldPosition(const CVector2<float>& point)
{
    position = point;
    screenPosition = Camera().PhysicsToWorld(point);
    if (sprite.Get()) sprite->SetCenterPosition(screenPosition.x, screenPosition.y);
}

// Turning the mark off leaves the pin with no sprite at all, not with its earlier one.
void CWallPin::SetSinglePoint(bool single)
{
    singlePoint = single;
    screenPosition = Camera().PhysicsToWorld(position);
    if (single)
        LoadSprite(SINGLE_POINT_PIN_SPRITE);
    else
        sprite = kest::CSpritePtr();
    PlaceSprite();
}

// The short drag centres the new sprite on the pin. It also recomputes the physics position from
// whole screen units, so that may shift slightly, while joints already made keep their anchors.
void CWallPin::SetCrossSprite()
{
    LoadSprite(CROSS_PIN_SPRITE);
    DragTo(screenPosition);
    EndDrag();
}

void CWallPin::Serialize(kest::CXmlSerializeContext& context)
{
    std::string file = sprite.Get() ? sprite->GetName() : std::string();
    kest::XmlSerializeAttribute(context, file, "gfx_file");
    kest::XmlSerialize(context, position, "Position");
    kest::XmlSerialize(context, radius, "Radius");
    // Writing ends here. Reading goes on to rebuild what is not stored: the sprite from its file
    // name, and the screen position from the current camera.
    if (!context.IsReading()) return;
    if (!file.empty()) file = DataFileNameOr(file, "", "CWallPin::Serialize()");
    if (file.empty())
        sprite = kest::CSpritePtr();
    else
        LoadSprite(file);
    joints.clear();
    dragging = false;
    screenPosition = Camera().PhysicsToWorld(position);
    PlaceSprite();
}

void CWallPin::ForgetJoint(const b2Joint* joint)
{
    joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
}

// --- the level world's wall pins and force pins ------------------------------------------

void CPhysicsTask::AddWallPin(CWallPin* pin)
{
    // The list owns the pin from here on. No joint is made yet; that waits for RebuildPins.
    if (!pin) return;
    myImpl->myWallPins.emplace_back(pin);
    UpdateUndoState();
}

void CPhysicsTask::RebuildPins()
{
    // Wall pins go first because their rebuild can itself place user pins, which the next call
    // should then see.
    myImpl->RebuildWallPins();
    if (myImpl->myUserPins) myImpl->myUserPins->AnchorUnplacedPins();
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveWallPinAt(const CVector2<float>& point)
{
    for (size_t i = 0; i < myWallPins.size(); ++i) {
        if (!myWallPins[i]->IsAt(point, 0)) continue;
        // Taking the pin out of the list first keeps it alive until its joints are gone.
        std::unique_ptr<CWallPin> pin = std::move(myWallPins[i]);
        // The last pin fills the gap, so order is not kept: removing the first of A, B, C leaves
        // C, B.
        if (i + 1 != myWallPins.size()) myWallPins[i] = std::move(myWallPins.back());
        myWallPins.pop_back();
        DestroyWallPinJoints(pin.get());
        return true;
    }
    return false;
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveForceObjectAt(const CVector2<float>& point)
{
    for (size_t i = 0; i < myForceObjects.size(); ++i) {
        if (!myForceObjects[i]->HitTest(point)) continue;
        if (i + 1 != myForceObjects.size()) myForceObjects[i] = std::move(myForceObjects.back());
        myForceObjects.pop_back();
        return true;
    }
    return false;
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyWallPinJoints(CWallPin* pin)
{
    // DestroyJoint takes each joint out of the pin: work on a copy.
    const std::vector<b2Joint*> joints = pin->joints;
    for (b2Joint* joint : joints) DestroyJoint(joint);
    pin->joints.clear();
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyWallPins()
{
    for (auto& pin : myWallPins) DestroyWallPinJoints(pin.get());
    myWallPins.clear();
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyForceObjects() { myForceObjects.clear(); }

b2Joint* CPhysicsTask::CPhysicsTaskImpl::MakeWallPinJoint(CWallPin* pin, b2Body* a, b2Body* b)
{
    if (!myWorld || myWorld->IsLocked()) return nullptr;
    b2RevoluteJointDef def;
    // The anchor is a world point, so both bodies must already stand where the pin is to hold
    // them.
    def.Initialize(a, b, b2Vec2(pin->position.x, pin->position.y));
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(pin);
    b2Joint* joint = myWorld->CreateJoint(&def);
    if (joint) pin->joints.push_back(joint);
    return joint;
}

void CPhysicsTask::CPhysicsTaskImpl::BuildForcePins()
{
    if (!myWorld) return;
    const float buffer = Gameplay().forcePinBuffer;
    struct CEntry
    {
        b2Body* body;
        CWallPin* pin;
    };
    // One list per force object; a pin inside two force objects is entered in both.
    std::vector<std::vector<CEntry> > entries(myForceObjects.size());
    for (auto& pin : myWallPins)
        for (size_t f = 0; f < myForceObjects.size(); ++f) {
            if (!myForceObjects[f]->HitTest(pin->position)) continue;
            const std::vector<b2Body*> under = GetBodiesAtOrNear(pin->position, *myWorld, true, buffer);
            entries[f].push_back(CEntry{under.empty() ? nullptr : under.front(), pin.get()});
        }

    std::vector<CWallPin*> used;
    for (size_t f = 0; f < myForceObjects.size(); ++f) {
        std::vector<CEntry>& list = entries[f];
        // Each round takes the first entry and every other entry with the same body, so a body
        // gets at most one force per force object, applied at the first pin's place.
        while (!list.empty()) {
            const CEntry first = list.front();
            list.erase(list.begin());
            int more = 0;
            CWallPin* second = nullptr;
            for (size_t i = 0; i < list.size();) {
                if (list[i].body == first.body) {
                    if (!second) second = list[i].pin;
                    ++more;
                    list.erase(list.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
            if (first.body) {
                // Body coordinates let the point of attack move along with the body.
                const b2Vec2 local = first.body->GetLocalPoint(b2Vec2(first.pin->position.x, first.pin->position.y));
                // Two pins on one body push it as a rocket that turns with it.
                myConstantForces.emplace_back(new CPhysicsRelativeForce(
                    first.body, myForceObjects[f]->GetForce(), 0, CVector2<float>(local.x, local.y), more > 0));
            }
            // At most two pins per group are claimed, even when there is no body and so no force.
            // With three pins on one body, the third stays an ordinary pin for RebuildWallPins.
            used.push_back(first.pin);
            if (second) used.push_back(second);
        }
    }
    for (CWallPin* pin : used) pin->usedByForce = true;
}

void CPhysicsTask::CPhysicsTaskImpl::RebuildWallPins()
{
    if (!myWorld || myWorld->IsLocked()) return;
    // What a pin holds is the last rebuild's decision: earlier joints go
    // first (each once), so a second rebuild never doubles them.
    for (auto& pin : myWallPins) DestroyWallPinJoints(pin.get());
    // Has to run before the loop below, which skips the pins flagged here.
    BuildForcePins();

    const GameplayOptions& options = Gameplay();
    const bool showSingle = options.showOnlySinglePointWallpins;
    struct CSingle
    {
        b2Body* body;
        b2Joint* joint;
        CWallPin* pin;
    };
    std::map<const b2Body*, int> counts;
    std::vector<CSingle> singles;

    for (auto& owned : myWallPins) {
        CWallPin* pin = owned.get();
        if (pin->usedByForce) continue;
        const std::vector<b2Body*> found = GetBodiesAtOrNear(pin->position, *myWorld, true, options.normalPinBuffer);
        if (found.empty()) continue;
        b2Body* anchor = nullptr;
        std::vector<b2Body*> movable;
        for (b2Body* body : found) {
            if (body->GetType() == b2_staticBody)
                anchor = body;
            else
                movable.push_back(body);
        }
        // With no static body under the pin, the ground body serves as the wall. The anchor
        // matters only for a lone movable body; two or more are joined to each other instead.
        if (!anchor) anchor = myGroundBody;
        if (movable.empty()) continue;
        b2Body* m1 = movable[0];
        b2Body* m2 = movable.size() > 1 ? movable[1] : nullptr;

        if (!m2) {
            // The first lone pin on a body sees 1 and leaves the count at 2; the second sees 3 and
            // takes the branch that fixes the body.
            const int seen = ++counts[m1];
            ++counts[m1];
            m2 = anchor;
            if (seen >= 2) {
                // Held by two single points: it cannot turn about either.
                MakeBodyStatic(m1);
                if (showSingle) pin->SetSinglePoint(false);
                // Undoes the joint an earlier pin made for this body. After the last entry is
                // swapped into the gap, i stays put so that the moved entry is checked too.
                for (size_t i = 0; i < singles.size();) {
                    if (singles[i].body != m1) {
                        ++i;
                        continue;
                    }
                    const CSingle single = singles[i];
                    singles[i] = singles.back();
                    singles.pop_back();
                    DestroyJoint(single.joint);
                    if (showSingle) single.pin->SetSinglePoint(false);
                    single.pin->joints.clear();
                }
                continue;
            }
        }

        b2Joint* joint = MakeWallPinJoint(pin, m1, m2);
        // Further bodies all hang on the first one. Joined pairs already ignore each other, so
        // only the rest need forbidding: with bodies 0 to 3 the joints are 0-1, 0-2 and 0-3, and
        // the forbidden pairs 1-2, 1-3 and 2-3.
        for (size_t o = 2; o < movable.size(); ++o) {
            MakeWallPinJoint(pin, m1, movable[o]);
            ForbidCollision(m2, movable[o]);
            for (size_t earlier = 2; earlier < o; ++earlier) ForbidCollision(movable[earlier], movable[o]);
        }
        const bool single = m2 == anchor;
        // Remembered so that a second lone pin on the same body can take this joint away again.
        if (single && joint) singles.push_back(CSingle{m1, joint, pin});
        if (showSingle) pin->SetSinglePoint(single && joint);
    }

    if (!options.showUserPinsAtSinglePointWallpins) return;
    for (auto& pin : myWallPins) {
        // Pins that are not single points, including those claimed by a force, lose their sprite
        // here.
        if (!pin->singlePoint) {
            pin->ClearSprite();
            continue;
        }
        const size_t before = myUserPins ? myUserPins->GetCount() : 0;
        PlaceUserPin(pin->position, SINGLE_POINT_USER_PIN_SPRITE, kest::CColor<unsigned char>(190, 25, 24, 255));
        // Only a pin placed just now marks the single point.
        if (myUserPins && myUserPins->GetCount() > before) myUserPins->GetPins().back()->removeable = false;
        pin->SetCrossSprite();
    }
}

} // namespace quillo
