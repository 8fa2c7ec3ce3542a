// The game's own levels, as shipped under data/levels and listed in
// data/level_list.xml: each is a level document with one ball and at least
// one star, its name and hint on the paper in every language, and every
// script line it runs passes the level-script gate. That they can be solved
// is shown by their recorded solutions (solutions_program_test.cpp), that
// waiting or clicking the ball does not solve them by unsolved_test.cpp.
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"
#include "quillo_full/world/scripts/scriptgate/levelscriptgate.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every element of that name below node, depth first.
void Collect(const kest::CXmlNode* node, const std::string& name, std::vector<const kest::CXmlNode*>& found)
{
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() == name) found.push_back(child);
        Collect(child, name, found);
    }
}

TEST(ShippedLevels, ListedDocumentsWithABallStarsAndScriptsTheGatePasses)
{
    const std::vector<std::string> files = quillo_test::ListedLevels();
    ASSERT_GE(files.size(), 20u);
    // The map and the menus start a new player there; it starts the
    // draw-a-box tutorial.
    EXPECT_EQ(files.front(), "data/levels/tutorial_draw_a_box.xml");
    // In the game's folder, as the game runs: the gate checks that a camera
    // animation a level names is a file under data/.
    const kest_test::CWorkingFolder inTheGame(std::string(KEST_DATA) + "/..");
    const quillo::CLevelScriptGate gate(static_cast<const kest::CConsole*>(nullptr));
    for (const std::string& file : files)
    {
        ASSERT_EQ(file.rfind("data/levels/", 0), 0u) << file;
        kest::CXmlNode* level = kest::XmlReadFile(std::string(KEST_DATA) + "/" + file.substr(5));
        ASSERT_NE(level, nullptr) << file;
        EXPECT_EQ(level->GetName(), "Level");
        EXPECT_EQ(level->GetAttributeValue("version").ToString(), "1.8.0") << file;

        std::vector<const kest::CXmlNode*> found;
        Collect(level, "GameSpecificData", found);
        int balls = 0;
        for (const kest::CXmlNode* id : found) balls += id->GetContent() == "da_ball";
        EXPECT_EQ(balls, 1) << file;
        found.clear();
        Collect(level, "Collectable", found);
        EXPECT_GE(found.size(), 1u) << file;

        // Its name and hint written on the paper, in every language.
        found.clear();
        Collect(level, "BackgroundFile", found);
        const std::string name = quillo_test::ShortName(file);
        std::vector<std::string> sprites;
        for (const kest::CXmlNode* sprite : found) sprites.push_back(sprite->GetContent());
        EXPECT_EQ(sprites, (std::vector<std::string>{"data/gfx/levels/" + name + "_name.xml",
                                                     "data/gfx/levels/" + name + "_hint.xml"}))
            << file;
        for (const std::string& sprite : sprites)
        {
            const std::string text = kest_test::ReadText(std::string(KEST_DATA) + "/" + sprite.substr(5));
            const std::string::size_type from = text.find("<Text>"), to = text.find("</Text>");
            ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << sprite;
            const std::string key = text.substr(from + 6, to - from - 6);
            for (const char* locale : {"en", "fi"})
                EXPECT_NE(kest_test::ReadText(std::string(KEST_DATA) + "/locales/" + locale + ".xml")
                              .find("<Entry id=\"" + key + "\" >"),
                          std::string::npos)
                    << key << " in " << locale;
        }

        found.clear();
        Collect(level, "ExecuteScript", found);
        bool tutorial = false;
        for (const kest::CXmlNode* script : found)
        {
            std::string why;
            EXPECT_TRUE(gate.IsAllowed(script->GetContent(), &why)) << file << ": " << why;
            tutorial |= script->GetContent() == "Game::TutorialStart()";
        }
        EXPECT_EQ(tutorial, file == files.front()) << file;
        kest::CXmlNode::FreeNode(level);
    }
}

// Some of our levels also come as level pictures next to their XML: each
// reads back (its checksum holds) as the same level.
TEST(ShippedLevels, LevelPicturesHoldTheirLevels)
{
    int pictures = 0;
    for (const std::string& file : quillo_test::ListedLevels())
    {
        const std::string base = std::string(KEST_DATA) + "/" + file.substr(5, file.size() - 5 - 4);
        if (!std::filesystem::exists(base + ".png")) continue;
        ++pictures;
        const std::string text = quillo::ReadLevelFile(base + ".png");
        ASSERT_FALSE(text.empty()) << file;
        kest::CXmlNode* picture = quillo::ParseLevelFile(base + ".png");
        kest::CXmlNode* level = kest::XmlReadFile(base + ".xml");
        ASSERT_TRUE(picture && level) << file;
        std::vector<const kest::CXmlNode*> a, b;
        Collect(picture, "LevelName", a);
        Collect(level, "LevelName", b);
        ASSERT_TRUE(a.size() == 1 && b.size() == 1) << file;
        EXPECT_EQ(a[0]->GetContent(), b[0]->GetContent()) << file;
        a.clear();
        b.clear();
        Collect(picture, "Body", a);
        Collect(level, "Body", b);
        EXPECT_EQ(a.size(), b.size()) << file;
        kest::CXmlNode::FreeNode(picture);
        kest::CXmlNode::FreeNode(level);
    }
    EXPECT_GE(pictures, 5);
}

} // namespace
