/*
 * Runs the tool on real files in a temporary working folder and checks what it leaves in the map
 * file, the level lists, the list in memory and the log. The level list and the debug options are
 * singletons that outlive a test, so the fixture puts them into a known state first. A test then
 * adds its levels, writes a map file if it needs one, runs the tool and reads the result back.
 * Indices matter throughout: what the tool adds comes after what was there.
 */
#include "quillo_full/map/maintenance/levelmapupdate.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace quillo;

namespace {

// Nothing reads the pointer; what counts is the call, which runs during static initialisation,
// ahead of the test bodies.
kest_test::CTempHome* const theHome = kest_test::TempHome();

class LevelMapUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the tool does not run, and
        // write, in the folder the tests were started from.
        ASSERT_TRUE(myFolder.Make());
        myCwd.reset(new kest_test::CWorkingFolder(myFolder.GetPath()));
        ASSERT_TRUE(myCwd->IsEntered());
        // The path is relative, so this must come after the working folder has been entered.
        std::filesystem::create_directories("data/map");
        CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug = true;
        CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
        // One default entry, without a file name, takes index 0; the first AddLevel therefore
        // lands at index 1.
        list->myLevels.assign(1, LevelListEntry());
        // Stars left by an earlier test would otherwise be counted by GetStarCount.
        list->myStarManager = CStarManager();
    }

    static void AddLevel(const std::string& file, bool completed)
    {
        CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
        list->myLevels.push_back(LevelListEntry(file, "", completed, 0));
        // The star is added for the entry as it is stored in the list, hence after the push. For
        // L1.xml it is found in the player's file as l1.xml_s0.
        if (completed) list->myStarManager.AddStar(list->myLevels.back(), 0);
    }

    static CLevelMapData ReadMap()
    {
        CLevelMapData map;
        // An ASSERT needs a function that returns void, so a failed read only marks the test as
        // failed and still returns the map. Callers check the level count before they index into
        // it.
        EXPECT_TRUE(kest::XmlFileToValue(map, MAP_DATA_FILE));
        return map;
    }

    static std::vector<std::string> ListFiles()
    {
        std::vector<std::string> files;
        for (const LevelListEntry& entry : CQuilloLevelList::GetSingletonPtr()->myLevels) files.push_back(entry.myFilename);
        return files;
    }

    // Members are destroyed in reverse order: myCwd goes first, while the folder it entered still
    // exists. Keep this order of declaration.
    kest_test::CTempFolder myFolder{"map_update"};
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

// L1 and L3 are joined, while L2 is missing; the second node names no position.
const char* const TWO_NODES =
    "<MapData>\n"
    "<LevelEntry id=\"0\" type=\"0\" island_id=\"1\">\n<LevelFilename>L1.xml</LevelFilename>\n"
    "<GfxPosition x=\"10\" y=\"20\"/>\n</LevelEntry>\n"
    "<LevelEntry id=\"1\" type=\"0\" island_id=\"1\">\n<LevelFilename>L3.xml</LevelFilename>\n</LevelEntry>\n"
    "<Connection id_first=\"0\" id_second=\"1\"/>\n"
    "</MapData>\n";

} // namespace

TEST_F(LevelMapUpdateTest, LevelsTheMapLacksBecomeNodes)
{
    AddLevel("L1.xml", true);
    AddLevel("L2.xml", false);
    AddLevel("L3.xml", false);
    ASSERT_TRUE(kest_test::WriteText(MAP_DATA_FILE, TWO_NODES));
    // Static, because a lambda converts to the plain function pointer createThumbnails only when
    // it captures nothing.
    static int thumbnails = 0;
    SLevelMapFiles files;
    files.createThumbnails = [] { ++thumbnails; };
    ASSERT_TRUE(UpdateLevelMapData(files));
    EXPECT_EQ(thumbnails, 1);

    const CLevelMapData map = ReadMap();
    // Two nodes from the file keep indices 0 and 1; the nameless entry and L2.xml follow as 2 and
    // 3, in list order.
    ASSERT_EQ(map.GetLevelCount(), 4);
    EXPECT_EQ(map.GetEntry(0).GfxPosition, CVector2<int>(10, 20));
    // The list's entry 0 has no file name: it is a level like the others.
    EXPECT_EQ(map.GetEntry(2).LevelFilename, "");
    EXPECT_EQ(map.GetEntry(3).LevelFilename, "L2.xml");
    EXPECT_EQ(map.GetEntry(3).GfxPosition, CVector2<int>(512, 384));
    EXPECT_EQ(map.GetEntry(3).island_id, 0);
    EXPECT_EQ(map.GetEntry(3).type, 0);
    ASSERT_EQ(map.myConnections.size(), 1u);
    EXPECT_EQ(ListFiles(), (std::vector<std::string>{"", "L1.xml", "L2.xml", "L3.xml"}));

    // The shipped list carries no progress; the player's list and memory do.
    const std::string shipped = kest_test::ReadText(CQuilloLevelList::SHIPPED_LIST);
    EXPECT_NE(shipped.find("filename=\"L2.xml\""), std::string::npos) << shipped;
    EXPECT_EQ(shipped.find("completed=\"1\""), std::string::npos) << shipped;
    EXPECT_EQ(shipped.find("StarData "), std::string::npos) << shipped;
    const std::string player = kest_test::ReadText(CQuilloLevelList::PLAYER_LIST);
    EXPECT_NE(player.find("completed=\"1\""), std::string::npos) << player;
    EXPECT_NE(player.find("l1.xml_s0"), std::string::npos) << player;
    EXPECT_TRUE(CQuilloLevelList::GetSingletonPtr()->IsLevelFileCompleted("L1.xml"));
    EXPECT_EQ(CQuilloLevelList::GetSingletonPtr()->myStarManager.GetStarCount(false), 1);

    // A second run finds everything in step and changes nothing.
    const std::string mapText = kest_test::ReadText(MAP_DATA_FILE);
    ASSERT_TRUE(UpdateLevelMapData());
    EXPECT_EQ(kest_test::ReadText(MAP_DATA_FILE), mapText);
    EXPECT_EQ(ListFiles().size(), 4u);
}

TEST_F(LevelMapUpdateTest, NodesTheListLacksBecomeLevels)
{
    AddLevel("a.xml", false);
    ASSERT_TRUE(kest_test::WriteText(MAP_DATA_FILE,
                                     "<MapData>\n"
                                     "<LevelEntry id=\"0\" type=\"3\"><LevelFilename>exit</LevelFilename></LevelEntry>\n"
                                     "<LevelEntry id=\"2\"><LevelFilename>A.xml</LevelFilename></LevelEntry>\n"
                                     "<LevelEntry id=\"3\"><LevelFilename>a.xml</LevelFilename></LevelEntry>\n"
                                     "</MapData>\n"));
    ASSERT_TRUE(UpdateLevelMapData());
    // The gap at 1 is a node without a file name, which stands for entry 0;
    // names in another case are other levels.
    EXPECT_EQ(ListFiles(), (std::vector<std::string>{"", "a.xml", "exit", "A.xml"}));
    const CLevelMapData map = ReadMap();
    ASSERT_EQ(map.GetLevelCount(), 4);
    EXPECT_EQ(map.GetEntry(1).id, 1);
    EXPECT_EQ(map.GetEntry(1).LevelFilename, "");
    EXPECT_NE(kest_test::ReadText(CQuilloLevelList::SHIPPED_LIST).find("filename=\"exit\""), std::string::npos);
}

TEST_F(LevelMapUpdateTest, NoMapFileAndNoDebugSwitch)
{
    AddLevel("a.xml", false);
    AddLevel("b.xml", false);
    {
        // The scope ends this capture before the next begins, so the later log check sees the
        // second run alone.
        kest_test::CLogCapture log;
        CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug = false;
        EXPECT_FALSE(UpdateLevelMapData());
        EXPECT_TRUE(log.Has("UpdateLevelMapData() - only with the debug option runningDebug"));
        EXPECT_FALSE(std::filesystem::exists(MAP_DATA_FILE));
        EXPECT_FALSE(std::filesystem::exists(CQuilloLevelList::SHIPPED_LIST));
    }
    CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug = true;
    kest_test::CLogCapture log;
    ASSERT_TRUE(UpdateLevelMapData());
    // A missing map file is logged but does not stop the tool: it starts from an empty map, so
    // each node's index equals its list index.
    EXPECT_TRUE(log.Has(std::string("Unable to open xml-file: ") + MAP_DATA_FILE));
    const CLevelMapData map = ReadMap();
    ASSERT_EQ(map.GetLevelCount(), 3);
    EXPECT_EQ(map.GetEntry(0).LevelFilename, "");
    EXPECT_EQ(map.GetEntry(1).LevelFilename, "a.xml");
    EXPECT_EQ(map.GetEntry(2).LevelFilename, "b.xml");
    EXPECT_EQ(map.GetEntry(2).id, 2);
}
