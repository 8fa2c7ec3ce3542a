// The three option records: plain structures of named values with their
// built-in defaults and one Serialize for both directions. Each field is
// named by its key in the option files; the files list the keys in the order
// Serialize uses. Reading takes every key present under the current node and
// leaves absent keys as they are; writing appends every key.
//
// Times are milliseconds. GameplayOptions' pin widths, radii, buffers and rope
// sizes are physics units (see CCamera). The store, CGlobalOptions, owns one
// of each.
#ifndef QUILLO_OPTIONS_OPTIONRECORDS_H
#define QUILLO_OPTIONS_OPTIONRECORDS_H

#include "kest/utils/math/vector2.h"

#include <string>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

// Developer switches.
class DebugOptions
{
public:
    DebugOptions();
    void Serialize(kest::CXmlSerializeContext& context);

    bool runningDebug;
    bool physicsShowWireframeCollisions;
    bool physicsCollisionsRotateBalls;
    bool physicsShowCollisions;
    bool showScriptedLinesInLog;
    bool physicsPrintOutImpactInfo;
    bool runAutomatedTests;
    bool saveDrawnDrawings;
    bool logSkippingFrames;
    bool automaticRecording;
    bool mapEditing;
    bool mapEditingRedrawConnections;
    bool mapCreateIslandPng;
};

// Gameplay, physics, editor and presentation tunables.
class GameplayOptions
{
public:
    // userPinMaxWidths is 32 pixels in physics units, so this reaches the
    // camera (and makes it).
    GameplayOptions();
    void Serialize(kest::CXmlSerializeContext& context);

    int screenWidth;
    int screenHeight;
    CVector2<float> userPinMaxWidths;
    bool userPinsCanBeAttachedToTheBall;
    bool userPinsCanBeAttachedToBackground;
    float userPinInGameRadius;
    float wallPinInGameRadius;
    bool userPinsAttachToMultipleBodies;
    bool showUserPinsAtSinglePointWallpins;
    bool useTheRightMouseButton;
    unsigned int touchpadDoubleClickTime;
    unsigned int drawingAnimationDuration;
    int mouseOnlyMenu;
    std::string mouseOnlyMenuExecute;  // a console line
    bool showOnlySinglePointWallpins;
    bool showMapAfterLevelFinish;
    bool showFloatingMovingBoat;
    bool showStarCounter;
    float physicsLineBoxThickness;
    float physicsDefaultDensity;
    float physicsDefaultRestitution;
    float physicsWorldWidth;
    float physicsWorldHeight;
    bool physicsDoHollowObjectsIfSomethingIsInside;
    bool physicsDoHollowObjectsInEditor;
    float editorSelectionBuffer;
    float forcePinBuffer;
    float normalPinBuffer;
    bool resetBallIfShapeLifting;
    bool gameResetThingsIfLevelFinished;
    bool useOnlyLineMethod;
    float highDetailPixelPlot;
    float highDetailPixelChange;
    float lowDetailPixelPlot;
    float lowDetailPixelChange;
    float quilloBallRadius;
    float quilloBallRestitution;
    bool ropeInUse;
    CVector2<float> ropeExtents;
    float ropeFriction;
    float ropeDensity;
    float ropeOverlap;
    float ropeUserPinExtraRadius;
    bool ropeOnePinRopesInUse;
    bool ropeAllowRopeFixing;
    float rocketImpactThreshold;
    bool ballClickForceInUse;
    float ballClickForceLinear;
    float ballClickForceAngular;
    unsigned int ballClickTimeout;
    bool customCursorsInUse;
    unsigned int waitBeforeLoadingNextLevel;
    float editorMouseWheelRotationStep;
    bool editorZoomCamera;
    unsigned int editorZoomInTime;
    unsigned int editorZoomOutTime;
    int editorUndoHistorySize;
    bool playSoundEffects;
    bool mapCanWeDrawOnZoomOut;
    bool mainMenuStopMotion;
};

// The player's settings.
class GameOptions
{
public:
    // Window modes of fullscreen.
    enum EWindowMode
    {
        WINDOWED = 0,
        FULLSCREEN = 1,
        BORDERLESS = 2
    };

    GameOptions();
    // Writing first takes the running window's mode (SyncFullscreen).
    void Serialize(kest::CXmlSerializeContext& context);
    // fullscreen becomes the mode the running backend's window task last set;
    // unchanged while no window has set one.
    void SyncFullscreen();

    int fullscreen;
    int resolution;
    int resolutionY;  // 0: derived from resolution
    float soundFxVolume;
    float musicVolume;
    bool automaticUpdates;
    bool playOffline;
    bool showWelcomeMessage;
    bool touchpadControlsInUse;
    std::string language;
};

} // namespace quillo

#endif
