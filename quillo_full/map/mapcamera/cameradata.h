// What the island view's camera is told by files: "data/map/
// islands_and_cameras.xml" (root "IslandsAndCameras") picks a camera file
// per island and star range; each camera file (root "MouseMoveCamera") sets
// the mouse-driven camera's window size, edge bands, speeds, bounds and zoom.
// A camera file leaves every setting it does not name as it was.
//
// CMouseMoveCamera scrolls the game camera while the mouse is held in an
// edge band of the screen, keeps the offset inside its camera rectangle and
// glides to camera targets; it hears every mouse move through the mouse's
// capture list. CCameraManager picks the camera file per island and star
// count and glides to the level the map ball heads for. Both step on their
// own timers, at most once per 16 ms. When the camera goes, the game camera
// is reset (angle 0, zoom 1, offset 512, 384).
//
// The camera-bounds report tells a map maker, per island, the camera and
// background bounds the level positions imply; it goes to the per-user
// temp/ folder. Main thread only.
#ifndef QUILLO_MAP_MAPCAMERA_CAMERADATA_H
#define QUILLO_MAP_MAPCAMERA_CAMERADATA_H

#include "kest/input/mouseable.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/smartptr/smartptr.h"
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/map/ball/ballroller.h"

#include <string>
#include <vector>

namespace quillo {

struct LevelEntry;

extern const char* const ISLANDS_AND_CAMERAS_FILE;   // "data/map/islands_and_cameras.xml"
extern const char* const CAMERA_REPORT_NAME;         // "map_camerastuff.txt", under the per-user temp/

struct IslandCameraData
{
    IslandCameraData() : island_id(0), stars_low(0), stars_high(100000) {}
    // Four attributes in this order.
    void Serialize(kest::CXmlSerializeContext& context);

    int island_id;   // 0: the sea view
    std::string camera_filename;
    int stars_low;    // the row applies for stars_low <= stars < stars_high
    int stars_high;
};

// The mouse-driven camera. The first seven members are what a camera file
// sets; loading one leaves the state, the velocity and the mouse position.
class CMouseMoveCamera : public kest::CMouseableImpl
{
public:
    enum EState { INACTIVE = 0, SCROLLING = 1, GLIDING = 3 };

    // Joins the mouse's capture list.
    CMouseMoveCamera();
    // Leaves it; the glide animator's end resets the game camera.
    ~CMouseMoveCamera() override;

    // Children WindowSize, MoveBuffer, MaxSpeed, Acceleration,
    // CameraRectLow, CameraRectHigh (attributes x, y) and CameraScale (text).
    void Serialize(kest::CXmlSerializeContext& context);

    void OnMouseMove(int x, int y) override;
    // One step: the glide, or edge scrolling and the clamp into the rectangle.
    void Update();
    // The game camera's offset minus the velocity, clamped.
    void MoveBy(const CVector2<float>& velocity);
    // The offset that shows the map point, zoomed about the rectangle's
    // centre and clamped.
    CVector2<float> GetOffsetFor(const CVector2<float>& point) const;
    void SetOffsetClamped(const CVector2<float>& offset);
    // No filters, angle 0, this camera's zoom, the rectangle's centre.
    CCameraTarget GetOverviewTarget() const;
    // Replaces a running glide; the state becomes GLIDING until it ends.
    void AnimateTo(const CCameraTarget& target, unsigned int ms);
    bool IsGliding() const { return !myGlide.IsIdle(); }

    CVector2<float> myWindowSize;
    CVector2<float> myMoveBuffer;
    CVector2<float> myMaxSpeed;
    CVector2<float> myAcceleration;
    CVector2<float> myCameraRectLow;
    CVector2<float> myCameraRectHigh;
    float myCameraScale;

    int myState;
    CVector2<float> myMousePosition;
    CVector2<float> myVelocity;
    CVector2<float> mySpeedLimit;
    bool myMouseMoved;

private:
    CMouseMoveCamera(const CMouseMoveCamera&) = delete;
    CMouseMoveCamera& operator=(const CMouseMoveCamera&) = delete;

    CVector2<float> Clamped(const CVector2<float>& offset) const;

    kest::CTimer myStepTimer;
    CCameraAnimator myGlide;
};

// The level map's camera: held by the map widget and the sea view through
// CSmartPtr. The star count of every camera choice is the player's count at
// the moment (GetPlayerStarCount). Disabled under the debug option
// mapEditing; the map's drawing input disables it while a stroke lasts.
class CXmlResourceManager;

class CCameraManager
{
public:
    // levels: the map's entries, not owned, may be null. The camera stays
    // inactive until Init.
    explicit CCameraManager(const std::vector<LevelEntry>* levels = nullptr);
    ~CCameraManager();

    // The camera table: reading empties it, then one row per
    // "IslandCameraData" child.
    void Serialize(kest::CXmlSerializeContext& context);
    // The table from the file (root "IslandsAndCameras") through the map's
    // XML cache, so the per-user copy wins; false when it cannot be read.
    bool ReadCameraTable(CXmlResourceManager& cache, const std::string& file = ISLANDS_AND_CAMERAS_FILE);

    // The file of the first row for the island whose star range holds the
    // count; empty when none does.
    std::string GetCameraFile(int island, int stars) const;
    // Reads that file into the camera; false (the camera as it was) when it
    // cannot be read.
    bool LoadCamera(int island, int stars);

    // First placement on the island (-1: the ball's level's island): the
    // camera file, and a jump to the ball's level.
    void Init(int island);
    // Another island's camera and a glide to its overview.
    void SwitchIsland(int island, unsigned int ms);
    // A glide of 1500 ms to the level, switching island first when needed.
    void FollowLevel(int level);
    // The camera step, then following the ball's current level.
    void Update();

    static const unsigned int GLIDE_MS = 1500;

    const std::vector<LevelEntry>* myLevels;
    kest::CSmartPtr<CBallRoller> myBall;   // may be empty
    CMouseMoveCamera myCamera;
    int myFollowedLevel;   // -1: none yet
    int myCurrentIsland;   // -1: none yet
    std::vector<IslandCameraData> myCameraTable;
    bool myEnabled;

private:
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    bool IsLevel(int level) const;
};

// Islands 0..8: five lines each ("island: ", then camera_offset_min,
// camera_offset_max, background_pos_min, background_pos_max). Entries on
// other islands are left out.
std::string MakeCameraBoundsReport(const std::vector<LevelEntry>& entries);
// The report replaces the file; false (nothing else happens) when it
// cannot be written. By default the per-user temp/map_camerastuff.txt.
bool WriteCameraBoundsReport(const std::vector<LevelEntry>& entries, const std::string& path = std::string());

} // namespace quillo

#endif
