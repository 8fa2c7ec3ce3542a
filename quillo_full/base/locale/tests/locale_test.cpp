/*
 * Runs the locale functions on a small data/locales tree in a temporary folder, then on the
 * shipped files. Locale paths are relative, so the fixture chooses the files by changing the
 * working folder. The language state and the engine's table are cleared before and after each
 * test, so each one meets the first lookup anew.
 */
#include "quillo_full/base/locale/locale.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/localization/localization.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

class LocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myGame.Make());
        myCwd.reset(new kest_test::CWorkingFolder(myGame.GetPath()));
        std::filesystem::create_directories("data/locales");
        kest_test::WriteText("data/locales/en.xml",
                             "<LocalizationData language=\"English\">\n"
                             "<Entry id=\"LOL_OK\">OK</Entry><Entry id=\"LOL_QUIT\">Quit</Entry>\n"
                             "</LocalizationData>\n");
        // The empty language in the comment line must be skipped to reach Suomi. LOL_QUIT is left
        // out so that a test can tell a replaced table from a merged one.
        kest_test::WriteText("data/locales/fi.xml",
                             "<!-- language=\"\" -->\n<LocalizationData language=\"Suomi\">\n"
                             "<Entry id=\"LOL_OK\">Selvä</Entry>\n</LocalizationData>\n");
        // Three letters, so FindLocales must not list it.
        kest_test::WriteText("data/locales/fin.xml", "<LocalizationData language=\"Three\"/>\n");
        quillo::ResetLocalesForTests();
        kest::CLocalization::Delete();
    }
    void TearDown() override
    {
        quillo::ResetLocalesForTests();
        kest::CLocalization::Delete();
        quillo::CGlobalOptions::Delete();
        myCwd.reset();
    }

    kest_test::CTempFolder myGame;
    // Declared after myGame, so it is destroyed first and the working folder is let go before the
    // temporary one.
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

} // namespace

TEST_F(LocaleTest, FirstLookupFindsTheTwoLetterLocalesAndLoadsTheOption)
{
    kest_test::CLogCapture log;
    quillo::SetLanguage("fi");   // overridden by the first lookup
    EXPECT_EQ(quillo::Localize("LOL_OK"), "OK");
    EXPECT_EQ(quillo::GetLanguage(), "en");
    const std::map<std::string, std::string> expected = {{"en", "English"}, {"fi", "Suomi"}};
    EXPECT_EQ(quillo::GetLocaleNames(), expected);
    const std::vector<std::string> lines = log.Texts();
    const auto start = std::find(lines.begin(), lines.end(), "Locales: \n");
    ASSERT_NE(start, lines.end());
    // Makes sure the three lines after the heading exist before they are read.
    ASSERT_LT(start + 3, lines.end());
    EXPECT_EQ(*(start + 1), "  en\n");
    EXPECT_EQ(*(start + 2), "  fi\n");
    EXPECT_EQ(*(start + 3), "Locales done\n");
    // A key without a text comes back as itself.
    EXPECT_EQ(quillo::Localize("LOL_MISSING"), "LOL_MISSING");
}

TEST_F(LocaleTest, SettingTheLanguageReplacesEveryTextButNotTheOption)
{
    // Gets the one-time start over with; otherwise the next Localize would put the option's "en"
    // back over "fi".
    quillo::Localize("LOL_OK");
    ASSERT_TRUE(quillo::SetLanguage("fi"));
    EXPECT_EQ(quillo::GetLanguage(), "fi");
    EXPECT_EQ(quillo::Localize("LOL_OK"), "Selvä");
    // The English "Quit" is gone: loading a language empties the table of the one before.
    EXPECT_EQ(quillo::Localize("LOL_QUIT"), "LOL_QUIT");
    EXPECT_EQ(quillo::CGlobalOptions::GetSingletonPtr()->myGame->language, "en");

    // A code without a file keeps the texts; codes that are not two letters
    // never reach the file system.
    kest_test::CLogCapture log;
    EXPECT_TRUE(quillo::SetLanguage("de"));
    EXPECT_TRUE(log.Has("Unable to open xml-file: data/locales/de.xml"));
    EXPECT_EQ(quillo::Localize("LOL_OK"), "Selvä");
    // "e\n" has the right length and fails on its second character; the others fail on length or
    // case.
    for (const char* bad : {"../en", "EN", "e", "fin", "", "e\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(quillo::SetLanguage(bad));
    }
    // The refused codes left the last accepted one in place.
    EXPECT_EQ(quillo::GetLanguage(), "de");
}

TEST_F(LocaleTest, LanguageNamesAreReadFromTheMarkerLine)
{
    kest_test::WriteText("plain.xml", "<LocalizationData>\n<Entry id=\"a\">b</Entry>\n</LocalizationData>\n");
    // The first line has no closing quote, so the name must come from the second and not run
    // across the line break.
    kest_test::WriteText("open.xml", "language=\"Open\nlanguage=\"Closed\"\n");
    EXPECT_EQ(quillo::ReadLanguageName("plain.xml"), "");
    EXPECT_EQ(quillo::ReadLanguageName("open.xml"), "Closed");
    EXPECT_EQ(quillo::ReadLanguageName("data/locales/fi.xml"), "Suomi");
    EXPECT_EQ(quillo::ReadLanguageName("none.xml"), "");
}

TEST_F(LocaleTest, ShippedLocalesCarryTheSameKeys)
{
    // Done in two steps because reset(new ...) builds the new object before destroying the old
    // one, whose destructor would then run after the source folder was entered.
    myCwd.reset();
    myCwd.reset(new kest_test::CWorkingFolder(QUILLO_SOURCE_DIR));
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(quillo::FindLocales(), (std::vector<std::string>{"en", "fi"}));
    EXPECT_EQ(quillo::ReadLanguageName("data/locales/en.xml"), "English");
    EXPECT_EQ(quillo::ReadLanguageName("data/locales/fi.xml"), "Suomi");
    kest::CLocalization* table = kest::CLocalization::GetSingletonPtr();
    ASSERT_TRUE(table->Load("data/locales/en.xml"));
    const int count = table->GetEntryCount();
    // Keeps the comparison below from passing on two empty or nearly empty tables.
    EXPECT_GT(count, 20);
    ASSERT_TRUE(table->Load("data/locales/fi.xml"));
    EXPECT_EQ(table->GetEntryCount(), count);
    // Letters outside ASCII must come through the load unchanged.
    EXPECT_EQ(table->GetText("LOL_SOUND_EFFECTS"), "Äänitehosteet");
}
