/*
 * Loads, saves and places the stars, and estimates how strongly recent drawings near the ball are
 * lifting it. For a star, reading ends in PlaceSprite, which needs the camera to turn the physics
 * position into pixels. For the tracker, Step stores the ball's position and OnObjectDrawn
 * measures each drawing against the last one stored. Every 60th step Analyse turns both into a new
 * lift count and streak, then opens a fresh window.
 */
#include "quillo_full/world/objects/collectable.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/utils/filenames.h"

#include <algorithm>

namespace quillo {

namespace {
ICollectableListener* theCollectableListener = nullptr;
}

void SetCollectableListener(ICollectableListener* listener) { theCollectableListener = listener; }
ICollectableListener* GetCollectableListener() { return theCollectableListener; }

void CCollectable::PlaceSprite()
{
    if (!sprite.Get()) return;
    const CVector2<int> at = CCamera::GetSingletonPtr()->PhysicsToWorld(position);
    sprite->SetCenterPosition(at.x, at.y);
}

void CCollectable::Serialize(kest::CXmlSerializeContext& context)
{
    std::string file = sprite.Get() ? sprite->GetName() : std::string();
    kest::XmlSerializeAttribute(context, file, "gfx_file");
    kest::XmlSerialize(context, position, "Position");
    kest::XmlSerialize(context, radius, "Radius");
    if (!context.IsReading()) return;
    if (!file.empty()) file = DataFileNameOr(file, STAR_SPRITE, "CCollectable::Serialize()");
    sprite = kest::CSpritePtr(file.empty() ? nullptr : kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    PlaceSprite();
    id = -1;
    collected = false;
}

void CBallTracker::Reset()
{
    myStepCounter = 0;
    myLastPosition = CVector2<float>(0, 0);
    myVerticalTravel = 0;
    myDrawnObjects.clear();
    // y grows downwards, so the lowest point has the greatest y. Both extremes start at the far
    // opposite end, which lets the first position replace them.
    myLowestPoint = CVector2<float>(0, -1000);
    myHighestPoint = CVector2<float>(0, 1000);
    myLiftCount = 0;
    myStreak = 0;
}

void CBallTracker::AddPosition(const CVector2<float>& p)
{
    if (p.y > myLowestPoint.y) myLowestPoint = p;
    if (p.y < myHighestPoint.y) myHighestPoint = p;
    // The differences add up to the end y minus the starting y, so a ball that rises and falls
    // back counts as no travel.
    myVerticalTravel += p.y - myLastPosition.y;
    myLastPosition = p;
}

void CBallTracker::Step(const CVector2<float>& ballPosition)
{
    AddPosition(ballPosition);
    ++myStepCounter;
    if (myStepCounter % 60 == 0) Analyse();
}

void CBallTracker::OnObjectDrawn(int kind, const CVector2<float>& position)
{
    myDrawnObjects.push_back(CDrawnObject{kind, myStepCounter, (position - myLastPosition).Length()});
}

void CBallTracker::Analyse()
{
    const float span = (myLowestPoint - myHighestPoint).Length();
    const bool rising = myVerticalTravel < 0;

    float score = 0;
    for (auto it = myDrawnObjects.rbegin(); it != myDrawnObjects.rend(); ++it) {
        // Drawings are appended in step order, so the first one older than 300 steps ends the
        // search.
        if (it->step < myStepCounter - 300) break;
        if (it->distance < 20) {
            // A drawing 5 units away gives h = 0.75 and adds 0.75 + 0.5625 = 1.3125. The most one
            // drawing can add is 2, so passing 7.5 takes at least four.
            const float h = (20 - it->distance) / 20;
            score += h + h * h;
        }
    }
    const float threshold = myLiftCount <= 1 ? 7.5f : 5.0f;
    const bool above = score > threshold;

    if (score > 20)
        ++myStreak;
    else
        myStreak = std::max(0, myStreak - 1);

    bool grew = false;
    if (rising) {
        if (above) {
            myLiftCount += score > 12 ? 2 : 1;
            grew = true;
        }
    } else if (myStreak >= 3 && score > 20) {
        // Without a rise the score is scaled by the window's span: 0.5 and 24 give 12, which adds
        // one, while 0.5 and 30 give 15, which adds two.
        const float v = std::min(std::max(span, 0.01f), 0.99f) * score;
        if (v > 10) {
            myLiftCount += v > 12 ? 2 : 1;
            grew = true;
        }
    }
    if (!grew) myLiftCount = std::max(0, myLiftCount - 1);

    myLowestPoint = CVector2<float>(0, -1000);
    myHighestPoint = CVector2<float>(0, 1000);
    myVerticalTravel = 0;
}

} // namespace quillo
