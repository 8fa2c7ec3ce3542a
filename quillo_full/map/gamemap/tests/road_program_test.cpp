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

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;
using quillo_test::CountInternal;

int IntAttribute(const kest::CXmlNode* node, const char* name)
{
    return std::atoi(node->GetAttributeValue(name).ToString().c_str());
}

// A map file's entries of that name: each element, and its children by name.
template <class Read>
void ForEachEntry(const std::string& file, const char* name, Read read)
{
    kest::CXmlNode* root = kest::XmlReadFile(std::string(KEST_DATA) + "/map/" + file);
    for (int i = 0; root && i < root->GetChildCount(); ++i)
    {
        const kest::CXmlNode* entry = root->GetChild(i);
        if (entry->GetName() != name) continue;
        std::map<std::string, const kest::CXmlNode*> children;
        for (int c = 0; c < entry->GetChildCount(); ++c) children[entry->GetChild(c)->GetName()] = entry->GetChild(c);
        read(entry, children);
    }
    kest::CXmlNode::FreeNode(root);
}
typedef std::map<std::string, const kest::CXmlNode*> Children;

// A node of the shipped map, at its GfxPosition.
struct SNode
{
    std::string file;
    int x = 0, y = 0, type = 0, island = 0;
};

const int TYPE_LEVEL = 0, TYPE_TO_SEA = 1, TYPE_SEA_EXIT = 3;

std::vector<SNode> ShippedMap()
{
    std::vector<SNode> nodes;
    ForEachEntry("map_data.xml", "LevelEntry", [&nodes](const kest::CXmlNode* entry, Children& children) {
        SNode node;
        node.type = IntAttribute(entry, "type");
        node.island = IntAttribute(entry, "island_id");
        if (children["LevelFilename"]) node.file = children["LevelFilename"]->GetContent();
        if (children["GfxPosition"])
        {
            node.x = IntAttribute(children["GfxPosition"], "x");
            node.y = IntAttribute(children["GfxPosition"], "y");
        }
        nodes.push_back(node);
    });
    return nodes;
}

// Where the islands lie on the sea: the middle of each island's picture,
// which the sea shows stretched about it.
struct SIsland
{
    int id = 0, x = 0, y = 0;
};
std::vector<SIsland> ShippedIslands()
{
    std::vector<SIsland> islands;
    ForEachEntry("island_data.xml", "IslandEntry", [&islands](const kest::CXmlNode* entry, Children& children) {
        SIsland island;
        island.id = IntAttribute(entry, "island_id");
        if (children["GfxPosition"])
        {
            island.x = IntAttribute(children["GfxPosition"], "x");
            island.y = IntAttribute(children["GfxPosition"], "y");
        }
        islands.push_back(island);
    });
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
    // Sums of ball pixels above and left of each point, in memory kept from
    // look to look (the test looks several times a second); every sum is
    // written below but the first row's and column's.
    static std::vector<int> sums;
    sums.resize(static_cast<std::size_t>((w + 1) * (h + 1)));
    const auto at = [&](int x, int y) -> int& { return sums[static_cast<std::size_t>(y * (w + 1) + x)]; };
    for (int x = 0; x <= w; ++x) at(x, 0) = 0;
    for (int y = 0; y <= h; ++y) at(0, y) = 0;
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
    if (best.x < 0) return best;
    // The middle of the whole ball about that square.
    long sx = 0, sy = 0, n = 0;
    for (int y = std::max(0, best.y - 32); y < std::min(h, best.y + 32); ++y)
        for (int x = std::max(0, best.x - 32); x < std::min(w, best.x + 32); ++x)
            if (at(x + 1, y + 1) - at(x, y + 1) - at(x + 1, y) + at(x, y))
            {
                sx += x;
                sy += y;
                ++n;
            }
    best.x = static_cast<int>(std::lround(static_cast<double>(sx) / n));
    best.y = static_cast<int>(std::lround(static_cast<double>(sy) / n));
    return best;
}
// A boat's box open to the player: its wooden hull on (x, y) and the red
// arrow bobbing over it.
bool ShowsOpenBoat(const CFrame& f, int x, int y)
{
    const auto wood = [](const SColour& c) {
        return c.r > 100 && c.r < 180 && c.g > 65 && c.g < 130 && c.b > 30 && c.b < 100 && c.r > c.b + 40;
    };
    return CountInternal(f, x - 45, y - 30, 90, 60, wood) > 60 &&
           CountInternal(f, x - 20, y - 115, 50, 80, quillo_test::IsMapRed) > 20;
}
bool ShowsSea(const CFrame& f) { return CountInternal(f, 0, 0, 1024, 768, quillo_test::IsMapSea) > 120000; }
// An island's lock on the sea, above its picture.
bool IsLockGold(const SColour& c) { return c.r > 200 && c.g > 150 && c.b < 100; }
bool ShowsLockOf(const CFrame& f, const SIsland& island)
{
    return CountInternal(f, island.x - 110, island.y - 165, 60, 70, IsLockGold) > 200;
}
// The star counter's number, right of its star in the top left corner,
// differs: a digit that changes inks a few pixels more or less (6 and 8
// differ by one short stroke). Only the ink counts, not what lies behind.
bool CounterDiffers(const CFrame& a, const CFrame& b)
{
    const auto ink = [](const SColour& c) { return quillo_test::Brightness(c) < 110; };
    int n = 0;
    for (int y = 15; y < 50; ++y)
        for (int x = 60; x < 200; ++x) n += ink(a.AtInternal(x, y)) != ink(b.AtInternal(x, y));
    return n >= 4;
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

    // A player's click: the pointer onto the place, and the button only
    // once the program has taken the move in (it has run on for some
    // processor time, a few frames however slow they are): a view that has
    // just opened knows no pointer before.
    void ClickThere(int x, int y)
    {
        // From a pixel aside: a synced move to where the pointer stands
        // waits for xdotool's time-out.
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        Mouse("mousemove --window " + myWindow + " " + std::to_string(x - 1) + " " + std::to_string(y) +
              " mousemove --sync --window " + myWindow + " " + at);
        const long used = myRun.CpuTicks();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (used >= 0 && myRun.CpuTicks() < used + 30 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Mouse("click 1");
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
            const int x = ScreenX(next, at), y = ScreenY(next, at);
            // The box on the screen, its arrow too.
            if (!still || x < 50 || x > 974 || y < 120 || y > 718) return false;
            // Where the ball's middle was found is a pixel or two off.
            bool open = false;
            for (int dy = -2; dy <= 2 && !open; dy += 2)
                for (int dx = -2; dx <= 2 && !open; dx += 2)
                    open = next.type == TYPE_LEVEL ? quillo_test::ShowsOpenBox(f, x + dx, y + dy)
                                                   : ShowsOpenBoat(f, x + dx, y + dy);
            return open && more(f);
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
        ClickThere(ScreenX(myMap[boat], at), ScreenY(myMap[boat], at));
        PointerAside();
        SIsland place;
        for (const SIsland& i : myIslands)
            if (i.id == island) place = i;
        ASSERT_TRUE(WaitForShot(frame, ShowsSea, "the sea", 180)) << Log();
        EXPECT_FALSE(ShowsLockOf(frame, place)) << "island " << island << " is locked";
        // The middle of its picture; clicked again while the sea stays, as
        // a busy machine may drop a click that comes while the sea fades in.
        for (int i = 0; i < 4; ++i) {
            ClickThere(place.x, place.y);
            PointerAside();
            if (WaitForShot(frame, [](const CFrame& f) { return !ShowsSea(f); }, "the sea left", 60)) break;
        }
        const SNode& harbour = myMap[Boat(island, TYPE_TO_SEA)];
        ASSERT_TRUE(WaitForMapOn(harbour, myMap[RoadOf(island).front()], frame,
                                 "island " + std::to_string(island) + " with the ball on its harbour"))
            << Log();
    }

    // Screenshots until two in a row barely differ: the fades between the
    // sea and the island are over (the arrow's bob and the boat's rocking
    // go on), and the last one is the island as a player first sees it, against road_arrival_island<N>_<program>.png,
    // in blocks of 16 x 16: the boat rocks, the arrow bobs, the road to the
    // next box draws in and every pencil line has a grain of its own each
    // run, some 30 blocks in all; a missing island, a box off its place or
    // blank paper moves hundreds.
    void ExpectArrivalLooksLikeReference(int island)
    {
        // Three looks, each some processor time of the program apart (a few
        // of its frames, however slow), that barely differ from the first.
        CFrame first, now;
        int same = -1;
        const auto still = [&](const CFrame& f) {
            if (same >= 0 && quillo_test::DifferingInternal(f, first, 0, 0, 1024, 768) < 2000)
                ++same;
            else
            {
                first = f;
                same = 0;
            }
            const long used = myRun.CpuTicks();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (used >= 0 && myRun.CpuTicks() < used + 30 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return same >= 3;
        };
        ASSERT_TRUE(WaitForShot(now, still, "island " + std::to_string(island) + " at rest", 120)) << Log();
        quillo_test::SPicture shot;
        const std::string file = SaveShot(now);
        ASSERT_EQ(lodepng::decode(shot.pixels, shot.width, shot.height, file), 0u) << file;
        EXPECT_TRUE(quillo_test::LooksLikeReferenceInBlocks(
            shot, QUILLO_REFERENCE_FRAMES,
            "road_arrival_island" + std::to_string(island) + "_" + GetParam().name + ".png", 40, 80, "road_seen_"));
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
        ClickThere(ScreenX(myMap[road.front()], harbour), ScreenY(myMap[road.front()], harbour));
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
        ClickThere(ScreenX(next, level), ScreenY(next, level));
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
