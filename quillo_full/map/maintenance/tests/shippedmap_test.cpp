// The game's own map (tools/make_map_data.py) as the map reads it: every
// level on an island, islands that the stars of the islands before them
// open, a camera for every island and routes to sail between them.
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/look/colorscheme/colorcollection.h"
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/islandview/levelboxrules.h"
#include "quillo_full/map/mapcamera/cameradata.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/resources/xmlresources.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"

#include <lodepng.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

int CountStars(const std::string& levelFile)
{
    const std::string text = kest_test::ReadText(levelFile);
    int stars = 0;
    for (std::size_t at = text.find("<Collectable "); at != std::string::npos; at = text.find("<Collectable ", at + 1))
        ++stars;
    return stars;
}

// The shipped map data, read as the map reads it; false when it cannot be.
bool ReadShippedMap(CLevelMapData& map)
{
    kest::CXmlNode* root = ReadMapFile(MAP_DATA_FILE);
    if (!root) return false;
    kest::XmlNodeToValue(root, map);
    kest::CXmlNode::FreeNode(root);
    return true;
}

} // namespace

TEST(ShippedMapTest, EveryLevelOnAnIslandTheStarsOpen)
{
    kest_test::CLogCapture log;
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    ASSERT_GT(list->GetLevelCount(), 1);

    CLevelMapData map;
    ASSERT_TRUE(ReadShippedMap(map));

    CXmlResourceManager cache;
    CIslandList islands;
    cache.ReadValue(islands, ISLAND_DATA_FILE, "IslandData");
    ASSERT_GE(islands.myIslands.size(), 3u);
    EXPECT_EQ(islands.myIslands[0].star_amount, 0);

    std::map<int, int> islandStars;
    for (int i = 1; i < list->GetLevelCount(); ++i) {
        const std::string file = list->GetLevelFilename(i);
        int island = 0;
        for (const LevelEntry& entry : map.myEntries)
            if (entry.LevelFilename == file && entry.type == LevelEntry::TYPE_LEVEL) island = entry.island_id;
        EXPECT_GT(island, 0) << file << " is on no island";
        islandStars[island] += CountStars(file);
    }
    int reachable = 0;
    for (const IslandEntry& island : islands.myIslands) {
        EXPECT_LE(island.star_amount, reachable) << "island " << island.island_id;
        reachable += islandStars[island.island_id];
        EXPECT_GT(islandStars.count(island.island_id), 0u) << "island " << island.island_id << " has no level";
    }

    CCameraManager cameras;
    cache.ReadValue(cameras, ISLANDS_AND_CAMERAS_FILE, "IslandsAndCameras");
    CSeaRoutesHandler routes;
    ASSERT_TRUE(kest::XmlFileToValue(routes, SEA_ROUTES_FILE, "SeaRoutesHandler"));
    // The sea view is laid out on the screen as it is: its camera looks at
    // the middle of it, unzoomed.
    EXPECT_TRUE(cameras.LoadCamera(0, 0));
    const CCameraTarget sea = cameras.myCamera.GetOverviewTarget();
    EXPECT_EQ(sea.Offset, CVector2<float>(512, 384));
    EXPECT_EQ(sea.Scale, 1.0f);
    for (std::size_t i = 0; i < islands.myIslands.size(); ++i) {
        const int id = islands.myIslands[i].island_id;
        EXPECT_TRUE(cameras.LoadCamera(id, 0)) << id;
        EXPECT_LT(cameras.myCamera.myCameraRectLow.x, cameras.myCamera.myCameraRectHigh.x) << id;
        // The camera that follows the ball can bring each level of the
        // island to the middle of the screen, unclamped.
        for (const LevelEntry& entry : map.myEntries) {
            if (entry.island_id != id) continue;
            const CVector2<float> at(static_cast<float>(entry.GfxPosition.x), static_cast<float>(entry.GfxPosition.y));
            const CVector2<float> centred = cameras.myCamera.myWindowSize - at;
            EXPECT_EQ(cameras.myCamera.GetOffsetFor(at), centred) << id << ": " << entry.LevelFilename;
        }
        std::unique_ptr<CQuilloDrawingData> out(routes.FindRoute(SeaExitOf(id), id));
        ASSERT_NE(out, nullptr) << id;
        EXPECT_FALSE(out->IsEmpty()) << id;
        if (i > 0) {
            std::unique_ptr<CQuilloDrawingData> back(routes.FindRoute(id, islands.myIslands[i - 1].island_id));
            EXPECT_NE(back, nullptr) << id;
        }
        // Each island's road: a ball that comes from the sea is put on its
        // (last) harbour, and on every island but the first (where a new
        // player starts on its first level) the first level opens from
        // there; a boat beside the last level leads on to the sea.
        const auto joined = [&map](int a, int b) {
            return std::any_of(map.myConnections.begin(), map.myConnections.end(), [a, b](const Connection& c) {
                return (c.id_first == a && c.id_second == b) || (c.id_first == b && c.id_second == a);
            });
        };
        const auto boatJoinedTo = [&](int level, int kind) {
            for (std::size_t e = 0; e < map.myEntries.size(); ++e)
                if (map.myEntries[e].island_id == id && map.myEntries[e].type == kind &&
                    joined(static_cast<int>(e), level))
                    return true;
            return false;
        };
        EXPECT_TRUE(std::any_of(map.myEntries.begin(), map.myEntries.end(), [id](const LevelEntry& e) {
            return e.island_id == id && e.type == LevelEntry::TYPE_TO_SEA && e.completed;
        })) << "island " << id << " has no harbour";
        std::vector<int> road;   // the island's levels in the level list's order
        for (int l = 1; l < list->GetLevelCount(); ++l)
            for (std::size_t e = 0; e < map.myEntries.size(); ++e)
                if (map.myEntries[e].LevelFilename == list->GetLevelFilename(l) && map.myEntries[e].island_id == id)
                    road.push_back(static_cast<int>(e));
        ASSERT_FALSE(road.empty()) << id;
        for (std::size_t l = 1; l < road.size(); ++l) EXPECT_TRUE(joined(road[l - 1], road[l])) << id << " " << l;
        if (i > 0) {
            EXPECT_TRUE(boatJoinedTo(road.front(), LevelEntry::TYPE_TO_SEA)) << id;
            EXPECT_TRUE(IsReachable(road.front(), map.myEntries, map.myConnections)) << id;
        }
        EXPECT_TRUE(boatJoinedTo(road.back(), i == 0 ? LevelEntry::TYPE_TO_SEA : LevelEntry::TYPE_SEA_EXIT)) << id;
    }

    CColorCollection colors;
    cache.ReadValue(colors, "data/map/map_colors.xml", "ColorScheme");
    EXPECT_FALSE(colors.myColors.empty());
    // Headless, the routes' brush has no pictures; nothing else may complain.
    for (const int kind : {kest::LOG_WARNING, kest::LOG_ERROR})
        for (const std::string& line : log.Texts(kind))
            EXPECT_TRUE(line.find("GFXFactory") != std::string::npos || line.find("no brush mask") != std::string::npos)
                << line;
}

// What a player sees of an island: each box stands on its land, and as far
// as the island's camera can look around any box (the screen and the
// camera's margin beyond the boxes) the island's background reaches: no
// blank paper.
TEST(ShippedMapTest, EveryBoxStandsOnItsIslandsLandWithinItsBackground)
{
    CLevelMapData map;
    ASSERT_TRUE(ReadShippedMap(map));
    CXmlResourceManager cache;
    CIslandList islands;
    cache.ReadValue(islands, ISLAND_DATA_FILE, "IslandData");
    ASSERT_FALSE(islands.myIslands.empty());
    for (const IslandEntry& island : islands.myIslands) {
        const int id = island.island_id;
        // The background sprite: its image, shown stretched over a map
        // rectangle.
        kest::CXmlNode* sprite = kest::XmlReadFile("data/gfx/ui/map_island" + std::to_string(id) + "_background.xml");
        ASSERT_NE(sprite, nullptr) << id;
        std::string image;
        int x = 0, y = 0, w = 0, h = 0;
        for (int c = 0; c < sprite->GetChildCount(); ++c) {
            const kest::CXmlNode* child = sprite->GetChild(c);
            if (child->GetName() == "ImageFilename") image = child->GetContent();
            if (child->GetName() != "ImageRect") continue;
            kest::XmlReadAttribute(child, "x", x);
            kest::XmlReadAttribute(child, "y", y);
            kest::XmlReadAttribute(child, "w", w);
            kest::XmlReadAttribute(child, "h", h);
        }
        kest::CXmlNode::FreeNode(sprite);
        std::vector<unsigned char> pixels;
        unsigned pw = 0, ph = 0;
        ASSERT_EQ(lodepng::decode(pixels, pw, ph, image), 0u) << image;
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        for (const LevelEntry& entry : map.myEntries) {
            if (entry.island_id != id) continue;
            const int bx = entry.GfxPosition.x, by = entry.GfxPosition.y;
            EXPECT_LE(x, bx - 512 - 150) << id << ": " << entry.LevelFilename << " at " << bx;
            EXPECT_GE(x + w, bx + 512 + 150) << id << ": " << entry.LevelFilename << " at " << bx;
            EXPECT_LE(y, by - 384 - 115) << id << ": " << entry.LevelFilename << " at " << by;
            EXPECT_GE(y + h, by + 384 + 115) << id << ": " << entry.LevelFilename << " at " << by;
            const long px = static_cast<long>(bx - x) * static_cast<long>(pw) / w;
            const long py = static_cast<long>(by - y) * static_cast<long>(ph) / h;
            if (px < 0 || py < 0 || px >= static_cast<long>(pw) || py >= static_cast<long>(ph)) continue;
            const unsigned char* p = &pixels[(static_cast<std::size_t>(py) * pw + static_cast<std::size_t>(px)) * 4];
            // The island's sand, not its sea.
            EXPECT_TRUE(p[0] > 215 && p[1] > 190 && p[2] < 185 && p[0] > p[2] + 40)
                << id << ": " << entry.LevelFilename << " at " << bx << ", " << by << " stands on (" << int(p[0])
                << ", " << int(p[1]) << ", " << int(p[2]) << ")";
        }
    }
}

// The caches look files up by their lower-case names.
TEST(ShippedMapTest, MapFileNamesAreLowerCase)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/map")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name, ToLowerAscii(name));
        ++files;
    }
    EXPECT_GE(files, 8);
}
