/*
 * Exercises GetUserId against a real file in a temporary home. One test takes the stored text
 * apart and shows that the id survives a restart; the other spoils the file in several ways and
 * expects a different id each time. The id is cached for the whole process, so a restart is played
 * by clearing that cache and calling GetUserId again.
 */
#include "quillo_full/base/userid/userid.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/scrambler/scrambler.h"
#include "kest/utils/string/string.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

class UserIdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myHome.Make());
        // The cached id outlives a test: left in place, GetUserId would return it and not touch
        // the new home.
        quillo::ForgetUserIdForTests();
    }
    void TearDown() override { quillo::ForgetUserIdForTests(); }

    static std::string File() { return kest::GetUserDataPath("userid.txt"); }
    // A fresh read of the file, as the next start of the program.
    static std::string NextStart()
    {
        quillo::ForgetUserIdForTests();
        return quillo::GetUserId();
    }

    kest_test::CTempHome myHome{"userid"};
};

TEST_F(UserIdTest, TheIdIsMadeOnceKeptAndReadBackAtTheNextStart)
{
    const std::string id = quillo::GetUserId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(kest_test::ReadText(File()), id + "\n");
    const std::vector<std::string> lines = kest::Split(kest::UnscrambleString(id, quillo::UserIdKey()), "\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_GE(lines[0].size(), 16u);
    EXPECT_LE(lines[0].size(), 32u);
    // Holds because MakeUserIdFile puts the first write time back after its second write.
    EXPECT_EQ(lines[1], kest::GetFileTimeStamp(File()));
    EXPECT_EQ(lines[2], kest::HashString(File(), 32));
    EXPECT_EQ(lines[3], "00.00.55");
    EXPECT_EQ(lines[4].size(), 24u);

    // Kept: a removed file changes nothing in this run.
    const auto written = std::filesystem::last_write_time(File());
    std::remove(File().c_str());
    EXPECT_EQ(quillo::GetUserId(), id);
    kest_test::WriteText(File(), id + "\n");
    // The rewrite gives the file a new time; if the minute has turned since, the stamp in the text
    // would no longer match.
    std::filesystem::last_write_time(File(), written);
    EXPECT_EQ(NextStart(), id);
}

TEST_F(UserIdTest, AFileThatDoesNotCheckOutIsReplacedWithANewId)
{
    const std::string id = quillo::GetUserId();

    std::remove(File().c_str());
    const std::string afterDelete = NextStart();
    EXPECT_NE(afterDelete, id);

    // An edited line.
    std::string edited = afterDelete;
    // Swaps to 'b' when the character is already 'a', so the text differs in every case.
    edited[10] = edited[10] == 'a' ? 'b' : 'a';
    kest_test::WriteText(File(), edited + "\n");
    const std::string afterEdit = NextStart();
    EXPECT_NE(afterEdit, edited);
    EXPECT_NE(afterEdit, afterDelete);

    // An hour later than its own stamp says.
    std::filesystem::last_write_time(File(), std::filesystem::last_write_time(File()) - std::chrono::hours(1));
    const std::string afterTouch = NextStart();
    EXPECT_NE(afterTouch, afterEdit);

    // Copied into another user's folder: the path no longer matches.
    const std::string copied = kest_test::ReadText(File());
    // A second Make gives another home, so the hash of the path stored in the copied text fails.
    ASSERT_TRUE(myHome.Make());
    kest_test::WriteText(File(), copied);
    const std::string afterCopy = NextStart();
    EXPECT_NE(afterCopy + "\n", copied);
    EXPECT_EQ(kest_test::ReadText(File()), afterCopy + "\n");

    kest_test::WriteText(File(), "garbage\n");
    EXPECT_NE(NextStart(), "garbage");
}

} // namespace
