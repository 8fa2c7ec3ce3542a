/*
 * Keeps the sprites of a physics body in step with it, and converts its drawings between the frame
 * the body was made in, fixed by myReferenceCenter, and the place it has now. Update stores
 * position and angle, then UpdateSprites places the sprites from them, or stretches them along the
 * rope when the body is an unbroken link. mySprites and myInitialAngles run in parallel with the
 * main sprite at index 0, so they must grow and shrink together. Rope neighbours reach one another
 * through the bridge in the body's user data. Free functions stretch and fade sprites and queue
 * debug outlines.
 */
#include "quillo_full/world/bridge/graphicsbridge.h"

#include "quillo_full/world/model/collisionlistener.h"

#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spriterelease.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/base/options/globaloptions.h"

#include <cmath>

namespace quillo {

using kest::CSprite;

namespace {

constexpr unsigned WIREFRAME_DELAY_MS = 500;
constexpr unsigned FADE_MS = 1000;
// Must stay above FADE_MS: the extra 150 ms let the fade finish before the sprite is killed.
constexpr int FADE_KILL_MS = 1150;
constexpr float ROPE_STRETCH_MARGIN = 5.0f;
constexpr unsigned FLASH_MS = 1500;
constexpr int FLASH_KILL_MS = 1650;
const char DASHED_BRUSH_FILE[] = "data/gfx/dashed_brush.xml";
const char DASHED_DOUBLE_BRUSH_FILE[] = "data/gfx/dashed_double_brush.xml";

unsigned Now() { return kest::CGlobalAppTimer::GetSingletonPtr()->GetTime(); }

// Screen pixels of a physics point, not truncated.
CVector2<float> PhysicsToScreen(const b2Vec2& p)
{
    return CCamera::GetSingletonPtr()->PhysicsToPixels(CVector2<float>(p.x, p.y));
}

CVector2<int> PhysicsToWorld(const CVector2<float>& p) { return CCamera::GetSingletonPtr()->PhysicsToWorld(p); }

// The body lost the joint that held it to a neighbouring link (it broke,
// or was taken away with its pin).
bool HasLostLinkJoint(const b2Body* body, const b2Body* neighbour)
{
    // A missing neighbour counts as nothing lost, so the end link of a rope is judged by its one
    // existing side.
    if (!body || !neighbour) return false;
    for (const b2JointEdge* edge = const_cast<b2Body*>(body)->GetJointList(); edge; edge = edge->next)
        if (edge->other == neighbour) return false;
    return true;
}

// True when the joint to either neighbour is gone. The links stay recorded after a break, which is
// how a broken rope differs from a body that never had neighbours.
bool IsRopeBroken(const b2Body* body)
{
    const CQuilloGraphicsBridge* bridge = GetBridge(body);
    if (!bridge) return false;
    return HasLostLinkJoint(body, bridge->GetNextLink()) || HasLostLinkJoint(body, bridge->GetPreviousLink());
}

void QueuePolyline(const std::vector<CVector2<int> >& points, const kest::CColor<unsigned char>& color)
{
    if (points.empty()) return;
    kest::impl::CGlobalRenderer* globals = kest::impl::GetRendererGlobals();
    kest::CDebugLines* lines = globals ? globals->GetDebugLines() : nullptr;
    // Without a running renderer the outline is dropped, so callers need no check of their own.
    if (!lines) return;
    kest::CDebugLines::CEntry entry;
    entry.points = points;
    entry.color = color;
    lines->AddPolyline(entry);
}

} // namespace

// --- life ------------------------------------------------------------------------------

CQuilloGraphicsBridge::CQuilloGraphicsBridge(const SpritePtr& mainSprite)
    : myCreationTime(Now()), mySprites(1, mainSprite), mySpriteColor(255, 255, 255, 255), myInitialAngles(1, 0.0f)
{
    // Taken once here, before the body moves: the drawings stay in this frame, and later
    // placements are measured against this point.
    if (mainSprite.IsValid()) myReferenceCenter = mainSprite->GetCenterPosition();
}

CQuilloGraphicsBridge::~CQuilloGraphicsBridge()
{
    // Reads the neighbour's user data, so a recorded neighbour must still be a live body here. The
    // comparison with myBody leaves a neighbour alone when it has since been linked to another
    // body.
    if (CQuilloGraphicsBridge* next = GetBridge(myNextLink))
        if (next->GetPreviousLink() == myBody) next->myPreviousLink = nullptr;
    if (CQuilloGraphicsBridge* previous = GetBridge(myPreviousLink))
        if (previous->GetNextLink() == myBody) previous->myNextLink = nullptr;
    myDrawingData.reset();
    myCollisionListener.reset();
    if (myFadeOutOnDelete)
        for (const SpritePtr& sprite : mySprites) FadeOutSprite(sprite);
}

void CQuilloGraphicsBridge::SetBody(b2Body* body)
{
    myBody = body;
    if (myCollisionListener) myCollisionListener->SetBody(body);
}

void CQuilloGraphicsBridge::SetCollisionListener(ICollisionListener* listener)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the listener and keep a
    // dangling pointer.
    if (listener == myCollisionListener.get()) return;
    myCollisionListener.reset(listener);
    if (listener && myBody) listener->SetBody(myBody);
}

void CQuilloGraphicsBridge::SetResetState(CResetState* state)
{
    if (state != myResetState.get()) myResetState.reset(state);
}

void CQuilloGraphicsBridge::SetNextLink(b2Body* body)
{
    myNextLink = body;
    // The flag is never cleared with the link: UpdateSprites still needs it to undo the stretch
    // after both neighbours are gone. IsRopeLink() tells the present state, the flag the past one.
    if (body) myIsRopeLink = true;
}

void CQuilloGraphicsBridge::SetPreviousLink(b2Body* body)
{
    myPreviousLink = body;
    if (body) myIsRopeLink = true;
}

// --- placement ---------------------------------------------------------------------------

void CQuilloGraphicsBridge::Update(const CVector2<float>& position, float angle, const CVector2<float>& third)
{
    const SpritePtr main = GetMainSprite();
    // Drawn before the early return below, because queued lines last one frame and a resting body
    // must be outlined again on each call.
    if (main.IsValid() && myBody && CGlobalOptions::GetSingletonPtr()->myDebug->physicsShowWireframeCollisions &&
        Now() - myCreationTime > WIREFRAME_DELAY_MS)
        DrawBodyOutlines(myBody, kest::CColor<unsigned char>(255, 255, 255, 255));

    // myHasUpdated lets the first call through even when the body sits at (0, 0) with angle 0, the
    // same as the initial values. A change in third alone does not cause an update.
    if (myHasUpdated && position.x == myBodyPosition.x && position.y == myBodyPosition.y && angle == myBodyAngle)
        return;
    myHasUpdated = true;
    myBodyPosition = position;
    myBodyAngle = angle;
    myUpdateVector = third;
    UpdateSprites();
}

void CQuilloGraphicsBridge::UpdateSprites()
{
    const CVector2<int> screen = PhysicsToWorld(myBodyPosition);
    if (mySprites.empty() || mySprites[0].IsNull()) return;

    if (IsRopeLink()) {
        // The last link has no next one, so its own body stands in and the second check merely
        // repeats the first.
        b2Body* start = myNextLink ? myNextLink : myBody;
        // Both ends of the span must hold. In a rope A-B-C-D with the joint C-D broken, C and D
        // count as broken, and B, which would stretch to C, is drawn unstretched too; A still
        // stretches to B.
        if (myBody && !IsRopeBroken(myBody) && !IsRopeBroken(start)) {
            const GameplayOptions& options = *CGlobalOptions::GetSingletonPtr()->myGameplay;
            const float h = options.ropeExtents.x * 0.5f;
            const float o = options.ropeOverlap;
            // The sprite runs from this link's far end to the near end of the next link, hiding
            // the gap when the rope bends. With length 2 and overlap 0.1, h is 1: it goes from x =
            // -1.1 on this body to x = -1 on the next, or to x = 1 on this body at the end of the
            // rope.
            const b2Vec2 from = myNextLink ? myNextLink->GetWorldPoint(b2Vec2(-h, 0))
                                           : myBody->GetWorldPoint(b2Vec2(h, 0));
            const b2Vec2 to = myBody->GetWorldPoint(b2Vec2(-(h + o), 0));
            for (const SpritePtr& sprite : mySprites)
                if (sprite.IsValid())
                    StretchSpriteBetween(sprite.Get(), PhysicsToScreen(from), PhysicsToScreen(to), ROPE_STRETCH_MARGIN);
            return;
        }
        // A broken link, or one without a body, drops its scale and goes on to be placed like an
        // ordinary body.
        for (const SpritePtr& sprite : mySprites)
            if (sprite.IsValid()) sprite->SetScale(1.0f, 1.0f);
    }

    // Reached also by a former link whose neighbours have cleared their pointers, for which the
    // block above no longer runs.
    if (myIsRopeLink) mySprites[0]->SetScale(1.0f, 1.0f);
    for (size_t i = 0; i < mySprites.size(); ++i) {
        if (mySprites[i].IsNull()) continue;
        // A stroke added while the body stood at 0.5 has initial angle 0.5, so it is shown
        // unturned then and turned by 0.25 once the body reaches 0.75.
        mySprites[i]->SetAngle(myBodyAngle - myInitialAngles[i]);
        // One position serves all sprites because AddSprite gave the later ones a rotation centre
        // at the main sprite's centre.
        mySprites[i]->SetCenterPosition(screen.x, screen.y);
    }
}

void CQuilloGraphicsBridge::AddSprite(const SpritePtr& sprite, float initialAngle)
{
    const size_t n = mySprites.size();
    mySprites.push_back(sprite);
    const SpritePtr main = mySprites[0];
    if (sprite.IsValid() && main.IsValid()) {
        // The main centre measured from the sprite's own corner: with the centre at (100, 80) and
        // the corner at (70, 60) the centre point is (30, 20). The sprite must therefore already
        // lie where it belongs relative to the main one. Adding 0.5 rounds positive offsets to the
        // nearest pixel.
        const CVector2<float> m = main->GetCenterPosition();
        sprite->SetCenterPoint(static_cast<int>(m.x - static_cast<float>(sprite->GetX()) + 0.5f),
                               static_cast<int>(m.y - static_cast<float>(sprite->GetY()) + 0.5f));
    }
    myInitialAngles.resize(n + 1);
    myInitialAngles[n] = initialAngle;
}

void CQuilloGraphicsBridge::SetInitialAngle(size_t index, float angle)
{
    if (index < myInitialAngles.size()) myInitialAngles[index] = angle;
}

void CQuilloGraphicsBridge::PlaceLikeMainSprite(const SpritePtr& sprite)
{
    if (sprite.IsNull() || mySprites.empty() || mySprites[0].IsNull()) return;
    CSprite* main = mySprites[0].Get();
    const kest::CRect<int> rect = main->GetRect();
    // An empty rectangle would divide by zero below.
    if (rect.w <= 0 || rect.h <= 0) return;
    const kest::CSpriteCenter* centre = main->GetCenterPoint();
    const CVector2<float> c = centre ? CVector2<float>(centre->centerX, centre->centerY)
                                     : CVector2<float>(rect.w * 0.5f, rect.h * 0.5f);
    // The centre is carried over as a fraction of the size: a main sprite of 200 x 100 with centre
    // (50, 50) gives (0.25, 0.5), which puts the centre of an 80 x 40 sprite at (20, 20).
    const CVector2<float> relative(c.x / static_cast<float>(rect.w), c.y / static_cast<float>(rect.h));
    const kest::CRect<int> own = sprite->GetRect();
    sprite->SetCenterPoint(static_cast<int>(relative.x * static_cast<float>(own.w)),
                           static_cast<int>(relative.y * static_cast<float>(own.h)));
    sprite->SetAngle(myBodyAngle);
    const CVector2<int> screen = PhysicsToWorld(myBodyPosition);
    sprite->SetCenterPosition(screen.x, screen.y);
}

void CQuilloGraphicsBridge::SetHighlightSprite(const SpritePtr& sprite)
{
    // An empty highlight was never appended, so there is nothing to take out.
    if (myHighlight.IsValid()) {
        for (size_t i = 0; i < mySprites.size();) {
            if (mySprites[i] == myHighlight) {
                // The last entry fills the gap in both lists, and the index stays put so that the
                // moved entry is checked as well. The order of later sprites may change.
                mySprites[i] = mySprites.back();
                myInitialAngles[i] = myInitialAngles.back();
                mySprites.pop_back();
                myInitialAngles.pop_back();
            } else {
                ++i;
            }
        }
    }
    myHighlight = sprite;
    if (myHighlight.IsValid()) {
        AddSprite(myHighlight, 0.0f);
        // Placed at once, since Update skips a body at rest and would leave the new sprite
        // unplaced.
        UpdateSprites();
    }
}

void CQuilloGraphicsBridge::SetSelectionHighlight(int mode)
{
    kest::CLog::GetSingletonPtr()->Debug() << "SetSelectionHighlight: " << mode << std::endl;
    const SpritePtr main = GetMainSprite();
    if (mode == 0) {
        SetHighlightSprite(SpritePtr());
        if (main.IsValid()) main->PlayAnimation("default");
        return;
    }
    if (mode != 1 && mode != 2) return;
    if (main.IsNull()) return;
    // Without drawings there is no stroke to outline: mode 1 falls back on the sprite's own
    // animation and mode 2 does nothing.
    if (!myDrawingData) {
        if (mode == 1) main->PlayAnimation("highlight");
        return;
    }

    kest::CBrush brush;
    LoadBrushFile(brush, myObjectType == OBJECT_HOLLOW ? DASHED_DOUBLE_BRUSH_FILE : DASHED_BRUSH_FILE);
    // Only the first drawing of a collection is outlined. This points into the stored data, not at
    // a copy.
    CQuilloDrawingData* outlined =
        myDrawingData->myDrawings.empty() ? myDrawingData.get() : myDrawingData->myDrawings.front();
    const kest::CRect<int> r = main->GetRect();
    // Takes the sprite's present place back to the frame of the stored points. If the centre went
    // from (80, 60) to (130, 70), the shift is (-50, -10), and a rectangle at (100, 50) of 60 x 40
    // gives the bounds (55, 45) to (105, 75).
    const CVector2<float> shift = myReferenceCenter - main->GetCenterPosition();
    const std::vector<CVector2<float> > bounds = {
        CVector2<float>(static_cast<float>(r.x + 5), static_cast<float>(r.y + 5)) + shift,
        CVector2<float>(static_cast<float>(r.x + r.w - 5), static_cast<float>(r.y + r.h - 5)) + shift};
    // The outline runs one way round whatever way the stroke was drawn.
    std::vector<CVector2<float> >& points = outlined->myPoints;
    // Sums twice the signed area, closing the stroke from its last point to its first. The corners
    // (0,0), (10,0), (10,10), (0,10) sum to 200 and are kept; the opposite order gives -200 and is
    // reversed, as is a zero area.
    float area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CVector2<float>& a = points[i];
        const CVector2<float>& b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (!(area * 0.5f > 0)) ReverseDrawingPoints(outlined);

    const Color grey(45, 45, 45, 255);
    const int radius = static_cast<int>(brush.GetRadius());
    SpritePtr outline(CreateCanvasSprite(bounds, brush, grey, radius, 1.0f));
    if (outline.IsNull()) return;
    StampPolyline(outlined->myPoints, std::vector<CVector2<float> >(), brush, grey, radius, outline.Get());
    PlaceLikeMainSprite(outline);
    if (mode == 1) {
        SetHighlightSprite(outline);
        return;
    }
    // The flash is not added to mySprites, so it stays where it was placed even if the body moves
    // on.
    new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(outline.Get(), 0, 1), FLASH_MS, "t", true);
    kest::KillSpriteAfter(outline, FLASH_KILL_MS);
}

void CQuilloGraphicsBridge::SetSpriteColor(const Color& color)
{
    // Kept even when no sprite has an image yet, as Serialize writes it. Sprites added later are
    // not tinted until this is called again.
    mySpriteColor = Color(color.r, color.g, color.b, color.a);
    for (const SpritePtr& sprite : mySprites)
        if (sprite.IsValid() && sprite->GetImage())
            sprite->GetImage()->SetAttribute(kest::PIXEL_ATTRIBUTE_TINT, kest::CAnyContainer(mySpriteColor));
}

// --- drawings --------------------------------------------------------------------------

void CQuilloGraphicsBridge::AddDrawingData(CQuilloDrawingData* drawing)
{
    if (!drawing) return;
    if (!myDrawingData) myDrawingData.reset(new CQuilloDrawingDataCollection);
    const SpritePtr main = GetMainSprite();
    if (main.IsValid()) {
        // The inverse of the body's movement, in this order: the move brings the main centre onto
        // the reference centre, and only then is that the right point to turn back about. With the
        // reference at (100, 100), the sprite at (160, 100) and a turn of 0.5, the stroke moves by
        // (-60, 0) and turns by -0.5.
        drawing->MoveBy(myReferenceCenter - main->GetCenterPosition());
        if (main->GetRotation() != 0.0f)
            drawing->RotateAround(-(myBodyAngle - myInitialAngles[0]), myReferenceCenter);
    }
    myDrawingData->AddDrawingData(drawing);
}

CQuilloDrawingDataCollection* CQuilloGraphicsBridge::GetDrawingData()
{
    if (!myDrawingData) return nullptr;
    const SpritePtr main = GetMainSprite();
    if (main.IsValid()) {
        // Holds the same move and turn back that AddDrawingData applies to a new stroke, while the
        // stored points stay as they are. It describes this moment only, so call again after the
        // body has moved.
        DrawingTransform* transform = new DrawingTransform;
        transform->angle = -(myBodyAngle - myInitialAngles[0]);
        transform->centre = myReferenceCenter;
        transform->offset = myReferenceCenter - main->GetCenterPosition();
        myDrawingData->SetTransform(transform);
    }
    return myDrawingData.get();
}

CQuilloDrawingDataCollection* CQuilloGraphicsBridge::GetPlacedDrawingData() const
{
    if (!myDrawingData) return nullptr;
    CQuilloDrawingDataCollection* copy = new CQuilloDrawingDataCollection(*myDrawingData);
    // The drawings' least corner less 5 pixels is matched to the least corner of the sprites: a
    // minimum of (25, 35) gives p = (20, 30), and with sprites starting at (120, 80) the copy
    // moves by (100, 50).
    const CVector2<float> p = copy->GetMinPoint() - CVector2<float>(5, 5);
    const SpritePtr main = GetMainSprite();
    CVector2<float> s;
    if (main.IsValid()) s = CVector2<float>(static_cast<float>(main->GetX()), static_cast<float>(main->GetY()));
    for (const SpritePtr& sprite : mySprites) {
        if (sprite.IsNull()) continue;
        s.x = std::min(s.x, static_cast<float>(sprite->GetX()));
        s.y = std::min(s.y, static_cast<float>(sprite->GetY()));
    }
    copy->MoveBy(s - p);
    // Turned after the move, because the main sprite's centre is a point in the present frame.
    if (myBodyAngle != 0.0f && main.IsValid())
        copy->RotateAround(myBodyAngle - myInitialAngles[0], main->GetCenterPosition());
    return copy;
}

// --- free helpers ----------------------------------------------------------------------

void StretchSpriteBetween(CSprite* sprite, const CVector2<float>& p1, const CVector2<float>& p2, float margin)
{
    if (!sprite) return;
    // Converting a non-finite or huge float to int is undefined, so bad points stop here and
    // overlong spans at the length check below.
    for (float v : {p1.x, p1.y, p2.x, p2.y, margin})
        if (!std::isfinite(v)) return;
    const CVector2<float> d = p2 - p1;
    const CVector2<float> middle(p1.x + d.x * 0.5f, p1.y + d.y * 0.5f);
    const float length = std::sqrt(d.x * d.x + d.y * d.y) + margin;
    if (!(length < 1e6f)) return;
    // From (0, 0) to (30, 40) with margin 5 the length is 55 and the width 56; the sprite is
    // centred at (15, 20) and turned by about 0.927.
    sprite->SetSize(static_cast<int>(length + 1.0f), sprite->GetRect().h);
    const float n = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding points have no direction; the angle is then 0 instead of a division by zero.
    sprite->SetAngle(n > 0 ? std::atan2(d.y / n, d.x / n) : 0.0f);
    sprite->SetCenterPosition(middle);
}

void FadeOutSprite(kest::CSmartPtr<CSprite> sprite)
{
    if (sprite.IsNull()) return;
    new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(sprite.Get(), 0, 1), FADE_MS, "t", true);
    kest::KillSpriteAfter(sprite, FADE_KILL_MS);
}

void DrawShapeOutline(const b2Fixture* fixture, const kest::CColor<unsigned char>& color)
{
    if (!fixture) return;
    const b2Body* body = fixture->GetBody();
    const b2Transform& transform = body->GetTransform();
    std::vector<CVector2<int> > points;
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 centre = b2Mul(transform, circle->m_p);
        for (int k = 0; k < 16; ++k) {
            // A sixteenth of a full turn per step, so the 16 points go once round the circle.
            const float a = static_cast<float>(k) * 0.3926991f;
            points.push_back(PhysicsToWorld(CVector2<float>(centre.x + circle->m_radius * std::cos(a),
                                                            centre.y + circle->m_radius * std::sin(a))));
        }
    } else if (shape->GetType() == b2Shape::e_polygon) {
        const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape);
        for (int i = 0; i < polygon->m_count; ++i) {
            const b2Vec2 p = b2Mul(transform, polygon->m_vertices[i]);
            points.push_back(PhysicsToWorld(CVector2<float>(p.x, p.y)));
        }
    }
    // Shapes other than circles and polygons add no points, and front() needs at least one.
    if (points.empty()) return;
    // Repeating the first point closes the outline: a box of four vertices is queued as five
    // points.
    points.push_back(points.front());
    QueuePolyline(points, color);
}

void DrawBodyOutlines(const b2Body* body, const kest::CColor<unsigned char>& color)
{
    if (!body) return;
    for (const b2Fixture* fixture = const_cast<b2Body*>(body)->GetFixtureList(); fixture; fixture = fixture->GetNext())
        DrawShapeOutline(fixture, color);
}

void DrawBoxOutline(const CVector2<float>& lower, const CVector2<float>& upper, const kest::CColor<unsigned char>& color)
{
    // The lower corner comes first and last, which closes the box.
    QueuePolyline({PhysicsToWorld(lower), PhysicsToWorld(CVector2<float>(upper.x, lower.y)), PhysicsToWorld(upper),
                   PhysicsToWorld(CVector2<float>(lower.x, upper.y)), PhysicsToWorld(lower)},
                  color);
}

void DrawPolylineOutline(const std::vector<CVector2<float> >& points, const kest::CColor<unsigned char>& color)
{
    std::vector<CVector2<int> > pixels;
    for (const CVector2<float>& p : points) pixels.push_back(PhysicsToWorld(p));
    QueuePolyline(pixels, color);
}

// --- factory -----------------------------------------------------------------------------

CQuilloGraphicsBridge* CQuilloGraphicsBridgeFactory::CreateBridge(b2Body* body,
                                                                  const CQuilloGraphicsBridge::SpritePtr& sprite)
{
    CQuilloGraphicsBridge* bridge = new CQuilloGraphicsBridge(sprite);
    bridge->SetObjectType(OBJECT_ORDINARY);
    // Binds one way only: the body's user data is not set here, and GetBridge finds the bridge
    // only once it is stored there.
    bridge->SetBody(body);
    return bridge;
}

kest::physics::IGraphicsBridge* CQuilloGraphicsBridgeFactory::CreateFromXml(kest::CXmlNode* element)
{
    (void)element;
    // The element is left unread; Serialize fills in the sprite and the rest, and SetBody must
    // follow once the body exists.
    return CreateBridge(nullptr);
}

} // namespace quillo
