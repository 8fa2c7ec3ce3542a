#include "quillo_full/map/mapcamera/cameradata.h"

#include "quillo_full/map/mapdata/levelmapdata.h"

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

CMouseMoveCamera::CMouseMoveCamera()
    : myWindowSize(1024.0f, 768.0f), myCameraRectLow(-100000.0f, -100000.0f),
      myCameraRectHigh(100000.0f, 100000.0f), myCameraScale(1.0f)
{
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

void CCameraManager::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const IslandCameraData& row : myCameraTable) kest::XmlWriteChild(context, row, "IslandCameraData");
        return;
    }
    myCameraTable.clear();
    ReadChildrenNamed<IslandCameraData>(context.GetCurrentNode(), "IslandCameraData",
                                        [this](IslandCameraData row) { myCameraTable.push_back(row); });
}

std::string CCameraManager::GetCameraFile(int island, int stars) const
{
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
    kest::CXmlNode::FreeNode(root);
    return true;
}

namespace {

struct SIslandBox
{
    float cameraMinX = 100000, cameraMinY = 100000, cameraMaxX = -100000, cameraMaxY = -100000;
    float backMinX = 100000, backMinY = 100000, backMaxX = -100000, backMaxY = -100000;
};

const int REPORT_ISLANDS = 9;

} // namespace

std::string MakeCameraBoundsReport(const std::vector<LevelEntry>& entries)
{
    SIslandBox boxes[REPORT_ISLANDS];
    for (const LevelEntry& entry : entries) {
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
        box.cameraMinX = std::max(std::min(box.cameraMinX, u - 150), -2488.0f);
        box.cameraMinY = std::max(std::min(box.cameraMinY, v - 115), -1865.0f);
        box.cameraMaxX = std::min(std::max(box.cameraMaxX, u + 150), 2510.0f);
        box.cameraMaxY = std::min(std::max(box.cameraMaxY, v + 115), 1884.0f);
    }
    std::ostringstream out;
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
    if (!file.empty() && kest::WriteFileAtomically(file, MakeCameraBoundsReport(entries), &error)) return true;
    kest::CLog::GetSingletonPtr()->Warning() << "WriteCameraBoundsReport() - cannot write " << file << ": " << error
                                             << std::endl;
    return false;
}

} // namespace quillo
