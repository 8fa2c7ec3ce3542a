/*
 * Checks the statistics record and the solution index as XML: what is written, what is read back,
 * and what stays when something is absent. Records go through small write and read helpers that
 * turn them into a node, then text, and back. The index is tested in memory first and then through
 * a file that is edited by hand between saving and loading. Level names are matched without regard
 * to case, playback names exactly.
 */
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"

#include <gtest/gtest.h>

using quillo::CLevelStats;
using quillo::CSolutionManager;

namespace {

CLevelStats Solution(const std::string& playback, unsigned time = 1000)
{
    CLevelStats s;
    s.myPlaybackFile = playback;
    s.myTime = time;
    return s;
}

// The node belongs to the caller and is freed here once the text has been made from it.
std::string Write(const CLevelStats& stats)
{
    kest::CXmlNode* node = kest::XmlValueToNode(stats, "LevelStats");
    const std::string text = kest::XmlNodeToString(node, true);
    kest::CXmlNode::FreeNode(node);
    return text;
}

// The last argument is the state before reading, so a caller can see which fields the XML left
// alone. The file name flag is set after that copy and overrides the one in it.
CLevelStats Read(const std::string& text, bool withNames, CLevelStats stats = CLevelStats())
{
    kest::CXmlNode* node = kest::XmlReadString(text);
    stats.myWithFileNames = withNames;
    kest::XmlNodeToValue(node, stats);
    kest::CXmlNode::FreeNode(node);
    return stats;
}

} // namespace

TEST(LevelStatsTest, AttributesRoundTripAndFileNamesOnlyWithTheFlag)
{
    CLevelStats stats;
    stats.myTime = 3000000000u;   // beyond the int range: written unsigned
    stats.myDrawnObjects = 4;
    stats.myErasedObjects = 2;
    stats.myHasAwesomeSolution = true;
    stats.myLevelFilename = "levels/a.xml";
    stats.myPlaybackFile = "p.xml";
    const std::string plain = Write(stats);
    EXPECT_NE(plain.find("time=\"3000000000\""), std::string::npos);
    EXPECT_NE(plain.find("has_awesome_solution=\"1\""), std::string::npos);
    // The flag is off by default, so a filled-in level name must not turn up in the text.
    EXPECT_EQ(plain.find("LevelFilename"), std::string::npos);

    stats.myWithFileNames = true;
    const std::string named = Write(stats);
    const size_t level = named.find("<LevelFilename>levels/a.xml</LevelFilename>");
    const size_t playback = named.find("<PlaybackFile>p.xml</PlaybackFile>");
    const size_t version = named.find("<Version>1.0.0</Version>");
    ASSERT_NE(level, std::string::npos);
    EXPECT_LT(level, playback);
    EXPECT_LT(playback, version);

    const CLevelStats back = Read(named, true);
    EXPECT_EQ(back.myTime, 3000000000u);
    EXPECT_EQ(back.myDrawnObjects, 4);
    EXPECT_EQ(back.myErasedObjects, 2);
    EXPECT_TRUE(back.myHasAwesomeSolution);
    EXPECT_EQ(back.myPlaybackFile, "p.xml");
    // The same text read without the flag: the names are there but are passed over.
    EXPECT_EQ(Read(named, false).myPlaybackFile, "");
}

TEST(LevelStatsTest, MissingAttributesKeepCountersAndResetKeepsTheLevel)
{
    CLevelStats stats;
    stats.myDrawnPins = 9;
    stats.myLevelFilename = "levels/a.xml";
    stats.myPlaybackFile = "p.xml";
    // An absent attribute leaves the counter at 9 and does not set it to 0, so reading into a used
    // record mixes old and new values unless it is reset first.
    EXPECT_EQ(Read("<LevelStats/>", false, stats).myDrawnPins, 9);
    stats.Reset();
    EXPECT_EQ(stats.myDrawnPins, 0);
    EXPECT_EQ(stats.myPlaybackFile, "");
    EXPECT_EQ(stats.myVersion, "1.0.0");
    EXPECT_EQ(stats.myLevelFilename, "levels/a.xml");
}

TEST(SolutionManagerTest, SolutionsAreKeptOncePerPlaybackFileInOrder)
{
    CSolutionManager manager;
    manager.AddSolution("Levels/A.xml", Solution("one.xml"));
    // Same level in other case and same playback file, so this adds nothing and the first record
    // stays, with its spelling of the level.
    manager.AddSolution("levels/a.xml", Solution("one.xml"));
    manager.AddSolution("levels/a.xml", Solution("two.xml"));
    EXPECT_TRUE(manager.HasSolution("levels/a.xml", "one.xml"));
    EXPECT_FALSE(manager.HasSolution("levels/a.xml", "ONE.xml"));
    ASSERT_EQ(manager.GetSolutions().size(), 1u);
    const auto& list = manager.GetSolutions().at("levels/a.xml");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].myPlaybackFile, "one.xml");
    EXPECT_EQ(list[0].myLevelFilename, "Levels/A.xml");
    EXPECT_EQ(list[1].myPlaybackFile, "two.xml");
}

TEST(SolutionManagerTest, SavedIndexReadsBackLowerCasedWithoutDuplicates)
{
    kest_test::CTempHome home;
    ASSERT_TRUE(home.Make());
    CSolutionManager manager;
    // B goes in before A, yet the file must list A's solutions first: levels are written in key
    // order, and solutions within a level in the order they were added.
    manager.AddSolution("Levels/B.xml", Solution("b1.xml", 5));
    manager.AddSolution("levels/a.xml", Solution("a1.xml", 6));
    manager.AddSolution("levels/a.xml", Solution("a2.xml", 7));
    const std::string file = home.Path("index.xml");
    ASSERT_TRUE(manager.SaveToFile(file, "SolutionManager"));
    const std::string text = kest_test::ReadText(file);
    EXPECT_LT(text.find("a1.xml"), text.find("a2.xml"));
    EXPECT_LT(text.find("a2.xml"), text.find("b1.xml"));

    // The same solution twice and one without a level name.
    kest_test::WriteText(file, text.substr(0, text.rfind("</SolutionManager>")) +
                                   "<Solution time=\"1\"><LevelFilename>levels/b.xml</LevelFilename>"
                                   "<PlaybackFile>b1.xml</PlaybackFile></Solution>"
                                   "<Solution><PlaybackFile>lost.xml</PlaybackFile></Solution>"
                                   "<Other/></SolutionManager>\n");
    CSolutionManager back;
    // Loading replaces the contents, so this record must be gone afterwards.
    back.AddSolution("gone.xml", Solution("gone.xml"));
    ASSERT_TRUE(back.LoadFromFile(file));
    const auto& all = back.GetSolutions();
    EXPECT_EQ(all.count("gone.xml"), 0u);
    ASSERT_EQ(all.count("levels/b.xml"), 1u);
    ASSERT_EQ(all.at("levels/b.xml").size(), 1u);
    // Loading lower-cases the name in the record as well; it was saved as Levels/B.xml.
    EXPECT_EQ(all.at("levels/b.xml")[0].myLevelFilename, "levels/b.xml");
    // The duplicate appended above has time 1. The value 5 shows that the first entry in the file
    // wins.
    EXPECT_EQ(all.at("levels/b.xml")[0].myTime, 5u);
    EXPECT_EQ(all.at("levels/a.xml").size(), 2u);
    // A solution without a level name is not thrown away but listed under the empty name.
    EXPECT_TRUE(back.HasSolution("", "lost.xml"));
}
