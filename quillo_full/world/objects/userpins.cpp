/*
 * Holds bodies together at pins. A pin hangs from an anchor body, ties further bodies to it with
 * revolute joints, and keeps no-collision records between the bodies it joins. Pins read from a
 * document start without an anchor, and AnchorUnplacedPins must run before CUserPins::AttachBody
 * can join anything to them. Joints are destroyed through the level, and a pin drops them from its
 * own list first. OnBodyGone must be called while the body and its joints still exist, because it
 * reads them to move pins to another anchor.
 */
#include "quillo_full/world/objects/userpins.h"

#include "quillo_full/look/background/levelbackground.h"

#include "kest/gfx/core/pixel.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/filenames.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/bridge/graphicsbridge.h"

#include <algorithm>

namespace quillo {

namespace {

const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }

b2Vec2 ToB2(const CVector2<float>& v) { return b2Vec2(v.x, v.y); }

bool IsRopePiece(const b2Body* body)
{
    const CQuilloGraphicsBridge* bridge = GetBridge(body);
    return bridge && bridge->IsRopeLink();
}

// Removes in constant time by moving the last item into the gap, so order is not kept. A loop that
// erases at i must look at i again before going on.
template <typename T>
void EraseSwap(std::vector<T>& items, size_t i)
{
    if (i + 1 != items.size()) items[i] = std::move(items.back());
    items.pop_back();
}

} // namespace

void CenterSpriteOn(kest::CSprite* sprite, const CVector2<float>& point)
{
    if (!sprite) return;
    const CVector2<int> at = CCamera::GetSingletonPtr()->PhysicsToWorld(point);
    sprite->SetCenterPosition(at.x, at.y);
}

// --- one pin ------------------------------------------------------------------------

CUserPin::CUserPin(Level* level) : radius(Gameplay().userPinInGameRadius), myLevel(level) {}

CUserPin::~CUserPin()
{
    DestroyJoints();
    // Each record lowers its pair's count in the level's link table as it goes, so pins must be
    // destroyed before that table.
    pairs.clear();
}

void CUserPin::SetSprite(const kest::CSpritePtr& newSprite)
{
    sprite = newSprite;
    // An empty sprite stands for the standard game pin, so callers may pass one when they have no
    // picture of their own.
    if (!sprite.Get()) sprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(GAME_PIN_SPRITE));
    CenterSpriteOn(sprite.Get(), position);
}

void CUserPin::SetPosition(const CVector2<float>& point, const kest::CSpritePtr& newSprite)
{
    removeable = false;
    // Marks the pin as still lacking an anchor, so that AnchorUnplacedPins will pick it up.
    placed = false;
    position = point;
    SetSprite(newSprite);
}

void CUserPin::PlaceOnBody(b2Body* body, const CVector2<float>& point, const kest::CSpritePtr& newSprite)
{
    placed = true;
    if (body) {
        anchorBody = body;
        // The point is kept in the body's frame, which lets GetWorldPosition follow the body as it
        // moves and turns. With a null body the former anchor stays.
        localAnchor = body->GetLocalPoint(ToB2(point));
    }
    position = point;
    SetSprite(newSprite);
}

CVector2<float> CUserPin::GetWorldPosition() const
{
    if (!anchorBody) return position;
    const b2Vec2 p = anchorBody->GetWorldPoint(localAnchor);
    return CVector2<float>(p.x, p.y);
}

bool CUserPin::IsAt(const CVector2<float>& point, float extra) const
{
    // Squares are compared to avoid a root. A radius of 0.5 with 0.25 extra reaches 0.75, and a
    // point exactly on that edge is a miss.
    return (point - position).LengthSquared() < (radius + extra) * (radius + extra);
}

b2Joint* CUserPin::AddJoint(b2Body* anchor, b2Body* body, const CVector2<float>& point)
{
    b2World* world = myLevel ? myLevel->GetWorld() : nullptr;
    // A body pinned to itself would be a joint Box2D cannot solve.
    if (!world || world->IsLocked() || !anchor || !body || anchor == body) return nullptr;
    b2RevoluteJointDef def;
    // Initialize works out both local anchors and the reference angle from where the bodies are
    // now, so both must already be in their pinned pose.
    def.Initialize(anchor, body, ToB2(point));
    // This stops collisions only between the two bodies of this joint; bodies that share a pin
    // without a joint between them need the records made in RegisterBody.
    def.collideConnected = false;
    b2Joint* joint = world->CreateJoint(&def);
    if (joint) joints.push_back(joint);
    return joint;
}

// Walks the rope both ways from the piece and stops the other pieces that overlap the body right
// now from colliding with it. The piece itself is not covered here, since each walk steps on
// before it tests. The ground body gets no such records.
void CUserPin::ForbidAlongRope(b2Body* piece, b2Body* other)
{
    if (!GetBridge(piece) || !myLevel || other == myLevel->GetGroundBody()) return;
    for (int direction = 0; direction < 2; ++direction) {
        b2Body* at = piece;
        // A chain that loops back must not hang the walk.
        for (int guard = 0; guard < 100000; ++guard) {
            CQuilloGraphicsBridge* bridge = GetBridge(at);
            at = direction == 0 ? bridge->GetNextLink() : bridge->GetPreviousLink();
            // Coming back to the start ends a ring, and a body without a bridge ends the walk,
            // which keeps the bridge used at the top of the next round from being null.
            if (!at || at == piece || !GetBridge(at) || at == myLevel->GetGroundBody()) break;
            if (kest::physics::b2BodiesOverlap(at, other))
                pairs.emplace_back(new CNoCollisionPair(myLevel->GetNoCollisionLinks(), at, other));
        }
    }
}

void CUserPin::RegisterBody(b2Body* body)
{
    if (!body || !myLevel) return;
    for (size_t i = 0; i < joinedBodies.size(); ++i) {
        b2Body* joined = joinedBodies[i];
        // The new body is paired with each one joined earlier, so the third body on a pin adds two
        // records. The anchor needs none, as the joint already covers it.
        pairs.emplace_back(new CNoCollisionPair(myLevel->GetNoCollisionLinks(), body, joined));
        if (IsRopePiece(body))
            ForbidAlongRope(body, joined);
        else if (IsRopePiece(joined))
            ForbidAlongRope(joined, body);
        if (kest::physics::b2GetPairOverflow()) break;
    }
    if (anchorBody) {
        if (IsRopePiece(body))
            ForbidAlongRope(body, anchorBody);
        else if (IsRopePiece(anchorBody))
            ForbidAlongRope(anchorBody, body);
    }
    // Added last, so that the loop above does not pair the body with itself.
    joinedBodies.push_back(body);
}

void CUserPin::AttachBody(b2Body* body)
{
    if (!body || !anchorBody || body == anchorBody) return;
    if (std::find(joinedBodies.begin(), joinedBodies.end(), body) != joinedBodies.end()) return;
    // A body is registered only once its joint exists; a locked world or a missing level leaves
    // the pin unchanged.
    if (!AddJoint(anchorBody, body, position)) return;
    RegisterBody(body);
}

void CUserPin::ForgetBody(const b2Body* body)
{
    for (size_t i = 0; i < joinedBodies.size();)
        if (joinedBodies[i] == body)
            EraseSwap(joinedBodies, i);
        else
            ++i;
    // The joints are gathered first because ForgetJoint erases from the list that would otherwise
    // be walked.
    std::vector<b2Joint*> going;
    for (b2Joint* joint : joints)
        if (joint->GetBodyA() == body || joint->GetBodyB() == body) going.push_back(joint);
    for (b2Joint* joint : going) {
        ForgetJoint(joint);
        if (myLevel) myLevel->DestroyJoint(joint);
    }
    for (size_t i = 0; i < pairs.size();)
        if (pairs[i]->GetBodyA() == body || pairs[i]->GetBodyB() == body)
            EraseSwap(pairs, i);
        else
            ++i;
}

void CUserPin::DestroyJoints()
{
    std::vector<b2Joint*> going;
    // The list is emptied before any joint is destroyed, so a ForgetJoint call arriving meanwhile
    // cannot disturb the loop, and the pin keeps no freed joint.
    going.swap(joints);
    if (!myLevel) return;
    for (b2Joint* joint : going) myLevel->DestroyJoint(joint);
}

void CUserPin::ForgetJoint(const b2Joint* joint)
{
    // Only addresses are compared; the joint itself is not read.
    joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
}

void CUserPin::FollowBody()
{
    // IsAt, CountPinsNear and new joints use the stored position, so it has to be refreshed after
    // the anchor has moved.
    position = GetWorldPosition();
    CenterSpriteOn(sprite.Get(), position);
}

void CUserPin::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        std::string file = GAME_PIN_SPRITE;
        // Writing stores the standard sprite and the current option value, not this pin's own
        // picture and radius.
        float written = Gameplay().userPinInGameRadius;
        kest::XmlSerializeAttribute(context, file, "gfx_file");
        kest::XmlSerializeAttribute(context, removeable, "removeable");
        kest::XmlWriteChild(context, position, "Position");
        kest::XmlWriteChild(context, written, "Radius");
        return;
    }
    std::string file = GAME_PIN_SPRITE;
    kest::XmlSerializeAttribute(context, file, "gfx_file");
    kest::XmlSerializeAttribute(context, removeable, "removeable");
    kest::XmlReadChild(context, position, "Position");
    // The radius is always the option's value when the pin was made.
    file = DataFileNameOr(file, GAME_PIN_SPRITE, "CUserPin::Serialize()");
    sprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    anchorBody = nullptr;
    joinedBodies.clear();
    CenterSpriteOn(sprite.Get(), position);
    placed = false;
}

// --- the list -----------------------------------------------------------------------

CUserPins::~CUserPins() { Clear(); }

CUserPin* CUserPins::AddPin(CUserPin* pin)
{
    // The list takes ownership here; a null pin is not stored and is handed back as null.
    if (pin) myPins.emplace_back(pin);
    return pin;
}

CUserPin* CUserPins::AddPin(const CVector2<float>& point, const kest::CSpritePtr& sprite)
{
    CUserPin* pin = new CUserPin(myLevel);
    pin->SetPosition(point, sprite);
    return AddPin(pin);
}

CUserPin* CUserPins::AddPinOnBody(const CVector2<float>& point, b2Body* body, const kest::CSpritePtr& sprite)
{
    CUserPin* pin = new CUserPin(myLevel);
    pin->PlaceOnBody(body, point, sprite);
    return AddPin(pin);
}

CUserPin* CUserPins::FindPinAt(const CVector2<float>& point, float extra) const
{
    for (const auto& pin : myPins)
        if (pin->IsAt(point, extra)) return pin.get();
    return nullptr;
}

// The limit is a squared distance: 4 counts pins up to 2 units away, the edge included.
int CUserPins::CountPinsNear(const CVector2<float>& point, float limit) const
{
    int count = 0;
    for (const auto& pin : myPins)
        if ((point - pin->position).LengthSquared() <= limit) ++count;
    return count;
}

bool CUserPins::IsAnyPinInside(const std::vector<CVector2<float> >& closedOutline) const
{
    const COutlineBounds bounds = GetOutlineBounds(closedOutline);
    for (const auto& pin : myPins)
        if (IsPointInsideOutline(pin->GetWorldPosition(), closedOutline, bounds)) return true;
    return false;
}

void CUserPins::AttachBody(b2Body* body)
{
    if (!body) return;
    std::vector<CUserPin*> on;
    // Pins without an anchor are left out. A pin anchored on this very body may be listed, but its
    // own AttachBody turns it away.
    for (const auto& pin : myPins)
        if (pin->anchorBody && DistanceToBody(pin->GetWorldPosition(), body) < pin->radius) on.push_back(pin.get());
    for (CUserPin* pin : on) pin->AttachBody(body);
}

void CUserPins::AnchorUnplacedPins()
{
    b2World* world = myLevel ? myLevel->GetWorld() : nullptr;
    if (!world) return;
    const float buffer = Gameplay().normalPinBuffer;
    for (const auto& pin : myPins) {
        if (pin->placed) continue;
        const std::vector<b2Body*> under = GetBodiesAtOrNear(pin->position, *world, true, buffer);
        // The first body found becomes the anchor, or the ground when there is none. The empty
        // sprite gives the pin the standard picture.
        pin->PlaceOnBody(under.empty() ? myLevel->GetGroundBody() : under.front(), pin->position, kest::CSpritePtr());
        pin->placed = true;
    }
}

bool CUserPins::RemovePinAt(const CVector2<float>& point, bool anyPin)
{
    for (size_t i = 0; i < myPins.size(); ++i) {
        if ((!anyPin && !myPins[i]->removeable) || !myPins[i]->IsAt(point, 0)) continue;
        // The pin is taken out before its slot is overwritten, and lives until the return, after
        // its joints are gone.
        std::unique_ptr<CUserPin> pin = std::move(myPins[i]);
        EraseSwap(myPins, i);
        DestroyJoints(pin.get());
        return true;
    }
    return false;
}

void CUserPins::DestroyJoints(CUserPin* pin)
{
    if (pin) pin->DestroyJoints();
}

// Pins that merely join the body let go of it, while pins anchored on it are rebuilt on another
// body they hold. For a pin on X with joints X-P and X-Q, P becomes the new anchor and a joint P-Q
// is made.
void CUserPins::OnBodyGone(b2Body* body)
{
    if (!body) return;
    // Kept apart from myPins because the rebuilt pins are added there during the second loop.
    std::vector<std::unique_ptr<CUserPin> > aside;
    for (size_t i = 0; i < myPins.size();) {
        if (myPins[i]->anchorBody == body) {
            aside.push_back(std::move(myPins[i]));
            EraseSwap(myPins, i);
        } else {
            myPins[i]->ForgetBody(body);
            ++i;
        }
    }
    for (std::unique_ptr<CUserPin>& old : aside) {
        b2Body* other = nullptr;
        for (b2Joint* joint : old->joints) {
            if (joint->GetBodyB() != body) {
                other = joint->GetBodyB();
                break;
            }
            if (joint->GetBodyA() != body) {
                other = joint->GetBodyA();
                break;
            }
        }
        // A pin that held nothing but the lost body has nowhere to go and is not rebuilt.
        if (!other) continue;
        // Read from the old anchor's transform, so the body must not have been freed yet.
        const CVector2<float> at = old->GetWorldPosition();
        CUserPin* moved = AddPinOnBody(at, other, old->sprite);
        moved->removeable = old->removeable;
        moved->fromWallPin = old->fromWallPin;
        // The old joints are only read here. They and the old no-collision records last until the
        // function ends, so the new records are made before the old counts drop.
        for (b2Joint* joint : old->joints)
            for (b2Body* end : {joint->GetBodyA(), joint->GetBodyB()})
                if (end != body && end != other &&
                    std::find(moved->joinedBodies.begin(), moved->joinedBodies.end(), end) ==
                        moved->joinedBodies.end() &&
                    moved->AddJoint(other, end, at))
                    moved->RegisterBody(end);
    }
    // The pins set aside go here, with the joints they still hold.
}

void CUserPins::FollowBodies()
{
    for (const auto& pin : myPins) pin->FollowBody();
}

void CUserPins::ForgetJoint(const b2Joint* joint)
{
    for (const auto& pin : myPins) pin->ForgetJoint(joint);
}

} // namespace quillo
