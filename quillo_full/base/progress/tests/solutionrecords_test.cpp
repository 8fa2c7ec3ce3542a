/*
 * Checks how solution records get into a manager, which kinds and map flags they earn, and how
 * they leave it again. Counters set by hand cover the classifying, while solution texts written to
 * disk are loaded one by one or by folder scan and must give either a listed record or a logged
 * refusal. Tables of cases use a fresh manager for each row where rows must not see each other's
 * records. A log capture is opened before the call whose lines are checked. Single files go under
 * one shared temporary home, and tests that scan or fill a folder make their own.
 */
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/base/progress/solutionrecords.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace quillo;

namespace {

// Set during static initialisation, so the pointer is ready when the test bodies run. The tests
// that use it share one folder and write fixed names into it, so a file left by one case is
// overwritten by the next.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// The cases fill this by position, so the order of the fields is part of every table below: {2, 0,
// 0, 1, 0, true} is two objects, no rope, no click, one pin, nothing under the ball, and the
// awesome mark.
struct SCounts
{
    int objects, ropes, clicks, pins, under;
    bool awesome;
};

// Fields not named here keep their defaults, and the manager fills in the level name when the
// record is added. The default playback name does for one record per level only, because a second
// one with the same name counts as a duplicate.
CLevelStats Record(const SCounts& c, const std::string& playback = "p.xml")
{
    CLevelStats s;
    s.myDrawnObjects = c.objects;
    s.myDrawnRopes = c.ropes;
    s.myClickedBall = c.clicks;
    s.myDrawnPins = c.pins;
    s.myDrawingUnderTheBall = c.under;
    s.myHasAwesomeSolution = c.awesome;
    s.myPlaybackFile = playback;
    return s;
}

// The head of a solution file as the game writes it, with its parts
// replaceable.
std::string SolutionText(const std::string& root = "<Playback version=\"1.2.0\" >",
                         const std::string& level = "  <Level>\n    data/levels/First.xml\t \n  </Level>\n",
                         const std::string& stats = "  <LevelStats clicked_ball=\"0\" drawn_objects=\"1\" drawn_pins=\"2\" "
                                                    "time=\"23834\" >\n  </LevelStats>\n")
{
    // Only the root gets a line end here, so a replaced level or stats part must bring its own.
    // The level data comes last, behind the statistics, and so lies outside the head that the
    // loader reads.
    return root + "\n" + level + stats + "  <LevelData>\n    &lt;Level&gt;\n  </LevelData>\n</Playback>\n";
}

} // namespace

// Each row is the only record of its manager, so a kind can come from nothing but that row's
// counters.
TEST(SolutionKindsTest, EachKindIsDecidedByOneRecord)
{
    struct SCase
    {
        SCounts counts;
        bool single, noPins, oldSchool, noRopes, awesome;
    };
    // A single-object solution needs objects plus ropes to be 1 and no click: {1, 1, ...} sums to
    // 2 and fails, {0, 1, ...} passes. Old school puts up with one drawing under the ball but not
    // two, and a click or a pin ends it. A rope bars only the no-ropes kind as long as the sum
    // stays 1.
    const SCase cases[] = {
        {{1, 0, 0, 0, 0, false}, true, true, true, true, false},
        {{1, 1, 0, 0, 0, false}, false, true, true, false, false},   // the sum is 2
        {{0, 1, 0, 0, 0, false}, true, true, true, false, false},    // one rope alone
        {{1, 0, 1, 0, 0, false}, false, true, false, true, false},   // a nudge
        {{3, 0, 0, 0, 1, false}, false, true, true, true, false},    // one drawing under the ball
        {{3, 0, 0, 0, 2, false}, false, true, false, true, false},   // two
        {{2, 0, 0, 1, 0, true}, false, false, false, true, true},
    };
    for (const SCase& c : cases) {
        CSolutionManager manager;
        manager.AddSolution("Levels/A.xml", Record(c.counts));
        // The loop variable must stay a reference, since the row number is worked out from its
        // address within the array.
        const std::string at = "case " + std::to_string(&c - cases);
        // Added as Levels/A.xml and asked for as levels/a.XML: lookups ignore the case of the
        // level name.
        EXPECT_EQ(manager.HasSingleObjectSolution("levels/a.XML"), c.single) << at;
        EXPECT_EQ(manager.HasNoPinsSolution("levels/a.xml"), c.noPins) << at;
        EXPECT_EQ(manager.HasOldSchoolSolution("levels/a.xml"), c.oldSchool) << at;
        EXPECT_EQ(manager.HasNoRopesSolution("levels/a.xml"), c.noRopes) << at;
        EXPECT_EQ(manager.HasAwesomeSolution("levels/a.xml"), c.awesome) << at;
        // A level with no records has no kind at all, even one that is defined by something being
        // absent.
        EXPECT_FALSE(manager.HasNoPinsSolution("levels/b.xml")) << at;
    }
}

// A map shows at most two flags, taken in the order single, no pins, awesome. When all three kinds
// are there, one combined flag takes the first place and the second stays empty.
TEST(SolutionKindsTest, MapFlagsInOrderAndAllThreeAsOne)
{
    // The counters keep the flags apart: five pins leave this record the single flag alone, and
    // the clicks and pins of the awesome one leave it only its mark.
    const SCounts single{1, 0, 0, 5, 0, false};
    const SCounts old{4, 0, 0, 0, 0, false};
    const SCounts awesome{4, 0, 3, 2, 0, true};
    const SCounts oldAwesome{4, 0, 0, 0, 0, true};
    const SCounts all{1, 0, 0, 0, 0, true};
    struct SCase
    {
        std::vector<SCounts> records;
        std::string first, second;
        bool allKinds;
    };
    // The kinds are gathered over all records of a level. Three records with one kind each give
    // the combined flag, and so does one record that has all three.
    const SCase cases[] = {
        {{}, "", "", false},
        {{single}, MAP_FLAG_SINGLE, "", false},
        {{oldAwesome}, MAP_FLAG_NO_PINS, MAP_FLAG_AWESOME, false},
        {{single, awesome}, MAP_FLAG_SINGLE, MAP_FLAG_AWESOME, false},
        {{single, old}, MAP_FLAG_SINGLE, MAP_FLAG_NO_PINS, false},
        {{awesome}, MAP_FLAG_AWESOME, "", false},
        {{single, old, awesome}, MAP_FLAG_ALL, "", true},
        {{all}, MAP_FLAG_ALL, "", true},
    };
    for (const SCase& c : cases) {
        CSolutionManager manager;
        int n = 0;
        // Each record gets its own playback name, "1", "2", "3". With one name for all, the second
        // and third would be dropped as duplicates and the combined flag could not come up.
        for (const SCounts& counts : c.records) manager.AddSolution("a.xml", Record(counts, std::to_string(++n)));
        const std::string at = "case " + std::to_string(&c - cases);
        EXPECT_EQ(GetMapFlagFiles("A.xml", manager), std::make_pair(c.first, c.second)) << at;
        EXPECT_EQ(HasAllSolutionKinds("A.xml", manager), c.allKinds) << at;
    }
}

// A record is identified by level and playback file together, so two.xml is listed under two
// levels here and only one of them may change.
TEST(SolutionKindsTest, AwesomeMarkChangesTheOneRecordOfItsFile)
{
    CSolutionManager manager;
    manager.AddSolution("Levels/A.xml", Record({2, 0, 0, 0, 0, false}, "one.xml"));
    manager.AddSolution("levels/a.xml", Record({2, 0, 0, 0, 0, false}, "two.xml"));
    manager.AddSolution("levels/b.xml", Record({2, 0, 0, 0, 0, false}, "two.xml"));
    // This vector is the test's own copy, so a change in the manager does not show in it by
    // itself.
    std::vector<CLevelStats> list = manager.GetLevelSolutions("LEVELS/A.xml");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(manager.GetLevelSolutions("levels/c.xml").empty());

    // The call has to change both the record passed in and the manager's own. The first is checked
    // on the copy, the second by asking the manager again.
    manager.SetAwesomeMark(list[1], true);
    EXPECT_TRUE(list[1].myHasAwesomeSolution);
    const std::vector<CLevelStats> after = manager.GetLevelSolutions("levels/a.xml");
    EXPECT_FALSE(after[0].myHasAwesomeSolution);
    EXPECT_TRUE(after[1].myHasAwesomeSolution);
    EXPECT_FALSE(manager.HasAwesomeSolution("levels/b.xml"));

    manager.SetAwesomeMark(list[1], false);
    EXPECT_FALSE(manager.HasAwesomeSolution("levels/a.xml"));
    // A record of a level the manager does not list changes only itself.
    CLevelStats stranger = Record({1, 0, 0, 0, 0, false}, "one.xml");
    // The name one.xml is listed under levels/a.xml, so a match by playback file alone would
    // wrongly mark that record.
    stranger.myLevelFilename = "levels/z.xml";
    manager.SetAwesomeMark(stranger, true);
    EXPECT_TRUE(stranger.myHasAwesomeSolution);
    EXPECT_FALSE(manager.HasAwesomeSolution("levels/a.xml"));
}

// Runs the loader over variations of one valid text. An accepted file must be listed under its
// trimmed, unescaped and lower-cased level name, and a refused one must leave the manager empty
// and log its reason.
TEST(SolutionRecordsTest, SolutionFileHeads)
{
    struct SCase
    {
        const char* what;
        std::string text;
        std::string level;     // the key it is listed under; empty: none
        std::string version;
        std::string reason;    // why it is refused
    };
    // One reason covers several cases: an older version, none at all, one with letters in it, and
    // a root tag of another name.
    const std::string tooOld = "it's of too old verion";
    // Versions are compared as text, so "1.10.0" is older than "1.2.0" because '1' sorts before
    // '2' at the third character, while "1.3" is newer. An absolute level name is accepted but a
    // ".." is refused with either kind of slash. The control character is written as an entity, so
    // the check has to see the unescaped name. The name of 5000 letters fits the line limit of 64
    // KB, so it is the limit on names that refuses it.
    const SCase cases[] = {
        {"as written", SolutionText(), "data/levels/first.xml", "1.2.0", ""},
        {"CRLF", [] {
             std::string t = SolutionText();
             // The step of 2 passes both the inserted character and the line end it pushed back.
             // With a line end at 10, the new character takes 10, the line end moves to 11 and the
             // search goes on at 12; a step of 1 would find the same line end forever.
             for (std::size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2) t.insert(at, "\r");
             return t;
         }(), "data/levels/first.xml", "1.2.0", ""},
        {"newer", SolutionText("<Playback version=\"1.3\" >"), "data/levels/first.xml", "1.3", ""},
        {"older", SolutionText("<Playback version=\"1.1.9\" >"), "", "", tooOld},
        {"1.10 compares as text", SolutionText("<Playback version=\"1.10.0\" >"), "", "", tooOld},
        {"no version", SolutionText("<Playback>"), "", "", tooOld},
        {"version with letters", SolutionText("<Playback version=\"1.2.0b\" >"), "", "", tooOld},
        {"not a solution", "<Level version=\"1.8.0\">\n</Level>\n", "", "", tooOld},
        {"no statistics", SolutionText("<Playback version=\"1.2.0\" >", "  <Level>\n    a.xml\n  </Level>\n", ""), "",
         "", "it holds no complete LevelStats"},
        {"cut off in the statistics",
         "<Playback version=\"1.2.0\" >\n  <Level>\n    a.xml\n  </Level>\n  <LevelStats drawn_objects=\"1\" >\n", "", "",
         "it holds no complete LevelStats"},
        {"statistics of another name", SolutionText("<Playback version=\"1.2.0\" >", "<Level>\na.xml\n</Level>\n",
                                                    "<LevelStatsX drawn_objects=\"1\" >\n</LevelStats>\n"),
         "", "", "it holds no complete LevelStats"},
        {"an empty statistics element",
         SolutionText("<Playback version=\"1.2.0\" >", "<Level>\na.xml\n</Level>\n", "<LevelStats drawn_objects=\"1\" />\n"),
         "a.xml", "1.2.0", ""},
        {"level on one line", SolutionText("<Playback version=\"1.2.0\" >", "<Level> b.xml </Level>\n"), "b.xml", "1.2.0", ""},
        {"escaped level name", SolutionText("<Playback version=\"1.2.0\" >", "<Level>\nMy &amp; Yours.xml\n</Level>\n"),
         "my & yours.xml", "1.2.0", ""},
        {"absolute level name", SolutionText("<Playback version=\"1.2.0\" >", "<Level>\n/home/x/level.png\n</Level>\n"),
         "/home/x/level.png", "1.2.0", ""},
        {"no level", SolutionText("<Playback version=\"1.2.0\" >", ""), "", "", "it has no level name"},
        {"a way out", SolutionText("<Playback version=\"1.2.0\" >", "<Level>\ndata/../../x.xml\n</Level>\n"), "", "",
         "it has a \"..\" or a control character in the level name"},
        {"a way out, backwards", SolutionText("<Playback version=\"1.2.0\" >", "<Level>\n..\\x.xml\n</Level>\n"), "", "",
         "it has a \"..\" or a control character in the level name"},
        {"a control character", SolutionText("<Playback version=\"1.2.0\" >", "<Level>\na&#1;b.xml\n</Level>\n"), "",
         "", "it has a \"..\" or a control character in the level name"},
        {"a long name", SolutionText("<Playback version=\"1.2.0\" >", "<Level>\n" + std::string(5000, 'x') + "\n</Level>\n"),
         "", "", "it has a level name too long"},
    };
    for (const SCase& c : cases) {
        // A new capture for each case, so that a line logged for an earlier one cannot satisfy the
        // check, as several cases share both file name and reason.
        kest_test::CLogCapture log;
        const std::string file = theHome->Path("case.xml");
        ASSERT_TRUE(kest_test::WriteText(file, c.text));
        CSolutionManager manager;
        EXPECT_EQ(LoadSolutionStats(file, manager), !c.level.empty()) << c.what;
        if (c.level.empty()) {
            EXPECT_TRUE(manager.GetSolutions().empty()) << c.what;
            const std::string expected = "Can't load solution: " + file + ", because " + c.reason;
            EXPECT_TRUE(log.Has(expected)) << c.what << "\n" << ::testing::PrintToString(log.Texts());
            // A refused file has no record, so the checks below would have nothing to look at.
            continue;
        }
        // This has to be an ASSERT: the lines below dereference begin(), which is not allowed on
        // an empty map. A failure ends the whole test, with the remaining cases not run.
        ASSERT_EQ(manager.GetSolutions().size(), 1u) << c.what;
        ASSERT_EQ(manager.GetSolutions().begin()->first, c.level) << c.what;
        const CLevelStats& record = manager.GetSolutions().begin()->second.at(0);
        EXPECT_EQ(record.myVersion, c.version) << c.what;
        EXPECT_EQ(record.myPlaybackFile, file) << c.what;
        // Each accepted text has drawn_objects="1", the empty statistics element included, so this
        // shows that the attributes were really read.
        EXPECT_EQ(record.myDrawnObjects, 1) << c.what;
        EXPECT_TRUE(log.Texts(kest::LOG_WARNING).empty()) << c.what;
    }
}

// Four paths that must be turned down before any content counts: a missing file, one that is too
// big, a pipe and a folder. One log serves them all, since the expected line names the path.
TEST(SolutionRecordsTest, FilesThatAreNoSolutionsAreNotRead)
{
    kest_test::CLogCapture log;
    CSolutionManager manager;
    const std::string missing = theHome->Path("missing.xml");
    const std::string huge = theHome->Path("huge.xml");
    const std::string pipe = theHome->Path("pipe.xml");
    // The text itself is valid, which leaves the size as the only ground for refusal.
    ASSERT_TRUE(kest_test::WriteText(huge, SolutionText()));
    // 32 << 20 is 33554432 bytes, so the file is one byte over the limit.
    std::filesystem::resize_file(huge, (32u << 20) + 1);   // sparse: nothing is written
    // Nobody writes to this pipe. An ordinary blocking open for reading would wait for a writer
    // and hang the test instead of failing it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& file : {missing, huge, pipe, theHome->GetPath()}) {
        EXPECT_FALSE(LoadSolutionStats(file, manager)) << file;
        EXPECT_TRUE(log.Has("Can't load solution: " + file + ", because it is no readable file of at most 32 MB"))
            << file;
    }
    EXPECT_TRUE(manager.GetSolutions().empty());
    std::filesystem::remove(huge);
    std::filesystem::remove(pipe);
}

// Solution files come from other players: only the head is read, with short
// lines, and anything else gives its line and adds nothing.
TEST(SolutionRecordsTest, HostileSolutionFiles)
{
    const std::string root = "<Playback version=\"1.2.0\" >";
    // 10485760 characters: far above the 64 KB for a line but below the 32 MB for a file, so the
    // line limit is what gets tested.
    const std::string hugeLine(10u << 20, 'x');
    std::string neverEnds = root + "\n";
    // Each line is 13 bytes, 1300000 in all, which passes the 1024 KB allowed for the head
    // (1048576 bytes) although no single line is long.
    for (int i = 0; i < 100000; ++i) neverEnds += "  <Nothing/>\n";
    struct SCase
    {
        const char* what;
        std::string text;
        std::size_t sparseSize;   // grown to this many bytes (zeros) when not 0
        std::string reason;       // empty: accepted
    };
    // The limits for lines and for the head hold only up to the end of the statistics. The same 10
    // MB line is refused before the head and accepted after it, and 20 MB of zeros behind the head
    // do no harm as the file stays under 32 MB.
    const SCase cases[] = {
        {"100 MB", SolutionText(), 100u << 20, "it is no readable file of at most 32 MB"},
        {"one 10 MB line before the head", hugeLine + "\n" + SolutionText(), 0,
         "a line of its head is longer than 64 KB"},
        {"a 10 MB level name", SolutionText(root, "<Level>\n" + hugeLine + "\n</Level>\n"), 0,
         "a line of its head is longer than 64 KB"},
        {"a 10 MB line with no line end", hugeLine, 0, "a line of its head is longer than 64 KB"},
        {"a head that never ends", neverEnds, 0, "its head does not end within the first 1024 KB"},
        {"zeros after the head", SolutionText(), 20u << 20, ""},
        {"a 10 MB line after the head", SolutionText() + hugeLine + "\n", 0, ""},
        {"cut off in the root tag", "<Playback vers", 0, "it's of too old verion"},
        {"empty", "", 0, "it's of too old verion"},
    };
    for (const SCase& c : cases) {
        kest_test::CLogCapture log;
        const std::string file = theHome->Path("hostile.xml");
        ASSERT_TRUE(kest_test::WriteText(file, c.text)) << c.what;
        // Growing comes after writing, so the valid head stays at the front and only zeros follow
        // it.
        if (c.sparseSize) std::filesystem::resize_file(file, c.sparseSize);
        CSolutionManager manager;
        EXPECT_EQ(LoadSolutionStats(file, manager), c.reason.empty()) << c.what;
        if (c.reason.empty()) {
            EXPECT_EQ(manager.GetLevelSolutions("data/levels/first.xml").size(), 1u) << c.what;
            EXPECT_TRUE(log.Texts(kest::LOG_WARNING).empty()) << c.what;
        } else {
            EXPECT_TRUE(manager.GetSolutions().empty()) << c.what;
            // Exactly one line for each refused file: a second message for the same refusal would
            // fail here too.
            EXPECT_EQ(log.Count("Can't load solution: " + file + ", because " + c.reason), 1)
                << c.what << "\n" << ::testing::PrintToString(log.Texts());
        }
        std::filesystem::remove(file);
    }
}

// Scans one folder twice. The first scan has to find the files in order of name and leave an
// indexed record alone, and the second has to add nothing.
TEST(SolutionRecordsTest, FolderAddsWhatTheIndexLacksOnce)
{
    kest_test::CTempFolder folder;
    ASSERT_TRUE(folder.Make());
    const auto level = [](const std::string& name) { return "<Level>\n" + name + "\n</Level>\n"; };
    const std::string root = "<Playback version=\"1.2.0\" >";
    // b.xml is written before a.xml on purpose, so that the order expected below comes from
    // sorting by name and not from creation. The two spell the level differently but belong under
    // one key.
    ASSERT_TRUE(kest_test::WriteText(folder.Path("b.xml"), SolutionText(root, level("levels/one.xml"))));
    ASSERT_TRUE(kest_test::WriteText(folder.Path("a.xml"), SolutionText(root, level("Levels/One.xml"))));
    ASSERT_TRUE(kest_test::WriteText(folder.Path("c.xml"), SolutionText(root, level("levels/two.xml"))));
    ASSERT_TRUE(kest_test::WriteText(folder.Path("broken.xml"), "<Playback version=\"1.2.0\" >\n<Lev"));
    // The content is a valid solution, so only the file name can keep it out.
    ASSERT_TRUE(kest_test::WriteText(folder.Path("notes.txt"), SolutionText()));
    std::filesystem::create_directory(folder.Path("sub.xml"));

    // What the index read at start already lists.
    CSolutionManager manager;
    // The awesome mark is not in c.xml itself. If the scan replaced the indexed record with what
    // the file holds, the mark would be lost.
    CLevelStats indexed = Record({1, 0, 0, 0, 0, true}, folder.Path("c.xml"));
    manager.AddSolution("levels/two.xml", indexed);

    kest_test::CLogCapture log;
    LoadSolutionsFromFolder(folder.GetPath(), manager);
    LoadSolutionsFromFolder(folder.GetPath(), manager);
    const std::vector<CLevelStats> one = manager.GetLevelSolutions("levels/one.xml");
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].myPlaybackFile, folder.Path("a.xml"));
    // Only the key is lower-cased; the record keeps the level name as its file spells it.
    EXPECT_EQ(one[0].myLevelFilename, "Levels/One.xml");
    EXPECT_EQ(one[1].myPlaybackFile, folder.Path("b.xml"));
    const std::vector<CLevelStats> two = manager.GetLevelSolutions("levels/two.xml");
    ASSERT_EQ(two.size(), 1u);
    EXPECT_TRUE(two[0].myHasAwesomeSolution);   // the index's record stays
    EXPECT_EQ(manager.GetSolutions().size(), 2u);
    // A refused file is listed nowhere, so each scan tries it again and logs it again: two scans,
    // two lines.
    EXPECT_EQ(log.Count("broken.xml"), 2);
    EXPECT_FALSE(log.Has("notes.txt"));
    EXPECT_FALSE(log.Has("sub.xml"));

    // A folder that is not there adds nothing.
    LoadSolutionsFromFolder(folder.Path("none"), manager);
    EXPECT_EQ(manager.GetSolutions().size(), 2u);
}

// A scan also clears up temporaries that unfinished saves left behind. The names that must stay
// each miss the pattern in one way: no ".tmp", no ".xml" before it, no " - " part, or something
// after the ending.
TEST(SolutionRecordsTest, TheScanRemovesOnlyTheTemporariesOfBrokenOffSaves)
{
    kest_test::CTempFolder folder;
    ASSERT_TRUE(folder.Make());
    const std::string stale = "Level One - 261216-0644.xml.tmp";
    const std::string staleAgain = "Level One - 261216-06442.xml.tmp";
    // The player's own files, a folder and a link of that name stay.
    const std::vector<std::string> kept = {"Level One - 261216-0644.xml", "notes.tmp", "plain.xml.tmp",
                                           "Level One - 261216-0644.xml.tmp.bak"};
    for (const std::string& name : kept) ASSERT_TRUE(kest_test::WriteText(folder.Path(name), "x"));
    ASSERT_TRUE(kest_test::WriteText(folder.Path(stale), "<Playback version=\"1.2.0\" >\n<Lev"));
    // A temporary counts as left over whatever is in it, so an empty one goes as well.
    ASSERT_TRUE(kest_test::WriteText(folder.Path(staleAgain), ""));
    std::filesystem::create_directory(folder.Path("Sub - 1.xml.tmp"));
    // The link leads to an existing regular file, so a check that followed links would take it for
    // a temporary and remove it.
    std::filesystem::create_symlink(folder.Path("notes.tmp"), folder.Path("Link - 1.xml.tmp"));

    CSolutionManager manager;
    LoadSolutionsFromFolder(folder.GetPath(), manager);
    EXPECT_FALSE(std::filesystem::exists(folder.Path(stale)));
    EXPECT_FALSE(std::filesystem::exists(folder.Path(staleAgain)));
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Sub - 1.xml.tmp")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("Link - 1.xml.tmp")));
}

// A solution the game saves and the same file found at start by the folder
// scan give the index one version: the one its root tag carries.
TEST(SolutionRecordsTest, SavedRecordsCarryTheVersionOfTheirFile)
{
    kest_test::CTempFolder folder;
    ASSERT_TRUE(folder.Make());
    // The root is built from the constant, but the version is then compared with a literal
    // "1.2.0". Whoever changes the constant has to change the literals in this test too.
    const std::string root = std::string("<Playback version=\"") + SOLUTION_FILE_VERSION + "\" >";
    ASSERT_TRUE(kest_test::WriteText(folder.Path("scanned.xml"), SolutionText(root)));
    CSolutionManager scanned;
    ASSERT_TRUE(LoadSolutionStats(folder.Path("scanned.xml"), scanned));
    const std::vector<CLevelStats> found = scanned.GetLevelSolutions("data/levels/first.xml");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].myVersion, "1.2.0");

    struct SCase
    {
        const char* name;
        const char* versionBefore;   // what the play's record held
    };
    // The null stands for a record left with its default version, which differs from having an
    // empty one set. In all three cases the old value must give way.
    const SCase cases[] = {{"fresh record", nullptr}, {"empty version", ""}, {"other version", "0.9"}};
    for (const SCase& c : cases) {
        CLevelStats play = Record({2, 1, 0, 3, 0, false}, "");
        if (c.versionBefore) play.myVersion = c.versionBefore;
        // saved.xml is never written: making the record does not need the file, and neither does
        // reading the index back. Missing files are dropped in a separate step,
        // DropRecordsWithoutFile().
        const CLevelStats record = MakeSolutionRecord(play, folder.Path("saved.xml"));
        EXPECT_EQ(record.myVersion, found[0].myVersion) << c.name;
        EXPECT_EQ(record.myPlaybackFile, folder.Path("saved.xml")) << c.name;
        EXPECT_EQ(record.myDrawnObjects, 2) << c.name;
        EXPECT_EQ(record.myDrawnPins, 3) << c.name;

        // And the index keeps it across a stop and a start.
        CSolutionManager manager;
        manager.AddSolution("data/levels/first.xml", record);
        ASSERT_TRUE(manager.SaveToFile(folder.Path("index.xml"), "SolutionManager")) << c.name;
        CSolutionManager back;
        ASSERT_TRUE(back.LoadFromFile(folder.Path("index.xml"))) << c.name;
        const std::vector<CLevelStats> listed = back.GetLevelSolutions("data/levels/first.xml");
        ASSERT_EQ(listed.size(), 1u) << c.name;
        EXPECT_EQ(listed[0].myVersion, "1.2.0") << c.name;
    }
}

// Records whose solution file is gone are dropped from the index with a line
// each; what is there stays in order, and no file is touched.
TEST(SolutionRecordsTest, RecordsWithoutTheirFileAreDropped)
{
    kest_test::CTempFolder folder;
    ASSERT_TRUE(folder.Make());
    ASSERT_TRUE(kest_test::WriteText(folder.Path("kept1.xml"), SolutionText()));
    ASSERT_TRUE(kest_test::WriteText(folder.Path("kept2.xml"), ""));
    std::filesystem::create_directory(folder.Path("folder.xml"));

    struct SCase
    {
        const char* level;
        std::string file;
        bool kept;
    };
    // Rows are sorted by level, as the manager's map is, and by order of adding within a level.
    // That lets the kept files be compared as one list further down. A folder or an empty name
    // does not count as a solution file.
    const SCase cases[] = {
        {"levels/a.xml", folder.Path("kept1.xml"), true},
        {"levels/a.xml", folder.Path("deleted.xml"), false},
        {"levels/a.xml", folder.Path("kept2.xml"), true},   // empty, still the player's file
        {"levels/b.xml", folder.Path("folder.xml"), false},
        {"levels/b.xml", "", false},
        {"levels/c.xml", folder.Path("missing/deleted.xml"), false},
    };
    CSolutionManager manager;
    for (const SCase& c : cases) manager.AddSolution(c.level, Record({1, 0, 0, 0, 0, false}, c.file));

    kest_test::CLogCapture log;
    // The four are deleted.xml, the folder, the empty name and the file in a missing folder.
    EXPECT_EQ(manager.DropRecordsWithoutFile(), 4);
    std::vector<std::string> kept;
    for (const auto& level : manager.GetSolutions())
        for (const CLevelStats& record : level.second) kept.push_back(record.myPlaybackFile);
    std::vector<std::string> expected;
    for (const SCase& c : cases) {
        if (c.kept) expected.push_back(c.file);
        // A record with an empty name has no path to look for in the log. Its line is covered by
        // the total of four below.
        if (!c.kept && !c.file.empty()) {
            EXPECT_EQ(log.Count("no solution file " + c.file + " "), 1) << c.file;
        }
    }
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(log.Count("DropRecordsWithoutFile()"), 4);
    // A level left without solutions is not listed at all (no map flags).
    EXPECT_EQ(manager.GetSolutions().size(), 1u);
    EXPECT_FALSE(HasAllSolutionKinds("levels/b.xml", manager));

    EXPECT_EQ(kest_test::ReadText(folder.Path("kept1.xml")), SolutionText());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("folder.xml")));
    // A second run finds nothing left to drop, so the call can be repeated without harm.
    EXPECT_EQ(manager.DropRecordsWithoutFile(), 0);
}
