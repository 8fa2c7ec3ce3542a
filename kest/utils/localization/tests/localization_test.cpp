/*
 * Checks the text table through real XML files in a temporary home folder. Each test takes the
 * process-wide table, fills it by AddText or Load and reads it back with GetText, HasText and
 * GetEntryCount. The fixture deletes the table after each test, so the next one starts with an
 * empty table.
 */
#include "kest/utils/localization/localization.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kest::CLocalization;

class LocalizationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(myHome.Make()); }
    void TearDown() override
    {
        // Without this the entries of one test would still be there in the next, and the exact
        // entry counts would fail.
        CLocalization::Delete();
        myHome.Remove();
    }

    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = myHome.Path(name);
        kest_test::WriteText(path, text);
        return path;
    }

    kest_test::CTempHome myHome{"kest_localization_test"};
};

// Holds the odd cases in one file: a repeated key, content with line breaks around it, an element
// of another name, an entry without an id and escaped characters.
const char* const theEnglish =
    "<Texts>\n"
    "  <Entry id=\"menu_play\">Play</Entry>\n"
    "  <Entry id=\"menu_quit\">\n      Quit the game   \n  </Entry>\n"
    "  <Entry id=\"menu_play\">Second play</Entry>\n"
    "  <Note id=\"ignored\">not an entry</Note>\n"
    "  <Entry>no id</Entry>\n"
    "  <Entry id=\"credits\">Tom &amp; Jerry &lt;3</Entry>\n"
    "</Texts>\n";

TEST_F(LocalizationTest, LoadsEntriesKeepingTheFirstOfAKey)
{
    CLocalization* table = CLocalization::GetSingletonPtr();
    ASSERT_TRUE(table->Load(WriteFile("en.xml", theEnglish)));

    // Five "Entry" elements less the repeated "menu_play" make four; the "Note" does not count.
    EXPECT_EQ(table->GetEntryCount(), 4);
    EXPECT_EQ(table->GetText("menu_play"), "Play");
    // Blanks and line breaks around the content are dropped, those between the words stay.
    EXPECT_EQ(table->GetText("menu_quit"), "Quit the game");
    EXPECT_EQ(table->GetText("credits"), "Tom & Jerry <3");
    EXPECT_EQ(table->GetText(""), "no id");
    EXPECT_FALSE(table->HasText("ignored"));

    table->AddText("menu_play", "Changed");
    EXPECT_EQ(table->GetText("menu_play"), "Play");
    table->AddText("menu_new", "New");
    EXPECT_EQ(table->GetText("menu_new"), "New");
}

TEST_F(LocalizationTest, MissingKeyComesBackUnchangedWithoutGrowingTheTable)
{
    CLocalization* table = CLocalization::GetSingletonPtr();
    table->AddText("Hello", "Hallo");
    // Each key is close to "Hello" or empty, which shows that case and trailing blanks count in a
    // lookup.
    for (const char* key : {"hello", "HELLO", "Hello ", "unknown key", ""}) {
        EXPECT_FALSE(table->HasText(key)) << key;
        EXPECT_EQ(table->GetText(key), key);
    }
    // Guards against a lookup by operator[], which would insert each missing key.
    EXPECT_EQ(table->GetEntryCount(), 1);
    EXPECT_TRUE(table->HasText("Hello"));
}

TEST_F(LocalizationTest, LoadingAnotherFileReplacesTheTable)
{
    CLocalization* table = CLocalization::GetSingletonPtr();
    table->AddText("only_in_code", "x");
    ASSERT_TRUE(table->Load(WriteFile("en.xml", theEnglish)));
    EXPECT_FALSE(table->HasText("only_in_code"));
    // The root is named "de" here and "Texts" in the other file, since the root's name does not
    // matter.
    ASSERT_TRUE(table->Load(WriteFile("de.xml",
                                      "<de><Entry id=\"menu_play\">Spielen</Entry></de>")));
    EXPECT_EQ(table->GetEntryCount(), 1);
    EXPECT_EQ(table->GetText("menu_play"), "Spielen");
    // The key was in en.xml only, so getting it back as text proves that the old entry is gone.
    EXPECT_EQ(table->GetText("menu_quit"), "menu_quit");

    // The game's locale code reads through the binder with the same effect.
    ASSERT_TRUE(kest::XmlFileToValue<CLocalization>(*table, myHome.Path("en.xml")));
    EXPECT_EQ(table->GetText("menu_play"), "Play");
}

TEST_F(LocalizationTest, MissingFileLogsAndKeepsTheTable)
{
    CLocalization* table = CLocalization::GetSingletonPtr();
    table->AddText("kept", "still here");
    kest_test::CLogCapture log;
    EXPECT_FALSE(table->Load(myHome.Path("no_such_language.xml")));
    EXPECT_EQ(table->GetText("kept"), "still here");
    EXPECT_EQ(table->GetEntryCount(), 1);
    const std::vector<std::string> errors = log.Texts(kest::LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no_such_language.xml"), std::string::npos);
}

TEST_F(LocalizationTest, WrittenTableReadsBackInKeyOrder)
{
    CLocalization* table = CLocalization::GetSingletonPtr();
    // The text already looks escaped. It must come back with "&amp;" in it, not shortened to "&".
    table->AddText("b", "literal &amp; stays");
    table->AddText("a", "<tag> & \"quotes\"");
    table->AddText("C", "upper");
    const std::string path = myHome.Path("out.xml");
    ASSERT_TRUE(kest::XmlValueToFile<CLocalization>(*table, path, "Locale"));

    kest::CXmlNode* root = kest::XmlReadFile(path);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 3);
    // Byte order puts capitals before small letters: "C" is 67 and "a" is 97.
    const char* const order[] = {"C", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->GetChild(i)->GetName(), "Entry");
        std::string id;
        kest::XmlReadAttribute(root->GetChild(i), "id", id);
        EXPECT_EQ(id, order[i]);
    }
    kest::CXmlNode::FreeNode(root);

    // Drops the entries added above, so the texts checked below can only come from the file.
    CLocalization::Delete();
    table = CLocalization::GetSingletonPtr();
    EXPECT_EQ(table->GetEntryCount(), 0);  // a fresh table after deletion
    ASSERT_TRUE(table->Load(path));
    EXPECT_EQ(table->GetText("a"), "<tag> & \"quotes\"");
    EXPECT_EQ(table->GetText("b"), "literal &amp; stays");
    EXPECT_EQ(table->GetText("C"), "upper");
}

} // namespace
