// What the island view's camera is told by files: "data/map/
// islands_and_cameras.xml" (root "IslandsAndCameras") picks a camera file
// per island and star range; each camera file (root "MouseMoveCamera") sets
// the mouse-driven camera's window size, edge bands, speeds, bounds and zoom.
// A camera file leaves every setting it does not name as it was. The
// camera-bounds report tells a map maker, per island, the camera and
// background bounds the level positions imply; it goes to the per-user
// temp/ folder. Main thread only.
#ifndef QUILLO_MAP_MAPCAMERA_CAMERADATA_H
#define QUILLO_MAP_MAPCAMERA_CAMERADATA_H

#include "kest/utils/math/vector2.h"
#include "kest/utils/xml/xmlserialize.h"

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

// The settings of the mouse-driven camera that a camera file gives.
class CMouseMoveCamera
{
public:
    CMouseMoveCamera();
    // Children WindowSize, MoveBuffer, MaxSpeed, Acceleration,
    // CameraRectLow, CameraRectHigh (attributes x, y) and CameraScale (text).
    void Serialize(kest::CXmlSerializeContext& context);

    CVector2<float> myWindowSize;
    CVector2<float> myMoveBuffer;
    CVector2<float> myMaxSpeed;
    CVector2<float> myAcceleration;
    CVector2<float> myCameraRectLow;
    CVector2<float> myCameraRectHigh;
    float myCameraScale;
};

class CCameraManager
{
public:
    // The camera table: reading empties it, then one row per
    // "IslandCameraData" child.
    void Serialize(kest::CXmlSerializeContext& context);

    // The file of the first row for the island whose star range holds the
    // count; empty when none does.
    std::string GetCameraFile(int island, int stars) const;
    // Reads that file into the camera; false (the camera as it was) when it
    // cannot be read.
    bool LoadCamera(int island, int stars);

    std::vector<IslandCameraData> myCameraTable;
    CMouseMoveCamera myCamera;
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
