// The level world's ropes: a rope along a stroke, named, skinned with its
// pictures and held by the pins at its ends.
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace {

const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }

float StrokeLength(const std::vector<CVector2<float> >& points)
{
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).Length();
    return length;
}

// A rope drawn from pin to pin is laid in whole pieces along the stroke's
// length, but at least a fiftieth longer than the span, on a circular arc
// that sags between the pins (its equal chords are the pieces). Laid along a
// straight stroke, pieces cut where the last falls short left it shorter
// than the span: the pins pulled it straighter than straight, every step,
// and it never came to rest.
std::vector<CVector2<float> > HangingRope(const CVector2<float>& from, const CVector2<float>& to, float drawn,
                                          float piece, float* pieceLength)
{
    const CVector2<float> span = to - from;
    const float d = span.Length();
    const float length = std::min(std::max(drawn, 1.02f * d), 1.5f * d);
    const int n = std::max(2, static_cast<int>(std::lround(length / (piece > 0 ? piece : 1.0f))));
    const float chord = length / n;
    // A hair short of the chord: the pieces are laid along the points by
    // length, and a piece a rounding longer than its chord would aim at the
    // point after next.
    *pieceLength = chord * 0.9999f;
    if (!(d > 0)) return {from, to};
    // The arc's half angle t: a chord of t / n over one of t is chord / d.
    float low = 1e-4f, high = 3.1f;
    for (int i = 0; i < 60; ++i) {
        const float t = 0.5f * (low + high);
        if (std::sin(t / n) / std::sin(t) < chord / d)
            low = t;
        else
            high = t;
    }
    const float t = 0.5f * (low + high);
    const float radius = d / (2 * std::sin(t));
    // Downwards (y grows down) across the span: the side the rope sags to.
    CVector2<float> down(-span.y / d, span.x / d);
    if (down.y < 0) down = CVector2<float>(-down.x, -down.y);
    const CVector2<float> centre = 0.5f * (from + to) - radius * std::cos(t) * down;
    const CVector2<float> u = (from - centre) * (1.0f / radius);
    const auto on = [&](float a) {
        return centre + radius * CVector2<float>(u.x * std::cos(a) - u.y * std::sin(a),
                                                 u.x * std::sin(a) + u.y * std::cos(a));
    };
    // From the first pin round the arc's low side to the other: the turn
    // that ends there.
    const float sign = (on(2 * t) - to).LengthSquared() < (on(-2 * t) - to).LengthSquared() ? 1.0f : -1.0f;
    std::vector<CVector2<float> > points;
    for (int k = 0; k <= n; ++k) points.push_back(on(sign * 2 * t * k / n));
    points.back() = to;
    return points;
}

} // namespace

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
    std::vector<b2Body*> pieces;
    CUserPin* first = myUserPins && !points.empty() ? myUserPins->FindPinAt(points.front() + position, 0) : nullptr;
    CUserPin* last = myUserPins && !points.empty() ? myUserPins->FindPinAt(points.back() + position, 0) : nullptr;
    if (first && last && first != last) {
        float pieceLength = 0;
        const std::vector<CVector2<float> > hanging =
            HangingRope(first->GetWorldPosition() - position, last->GetWorldPosition() - position, StrokeLength(points),
                        Gameplay().ropeExtents.x, &pieceLength);
        pieces = CreateRopePieces(position, hanging, -3, pieceLength);
    } else {
        pieces = CreateRopePieces(position, points, -3);
    }
    if (pieces.empty()) return pieces;
    SkinRope(pieces, color, id);
    if (first) first->AttachBody(pieces.front());
    if (last) last->AttachBody(pieces.back());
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
