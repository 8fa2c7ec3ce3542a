/*
 * Steers the game camera over the level map. The manager picks a camera file by island and star
 * count and loads it into its mouse camera, whose steps then either glide to a target or scroll
 * while the mouse is near a screen edge. Both paths end in the offset of the CCamera singleton,
 * which runs against map positions: a larger map x needs a smaller offset. A camera must be loaded
 * before a target is worked out, since targets depend on its rectangle and scale. The bounds
 * report at the end uses level positions alone.
 */
#include "quillo_full/map/mapcamera/cameradata.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/resources/xmlresources.h"

#include "kest/input/mouse.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"

#include <algorithm>
#include <sstream>

namespace quillo {

const char* const ISLANDS_AND_CAMERAS_FILE = "data/map/islands_and_cameras.xml";
const char* const CAMERA_REPORT_NAME = "map_camerastuff.txt";

void IslandCameraData::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, island_id, "island_id");
    kest::XmlSerializeAttribute(context, camera_filename, "camera_filename");
    kest::XmlSerializeAttribute(context, stars_low, "stars_low");
    kest::XmlSerializeAttribute(context, stars_high, "stars_high");
}

namespace {

// Speeds and accelerations are per step, not per second: a speed of 3 is at most about 188 units a
// second.
const unsigned int CAMERA_STEP_MS = 16;

// Expects low <= high. Equal bounds are fine and give that value, as when the speed limit is 0.
float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// How deep the mouse stands in the band before the low edge (-1) or the
// high edge (+1) of one axis: the factor, and which edge.
float EdgeFactor(float mouse, float buffer, float window, int& edge)
{
    edge = 0;
    // A band of no width turns edge scrolling off for the axis and keeps the divisions below from
    // dividing by zero.
    if (buffer <= 0) return 0;
    if (mouse < buffer) {
        edge = -1;
        // The factor grows from 0 at the band's inner border to 1 at the screen's edge: with a
        // band of 80 and the mouse at 20 it is 1 - 20/80 = 0.75. On a window of 1024 the mouse at
        // 1004 gives the same with edge 1.
        return 1 - mouse / buffer;
    }
    if (mouse > window - buffer) {
        edge = 1;
        return (mouse - (window - buffer)) / buffer;
    }
    return 0;
}

// One axis of a scrolling step.
float Accelerate(float velocity, int edge, float acceleration, float limit, float maxSpeed)
{
    velocity += edge * acceleration;
    // A soft limit: a quarter of the excess survives each step, so the speed eases off instead of
    // snapping. Outside the bands edge and limit are 0 and a velocity of 3 runs out as 0.75,
    // 0.1875 and so on. With a limit of 1.6875 and an acceleration of 0.3 it settles near 1.7875;
    // the hard maximum is applied last.
    velocity = 0.75f * Clamp(velocity, -limit, limit) + 0.25f * velocity;
    return Clamp(velocity, -maxSpeed, maxSpeed);
}

} // namespace

// The mouse position starts at the middle of the default window, outside both edge bands, so
// nothing scrolls before the first mouse move.
CMouseMoveCamera::CMouseMoveCamera()
    : myWindowSize(1024.0f, 768.0f), myMoveBuffer(80.0f, 65.0f), myMaxSpeed(3.0f, 3.0f), myAcceleration(0.3f, 0.3f),
      myCameraRectLow(0.0f, 0.0f), myCameraRectHigh(1024.0f, 768.0f), myCameraScale(1.0f), myState(SCROLLING),
      myMousePosition(512.0f, 384.0f), myVelocity(0.0f, 0.0f), mySpeedLimit(0.0f, 0.0f), myMouseMoved(false)
{
    kest::CMouse::GetSingletonPtr()->AddCapture(this);
}

CMouseMoveCamera::~CMouseMoveCamera()
{
    // At shutdown the mouse singleton may be gone before the camera, so its existence is checked
    // first.
    if (kest::CMouse::Exists()) kest::CMouse::GetSingletonPtr()->RemoveCapture(this);
}

void CMouseMoveCamera::OnMouseMove(int x, int y)
{
    const CVector2<float> at(static_cast<float>(x), static_cast<float>(y));
    if (at == myMousePosition) return;
    // Recorded in any state, so scrolling that resumes after a glide starts from where the mouse
    // is now.
    myMousePosition = at;
    myMouseMoved = true;
}

void CMouseMoveCamera::Update()
{
    // One call makes at most one step however long the pause was, so a slow frame slows the camera
    // down rather than making it jump.
    if (myStepTimer.GetDeltaTime() < CAMERA_STEP_MS) return;
    myStepTimer.Update();
    myMouseMoved = false;
    if (myState == INACTIVE) return;
    myGlide.Update();
    // The glide is stepped before this check, so the step in which it ends already scrolls and
    // clamps. While it still runs, the return below leaves the velocity untouched and the offset
    // to the glide.
    if (myState == GLIDING && myGlide.IsIdle()) myState = SCROLLING;
    if (myState == GLIDING) return;

    int edgeX = 0;
    int edgeY = 0;
    const float fx = EdgeFactor(myMousePosition.x, myMoveBuffer.x, myWindowSize.x, edgeX);
    const float fy = EdgeFactor(myMousePosition.y, myMoveBuffer.y, myWindowSize.y, edgeY);
    // Squaring makes the scrolling gentle near the band's inner border: a factor of 0.75 allows 3
    // * 0.5625 = 1.6875.
    mySpeedLimit = CVector2<float>(myMaxSpeed.x * fx * fx, myMaxSpeed.y * fy * fy);
    myVelocity.x = Accelerate(myVelocity.x, edgeX, myAcceleration.x, mySpeedLimit.x, myMaxSpeed.x);
    myVelocity.y = Accelerate(myVelocity.y, edgeY, myAcceleration.y, mySpeedLimit.y, myMaxSpeed.y);
    // Called even at zero velocity, so each scrolling step also pulls the offset back into the
    // camera rectangle.
    MoveBy(myVelocity);
}

CVector2<float> CMouseMoveCamera::Clamped(const CVector2<float>& offset) const
{
    return CVector2<float>(Clamp(offset.x, myCameraRectLow.x, myCameraRectHigh.x),
                           Clamp(offset.y, myCameraRectLow.y, myCameraRectHigh.y));
}

void CMouseMoveCamera::MoveBy(const CVector2<float>& velocity)
{
    CCamera* camera = CCamera::GetSingletonPtr();
    // The minus turns a view velocity into an offset: at the left edge the velocity is negative,
    // the offset grows and the view moves left.
    camera->SetOffset(Clamped(camera->GetOffset() - velocity));
}

CVector2<float> CMouseMoveCamera::GetOffsetFor(const CVector2<float>& point) const
{
    const CVector2<float> o = myWindowSize - point;
    const CVector2<float> m = myCameraRectLow + (myCameraRectHigh - myCameraRectLow) * 0.5f;
    // With the default settings the point (300, 200) gives o = (724, 568) around m = (512, 384).
    // At scale 1 the result is o itself; at scale 0.5 the distance from m is halved, giving (618,
    // 476). A point at x = -100 would need 1124 and is held at 1024.
    return Clamped(m + (o - m) * myCameraScale);
}

void CMouseMoveCamera::SetOffsetClamped(const CVector2<float>& offset)
{
    CCamera::GetSingletonPtr()->SetOffset(Clamped(offset));
}

CCameraTarget CMouseMoveCamera::GetOverviewTarget() const
{
    CCameraTarget target;
    target.Angle = 0;
    target.Scale = myCameraScale;
    target.Offset = myCameraRectLow + (myCameraRectHigh - myCameraRectLow) * 0.5f;
    return target;
}

void CMouseMoveCamera::AnimateTo(const CCameraTarget& target, unsigned int ms)
{
    // The target is passed on unclamped, so callers must supply an offset inside the rectangle, as
    // GetOffsetFor and GetOverviewTarget do.
    myGlide.AnimateTo(target, ms);
    myState = GLIDING;
}

void CMouseMoveCamera::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerialize(context, myWindowSize, "WindowSize");
    kest::XmlSerialize(context, myMoveBuffer, "MoveBuffer");
    kest::XmlSerialize(context, myMaxSpeed, "MaxSpeed");
    kest::XmlSerialize(context, myAcceleration, "Acceleration");
    kest::XmlSerialize(context, myCameraRectLow, "CameraRectLow");
    kest::XmlSerialize(context, myCameraRectHigh, "CameraRectHigh");
    kest::XmlSerialize(context, myCameraScale, "CameraScale");
}

// The mapEditing option is read once, here; switching it later does not change myEnabled.
CCameraManager::CCameraManager(const std::vector<LevelEntry>* levels)
    : myLevels(levels), myFollowedLevel(-1), myCurrentIsland(-1),
      myEnabled(!CGlobalOptions::GetSingletonPtr()->myDebug->mapEditing)
{
    // The mouse camera constructs itself in the scrolling state, so it is stopped until Init or a
    // glide starts it.
    myCamera.myState = CMouseMoveCamera::INACTIVE;
}

CCameraManager::~CCameraManager() {}

bool CCameraManager::ReadCameraTable(CXmlResourceManager& cache, const std::string& file)
{
    CXmlResource* resource = cache.GetResource(file, true);
    // On failure the table read earlier stays in place. The node belongs to the cached resource
    // and is not freed here, unlike the tree in LoadCamera.
    if (!resource || !resource->node.Get()) return false;
    kest::XmlNodeToValue(resource->node.Get(), *this);
    return true;
}

// False without a level vector and for -1, so callers can pass on whatever the ball reports.
bool CCameraManager::IsLevel(int level) const
{
    return myLevels && level >= 0 && level < static_cast<int>(myLevels->size());
}

void CCameraManager::Init(int island)
{
    if (!myEnabled) return;
    int level = -1;
    if (!myBall.IsNull()) {
        level = myBall->GetCurrentLevel();
        // Remembered so that the next Update sees no change of level and does not glide to where
        // the jump below has already gone.
        myFollowedLevel = level;
        // An island given by the caller wins; the ball's level supplies one only for -1.
        if (IsLevel(level) && island == -1) island = (*myLevels)[static_cast<std::size_t>(level)].island_id;
    }
    if (island == -1) return;
    myCurrentIsland = island;
    // Must precede the jump, whose offset depends on the rectangle and scale loaded here. If
    // loading fails, the current settings serve on.
    LoadCamera(island, GetPlayerStarCount());
    myCamera.myState = CMouseMoveCamera::SCROLLING;
    if (IsLevel(level)) {
        const CVector2<int>& p = (*myLevels)[static_cast<std::size_t>(level)].GfxPosition;
        myCamera.SetOffsetClamped(myCamera.GetOffsetFor(CVector2<float>(static_cast<float>(p.x), static_cast<float>(p.y))));
    }
}

void CCameraManager::SwitchIsland(int island, unsigned int ms)
{
    // Asking for the current island again does nothing, so a running glide is not disturbed.
    if (island == myCurrentIsland) return;
    myCurrentIsland = island;
    LoadCamera(island, GetPlayerStarCount());
    myCamera.myState = CMouseMoveCamera::SCROLLING;
    myCamera.AnimateTo(myCamera.GetOverviewTarget(), ms);
}

void CCameraManager::FollowLevel(int level)
{
    // Update calls this each time, so the unchanged level must return early; otherwise the glide
    // would restart over and over and not arrive.
    if (!myEnabled || level == myFollowedLevel) return;
    // Recorded even when it is no valid index: a ball that reports -1 and then its former level
    // counts as changed and is followed again.
    myFollowedLevel = level;
    if (!IsLevel(level)) return;
    const LevelEntry& entry = (*myLevels)[static_cast<std::size_t>(level)];
    // The overview glide this starts is replaced at once by the one below. What remains is the new
    // island's camera, with which the target is then worked out.
    if (entry.island_id != myCurrentIsland) SwitchIsland(entry.island_id, GLIDE_MS);
    myCamera.myState = CMouseMoveCamera::SCROLLING;
    CCameraTarget target = myCamera.GetOverviewTarget();
    target.Offset = myCamera.GetOffsetFor(
        CVector2<float>(static_cast<float>(entry.GfxPosition.x), static_cast<float>(entry.GfxPosition.y)));
    myCamera.AnimateTo(target, GLIDE_MS);
}

void CCameraManager::Update()
{
    if (!myEnabled) return;
    myCamera.Update();
    if (!myBall.IsNull()) FollowLevel(myBall->GetCurrentLevel());
}

void CCameraManager::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const IslandCameraData& row : myCameraTable) kest::XmlWriteChild(context, row, "IslandCameraData");
        return;
    }
    myCameraTable.clear();
    // Rows keep the order of the file, which decides between overlapping star ranges in
    // GetCameraFile.
    ReadChildrenNamed<IslandCameraData>(context.GetCurrentNode(), "IslandCameraData",
                                        [this](IslandCameraData row) { myCameraTable.push_back(row); });
}

std::string CCameraManager::GetCameraFile(int island, int stars) const
{
    // The upper bound is exclusive: with rows 0 to 10 and 10 to 50, a count of 10 picks the
    // second.
    for (const IslandCameraData& row : myCameraTable)
        if (row.island_id == island && row.stars_low <= stars && stars < row.stars_high) return row.camera_filename;
    return std::string();
}

bool CCameraManager::LoadCamera(int island, int stars)
{
    const std::string file = GetCameraFile(island, stars);
    kest::CXmlNode* root = ReadMapFile(file);
    if (!root) {
        // The reader names a file it cannot open; an empty name it does not.
        if (file.empty())
            kest::CLog::GetSingletonPtr()->Warning() << "CCameraManager::LoadCamera() - no camera for island "
                                                     << island << " at " << stars << " stars" << std::endl;
        return false;
    }
    kest::XmlNodeToValue(root, myCamera);
    // The values are in myCamera by now, and this tree is the caller's to free.
    kest::CXmlNode::FreeNode(root);
    return true;
}

namespace {

struct SIslandBox
{
    // The boxes start inside out, so the first level replaces both ends. An island without levels
    // keeps these values and is still printed, with a camera minimum x of 101024 and a maximum of
    // -100000.
    float cameraMinX = 100000, cameraMinY = 100000, cameraMaxX = -100000, cameraMaxY = -100000;
    float backMinX = 100000, backMinY = 100000, backMaxX = -100000, backMaxY = -100000;
};

const int REPORT_ISLANDS = 9;

} // namespace

std::string MakeCameraBoundsReport(const std::vector<LevelEntry>& entries)
{
    SIslandBox boxes[REPORT_ISLANDS];
    for (const LevelEntry& entry : entries) {
        // The island id indexes the fixed array below, so ids outside 0 to 8 must be dropped
        // first.
        if (entry.island_id < 0 || entry.island_id >= REPORT_ISLANDS) continue;
        SIslandBox& box = boxes[entry.island_id];
        const float x = static_cast<float>(entry.GfxPosition.x);
        const float y = static_cast<float>(entry.GfxPosition.y);
        box.backMinX = std::min(box.backMinX, x - 200);
        box.backMinY = std::min(box.backMinY, y - 150);
        box.backMaxX = std::max(box.backMaxX, x + 200);
        box.backMaxY = std::max(box.backMaxY, y + 150);
        const float u = 512 - x;
        const float v = 384 - y;
        // The margin is added before the fixed bound is applied: a level at x = 3000 gives u =
        // -2488, -2638 with the margin, and is held at -2488. The order of the entries does not
        // affect the result.
        box.cameraMinX = std::max(std::min(box.cameraMinX, u - 150), -2488.0f);
        box.cameraMinY = std::max(std::min(box.cameraMinY, v - 115), -1865.0f);
        box.cameraMaxX = std::min(std::max(box.cameraMaxX, u + 150), 2510.0f);
        box.cameraMaxY = std::min(std::max(box.cameraMaxY, v + 115), 1884.0f);
    }
    std::ostringstream out;
    // The value's type is left open because positions are floats while the background sizes are
    // passed as ints and print without decimals.
    const auto pair = [&out](const char* name, auto value) { out << name << "=\"" << value << "\""; };
    for (int i = 0; i < REPORT_ISLANDS; ++i) {
        const SIslandBox& box = boxes[i];
        out << "island: " << i << "\n";
        out << "camera_offset_min: ";
        pair("x", box.cameraMinX + 1024);
        out << " ";
        pair("y", box.cameraMinY + 768);
        out << "\ncamera_offset_max: ";
        pair("x", box.cameraMaxX);
        out << " ";
        pair("y", box.cameraMaxY);
        out << "\nbackground_pos_min: ";
        pair("x", box.backMinX);
        out << " ";
        pair("y", box.backMinY);
        out << "\nbackground_pos_max: ";
        // Despite the label this is a size: the width of the box plus one screen. Levels at x =
        // 300 and 900 span 100 to 1100 and give 1000 + 1024 = 2024.
        pair("size_x", static_cast<int>(box.backMaxX - box.backMinX) + 1024);
        out << " ";
        pair("size_y", static_cast<int>(box.backMaxY - box.backMinY) + 768);
        out << "\n";
    }
    return out.str();
}

bool WriteCameraBoundsReport(const std::vector<LevelEntry>& entries, const std::string& path)
{
    // The working folder may be read-only: the report is the map maker's.
    const std::string file = path.empty() ? kest::GetUserTempPath(CAMERA_REPORT_NAME) : path;
    std::string error;
    // An empty name skips the write; the warning then shows neither a file nor an error text.
    if (!file.empty() && kest::WriteFileAtomically(file, MakeCameraBoundsReport(entries), &error)) return true;
    kest::CLog::GetSingletonPtr()->Warning() << "WriteCameraBoundsReport() - cannot write " << file << ": " << error
                                             << std::endl;
    return false;
}

} // namespace quillo
