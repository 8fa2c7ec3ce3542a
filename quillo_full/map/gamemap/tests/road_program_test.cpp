// The whole road of the level map, played in the real programs as a player
// plays it, one test per island: from the progress a player has at the
// island's start (island 1: a fresh home and New game; island N: every
// level before it solved with its stars, the map on the last of them, as
// the game writes that), the boat beside that level is clicked, then on
// the sea the island's picture; on arrival the island is held against a
// reference picture of ours. Each of its levels is then started by a click
// on its box, solved by the moves its recorded solution was made from
// (levelplans.h), and the map comes back with the ball on it, the star
// counter grown and the next box open. After the island's last level its
// boat leads to the sea, where the next island is open now, and to that
// island. The log has each level loaded once, in the level list's order;
// the player's level list has the island's levels completed with their
// stars. Only xdotool drives the game; it is watched by screenshots and
// its log, never by fixed waits.
//
// The arrival pictures are made again (after a change of the map's look
// that is meant; look at them before committing) with
//   QUILLO_UPDATE_REFERENCE=1 test_quillo_road_program
// (under an X display).
#include "quillo_full/flow/levelplay/tests/levelplans.h"
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/root/tests/mapscreen.h"
#include "quillo_full/flow/root/tests/playerprogress.h"
#include "quillo_full/flow/root/tests/referenceframe.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <lodepng.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;
using quillo_test::CountInternal;

// A node of the shipped map (data/map/map_data.xml).
struct SNode
{
    std::string file;
    int x = 0, y = 0, type = 0, island = 0;
};

const int TYPE_LEVEL = 0, TYPE_TO_SEA = 1, TYPE_SEA_EXIT = 3;

std::vector<SNode> ShippedMap()
{
    std::vector<SNode> nodes;
    kest::CXmlNode* root = kest::XmlReadFile(std::string(KEST_DATA) + "/map/map_data.xml");
    for (int i = 0; root && i < root->GetChildCount(); ++i)
    {
        const kest::CXmlNode* entry = root->GetChild(i);
        if (entry->GetName() != "LevelEntry") continue;
        SNode node;
        node.type = std::atoi(entry->GetAttributeValue("type").ToString().c_str());
        node.island = std::atoi(entry->GetAttributeValue("island_id").ToString().c_str());
        for (int c = 0; c < entry->GetChildCount(); ++c)
        {
            const kest::CXmlNode* child = entry->GetChild(c);
            if (child->GetName() == "LevelFilename") node.file = child->GetContent();
            if (child->GetName() == "GfxPosition")
            {
                node.x = std::atoi(child->GetAttributeValue("x").ToString().c_str());
                node.y = std::atoi(child->GetAttributeValue("y").ToString().c_str());
            }
        }
        nodes.push_back(node);
    }
    kest::CXmlNode::FreeNode(root);
    return nodes;
}

// Where the islands lie on the sea (data/map/island_data.xml): the middle
// of each island's picture, which the sea shows stretched about it.
struct SIsland
{
    int id = 0, x = 0, y = 0;
};
std::vector<SIsland> ShippedIslands()
{
    std::vector<SIsland> islands;
    kest::CXmlNode* root = kest::XmlReadFile(std::string(KEST_DATA) + "/map/island_data.xml");
    for (int i = 0; root && i < root->GetChildCount(); ++i)
    {
        const kest::CXmlNode* entry = root->GetChild(i);
        if (entry->GetName() != "IslandEntry") continue;
        SIsland island;
        island.id = std::atoi(entry->GetAttributeValue("island_id").ToString().c_str());
        for (int c = 0; c < entry->GetChildCount(); ++c)
            if (entry->GetChild(c)->GetName() == "GfxPosition")
            {
                island.x = std::atoi(entry->GetChild(c)->GetAttributeValue("x").ToString().c_str());
                island.y = std::atoi(entry->GetChild(c)->GetAttributeValue("y").ToString().c_str());
            }
        islands.push_back(island);
    }
    kest::CXmlNode::FreeNode(root);
    return islands;
}

int CountStars(const std::string& levelFile)
{
    const std::string text = kest_test::ReadText(std::string(KEST_DATA) + "/../" + levelFile);
    int stars = 0;
    for (std::string::size_type at = text.find("<Collectable "); at != std::string::npos;
         at = text.find("<Collectable ", at + 1))
        ++stars;
    return stars;
}

// The map's ball: where a 28 x 28 square holds the most of its red, its
// middle; (-1, -1) when no square is mostly red (the box's dot and the arrow
// over a box are too thin for that).
struct SAt
{
    int x = -1, y = -1;
    bool operator==(const SAt& o) const { return x == o.x && y == o.y; }
};
SAt FindBall(const CFrame& f)
{
    const int w = 1024, h = 768, side = 28;
    // Sums of ball pixels above and left of each point.
    std::vector<int> sums(static_cast<std::size_t>((w + 1) * (h + 1)), 0);
    const auto at = [&](int x, int y) -> int& { return sums[static_cast<std::size_t>(y * (w + 1) + x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const SColour c = f.AtInternal(x, y);
            const bool ball = c.r > 180 && c.r > c.g + 50 && c.r > c.b + 60;
            at(x + 1, y + 1) = ball + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    SAt best;
    int most = side * side * 3 / 5;
    for (int y = 0; y + side <= h; y += 2)
        for (int x = 0; x + side <= w; x += 2)
        {
            const int n = at(x + side, y + side) - at(x, y + side) - at(x + side, y) + at(x, y);
            if (n > most)
            {
                most = n;
                best.x = x + side / 2;
                best.y = y + side / 2;
            }
        }
    return best;
}
bool ShowsSea(const CFrame& f) { return CountInternal(f, 0, 0, 1024, 768, quillo_test::IsMapSea) > 120000; }
// An island's lock on the sea, above its picture.
bool IsLockGold(const SColour& c) { return c.r > 200 && c.g > 150 && c.b < 100; }
bool ShowsLockOf(const CFrame& f, const SIsland& island)
{
    return CountInternal(f, island.x - 110, island.y - 165, 60, 70, IsLockGold) > 200;
}
// The star counter's number, in the top left corner, differs: a digit that
// changes moves a few dozen pixels of its ink.
bool CounterDiffers(const CFrame& a, const CFrame& b)
{
    int n = 0;
    for (int y = 10; y < 60; ++y)
        for (int x = 40; x < 200; ++x)
        {
            const SColour p = a.AtInternal(x, y), q = b.AtInternal(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90;
        }
    return n >= 12;
}

struct SRoad
{
    const char* program;
    const char* script;
    const char* name;   // of the reference pictures: road_arrival_island<N>_<name>.png
    int island;
};

void PrintTo(const SRoad& road, std::ostream* out) { *out << road.name << ", island " << road.island; }

class RoadProgramTest : public quillo_test::CLevelPlayerTest, public ::testing::WithParamInterface<SRoad>
{
protected:
    void SetUp() override
    {
        quillo_test::CLevelPlayerTest::SetUp();
        myMap = ShippedMap();
        myIslands = ShippedIslands();
        for (const std::string& file : quillo_test::ListedLevels())
            for (const SNode& node : myMap)
                if (node.type == TYPE_LEVEL && node.file == file) myRoad.push_back(&node - myMap.data());
    }

    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }
    std::string Shipped() const { return kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().script); }
    // The pointer where it neither hovers a box nor moves the camera.
    void PointerAside() const
    {
        Mouse("mousemove --window " + myWindow + " " + std::to_string(quillo_test::MAP_QUIET_X) + " " +
              std::to_string(quillo_test::MAP_QUIET_Y));
    }

    // The island's levels (map nodes) in the level list's order.
    std::vector<std::size_t> RoadOf(int island) const
    {
        std::vector<std::size_t> road;
        for (std::size_t n : myRoad)
            if (myMap[n].island == island) road.push_back(n);
        return road;
    }
    // The island's boat of that kind: the harbour (type 1; island 1's only
    // boat, after its last level) or the exit after the last level.
    std::size_t Boat(int island, int type) const
    {
        for (std::size_t n = 0; n < myMap.size(); ++n)
            if (myMap[n].island == island && myMap[n].type == type) return n;
        return myMap.size();
    }
    // Where node n shows on the screen while the ball stands on node at
    // (where WaitForMapOn last saw it).
    int ScreenX(const SNode& n, const SNode& at) const { return myBall.x + n.x - at.x; }
    int ScreenY(const SNode& n, const SNode& at) const { return myBall.y + n.y - at.y; }

    // The map at rest with the ball on node at and the box of node next
    // open to play; more must hold too.
    template <class Predicate>
    ::testing::AssertionResult WaitForMapOn(const SNode& at, const SNode& next, CFrame& frame, const std::string& what,
                                            Predicate more)
    {
        SAt before;
        int looks = 0;
        const auto shows = [&](const CFrame& f) {
            const SAt ball = FindBall(f);
            // Three looks in a row with the ball in one place: the camera rests.
            looks = ball.x >= 0 && ball == before ? looks + 1 : 1;
            const bool still = looks >= 3;
            before = ball;
            myBall = ball;
            return still && quillo_test::ShowsOpenBox(f, ScreenX(next, at), ScreenY(next, at)) && more(f);
        };
        return WaitForShot(frame, shows, what, 240);
    }
    ::testing::AssertionResult WaitForMapOn(const SNode& at, const SNode& next, CFrame& frame, const std::string& what)
    {
        return WaitForMapOn(at, next, frame, what, [](const CFrame&) { return true; });
    }

    // From the map at rest on the node at: the boat at it, the sea, the
    // island's picture, and the island at rest on its harbour with its first
    // level open. The sea has no lock on the island.
    void SailTo(const SNode& at, std::size_t boat, int island, CFrame& frame)
    {
        Click(ScreenX(myMap[boat], at), ScreenY(myMap[boat], at));
        PointerAside();
        SIsland place;
        for (const SIsland& i : myIslands)
            if (i.id == island) place = i;
        ASSERT_TRUE(WaitForShot(frame, ShowsSea, "the sea", 180)) << Log();
        EXPECT_FALSE(ShowsLockOf(frame, place)) << "island " << island << " is locked";
        // The middle of its picture.
        Click(place.x, place.y);
        PointerAside();
        const SNode& harbour = myMap[Boat(island, TYPE_TO_SEA)];
        ASSERT_TRUE(WaitForMapOn(harbour, myMap[RoadOf(island).front()], frame,
                                 "island " + std::to_string(island) + " with the ball on its harbour"))
            << Log();
    }

    // The last screenshot (the one a wait was satisfied with), as a player
    // first sees the island, against road_arrival_island<N>_<program>.png.
    void ExpectArrivalLooksLikeReference(int island)
    {
        quillo_test::SPicture shot;
        const std::string file = myRun.Path("shot.png");
        ASSERT_EQ(lodepng::decode(shot.pixels, shot.width, shot.height, file), 0u) << file;
        EXPECT_TRUE(quillo_test::LooksLikeReferenceInBlocks(
            shot, QUILLO_REFERENCE_FRAMES,
            "road_arrival_island" + std::to_string(island) + "_" + GetParam().name + ".png", 40, 24, "road_seen_"));
    }

    std::vector<SNode> myMap;
    std::vector<SIsland> myIslands;
    std::vector<std::size_t> myRoad;   // the levels' nodes in the level list's order
    SAt myBall;                        // where the ball was last seen
};

TEST_P(RoadProgramTest, EveryLevelOfTheIslandFromTheMapAndOnToTheNext)
{
    const int island = GetParam().island;
    const std::vector<std::size_t> road = RoadOf(island);
    ASSERT_GE(road.size(), 2u);
    CFrame frame;
    std::string shipped = Shipped();
    if (island == 1)
    {
        // A fresh home: the menu, New game, and the first level.
        ASSERT_FALSE(Start(GetParam().program, quillo_test::StartingAtTheMenu(shipped)).empty());
        ASSERT_TRUE(WaitForLog("CQuilloMainMenuTask - the menu scene starts")) << Log();
        // A click while the menu is still building is dropped: again until
        // the new game starts.
        for (int i = 0; i < 10 && myRun.LogCount("Loaded level: ") == 0; ++i)
        {
            Click(522, 443);
            WaitForLog("Loaded level: ", 1, 10);
        }
        ASSERT_TRUE(WaitForLog("Loaded level: " + myMap[road.front()].file)) << Log();
    }
    else
    {
        // Every level before the island solved with its stars, the map on
        // the last of them.
        std::vector<quillo_test::SSolvedLevel> solved;
        std::vector<std::string> names;
        for (std::size_t n : myRoad)
            if (myMap[n].island < island) names.push_back(quillo_test::ShortName(myMap[n].file));
        for (const std::string& name : names) solved.push_back({name.c_str(), CountStars("data/levels/" + name + ".xml")});
        const std::string progress = quillo_test::PlayerProgress(solved, names.back());
        ASSERT_FALSE(progress.empty());
        ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/player_level_list.xml", progress));
        ASSERT_FALSE(Start(GetParam().program, quillo_test::StartingOnTheMap(shipped)).empty());
        PointerAside();
        const std::vector<std::size_t> before = RoadOf(island - 1);
        const std::size_t boat = Boat(island - 1, island - 1 == 1 ? TYPE_TO_SEA : TYPE_SEA_EXIT);
        ASSERT_TRUE(WaitForMapOn(myMap[before.back()], myMap[boat], frame, "the map on the last level before")) << Log();
        SailTo(myMap[before.back()], boat, island, frame);
        if (HasFatalFailure()) return;
        ExpectArrivalLooksLikeReference(island);
        // The first level from its box.
        const SNode& harbour = myMap[Boat(island, TYPE_TO_SEA)];
        Click(ScreenX(myMap[road.front()], harbour), ScreenY(myMap[road.front()], harbour));
        ASSERT_TRUE(WaitForLog("Loaded level: " + myMap[road.front()].file)) << Log();
    }

    CFrame counter;   // the map of the level before, for its star counter
    bool counted = false;
    for (std::size_t l = 0; l < road.size(); ++l)
    {
        const SNode& level = myMap[road[l]];
        const std::string name = quillo_test::ShortName(level.file);
        SCOPED_TRACE(name);
        ASSERT_TRUE(Play(name)) << Log();
        PointerAside();
        // Back on the map: the ball on the level just solved, the next box
        // open (the boat after the last), the star counter grown.
        const bool last = l + 1 == road.size();
        const SNode& next = last ? myMap[Boat(island, island == 1 ? TYPE_TO_SEA : TYPE_SEA_EXIT)] : myMap[road[l + 1]];
        const auto grown = [&](const CFrame& f) {
            return !counted || CounterDiffers(f, counter);
        };
        ASSERT_TRUE(WaitForMapOn(level, next, frame, "the map after " + name + ", the counter grown", grown)) << Log();
        // A new player's first look at the map.
        if (island == 1 && l == 0) ExpectArrivalLooksLikeReference(1);
        counter = frame;
        counted = true;
        if (last) break;
        Click(ScreenX(next, level), ScreenY(next, level));
        ASSERT_TRUE(WaitForLog("Loaded level: " + next.file)) << Log();
    }

    // On to the next island, which the stars have opened.
    if (island < static_cast<int>(myIslands.size()))
    {
        const std::size_t boat = Boat(island, island == 1 ? TYPE_TO_SEA : TYPE_SEA_EXIT);
        SailTo(myMap[road.back()], boat, island + 1, frame);
        if (HasFatalFailure()) return;
        ExpectArrivalLooksLikeReference(island + 1);
    }
    EXPECT_EQ(Quit(), 0);

    // Each level loaded once, in the level list's order.
    std::vector<std::string> loaded, expected;
    for (const std::string& line : myRun.Result(0).With("Loaded level: "))
        loaded.push_back(line.substr(line.find("Loaded level: ") + 14));
    for (std::size_t n : road) expected.push_back(myMap[n].file);
    EXPECT_EQ(loaded, expected);
    // The player's list: the island's levels completed, their stars kept.
    const std::string list = kest_test::ReadText(myRun.Root() + "/Quillotopia/data/player_level_list.xml");
    for (std::size_t n : road)
    {
        const std::string& file = myMap[n].file;
        EXPECT_NE(list.find("completed=\"1\" filename=\"" + file + "\""), std::string::npos) << file << "\n" << list;
        for (int star = 0; star < CountStars(file); ++star)
            EXPECT_NE(list.find("id=\"" + file + "_s" + std::to_string(star) + "\" value=\"1\""), std::string::npos)
                << file << " star " << star;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryIsland, RoadProgramTest,
    ::testing::Values(SRoad{QUILLO_OPENGL_PATH, "autoexec.txt", "opengl", 1},
                      SRoad{QUILLO_OPENGL_PATH, "autoexec.txt", "opengl", 2},
                      SRoad{QUILLO_OPENGL_PATH, "autoexec.txt", "opengl", 3},
                      SRoad{QUILLO_FULL_PATH, "autoexec_d3d.txt", "full", 1},
                      SRoad{QUILLO_FULL_PATH, "autoexec_d3d.txt", "full", 2},
                      SRoad{QUILLO_FULL_PATH, "autoexec_d3d.txt", "full", 3}),
    [](const ::testing::TestParamInfo<SRoad>& info) {
        return std::string(info.index < 3 ? "OpenGL" : "Full") + "Island" + std::to_string(info.param.island);
    });

} // namespace
