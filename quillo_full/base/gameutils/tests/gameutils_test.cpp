/*
 * Checks the game's small helpers: time text, UID tags, random strings, script variables, opening
 * web addresses, and the tests a downloaded update must pass. Most tests run a table of inputs
 * against expected results. Two of them change state that outlives a test, the global options and
 * the shell launcher, and undo that as their last step. The update tests share a fixture that
 * writes a small archive and computes its hash; each test then writes the checksum file it needs.
 */
#include "quillo_full/base/gameutils/gameutils.h"

#include "kest/platform/shell/shell.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

TEST(GameUtilsTest, FormatTimeWritesMinutesSecondsAndHundredths)
{
    // The input is in milliseconds and is cut, not rounded: 73210 is 1 minute, 13 seconds and 210
    // ms, so 21 hundredths, while 59999 stays at 00:59:99. Minutes have no upper wrap, so 6000000
    // gives 100.
    const std::pair<unsigned, const char*> cases[] = {
        {0, "00:00:00"}, {999, "00:00:99"}, {73210, "01:13:21"}, {6000000, "100:00:00"}, {59999, "00:59:99"}};
    for (const auto& c : cases) EXPECT_EQ(quillo::FormatTime(c.first), c.second) << c.first;
}

TEST(GameUtilsTest, ReplaceUidTagsFillsEveryPairAndKeepsTheMarkers)
{
    // An empty pair is filled like a full one, and an opening marker with no closing one after it
    // leaves the rest as it was.
    const std::pair<const char*, const char*> cases[] = {
        {"a[UID]old[/UID]b[UID][/UID]c", "a[UID]42[/UID]b[UID]42[/UID]c"},
        {"no markers", "no markers"},
        {"open [UID] only", "open [UID] only"},
        // A closing marker before the opening one belongs to no pair.
        {"x[/UID]y[UID]z", "x[/UID]y[UID]z"},
        {"x[/UID]y[UID]z[/UID]", "x[/UID]y[UID]42[/UID]"},
        {"[UID]a[/UID][UID]", "[UID]42[/UID][UID]"}};
    for (const auto& c : cases) EXPECT_EQ(quillo::ReplaceUidTags(c.first, "42"), c.second) << c.first;
    // An id that itself holds a marker is not looked into again.
    EXPECT_EQ(quillo::ReplaceUidTags("[UID][/UID]", "[UID]"), "[UID][UID][/UID]");
}

TEST(GameUtilsTest, RandomStringsAreDigitsAndLetters)
{
    // Zero and negative lengths both give an empty string.
    EXPECT_EQ(quillo::RandomString(0), "");
    EXPECT_EQ(quillo::RandomString(-3), "");
    // 200 strings of 8 make 1600 characters. With an even draw from 62, missing all digits has a
    // chance of (52/62)^1600, so this does not fail by bad luck.
    bool digit = false, upper = false, lower = false;
    for (int i = 0; i < 200; ++i)
    {
        const std::string text = quillo::RandomString(8);
        ASSERT_EQ(text.size(), 8u);
        for (char c : text)
        {
            // The cast matters: the cctype functions are undefined for a negative char.
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
            digit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
            upper |= std::isupper(static_cast<unsigned char>(c)) != 0;
            lower |= std::islower(static_cast<unsigned char>(c)) != 0;
        }
    }
    EXPECT_TRUE(digit && upper && lower);
}

TEST(GameUtilsTest, ScriptVariablesAreTheRocketThresholdOrZero)
{
    quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->rocketImpactThreshold = 12.5f;
    const kest::CAnyContainer threshold = quillo::GetScriptVariable("rocketImpactThreshold");
    // The pointer is null unless the container holds a float, so this must stop the test before
    // the value is read.
    ASSERT_TRUE(threshold.GetValuePtr<float>());
    EXPECT_FLOAT_EQ(*threshold.GetValuePtr<float>(), 12.5f);
    // Names are matched with their case, and an unknown or empty name gives an int 0, not a float.
    for (const char* other : {"RocketImpactThreshold", "", "gravity"})
    {
        const kest::CAnyContainer value = quillo::GetScriptVariable(other);
        ASSERT_TRUE(value.GetValuePtr<int>()) << other;
        EXPECT_EQ(*value.GetValuePtr<int>(), 0);
    }
    // Drops the changed threshold so that later tests do not see 12.5.
    quillo::CGlobalOptions::Delete();
}

bool Launched(const std::vector<std::string>&) { return true; }

TEST(GameUtilsTest, OpenInShellRefusesWhatIsNotAWebAddress)
{
    // Must be set before the first OpenInShell, or the accepted address would go to a real
    // browser.
    kest::SetShellLauncher(&Launched);
    kest_test::CLogCapture log;
    EXPECT_TRUE(quillo::OpenInShell("https://example.org/levels"));
    // A relative path, a file URL, a drive path and a host without a scheme are all refused.
    for (const char* refused : {"levels/level_01.png", "file:///etc/passwd", "c:\\windows\\notepad.exe", "www.example.org"})
        EXPECT_FALSE(quillo::OpenInShell(refused)) << refused;
    // One warning for each refused text; the accepted address adds none.
    EXPECT_EQ(log.Count("OpenInShell() - not opened", kest::LOG_WARNING), 4);
    kest::SetShellLauncher(nullptr);
}

// Sets up an update from 1.0 to 1.1 with an archive in a temporary folder. The checksum file is
// only named here, not written, so a test has to write it before expecting a valid update.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myFolder.Make());
        myInfo.update_version = "1.1";
        myInfo.update_from_version = "1.0";
        myInfo.checksum_file = myFolder.GetPath() + "/checksum.txt";
        myInfo.filename = myFolder.GetPath() + "/update.zip";
        ASSERT_TRUE(kest_test::WriteText(myInfo.filename, "the update's bytes"));
        myHash = kest::HashFile(myInfo.filename, 32);
        ASSERT_EQ(myHash.size(), 32u);
    }
    kest_test::CTempFolder myFolder{"quillo_update"};
    quillo::UpdateInfo myInfo;
    std::string myHash;
};

TEST_F(UpdateCheckTest, TheChecksumIsTheFirstLineThatIsNotEmpty)
{
    // Blank lines, a leading tab and a trailing carriage return are passed over. A hash one
    // character short fails, and in the last case "x" is the line that counts, though the right
    // hash follows it.
    const std::pair<std::string, bool> cases[] = {{myHash + "\n", true},
                                                  {"\n  \n\t" + myHash + "\r\nrest\n", true},
                                                  {myHash.substr(1) + "\n", false},
                                                  {"\n\n", false},
                                                  {"x\n" + myHash + "\n", false}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(kest_test::WriteText(myInfo.checksum_file, c.first));
        EXPECT_EQ(quillo::CheckUpdateFiles(myInfo), c.second) << c.first;
    }
    EXPECT_EQ(quillo::ReadFirstLine(myFolder.GetPath() + "/missing.txt"), "");
    std::remove(myInfo.filename.c_str());
    EXPECT_FALSE(quillo::CheckUpdateFiles(myInfo));
}

TEST_F(UpdateCheckTest, AnUpdateIsValidOnlyForTheVersionItStartsFrom)
{
    ASSERT_TRUE(kest_test::WriteText(myInfo.checksum_file, myHash + "\n"));
    // This success shows that the files check out, so the refusals below come from the versions
    // alone.
    EXPECT_TRUE(quillo::IsPendingUpdateValid("1.0", myInfo));
    EXPECT_FALSE(quillo::IsPendingUpdateValid("1.1", myInfo));
    EXPECT_FALSE(quillo::IsPendingUpdateValid("0.9", myInfo));
    // Versions are compared as exact text; a trailing space is enough to refuse.
    EXPECT_FALSE(quillo::IsPendingUpdateValid("1.0 ", myInfo));
    // Already in place, even though the files check out.
    myInfo.update_from_version = "1.1";
    // The running version equals update_from_version here, so only its match with update_version
    // can refuse the update.
    EXPECT_FALSE(quillo::IsPendingUpdateValid("1.1", myInfo));
}

} // namespace
