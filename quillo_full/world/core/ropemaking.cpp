// The level world's ropes: a rope along a stroke, named, skinned with its
// pictures and held by the pins at its ends.
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"

namespace quillo {

// --- the level world's ropes --------------------------------------------------------------

int CPhysicsTask::AddRope(const CVector2<float>& position, float angle, const std::vector<CVector2<float> >& points,
                          const kest::CColor<unsigned char>& color, bool removeable)
{
    if (myImpl->IsOverloaded() || points.size() < 2) return 0;
    if (!myImpl->myEditorMode) myImpl->myScriptedEvents.OnDrawRope();
    myImpl->CreateRopeNamed(position, angle, points, color, removeable);
    UpdateUndoState();
    return 0;
}

std::vector<b2Body*> CPhysicsTask::CPhysicsTaskImpl::CreateRopeNamed(const CVector2<float>& position, float angle,
                                                                     const std::vector<CVector2<float> >& points,
                                                                     const kest::CColor<unsigned char>& color,
                                                                     bool removeable)
{
    return CreateRope(position, angle, points, color, NextRopeId(removeable));
}

std::string CPhysicsTask::CPhysicsTaskImpl::NextRopeId(bool removeable)
{
    // Ropes a level brought keep their numbers: a new rope never shares one.
    std::string id;
    do {
        ++myRopeCounter;
        id = (removeable ? "removeable_da_rope_" : "da_rope_") + std::to_string(myRopeCounter);
    } while (myOwner && (myOwner->FindBodyById("da_rope_" + std::to_string(myRopeCounter)) ||
                         myOwner->FindBodyById("removeable_da_rope_" + std::to_string(myRopeCounter))));
    return id;
}

std::string CPhysicsTask::CPhysicsTaskImpl::RopeIdFromFile(const std::string& id)
{
    if (id.find("da_rope") != std::string::npos) return id;
    return NextRopeId(id.find("removeable") != std::string::npos);
}

std::vector<b2Body*> CPhysicsTask::CPhysicsTaskImpl::CreateRope(const CVector2<float>& position, float angle,
                                                                const std::vector<CVector2<float> >& points,
                                                                const kest::CColor<unsigned char>& color,
                                                                const std::string& id)
{
    (void)angle;
    std::vector<b2Body*> pieces = CreateRopePieces(position, points, -3);
    if (pieces.empty()) return pieces;
    SkinRope(pieces, color, id);
    if (myUserPins && !points.empty()) {
        if (CUserPin* pin = myUserPins->FindPinAt(points.front() + position, 0)) pin->AttachBody(pieces.front());
        if (CUserPin* pin = myUserPins->FindPinAt(points.back() + position, 0)) pin->AttachBody(pieces.back());
    }
    return pieces;
}

void CPhysicsTask::CPhysicsTaskImpl::SkinRope(const std::vector<b2Body*>& pieces,
                                              const kest::CColor<unsigned char>& color, const std::string& id)
{
    // The strip a piece shows: its length on screen and a little to overlap.
    const int width = static_cast<int>(CCamera::GetSingletonPtr()->GetPixelsPerUnit().x *
                                           CGlobalOptions::GetSingletonPtr()->myGameplay->ropeExtents.x +
                                       0.5f) +
                      8;
    b2Body* previous = nullptr;
    for (b2Body* piece : pieces) {
        // Which picture a piece shows changes nothing a replay depends on.
        kest::CSpritePtr sprite(
            kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(RopePictureFile(kest::Random(1, ROPE_PICTURES))));
        if (sprite.Get()) {
            const kest::CRect<int> rect = sprite->GetRect();
            if (rect.w > width)
                sprite->SetImageRect(kest::CRect<int>(kest::Random(0, rect.w - width), 0, width, rect.h));
            else if (rect.w < width)
                sprite->SetSize(width, rect.h);
        }
        CQuilloGraphicsBridge* bridge = myBridgeFactory.CreateBridge(nullptr, sprite);
        bridge->SetSpriteColor(color);
        delete GetBridge(piece);
        piece->GetUserData().pointer = 0;
        // Ropes are saved as ropes, not body by body.
        bridge->SetSerializable(false);
        bridge->SetBody(piece);
        bridge->myName = id;
        bridge->SetPreviousLink(previous);
        bridge->SetObjectType(4);
        bridge->Update(CVector2<float>(piece->GetPosition().x, piece->GetPosition().y), piece->GetAngle(),
                       CVector2<float>(0, 0));
        if (CQuilloGraphicsBridge* before = GetBridge(previous)) before->SetNextLink(piece);
        piece->GetUserData().pointer = reinterpret_cast<uintptr_t>(bridge);
        previous = piece;
    }
}

} // namespace quillo
