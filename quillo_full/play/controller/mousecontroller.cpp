/*
 * Turns pointer presses, moves and releases into bodies, ropes, pins, erasures and ball kicks. A
 * left press opens a stroke, position changes feed the preview canvas and the point path together,
 * and the release gives the path to HandleMousePath, which tries a pin, then a rope, then an
 * ordinary body. A press while the ball is hovered goes to KickBall first, and the kick bar made
 * there holds off further kicks until Update has run it out. When the bar comes or goes, the hover
 * flag is cleared and the same position is sent through MouseMoveTo again, so that UpdateCursor
 * chooses the sign anew.
 */
#include "quillo_full/play/controller/mousecontroller.h"

#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spriterelease.h"
#include "kest/gfx/sprites/slider/slidersprite.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/math/math_utils.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/look/drawing/strokecanvas.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/play/stroke/strokebody.h"
#include "quillo_full/world/objects/levelobjects.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/core/playfront.h"

#include <cmath>
#include <string>

namespace quillo {

namespace {

// CURSOR_TOP is for popping a hover sign without naming it, since the sign pushed may be either
// the kick or the can't-kick one.
enum
{
    CURSOR_DRAW = CURSOR_DRAW_ICON,
    CURSOR_KICK = CURSOR_KICKBALL_ICON,
    CURSOR_CANT_KICK = CURSOR_CANTKICKBALL_ICON,
    CURSOR_HIDDEN = CURSOR_HIDDEN_CURSOR,
    CURSOR_TOP = CURSOR_ANYTHING
};
int CursorType() { return CMouseCursor::GetSingletonPtr()->GetCursorType(); }
void PushCursor(int type) { CMouseCursor::GetSingletonPtr()->PushCursor(type); }
void PopCursor(int type) { CMouseCursor::GetSingletonPtr()->PopCursor(type); }

// The pen cursor and the rope pieces take the ink with its first and third
// channels exchanged.
kest::CColor<unsigned char> RedAndBlueExchanged(const kest::CColor<unsigned char>& colour)
{
    return kest::CColor<unsigned char>(colour.b, colour.g, colour.r, colour.a);
}

void FadeTo(const kest::CSpritePtr& sprite, int alpha, unsigned ms)
{
    new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(sprite.Get(), alpha, 1), ms, "t", true);
}

} // namespace

// --- kick bar ----------------------------------------------------------------------------

CBallKickBar::CBallKickBar(unsigned durationMs)
    : myTimer(*kest::CSingleton<kest::CGlobalAppTimer>::GetSingletonPtr()), myDuration(durationMs)
{
    // With no file or no sprite the bar still works as a plain timer: Update counts the time
    // before it looks for a slider.
    const std::string file = "data/gfx/ballkick_bar.xml";
    if (!kest::FileExists(file)) return;
    mySprite = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file);
    if (mySprite.IsNull()) return;
    mySprite->SetUseCamera(false);
    mySprite->SetAlpha(0);
    FadeTo(mySprite, 255, FADE_MS);
}

CBallKickBar::~CBallKickBar() { mySprite = nullptr; }

void CBallKickBar::Update()
{
    // The cap makes a long pause count as 50 ms at most, so the bar cannot run out in one step
    // after a stall.
    myElapsed += std::min(myTimer.GetTime(), 50u);
    myTimer.Reset();
    kest::CSliderSprite* slider = dynamic_cast<kest::CSliderSprite*>(mySprite.Get());
    if (!slider) return;
    // The slider goes from 1 to 0: with a duration of 2000 and 500 elapsed it stands at 0.75. The
    // duration must not be zero here, which KickBall ensures by making no bar for a zero timeout.
    slider->SetValue(1.0f - static_cast<float>(std::min(myElapsed, myDuration)) / static_cast<float>(myDuration));
    // Capping the elapsed time at the duration keeps this unsigned subtraction from wrapping
    // round. With a duration of 2000 the fade-out starts once 1651 ms have elapsed; a bar of 349
    // ms or less starts it at its first update.
    const unsigned left = myDuration - std::min(myElapsed, myDuration);
    if (myFading || left > FADE_OUT_LEFT_MS) return;
    // The fade outlives the bar: the release keeps the sprite until it ends.
    myFading = true;
    FadeTo(mySprite, 0, FADE_MS);
    kest::KillSpriteAfter(mySprite, KILL_AFTER_MS);
}

// --- controller ------------------------------------------------------------------------

CMouseController::CMouseController(const CStrokeSettings& settings)
    : mySettings(settings), myCanvas(new CStrokeCanvas(true))
{
    PushCursor(CURSOR_DRAW);
}

CMouseController::~CMouseController() { PopCursor(CURSOR_DRAW); }

CVector2<int> CMouseController::Truncated() const
{
    return CVector2<int>(WholePixel(myPosition.x), WholePixel(myPosition.y));
}

// The argument is in world pixels, the space myPosition is kept in, and not in pixels of the
// visible window; the two differ once the view has moved.
CVector2<float> CMouseController::ToPhysics(const CVector2<int>& screen) const
{
    return mySettings.camera.WorldToPhysics(screen);
}

bool CMouseController::CustomCursorsInUse() const { return Gameplay().customCursorsInUse; }

// Both calls are virtual, so a derived controller's own clamping and move handling apply here too.
void CMouseController::MouseMoveTo(const CVector2<float>& position) { OnMouseMove(ClampToScreen(position)); }

// Outside a stroke the position passes through unchanged. For an unscaled view moved 300 pixels to
// the right, world x 1400 shows at 1100, is held at 1024 and comes back as 1324.
CVector2<float> CMouseController::ClampToScreen(const CVector2<float>& position) const
{
    if (!myStrokeInProgress) return position;
    // The screen's edges where the view shows them: a view moved along a
    // level wider than the screen draws past world pixel 1024.
    const CCamera& camera = mySettings.camera;
    const CVector2<float> screen = camera.WorldToScreen(position);
    const CVector2<float> held(kest::Clamp<float>(screen.x, 0, 1024), kest::Clamp<float>(screen.y, 0, 768));
    // A position already on the screen is returned as it came, so it keeps its fraction instead of
    // going through whole pixels.
    if (held.x == screen.x && held.y == screen.y) return position;
    return camera.ScreenToWorld(CVector2<int>(WholePixel(held.x), WholePixel(held.y)));
}

// Calling this with an unchanged position is meaningful: it adds no point and no move, but still
// looks again at whether the ball is under the pointer. Update and KickBall rely on that.
void CMouseController::OnMouseMove(const CVector2<float>& position)
{
    const bool moved = position.x != myPosition.x || position.y != myPosition.y;
    if (moved) ++myMoveCount;
    myPosition = position;
    if (moved && myStrokeInProgress) {
        myCanvas->StrokeTo(Truncated());
        myMousePath.AddPoint(position, Gameplay());
    }
    UpdateCursor();
}

void CMouseController::OnMouseButtonDown(int button)
{
    if (button == LEFT) myMoveCount = 0;
    // The kick comes before the stroke so that a click taken by the ball leaves no dot or path.
    // The left button kicks towards positive x, the right one towards negative x; a refused kick
    // falls through to drawing or erasing.
    if ((button == LEFT || button == RIGHT) && myBallHover &&
        KickBall(Truncated(), CVector2<float>(button == LEFT ? 1.0f : -1.0f, 0)))
        return;
    // While the cursor is hidden no stroke starts and nothing is erased, though a stroke already
    // begun can still be finished by the release.
    if (CursorType() == CURSOR_HIDDEN) return;
    if (button == LEFT && !myStrokeInProgress) {
        myStrokeInProgress = true;
        myMousePath.AddPoint(myPosition, Gameplay());
        myCanvas->BeginStroke(Truncated());
        // The pin under the press is remembered now, because FixRopeEnds later takes it as the
        // rope's start and looks up just the end pin.
        myMousePath.myRopeAnchor =
            myWorld ? myWorld->FindUserPinAt(ToPhysics(Truncated()), Gameplay().ropeUserPinExtraRadius)
                          : nullptr;
    }
    if (button == RIGHT && Gameplay().useTheRightMouseButton) {
        const CVector2<int> at = Truncated();
        RightClickAt(at);
        if (myListener) myListener->OnRightClick(at);
    }
}

void CMouseController::OnMouseButtonUp(int button)
{
    bool doubleClick = false;
    if (button == LEFT) {
        const unsigned now = kest::GetGlobalTime();
        // The time runs from release to release, and fewer than 3 moves may lie between press and
        // release. The unsigned difference stays right when the clock wraps round.
        doubleClick = now - myLastUpTime < Gameplay().touchpadDoubleClickTime && myMoveCount < 3;
        myLastUpTime = now;
    }
    if (button == WHEEL_NEXT) NextDrawingColor();
    if (button == WHEEL_PREVIOUS) PrevDrawingColor();
    if (button != LEFT || !myStrokeInProgress) return;
    myStrokeInProgress = false;
    // Three moves make a stroke; two or fewer are dropped unless this release completes a double
    // click.
    if (myMoveCount > 2 || doubleClick) {
        if (HandleMousePath(doubleClick, myMousePath, kest::CSpritePtr()) && myMoveCount > 0 && myColorSchemeLoaded)
            RandomDrawingColor();
    } else {
        // Nothing is made: the dot under the pen goes too.
        DropStroke();
    }
}

void CMouseController::DropStroke()
{
    myStrokeInProgress = false;
    myCanvas->FinishStroke();
    myMousePath.Clear();
}

void CMouseController::SetBrushFile(const std::string& fileName) { myCanvas->SetBrushFile(fileName); }

kest::CColor<unsigned char> CMouseController::GetDrawingColor() const { return myCanvas->GetColor(); }

// False covers both a failed load and a repeated successful one, so it cannot be read as an error.
bool CMouseController::LoadColorScheme(const std::string& fileName)
{
    if (!quillo::LoadColorScheme(myColorScheme, fileName)) return false;
    const bool first = !myColorSchemeEverLoaded;
    myColorSchemeEverLoaded = true;
    return first;
}

// Changes the simplified points alone; the detailed points used for the picture stay as drawn.
// Nothing happens unless the stroke began on a pin and ends on a different one.
void CMouseController::FixRopeEnds(CMousePath& path) const
{
    if (!myWorld || !path.myRopeAnchor || path.PathPoints.size() < 2 || path.SimplifiedPathPoints.size() < 2)
        return;
    const CCamera& camera = mySettings.camera;
    const CVector2<float> a = mySettings.ToPhysics(path.SimplifiedPathPoints.front());
    const CVector2<float> b = mySettings.ToPhysics(path.SimplifiedPathPoints.back());
    const CUserPin* start = path.myRopeAnchor;
    const CUserPin* end = myWorld->FindUserPinAt(b, Gameplay().ropeUserPinExtraRadius);
    if (!end || end == start) return;
    const auto screen = [&](const CUserPin* pin) {
        const CVector2<int> p = camera.PhysicsToWorld(pin->position);
        return CVector2<float>(static_cast<float>(p.x), static_cast<float>(p.y));
    };
    // The limit is 0.2 world units, squared. An end 0.3 away gives 0.09 and gets the pin's
    // position as an extra point; one 0.1 away gives 0.01 and is near enough. Both distances use
    // ends read before this insertion.
    if ((a - start->position).LengthSquared() > 0.04f)
        path.SimplifiedPathPoints.insert(path.SimplifiedPathPoints.begin(), screen(start));
    if ((b - end->position).LengthSquared() > 0.04f) path.SimplifiedPathPoints.push_back(screen(end));
}

// The rope option overrules even the rope tool. Without the tool both ends must lie on pins, and
// on two different ones unless one-pin ropes are in use. The outline is relative to the shape's
// centre, which is why the centre is added for each lookup.
bool CMouseController::IsRope(const CPreparedStroke& prepared) const
{
    const CRecognizedShape& shape = prepared.shape;
    if (!Gameplay().ropeInUse || shape.outline.size() < 2) return false;
    if (myRopeTool) return true;
    if (!myWorld) return false;
    const float extra = Gameplay().ropeUserPinExtraRadius;
    const CUserPin* first = myWorld->FindUserPinAt(shape.outline.front() + shape.centre, extra);
    const CUserPin* last = myWorld->FindUserPinAt(shape.outline.back() + shape.centre, extra);
    return first && last && (Gameplay().ropeOnePinRopesInUse || first != last);
}

bool CMouseController::HandleMousePath(bool doubleClick, CMousePath& path, const kest::CSpritePtr& sprite)
{
    // This must come before the listener and PrepareStroke, so that both get the path with its
    // ends already carried to the pins.
    if (!doubleClick && Gameplay().ropeAllowRopeFixing) FixRopeEnds(path);

    // The address comparison keeps strokes handed in from a recording or a file out of the debug
    // dumps.
    if (mySettings.debug.saveDrawnDrawings && &path == &myMousePath) {
        const std::string file = kest::GetUserDataPath("temp/debug/mouse_path_" + std::to_string(++myDumpCounter) + ".xml");
        if (!file.empty()) kest::XmlValueToFile(path, file, "MousePath");
    }

    if (myListener) myListener->OnMousePath(path, GetDrawingColor());

    // A copy, because the path is cleared before DressBody needs the points.
    const std::vector<CVector2<float> > detailed = path.PathPoints;
    const size_t detailedPoints = detailed.size();
    const CPreparedStroke prepared = PrepareStroke(path, mySettings);

    // The canvas picture comes first, then the caller's sprite, and failing both one is drawn from
    // the points. A box from (100,200) to (300,260) puts that drawing's middle at (200,230).
    kest::CSpritePtr stroke = myCanvas->FinishStroke();
    if (stroke.IsNull()) stroke = sprite;
    if (stroke.IsNull() && !detailed.empty()) {
        const CVector2<float> middle = path.RectMin + 0.5f * (path.RectMax - path.RectMin);
        CQuilloDrawingData drawing(detailed, GetDrawingColor(), CVector2<int>(WholePixel(middle.x), WholePixel(middle.y)));
        stroke = CreateDrawing(&drawing, 0, 1.0f);
    }

    // The double click stands in for the right button. It returns false so that the release does
    // not go on to pick a new colour.
    if (mySettings.game.touchpadControlsInUse && doubleClick) {
        path.Clear();
        const CVector2<int> at = Truncated();
        RightClickAt(at);
        if (myListener) myListener->OnRightClick(at);
        return false;
    }

    // If the world refuses the pin, the stroke is not lost: it goes on below as a rope or an
    // ordinary shape.
    if (detailedPoints >= 3 && PlacePinForSmallStroke(prepared, stroke)) {
        path.Clear();
        return true;
    }
    path.Clear();
    if (!myWorld) return false;

    const CRecognizedShape& shape = prepared.shape;
    if (IsRope(prepared)) {
        kest::CColor<unsigned char> ink = RedAndBlueExchanged(GetDrawingColor());
        ink.a = 255;
        myWorld->AddRope(shape.centre, shape.angle, shape.outline, ink, myAddFlag);
        return true;
    }
    CStrokeFlags flags;
    flags.isStatic = myDrawingStatic;
    flags.removeable = myAddFlag;
    flags.sprite = stroke;
    if (stroke.IsValid()) {
        // The picture stays where it was drawn and turns about the body's
        // origin, the shape's centre.
        const CVector2<int> origin = mySettings.camera.PhysicsToWorld(shape.centre);
        // The turning point is given relative to the sprite: with the sprite at (100,50) and the
        // origin at (140,80) it is (40,30).
        stroke->SetCenterPoint(origin.x - stroke->GetX(), origin.y - stroke->GetY());
        stroke->SetCenterPosition(origin.x, origin.y);
    }
    const CStrokeResult result = AddShapeToWorld(*myWorld, shape, flags);
    if (result.body) DressBody(result.body, shape, detailed);
    // Made or not, the editor's history takes the level as it now is.
    myWorld->UpdateUndoState();
    return true;
}

bool CMouseController::PlacePinForSmallStroke(const CPreparedStroke& prepared, const kest::CSpritePtr& sprite)
{
    if (!myWorld || !prepared.pinSized) return false;
    return PlaceAt(prepared.pinCentre, sprite);
}

bool CMouseController::PlaceAt(const CVector2<float>& point, const kest::CSpritePtr& sprite)
{
    // The player's pin has a picture of its own, tinted with the ink.
    (void)sprite;
    return myWorld && myWorld->PlaceUserPin(point, GetDrawingColor());
}

bool CMouseController::KickBall(const CVector2<int>& position, const CVector2<float>& direction)
{
    const GameplayOptions& options = Gameplay();
    const CVector2<float> p = ToPhysics(position);
    if (!options.ballClickForceInUse || !myWorld) return false;
    // This stands before the distance test, so while the bar runs the click is swallowed wherever
    // the ball has moved to.
    if (myKickBar) return true;
    const float radius = options.quilloBallRadius;
    // Squared lengths avoid a root: with a radius of 0.5, a click 0.4 away gives 0.16 against 0.25
    // and hits. A click exactly on the edge misses.
    if (!((myWorld->GetBallPosition() - p).LengthSquared() < radius * radius)) return false;

    const CVector2<float> unit = direction.Normalize();
    const CVector2<float> linear = unit * options.ballClickForceLinear;
    // Both horizontal directions turn the ball the same way.
    const float angular = options.ballClickForceAngular * (std::atan2(unit.y, unit.x) < 0 ? -1.0f : 1.0f);
    myWorld->KickBall(linear, angular);

    if (myListener) {
        if (unit.x > 0)
            myListener->OnLeftClick(Truncated());
        else
            myListener->OnRightClick(Truncated());
    }
    if (options.ballClickTimeout != 0) myKickBar.reset(new CBallKickBar(options.ballClickTimeout));
    // The bar has to exist by now, since the repeated move asks IsKickReady and so swaps the kick
    // sign for the can't-kick one.
    if (myBallHover && myCustomCursor && CustomCursorsInUse()) {
        myBallHover = false;
        PopCursor(CURSOR_TOP);
        MouseMoveTo(myPosition);
    }
    return true;
}

void CMouseController::RightClickAt(const CVector2<int>& position)
{
    if (myWorld) myWorld->EraseAt(ToPhysics(position));
}

// Needs the body's graphics bridge and does nothing without one. The sprites are updated last,
// once the angle and the drawing with its brush are in place.
void CMouseController::DressBody(b2Body* body, const CRecognizedShape& shape,
                                 const std::vector<CVector2<float> >& detailedPoints)
{
    CQuilloGraphicsBridge* bridge = GetBridge(body);
    if (!bridge) return;
    // The picture was drawn at the body's first angle.
    bridge->SetInitialAngle(0, body->GetAngle());
    CQuilloDrawingData* drawing =
        new CQuilloDrawingData(detailedPoints, GetDrawingColor(), mySettings.camera.PhysicsToWorld(shape.centre));
    drawing->myBrush = myCanvas->GetBrush();
    drawing->myBrushFile = myCanvas->GetBrushFile();
    bridge->AddDrawingData(drawing);
    bridge->UpdateSprites();
}

void CMouseController::SetDrawingColor(const kest::CColor<unsigned char>& colour)
{
    myCanvas->SetColor(colour);
    if (myCustomCursor && CustomCursorsInUse()) CMouseCursor::GetSingletonPtr()->SetColor(RedAndBlueExchanged(colour));
}

// Acts on the change alone, so one sign is pushed on entering the ball and popped on leaving it.
// During a stroke the hover state is frozen.
void CMouseController::UpdateCursor()
{
    if (myStrokeInProgress || IsLocked() || CursorType() == CURSOR_HIDDEN || !myWorld) return;
    const float radius = Gameplay().quilloBallRadius;
    const bool hovering = (myWorld->GetBallPosition() - ToPhysics(Truncated())).LengthSquared() < radius * radius;
    if (hovering && !myBallHover) {
        myBallHover = true;
        if (myCustomCursor && CustomCursorsInUse()) PushCursor(IsKickReady() ? CURSOR_KICK : CURSOR_CANT_KICK);
    } else if (!hovering && myBallHover) {
        myBallHover = false;
        PopCursor(CURSOR_TOP);
    }
}

void CMouseController::Update()
{
    const bool customCursor = myCustomCursor && CustomCursorsInUse();
    // The ball can roll under a resting pointer, so the hover test is repeated each step without
    // any mouse event.
    if (customCursor && !myStrokeInProgress) MouseMoveTo(myPosition);
    if (!myKickBar) return;
    myKickBar->Update();
    if (!myKickBar->IsDone()) return;
    // The bar is done: the hover cursor is chosen anew.
    myKickBar.reset();
    if (!myBallHover || !customCursor) return;
    myBallHover = false;
    if (CursorType() == CURSOR_CANT_KICK)
        PopCursor(CURSOR_CANT_KICK);
    else
        PopCursor(CURSOR_TOP);
    MouseMoveTo(myPosition);
}

} // namespace quillo
