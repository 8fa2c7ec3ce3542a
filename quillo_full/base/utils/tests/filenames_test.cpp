/*
 * Runs the file name rule on real files. Each test gets its own game folder as the working folder,
 * and a shared temporary home supplies the per-user data folder. Names are then tried that break
 * the rule by their text, by the kind of file or by where a link leads.
 */
#include "quillo_full/base/utils/filenames.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

class FileNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myGame.Make());
        // Relative names such as "data/brushes/pen.xml" resolve against the working folder, so it
        // has to change before the files below are written.
        myWorking.reset(new kest_test::CWorkingFolder(myGame.GetPath()));
        std::filesystem::create_directories("data/brushes");
        kest_test::WriteText("data/brushes/pen.xml", "<Brush/>");
        kest_test::WriteText("outside.xml", "<Brush/>");
        std::filesystem::create_directories(theHome->Path("Quillotopia/data/levels"));
        kest_test::WriteText(theHome->Path("Quillotopia/data/levels/mine.xml"), "<Level/>");
    }
    // Ends the stay in the game folder while myGame still exists.
    void TearDown() override { myWorking.reset(); }

    kest_test::CTempFolder myGame{"quillo_names"};
    std::unique_ptr<kest_test::CWorkingFolder> myWorking;
};

TEST_F(FileNamesTest, AcceptsRegularFilesUnderTheDataFolders)
{
    EXPECT_EQ(quillo::CheckDataFileName("data/brushes/pen.xml"), "data/brushes/pen.xml");
    EXPECT_EQ(quillo::CheckDataFileName("data\\brushes\\pen.xml"), "data/brushes/pen.xml");
    // Only the per-user copy exists.
    EXPECT_EQ(quillo::CheckDataFileName("data/levels/mine.xml"), "data/levels/mine.xml");
}

TEST_F(FileNamesTest, RefusesEverythingElse)
{
    // The link's own name passes the text checks; only its resolved path shows that it leaves
    // data.
    ASSERT_EQ(symlink((myGame.GetPath() + "/outside.xml").c_str(), "data/brushes/link.xml"), 0);
    // A fifo exists and lies inside data, so the S_ISREG test is what refuses it.
    ASSERT_EQ(mkfifo("data/brushes/fifo.xml", 0600), 0);
    const char* const refused[] = {
        "",
        "outside.xml",                   // not under data/
        "/etc/passwd",                   // absolute
        "data/../outside.xml",           // climbs out
        "data/brushes/../../outside.xml",
        "data//brushes/pen.xml",         // empty part
        "data/./brushes/pen.xml",
        "data/brushes/missing.xml",      // no such file
        "data/brushes",                  // a folder
        "data/brushes/fifo.xml",         // not a regular file
        "data/brushes/link.xml",         // a link that leads outside
        "data/brushes/pen.xml\n",        // control character
    };
    for (const char* name : refused)
        EXPECT_EQ(quillo::CheckDataFileName(name), "") << name;
}

TEST_F(FileNamesTest, FallbackComesWithOneWarning)
{
    kest_test::CLogCapture log;
    EXPECT_EQ(quillo::DataFileNameOr("data/brushes/pen.xml", "fallback", "CThing::Load()"),
              "data/brushes/pen.xml");
    EXPECT_EQ(quillo::DataFileNameOr("", "fallback", "CThing::Load()"), "fallback");
    EXPECT_TRUE(log.lines.empty());
    // Fails at the "data/" prefix. The line feed is logged as "?", so the name cannot start a
    // second log line.
    EXPECT_EQ(quillo::DataFileNameOr("../x\nfake line", "fallback", "CThing::Load()"), "fallback");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, "CThing::Load() - refused file name: ../x?fake line\n");
}

} // namespace
