// Every XML file the game ships under data/ writes its booleans as the
// engine reads them, "1" and "0": the engine reads "true" as false, so a
// hint page that says use_timeout="true" never times out.
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool LooksBoolean(std::string text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true" || text == "false" || text == "yes" || text == "no";
}

// "file: element attribute="value"" of every boolean word in the tree.
void CollectWords(const kest::CXmlNode* node, const std::string& file, std::vector<std::string>& found)
{
    for (int i = 0; i < node->GetAttributeCount(); ++i)
        if (LooksBoolean(node->GetAttributeText(i)))
            found.push_back(file + ": " + node->GetName() + " " + node->GetAttributeName(i) + "=\"" +
                            node->GetAttributeText(i) + "\"");
    if (node->GetChildCount() == 0 && LooksBoolean(node->GetContent()))
        found.push_back(file + ": <" + node->GetName() + ">" + node->GetContent());
    for (int i = 0; i < node->GetChildCount(); ++i) CollectWords(node->GetChild(i), file, found);
}

TEST(ShippedXmlTest, BooleansAreOneAndZero)
{
    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KEST_DATA)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        kest::CXmlNode* root = kest::XmlReadFile(entry.path().string());
        EXPECT_NE(root, nullptr) << entry.path();
        if (!root) continue;
        ++files;
        CollectWords(root, std::filesystem::relative(entry.path(), KEST_DATA).string(), found);
        kest::CXmlNode::FreeNode(root);
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.empty()) << found.size() << " booleans not written 1 or 0, the first: " << found.front();
}

} // namespace
