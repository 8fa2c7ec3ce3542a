// The level map's files, each written where the game reads it (the game's
// data folder, here the target's own) and read as the map reads it. The
// first byte picks the file; the rest is its text: the map data (the
// levels' graph, as the map view and the map's maintenance read it), the
// island data, the sea routes, the island camera table, a camera file the
// table names, and the map hints (shown, stepped and sent the map's events).
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/map/hints/maphints.h"
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/mapcamera/cameradata.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/resources/xmlresources.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)> Tree;

Tree ReadTree(const std::string& file) { return Tree(quillo::ReadMapFile(file), &kest::CXmlNode::FreeNode); }


void ReadMapData(const std::string& text)
{
    kest_fuzz::WriteOnlyDataFile(quillo::MAP_DATA_FILE, text);
    Tree root = ReadTree(quillo::MAP_DATA_FILE);
    if (!root) return;
    for (bool mapEditing : {false, true}) {
        std::vector<quillo::LevelEntry> entries;
        std::vector<quillo::Connection> connections;
        quillo::ReadLevelMapGraph(root.get(), mapEditing, entries, connections);
        quillo::SpreadIslandIds(entries, connections);
    }
    // As the map's maintenance reads it and writes it back.
    quillo::CLevelMapData map;
    kest::XmlNodeToValue(root.get(), map);
    map.HasLevelFile("data/levels/first_roll.xml");
    kest::CXmlNode::FreeNode(kest::XmlValueToNode(map, "LevelMapData"));
}

void ReadIslandData(const std::string& text)
{
    kest_fuzz::WriteOnlyDataFile(quillo::ISLAND_DATA_FILE, text);
    Tree root = ReadTree(quillo::ISLAND_DATA_FILE);
    quillo::CIslandList list;
    if (root) kest::XmlNodeToValue(root.get(), list);
}

void ReadSeaRoutes(const std::string& text)
{
    kest_fuzz::WriteOnlyDataFile(quillo::SEA_ROUTES_FILE, text);
    quillo::CSeaRoutesHandler routes;
    kest::XmlFileToValue(routes, quillo::SEA_ROUTES_FILE, "SeaRoutesHandler");
    // The boat asks for the route between each two islands.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) delete routes.FindRoute(a, b);
}

void ReadCameras(const std::string& table, const std::string& camera)
{
    kest_fuzz::WriteOnlyDataFile(quillo::ISLANDS_AND_CAMERAS_FILE, table);
    if (!camera.empty()) kest_fuzz::WriteFile("data/map/camera_sea.xml", camera);
    quillo::CCameraManager cameras;
    // The table comes through the map's XML cache, as the map view reads it.
    quillo::CXmlResourceManager cache;
    if (!cameras.ReadCameraTable(cache)) return;
    for (int island = -1; island < 4; ++island)
        for (int stars : {0, 10, 100000}) cameras.LoadCamera(island, stars);
}

void ReadHints(const std::string& text)
{
    kest_fuzz::WriteOnlyDataFile(quillo::MAP_HINTS_FILE, text);
    Tree root = ReadTree(quillo::MAP_HINTS_FILE);
    if (!root) return;
    quillo::CMapHints hints;
    kest::XmlNodeToValue(root.get(), hints);
    for (int stars : {0, 10}) {
        hints.ShowHint("data/levels/first_roll.xml", stars);
        for (int event = 0; event < 3; ++event) {
            hints.Update();
            hints.OnEvent(event);
        }
    }
    hints.HideHint();
}

const char* const CAMERA_TABLE =
    "<IslandsAndCameras><IslandCameraData island_id=\"0\" camera_filename=\"data/map/camera_sea.xml\" "
    "stars_low=\"0\" stars_high=\"100000\" /></IslandsAndCameras>";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return kest_fuzz::InitializeInScratchFolderWithSurfaces(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kest_fuzz::ReadWithOneOf(data, size,
                             {ReadMapData, ReadIslandData, ReadSeaRoutes,
                              [](const std::string& text) { ReadCameras(text, std::string()); },
                              [](const std::string& text) { ReadCameras(CAMERA_TABLE, text); }, ReadHints});
    return 0;
}
