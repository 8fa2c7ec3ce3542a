/*
 * Checks how map XML becomes a list of level entries and connections, and how both are written out
 * again. The read tests mostly go through Read(), which parses a string and hands the tree to
 * ReadLevelMapGraph(); the write tests build lists in memory, write them and read them back. An
 * entry's id is its index in the list. Its completed flag comes from its type, the editing mode
 * and the level list singleton, so tests that check the flag call SetLevelList() first. The last
 * test feeds ids out of range, a huge file and paths that cannot be read as maps.
 */
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "quillo_full/base/progress/levellist.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

struct SGraph
{
    std::vector<LevelEntry> entries;
    std::vector<Connection> connections;
};

// Wraps the children in a MapData root, so a case gives only what stands inside it. The tree is
// freed before the return; the checks work on the two lists alone.
SGraph Read(const std::string& children, bool mapEditing = false)
{
    SGraph graph;
    kest::CXmlNode* root = kest::XmlReadString("<MapData>\n" + children + "</MapData>\n");
    ReadLevelMapGraph(root, mapEditing, graph.entries, graph.connections);
    if (root) kest::CXmlNode::FreeNode(root);
    return graph;
}

// Position is raw XML placed after the file name. Left empty, the entry has no GfxPosition element
// and the reader's default of 512, 384 shows.
std::string Entry(int id, int type, int island, const std::string& file, const std::string& position = "")
{
    return "<LevelEntry id=\"" + std::to_string(id) + "\" type=\"" + std::to_string(type) + "\" island_id=\"" +
           std::to_string(island) + "\">\n<LevelFilename>" + file + "</LevelFilename>\n" + position +
           "</LevelEntry>\n";
}

// The level list knows "done.xml" (completed) and "open.xml" (not).
void SetLevelList()
{
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    // assign() drops whatever an earlier test left in the singleton, so repeated calls end with
    // the same three entries: a default one at index 0 and the two named files after it.
    list->myLevels.assign(1, LevelListEntry());
    list->myLevels.push_back(LevelListEntry("done.xml", "Done", true, 0));
    list->myLevels.push_back(LevelListEntry("open.xml", "Open", false, 0));
}

} // namespace

TEST(LevelMapDataTest, EntriesAsRead)
{
    SetLevelList();
    struct SCase
    {
        const char* what;
        std::string children;
        bool mapEditing;
        // Per expected entry: file, x, y, type, island, completed.
        struct SEntry
        {
            std::string file;
            int x, y, type, island;
            bool completed;
        };
        // The index in this list is the id expected of the entry, so gaps must be spelled out as
        // entries too.
        std::vector<SEntry> expected;
    };
    // Ids 0 and 3 must give four entries, with 1 and 2 left at the defaults: no file, position
    // 512, 384, type 0, island 0, not completed. A missing x or y keeps its own default, so
    // x="100" alone gives 100, 384. Under "kinds", types 1 and 3 are completed even for a file the
    // list does not know, while types 0 and 2 follow the list, which matches case: "Done.xml" is
    // not "done.xml". Map editing completes the entries read but not the gap between them.
    const SCase cases[] = {
        {"gaps are default entries",
         Entry(0, 0, 1, "done.xml") + Entry(3, 0, 1, "open.xml"),
         false,
         {{"done.xml", 512, 384, 0, 1, true}, {"", 512, 384, 0, 0, false}, {"", 512, 384, 0, 0, false},
          {"open.xml", 512, 384, 0, 1, false}}},
        {"a later duplicate wins", Entry(0, 0, 1, "done.xml") + Entry(0, 2, 4, "open.xml"), false,
         {{"open.xml", 512, 384, 2, 4, false}}},
        {"positions", Entry(0, 0, 1, "a.xml", "<GfxPosition x=\"100\"/>") +
                          Entry(1, 0, 1, "b.xml", "<GfxPosition x=\"7\" y=\"9\"/>") +
                          Entry(2, 0, 1, "c.xml", "<GfxPosition y=\"5\"/>"),
         false, {{"a.xml", 100, 384, 0, 1, false}, {"b.xml", 7, 9, 0, 1, false}, {"c.xml", 512, 5, 0, 1, false}}},
        {"kinds", Entry(0, 1, 1, "unknown.xml") + Entry(1, 3, 1, "unknown.xml") + Entry(2, 2, 1, "unknown.xml") +
                      Entry(3, 2, 1, "done.xml") + Entry(4, 0, 1, "done.xml") + Entry(5, 0, 1, "Done.xml"),
         false,
         {{"unknown.xml", 512, 384, 1, 1, true}, {"unknown.xml", 512, 384, 3, 1, true},
          {"unknown.xml", 512, 384, 2, 1, false}, {"done.xml", 512, 384, 2, 1, true}, {"done.xml", 512, 384, 0, 1, true},
          {"Done.xml", 512, 384, 0, 1, false}}},
        {"map editing completes what is read", Entry(0, 0, 1, "open.xml") + Entry(2, 2, 1, "x.xml"), true,
         {{"open.xml", 512, 384, 0, 1, true}, {"", 512, 384, 0, 0, false}, {"x.xml", 512, 384, 2, 1, true}}},
        {"children in another order and others skipped",
         "<Other id=\"0\"/>\n<LevelEntry island_id=\"2\" id=\"0\">\n<StarAmount>3</StarAmount>\n"
         "<GfxPosition y=\"1\" x=\"2\"/>\n<LevelFilename>z.xml</LevelFilename>\n</LevelEntry>\n",
         false, {{"z.xml", 2, 1, 0, 2, false}}},
        {"nothing", "", false, {}},
    };
    for (const SCase& c : cases) {
        const SGraph graph = Read(c.children, c.mapEditing);
        // Fatal, because the loop below indexes graph.entries by the expected count; a shorter
        // list would be read past its end.
        ASSERT_EQ(graph.entries.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const LevelEntry& e = graph.entries[i];
            const auto& x = c.expected[i];
            const std::string at = std::string(c.what) + ", entry " + std::to_string(i);
            // Holds for gap entries too: they get their index as id although no element named
            // them.
            EXPECT_EQ(e.id, static_cast<int>(i)) << at;
            EXPECT_EQ(e.LevelFilename, x.file) << at;
            EXPECT_EQ(e.GfxPosition.x, x.x) << at;
            EXPECT_EQ(e.GfxPosition.y, x.y) << at;
            EXPECT_EQ(e.type, x.type) << at;
            EXPECT_EQ(e.island_id, x.island) << at;
            EXPECT_EQ(e.completed, x.completed) << at;
        }
    }
    // The table has no column for stars, so the amount is checked on its own, here with an entry
    // that has neither type, island nor file name.
    const SGraph stars = Read("<LevelEntry id=\"0\"><StarAmount>7</StarAmount></LevelEntry>\n");
    ASSERT_EQ(stars.entries.size(), 1u);
    EXPECT_EQ(stars.entries[0].StarAmount, 7);
}

TEST(LevelMapDataTest, WrittenAndReadBack)
{
    SetLevelList();
    CLevelMapData data;
    LevelEntry a;
    a.LevelFilename = "done.xml";
    // The negative y shows that a position off the top of the screen keeps its sign through the
    // file.
    a.GfxPosition = CVector2<int>(10, -20);
    a.type = 0;
    a.island_id = 2;
    a.StarAmount = 4;
    LevelEntry b;
    b.LevelFilename = "sea";
    b.type = 3;
    b.island_id = 2;
    b.id = 77;   // written as its index
    // The order here decides the ids: a becomes 0 and b becomes 1, which is what the two
    // connections refer to.
    data.myEntries = {a, b};
    data.myConnections = {Connection(0, 1), Connection(1, 0)};

    const std::string file = theHome->Path("map.xml");
    ASSERT_TRUE(kest::XmlValueToFile(data, file, "MapData"));
    const std::string text = kest_test::ReadText(file);
    // The engine's writer puts attributes in name order.
    EXPECT_NE(text.find("<LevelEntry id=\"1\" island_id=\"2\" type=\"3\" >"), std::string::npos) << text;
    EXPECT_LT(text.find("LevelFilename"), text.find("GfxPosition"));
    EXPECT_LT(text.find("GfxPosition"), text.find("StarAmount"));
    // The last mention of LevelEntry must come before the first connection, so the entries are
    // written as one block ahead of the connections.
    EXPECT_LT(text.rfind("LevelEntry"), text.find("<Connection"));
    // Completion is not stored in the map file; it is worked out again on reading.
    EXPECT_EQ(text.find("completed"), std::string::npos);

    CLevelMapData back;
    // Nine stale entries: reading must replace the list, not add to it or overwrite only its
    // start, or the count below would not be 2.
    back.myEntries.resize(9);
    ASSERT_TRUE(kest::XmlFileToValue(back, file));
    ASSERT_EQ(back.GetLevelCount(), 2);
    EXPECT_EQ(back.GetEntry(0).LevelFilename, "done.xml");
    EXPECT_EQ(back.GetEntry(0).GfxPosition, CVector2<int>(10, -20));
    EXPECT_EQ(back.GetEntry(0).StarAmount, 4);
    EXPECT_EQ(back.GetEntry(0).island_id, 2);
    // Never set on a and not in the file: it is true because the level list has done.xml as
    // completed.
    EXPECT_TRUE(back.GetEntry(0).completed);
    // The 77 set on b is gone; its place in the list counts.
    EXPECT_EQ(back.GetEntry(1).id, 1);
    EXPECT_EQ(back.GetEntry(1).type, 3);
    ASSERT_EQ(back.myConnections.size(), 2u);
    EXPECT_EQ(back.myConnections[1].id_first, 1);
    EXPECT_EQ(back.myConnections[1].id_second, 0);
    EXPECT_TRUE(back.HasLevelFile("sea"));
    EXPECT_FALSE(back.HasLevelFile("Sea"));
}

TEST(LevelMapDataTest, IslandsSpreadAlongConnections)
{
    struct SCase
    {
        const char* what;
        std::vector<std::pair<int, int>> nodes;   // island, type
        std::vector<Connection> connections;
        std::vector<int> islands;
    };
    // An entry on island 0 takes the island of a connected one, whichever end of the connection it
    // is. The type 1 entry keeps 0 and also stops the spread, so the entry behind it stays at 0.
    // Connections naming 5 or -1 are skipped without ending the work on the later ones. The last
    // case lists its connections farthest first, so a pass carries the island only one step: five
    // passes reach entry 5, and entry 6 keeps 0.
    const SCase cases[] = {
        {"a chain", {{3, 0}, {0, 0}, {0, 0}}, {{0, 1}, {1, 2}}, {3, 3, 3}},
        {"a chain written backwards", {{0, 0}, {0, 0}, {3, 0}}, {{0, 1}, {1, 2}}, {3, 3, 3}},
        {"a way to the sea keeps 0", {{3, 0}, {0, 1}, {0, 0}}, {{0, 1}, {1, 2}}, {3, 0, 0}},
        {"two islands stay", {{3, 0}, {4, 0}}, {{0, 1}}, {3, 4}},
        {"ends outside are skipped", {{3, 0}, {0, 0}}, {{0, 5}, {-1, 1}, {1, 0}}, {3, 3}},
        {"six steps reach five passes' end", {{1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
         {{6, 5}, {5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 0}}, {1, 1, 1, 1, 1, 1, 0}},
    };
    for (const SCase& c : cases) {
        std::vector<LevelEntry> entries(c.nodes.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].island_id = c.nodes[i].first;
            entries[i].type = c.nodes[i].second;
        }
        SpreadIslandIds(entries, c.connections);
        // Gathered into one vector so that a failure prints the whole row of islands.
        std::vector<int> islands;
        for (const LevelEntry& e : entries) islands.push_back(e.island_id);
        EXPECT_EQ(islands, c.islands) << c.what;
    }
}

// The map-editing writer spreads the islands in what it writes, not in the
// caller's lists.
TEST(LevelMapDataTest, TheEditingWriteSpreadsIslands)
{
    // A chain of four: entry 0 is on island 3, entries 1 and 2 have no island yet, and entry 3 is
    // the way to the sea that must stay at 0.
    std::vector<LevelEntry> entries(4);
    entries[0].island_id = 3;
    entries[3].type = LevelEntry::TYPE_TO_SEA;
    const std::vector<Connection> connections = {{0, 1}, {1, 2}, {2, 3}};
    for (const bool editing : {false, true}) {
        kest::CXmlNode* root = kest::CXmlNode::CreateNewNode();
        root->SetName("MapData");
        kest::CXmlSerializeContext context(root, kest::CXmlSerializeContext::WRITE);
        WriteLevelMapGraph(context, entries, connections, editing);
        SGraph back;
        // Read without map editing in both rounds, so a difference between the two results comes
        // from the writer.
        ReadLevelMapGraph(root, false, back.entries, back.connections);
        kest::CXmlNode::FreeNode(root);
        std::vector<int> islands;
        for (const LevelEntry& e : back.entries) islands.push_back(e.island_id);
        EXPECT_EQ(islands, editing ? (std::vector<int>{3, 3, 3, 0}) : (std::vector<int>{3, 0, 0, 0})) << editing;
        EXPECT_EQ(back.connections.size(), 3u);
    }
    // Entry 1 was written with island 3 in the second round, yet the caller's list still has 0.
    EXPECT_EQ(entries[1].island_id, 0);
}

TEST(LevelMapDataTest, HostileMapFiles)
{
    SetLevelList();
    {
        kest_test::CLogCapture log;
        // Of the three ids only 1 is in range, so the list has two entries, with 0 as a default
        // one. Connections are checked against that size: 0 - 1 is kept, while 1 - 2, -1 - 1 and 1
        // - 1000000000 each have an end outside the list.
        const SGraph graph = Read(Entry(-1, 0, 1, "a.xml") + Entry(1000000000, 0, 1, "b.xml") + Entry(1, 0, 1, "c.xml") +
                                  "<Connection id_first=\"0\" id_second=\"1\"/>\n"
                                  "<Connection id_first=\"1\" id_second=\"2\"/>\n"
                                  "<Connection id_first=\"-1\" id_second=\"1\"/>\n"
                                  "<Connection id_first=\"1\" id_second=\"1000000000\"/>\n");
        ASSERT_EQ(graph.entries.size(), 2u);
        EXPECT_EQ(graph.entries[1].LevelFilename, "c.xml");
        EXPECT_EQ(graph.entries[0].LevelFilename, "");
        ASSERT_EQ(graph.connections.size(), 1u);
        EXPECT_EQ(graph.connections[0].id_second, 1);
        // Refusals are gathered into one line with their count and the first offender, so a bad
        // file cannot flood the log.
        EXPECT_EQ(log.Count("ReadLevelMapGraph() - 2 map entries refused (first id -1): ids lie in 0..100000"), 1);
        EXPECT_EQ(log.Count("ReadLevelMapGraph() - 3 connections refused (first 1 - 2)"), 1);
    }
    {
        // A million entries: the list stops at the largest id allowed, one line.
        std::string text = "<MapData>\n";
        // A line is at most 26 characters, so a million of them take under 26 MB and fit in the 30
        // MB reserved without the string growing again.
        text.reserve(30u << 20);
        for (int i = 0; i < 1000000; ++i) text += "<LevelEntry id=\"" + std::to_string(i) + "\"/>\n";
        text += "</MapData>\n";
        const std::string file = theHome->Path("million.xml");
        ASSERT_TRUE(kest_test::WriteText(file, text));
        text.clear();
        kest_test::CLogCapture log;
        // Started after the file is written: the time covers reading, converting and freeing the
        // tree, not making the text.
        const auto start = std::chrono::steady_clock::now();
        CLevelMapData data;
        kest::CXmlNode* root = ReadMapFile(file);
        ASSERT_NE(root, nullptr);
        kest::XmlNodeToValue(root, data);
        kest::CXmlNode::FreeNode(root);
        // Ids 0 to 100000 make 100001 entries, which leaves 1000000 - 100001 = 899999 refused.
        EXPECT_EQ(data.GetLevelCount(), MAX_ENTRY_ID + 1);
        EXPECT_EQ(log.Count("map entries refused"), 1);
        EXPECT_TRUE(log.Has("899999 map entries refused (first id 100001)"));
        // Generous: the sanitizer build on a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(400));
    }
    {
        kest_test::CLogCapture log;
        const std::string pipe = theHome->Path("pipe.xml");
        // Opening a pipe for reading waits until someone writes to it, and nobody does here, so a
        // reader that simply opened the path would hang the test.
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        EXPECT_EQ(ReadMapFile(pipe), nullptr);
        EXPECT_EQ(ReadMapFile(theHome->GetPath()), nullptr);
        // One line each for the pipe and the directory. The missing file below is reported with a
        // different message.
        EXPECT_EQ(log.Count("ReadMapFile() - refused "), 2);
        EXPECT_EQ(ReadMapFile(theHome->Path("missing.xml")), nullptr);
        EXPECT_TRUE(log.Has("Unable to open xml-file: " + theHome->Path("missing.xml")));
    }
}
