// The game's own levels, as shipped under data/levels and listed in
// data/level_list.xml: each is a level document with one ball and at least
// one star, and every script line it runs passes the level-script gate.
// That they can be solved is shown by their recorded solutions
// (solutions_program_test.cpp).
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "quillo_full/world/scripts/scriptgate/levelscriptgate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ListedLevels()
{
    std::vector<std::string> files;
    kest::CXmlNode* list = kest::XmlReadFile(std::string(KEST_DATA) + "/level_list.xml");
    for (int i = 0; list && i < list->GetChildCount(); ++i)
        if (list->GetChild(i)->GetName() == "Level")
            files.push_back(list->GetChild(i)->GetAttributeValue("filename").ToString());
    kest::CXmlNode::FreeNode(list);
    return files;
}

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
    const std::vector<std::string> files = ListedLevels();
    ASSERT_EQ(files.size(), 5u);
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

        found.clear();
        Collect(level, "ExecuteScript", found);
        for (const kest::CXmlNode* script : found)
        {
            std::string why;
            EXPECT_TRUE(gate.IsAllowed(script->GetContent(), &why)) << file << ": " << why;
        }
        kest::CXmlNode::FreeNode(level);
    }
}

} // namespace
