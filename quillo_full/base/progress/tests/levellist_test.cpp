/*
 * Tests the level list through its singleton, with a shipped list in a temporary working folder
 * and the player's copy in a temporary home. The list reads both files when the singleton is
 * created, so a test prepares the files, calls Load, and deletes the singleton to get a fresh
 * read. The tests cover lookups, merging by version, saving and its order of items, star records,
 * and player copies that are broken or no regular file.
 */
#include "quillo_full/base/progress/levellist.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlplayerfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using quillo::CQuilloLevelList;

namespace {

// The texts go in unescaped, so they must not hold quotes or markup. An empty name still writes
// the attribute, as level_name="".
std::string LevelXml(int position, const std::string& file, const std::string& name = "",
                     bool completed = false, int island = 0)
{
    return "<Level position=\"" + std::to_string(position) + "\" filename=\"" + file + "\" level_name=\"" +
           name + "\" completed=\"" + (completed ? "1" : "0") + "\" island_id=\"" + std::to_string(island) +
           "\" />\n";
}

// A working folder with data/level_list.xml and a fresh home with the
// player's copy, both given as texts (empty: no file).
class LevelListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myHome.Make());
        ASSERT_TRUE(myWork.Make());
        std::filesystem::create_directories(myWork.Path("data"));
        CQuilloLevelList::Delete();
    }
    // Runs before the members are destroyed, so a save made by the list's destructor still finds
    // the temporary home.
    void TearDown() override { CQuilloLevelList::Delete(); }

    // Both files must be in place before the last line, which creates the list. If a list still
    // exists, it is returned as it was and the new texts go unread, so delete it before a second
    // Load.
    CQuilloLevelList* Load(const std::string& shipped, const std::string& player = std::string())
    {
        if (!shipped.empty()) kest_test::WriteText(myWork.Path("data/level_list.xml"), shipped);
        if (!player.empty()) {
            std::filesystem::create_directories(myHome.Path("Quillotopia/data"));
            kest_test::WriteText(PlayerFile(), player);
        }
        // Drops the old object first: reset(new ...) alone builds the new one before it destroys
        // the old, whose destructor would then have the last word on the working folder.
        myCwd.reset();
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        return CQuilloLevelList::GetSingletonPtr();
    }
    std::string PlayerFile() const { return myHome.Path("Quillotopia/data/player_level_list.xml"); }

    kest_test::CTempHome myHome;
    kest_test::CTempFolder myWork;
    // Declared last and so destroyed first, before the folder it points to.
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

// Positions start at 1, so entry 0 stays empty. The second level has no name and the third is on
// island 2, which the lookups below rely on.
const std::string kShipped = "<LevelList version=\"3\">\n" + LevelXml(1, "levels/a.xml", "Alpha") +
                             LevelXml(2, "levels/b.xml") + LevelXml(3, "levels/c.xml", "Gamma", false, 2) +
                             "</LevelList>\n";

} // namespace

TEST_F(LevelListTest, ShippedListFillsPositionsAndLookupsAnswerNeutrally)
{
    CQuilloLevelList* list = Load(kShipped);
    // Three levels plus the empty entry 0.
    EXPECT_EQ(list->GetLevelCount(), 4);
    EXPECT_EQ(list->GetLevelFilename(0), "");
    EXPECT_EQ(list->GetLevelFilename(3), "levels/c.xml");
    EXPECT_EQ(list->GetLevelFilename(4), "");
    EXPECT_EQ(list->GetLevelFilename(-1), "");
    EXPECT_EQ(list->GetLevelName("levels/a.xml"), "Alpha");
    // A known level without a name answers with its file name, an unknown one with nothing.
    EXPECT_EQ(list->GetLevelName("levels/b.xml"), "levels/b.xml");
    EXPECT_EQ(list->GetLevelName("levels/none.xml"), "");
    EXPECT_FALSE(list->IsLevelCompleted(7));
    EXPECT_EQ(list->CountIslandLevels(0), 2);   // entry 0 has no file and does not count
    EXPECT_EQ(list->CountIslandLevels(2), 1);
    EXPECT_EQ(list->myVersion, 3);
}

TEST_F(LevelListTest, PositionsOutsideTheRangeAndIncompleteEntriesAreSkipped)
{
    CQuilloLevelList* list = Load("<LevelList version=\"2\">\n" + LevelXml(0, "zero.xml") +
                                  LevelXml(10000, "far.xml") + "<Level filename=\"nopos.xml\" />\n" +
                                  "<Level position=\"2\" />\n" + LevelXml(9999, "last.xml") + "</LevelList>\n");
    // 9999 is the highest position taken, and the list grows to reach it: entries 0 to 9999.
    // Positions 0 and 10000 are both refused.
    EXPECT_EQ(list->GetLevelCount(), 10000);
    EXPECT_EQ(list->GetLevelFilename(9999), "last.xml");
    EXPECT_EQ(list->GetLevelFilename(0), "");
    EXPECT_EQ(list->GetLevelName("far.xml"), "");
    EXPECT_EQ(list->GetLevelName("nopos.xml"), "");
}

TEST_F(LevelListTest, PlayerCopyMergesByVersion)
{
    // Same version: the player's entries replace those at their positions.
    {
        CQuilloLevelList* list = Load(kShipped, "<LevelList version=\"3\">\n" +
                                                    LevelXml(2, "levels/b.xml", "Beta", true) + "</LevelList>\n");
        EXPECT_EQ(list->GetLevelName("levels/b.xml"), "Beta");
        EXPECT_TRUE(list->IsLevelCompleted(2));
        // Has to come before the next Load: the destructor saves this list to the player's file,
        // and Load then overwrites that with the older copy.
        CQuilloLevelList::Delete();
    }
    // Older version: only progress of known files, names and order untouched.
    {
        CQuilloLevelList* list =
            Load(kShipped, "<LevelList version=\"1\">\n" + LevelXml(5, "levels/c.xml", "Renamed", true, 7) +
                               LevelXml(1, "levels/unknown.xml", "", true) + "</LevelList>\n");
        EXPECT_EQ(list->GetLevelCount(), 4);
        // The match is by file name: the player's entry at position 5 marks the shipped level at
        // position 3, and the count stays 4.
        EXPECT_TRUE(list->IsLevelFileCompleted("levels/c.xml"));
        EXPECT_EQ(list->GetLevelName("levels/c.xml"), "Gamma");
        // The island is taken from the player's entry too, unlike the name.
        EXPECT_EQ(list->CountIslandLevels(7), 1);
        // The completed entry at position 1 names an unknown file, so the shipped level at that
        // position stays open.
        EXPECT_FALSE(list->IsLevelCompleted(1));
        EXPECT_EQ(list->myVersion, 1);
    }
}

TEST_F(LevelListTest, AdvancingCompletesSavesAndEndsWithTheEmptyName)
{
    CQuilloLevelList* list = Load(kShipped);
    list->SetCurrentLevel("levels/b.xml");
    EXPECT_EQ(list->AdvanceToNextLevel(), "levels/c.xml");
    EXPECT_TRUE(list->IsLevelCompleted(2));
    // Position 3 is the last, so there is no next level to name, yet it is still marked completed.
    EXPECT_EQ(list->AdvanceToNextLevel(), "");
    EXPECT_TRUE(list->IsLevelCompleted(3));
    list->myStarManager.AddStar(list->myLevels[1], 2);

    // The saved copy reads back into a fresh list.
    ASSERT_TRUE(std::filesystem::exists(PlayerFile()));
    // The file checked above came from the advances. The star was added after them, so it reaches
    // the disk with this save.
    list->SaveAtStop();
    CQuilloLevelList::Delete();
    list = CQuilloLevelList::GetSingletonPtr();
    EXPECT_TRUE(list->IsLevelCompleted(2));
    EXPECT_TRUE(list->IsLevelCompleted(3));
    EXPECT_FALSE(list->IsLevelCompleted(1));
    EXPECT_TRUE(list->myStarManager.HasStar("levels/a.xml_s2"));
    // Counted while reading: one flag set and no bonus stars.
    EXPECT_EQ(list->myStarManager.myLastStarCount, 1);
}

TEST_F(LevelListTest, StopSavesOnceAndTheDestructorOnlyWhenItDidNot)
{
    CQuilloLevelList* list = Load(kShipped);
    list->SetLevelCompleted("levels/a.xml", true);
    EXPECT_TRUE(list->SaveAtStop());
    const std::string saved = kest_test::ReadText(PlayerFile());
    list->SetLevelCompleted("levels/b.xml", true);
    CQuilloLevelList::Delete();
    // The change made after the stop save is lost on purpose: a destructor that saved again would
    // alter the text.
    EXPECT_EQ(kest_test::ReadText(PlayerFile()), saved);

    list = CQuilloLevelList::GetSingletonPtr();
    // This list had no stop save, so its destructor must write the change.
    list->SetLevelCompleted("levels/c.xml", true);
    CQuilloLevelList::Delete();
    list = CQuilloLevelList::GetSingletonPtr();
    EXPECT_TRUE(list->IsLevelFileCompleted("levels/c.xml"));

    // The program's teardown saves and deletes; without a list it does nothing.
    list->SetLevelCompleted("levels/b.xml", true);
    CQuilloLevelList::ShutDown();
    EXPECT_FALSE(CQuilloLevelList::Exists());
    CQuilloLevelList::ShutDown();
    // ShutDown left no list, so this creates one and reads what ShutDown saved.
    EXPECT_TRUE(CQuilloLevelList::GetSingletonPtr()->IsLevelFileCompleted("levels/b.xml"));
}

TEST_F(LevelListTest, WrittenFormKeepsTheOrderOfItemsAndAttributes)
{
    CQuilloLevelList* list = Load(kShipped);
    list->myLastPlayedLevel = "levels/b.xml";
    list->myStarManager.myStars["levels/b.xml_s1"] = true;
    ASSERT_TRUE(list->SaveToFile(myWork.Path("out.xml"), "LevelList"));
    const std::string text = kest_test::ReadText(myWork.Path("out.xml"));
    const size_t root = text.find("<LevelList");
    const size_t last = text.find("<LastPlayedLevel>");
    // The empty entry 0 is written as well.
    const size_t level0 = text.find("position=\"0\"");
    const size_t level3 = text.find("position=\"3\"");
    const size_t stars = text.find("<StarData");
    ASSERT_NE(root, std::string::npos);
    EXPECT_NE(text.find("version=\"3\""), std::string::npos);
    EXPECT_NE(text.find("show_map=\"1\""), std::string::npos);
    // A missing item gives npos, the largest value, and fails where it stands on the left. The
    // stars stand only on the right, so the search for their id below covers them.
    EXPECT_LT(root, last);
    EXPECT_LT(last, level0);
    EXPECT_LT(level0, level3);
    EXPECT_LT(level3, stars);
    EXPECT_NE(text.find("id=\"levels/b.xml_s1\""), std::string::npos);
}

TEST_F(LevelListTest, StarRecordsKeepTheFirstOfAnIdAndCheatsCompleteEntryZeroToo)
{
    CQuilloLevelList* list = Load("<LevelList version=\"3\">\n" + LevelXml(1, "Levels/A.xml") +
                                  "<StarManager><StarData id=\"x_s0\" value=\"0\" />"
                                  "<StarData id=\"x_s0\" value=\"1\" /><StarData id=\"y_s1\" value=\"1\" />"
                                  "</StarManager>\n</LevelList>\n");
    // The first record of x_s0 has value 0 and wins over the later 1, which leaves y_s1 as the one
    // star counted.
    EXPECT_FALSE(list->myStarManager.HasStar("x_s0"));
    EXPECT_EQ(list->myStarManager.myLastStarCount, 1);

    // Entry 0 is counted with the one real level.
    EXPECT_EQ(list->CompleteAllLevels(), 2);
    EXPECT_TRUE(list->IsLevelCompleted(0));
    for (int kind = 0; kind <= 4; ++kind) {
        // Entry 0 has no file name, so its star ids are just the suffix, "_s0" to "_s4".
        EXPECT_TRUE(list->myStarManager.HasStar("_s" + std::to_string(kind)));
        EXPECT_TRUE(list->myStarManager.HasStar("levels/a.xml_s" + std::to_string(kind)));
    }
    list->ResetProgress();
    EXPECT_FALSE(list->IsLevelCompleted(1));
    EXPECT_TRUE(list->myStarManager.myStars.empty());
}

TEST_F(LevelListTest, UnreadablePlayerCopyIsKeptAsideAndAFreshOneStarted)
{
    kest_test::CLogCapture log;
    // The closing tag is missing, so the text does not parse, and the completed flag in it must
    // not be taken over.
    CQuilloLevelList* list = Load(kShipped, "<LevelList version=\"3\">\n" + LevelXml(1, "levels/a.xml", "", true));
    EXPECT_FALSE(list->IsLevelCompleted(1));
    EXPECT_TRUE(log.Has("could not be read"));
    EXPECT_TRUE(std::filesystem::exists(PlayerFile() + ".broken"));
    EXPECT_FALSE(std::filesystem::exists(PlayerFile()));

    // A second broken copy does not replace the first one kept.
    list->SaveAtStop();
    CQuilloLevelList::Delete();
    // Written after the delete, so that no save of the old list can replace the garbage before the
    // new list reads it.
    kest_test::WriteText(PlayerFile(), "garbage");
    CQuilloLevelList::GetSingletonPtr();
    EXPECT_TRUE(std::filesystem::exists(PlayerFile() + ".broken1"));
    // The garbage has no such tag, so finding it shows that the first copy was not overwritten.
    EXPECT_NE(kest_test::ReadText(PlayerFile() + ".broken").find("<LevelList"), std::string::npos);
}

// A player's list that is a pipe, a link to /dev/zero or far too large is
// never read (that would block the start or grow without end): the shipped
// list holds, with a line, nothing is set aside, and the next save puts a
// file of its own in its place.
TEST_F(LevelListTest, APlayerListThatIsNoFileOfOursIsNotRead)
{
    std::filesystem::create_directories(myHome.Path("Quillotopia/data"));
    kest_test::CHangGuard guard;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        kest_test::CLogCapture log;
        // Clears what the last round saved, as mkfifo and create_symlink fail on a name that
        // exists.
        std::filesystem::remove(PlayerFile());
        if (kind == 0) {
            ASSERT_EQ(mkfifo(PlayerFile().c_str(), 0600), 0);
        } else if (kind == 1) {
            std::filesystem::create_symlink("/dev/zero", PlayerFile());
        } else {
            kest_test::WriteText(PlayerFile(), "<LevelList version=\"3\">\n");
            // One byte over the limit, without writing that much to the disk.
            std::filesystem::resize_file(PlayerFile(), kest::FILE_READ_MAX_BYTES + 1);  // sparse
        }
        // No player text is passed, so Load leaves the prepared pipe, link or large file alone.
        CQuilloLevelList* list = Load(kShipped);
        EXPECT_EQ(list->GetLevelFilename(1), "levels/a.xml");
        EXPECT_TRUE(log.Has("Unable to open xml-file: " + PlayerFile(), kest::LOG_ERROR));
        EXPECT_FALSE(std::filesystem::exists(PlayerFile() + ".broken"));
        list->SaveAtStop();
        CQuilloLevelList::Delete();
        // symlink_status does not follow links, so a link still in place fails here whatever it
        // points to.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(PlayerFile())));
    }
}
