// The player's mouse on the play field: a left-button stroke becomes a drawn
// object, a rope or a pin; a click on the ball kicks it; the right button
// erases; the wheel steps the drawing colour. Positions are screen pixels as
// floats, turned into world units through the camera it is handed. A kick
// starts a kick bar: until it has run for the gameplay option
// ballClickTimeout (in fixed steps, at most 50 ms a step), a click on the
// ball is taken and does nothing. Every stroke and click is told to an
// optional listener (the solution recorder). The gameplay object embeds one
// controller and calls Update once a fixed step; the editor derives its own.
// Main thread only.
#ifndef QUILLO_CONTROLLER_MOUSECONTROLLER_H
#define QUILLO_CONTROLLER_MOUSECONTROLLER_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/look/colorscheme/colorcollection.h"
#include "quillo_full/play/controller/mousecontrollerlistener.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/play/stroke/strokesettings.h"

#include <memory>
#include <string>

class b2Body;

namespace quillo {

class IPlayFront;
class CStrokeCanvas;
struct CPreparedStroke;
struct CRecognizedShape;

// Shown while a new kick is not allowed: a bar that empties as the time
// runs out. It fades in through the engine's alpha animator; with at most
// FADE_OUT_LEFT_MS left it fades out the same way and is released
// KILL_AFTER_MS later, whether or not the bar is gone by then.
class CBallKickBar
{
public:
    static constexpr unsigned FADE_MS = 500;
    static constexpr unsigned FADE_OUT_LEFT_MS = 349;
    static constexpr int KILL_AFTER_MS = 550;

    explicit CBallKickBar(unsigned durationMs);
    ~CBallKickBar();
    CBallKickBar(const CBallKickBar&) = delete;
    CBallKickBar& operator=(const CBallKickBar&) = delete;

    // The time since the last update, at most 50 ms, counts.
    void Update();
    bool IsDone() const { return myElapsed >= myDuration; }
    const kest::CSpritePtr& GetSprite() const { return mySprite; }
    unsigned GetElapsed() const { return myElapsed; }
    unsigned GetDuration() const { return myDuration; }
    bool IsFading() const { return myFading; }

private:
    kest::CTimer myTimer;
    unsigned myDuration;
    unsigned myElapsed = 0;
    kest::CSpritePtr mySprite;
    bool myFading = false;
};

class CMouseController
{
public:
    enum EButton
    {
        LEFT = 1,
        RIGHT = 4,
        WHEEL_NEXT = 8,
        WHEEL_PREVIOUS = 16
    };

    // The camera and options the strokes go by; see strokesettings.h.
    explicit CMouseController(const CStrokeSettings& settings);
    virtual ~CMouseController();
    CMouseController(const CMouseController&) = delete;
    CMouseController& operator=(const CMouseController&) = delete;

    virtual int GetControllerType() const { return 0; }
    // At the stored pointer position.
    virtual void OnMouseButtonDown(int button);
    virtual void OnMouseButtonUp(int button);
    virtual void OnMouseMove(const CVector2<float>& position);
    virtual bool IsBusy() const { return myStrokeInProgress; }
    virtual void SetDrawingColor(const kest::CColor<unsigned char>& colour);
    virtual void SetBrushFile(const std::string& fileName);
    virtual void NextDrawingColor() { SetDrawingColor(myColorScheme.NextColor()); }
    virtual void PrevDrawingColor() { SetDrawingColor(myColorScheme.PrevColor()); }
    virtual void SetRopeTool(bool on) { myRopeTool = on; }
    bool IsRopeTool() const { return myRopeTool; }
    virtual bool IsLocked() const { return false; }
    // True when the click was taken by the ball (kicked, or swallowed while
    // the kick bar runs).
    virtual bool KickBall(const CVector2<int>& position, const CVector2<float>& direction);
    virtual void RightClickAt(const CVector2<int>& position);
    // While a stroke is drawn, the pointer is kept on the screen (0..1024,
    // 0..768 of it), wherever the view shows the world.
    virtual CVector2<float> ClampToScreen(const CVector2<float>& position) const;
    virtual void UpdateCursor();
    // A pin at a point in world units; false when none was placed.
    virtual bool PlaceAt(const CVector2<float>& point, const kest::CSpritePtr& sprite);

    // The stroke being drawn goes, preview and all, and nothing is made of
    // it: a level that starts again or another one must not receive it.
    void DropStroke();
    // The world the strokes go into; not owned, null for none.
    void SetWorld(IPlayFront* world) { myWorld = world; }
    IPlayFront* GetWorld() const { return myWorld; }
    // OnMouseMove with the position clamped.
    void MouseMoveTo(const CVector2<float>& position);
    // Once per fixed step.
    void Update();
    // A colour of the scheme, at random.
    void RandomDrawingColor() { SetDrawingColor(myColorScheme.RandomColor()); }
    // The drawing colours from a colour scheme file; true on the first
    // successful load (the caller then picks a colour).
    bool LoadColorScheme(const std::string& fileName);
    const CColorCollection& GetColorScheme() const { return myColorScheme; }
    // A finished stroke becomes an object or a pin; true when one was made.
    bool HandleMousePath(bool doubleClick, CMousePath& path, const kest::CSpritePtr& sprite);
    // A stroke from a recording or a file, as if drawn.
    bool ProcessMousePath(CMousePath& path, const kest::CSpritePtr& sprite)
    {
        return HandleMousePath(false, path, sprite);
    }
    bool IsKickReady() const { return !myKickBar; }
    const CStrokeSettings& GetSettings() const { return mySettings; }

    // Not owned; null for none.
    void SetListener(IMouseControllerListener* listener) { myListener = listener; }
    IMouseControllerListener* GetListener() const { return myListener; }
    kest::CColor<unsigned char> GetDrawingColor() const;
    CStrokeCanvas& GetCanvas() { return *myCanvas; }
    const CVector2<float>& GetPosition() const { return myPosition; }
    const CMousePath& GetMousePath() const { return myMousePath; }
    bool IsBallHover() const { return myBallHover; }
    const CBallKickBar* GetKickBar() const { return myKickBar.get(); }

    bool myAddFlag = true;
    bool myColorSchemeLoaded = false;
    // This controller drives the custom cursor (hover signs over the ball).
    bool myCustomCursor = true;
    bool myDrawingStatic = false;

protected:
    const GameplayOptions& Gameplay() const { return mySettings.gameplay; }
    bool CustomCursorsInUse() const;
    CVector2<int> Truncated() const;
    CVector2<float> ToPhysics(const CVector2<int>& screen) const;
    // A stroke small enough for a pin places one at its centre.
    bool PlacePinForSmallStroke(const CPreparedStroke& prepared, const kest::CSpritePtr& sprite);
    // Two user pins at the ends of the stroke: the path ends are carried to
    // the pins so the rope reaches them.
    void FixRopeEnds(CMousePath& path) const;
    bool IsRope(const CPreparedStroke& prepared) const;
    // The stroke's drawing goes with the new body, its picture turned from
    // the body's first angle.
    void DressBody(b2Body* body, const CRecognizedShape& shape, const std::vector<CVector2<float> >& detailedPoints);

    const CStrokeSettings mySettings;
    IPlayFront* myWorld = nullptr;
    bool myStrokeInProgress = false;
    int myMoveCount = 0;
    CVector2<float> myPosition = CVector2<float>(0, 0);
    CMousePath myMousePath;
    std::unique_ptr<CStrokeCanvas> myCanvas;
    CColorCollection myColorScheme;
    bool myColorSchemeEverLoaded = false;
    unsigned myLastUpTime = 0;
    bool myBallHover = false;
    std::unique_ptr<CBallKickBar> myKickBar;
    bool myRopeTool = false;
    IMouseControllerListener* myListener = nullptr;
    int myDumpCounter = 0;
};

} // namespace quillo

#endif
