// The game's own levels as data/level_list.xml lists them, in play order:
// their file names as the game names them ("data/levels/first_roll.xml")
// and their short names ("first_roll"). Needs KEST_DATA, the data folder.
#ifndef QUILLO_GAME_TESTS_SHIPPEDLEVELS_H
#define QUILLO_GAME_TESTS_SHIPPEDLEVELS_H

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <string>
#include <vector>

namespace quillo_test {

inline std::vector<std::string> ListedLevels()
{
    std::vector<std::string> files;
    kest::CXmlNode* list = kest::XmlReadFile(std::string(KEST_DATA) + "/level_list.xml");
    for (int i = 0; list && i < list->GetChildCount(); ++i)
        if (list->GetChild(i)->GetName() == "Level")
            files.push_back(list->GetChild(i)->GetAttributeValue("filename").ToString());
    kest::CXmlNode::FreeNode(list);
    return files;
}

// "data/levels/first_roll.xml" -> "first_roll"
inline std::string ShortName(const std::string& file)
{
    const std::string::size_type slash = file.rfind('/');
    const std::string base = file.substr(slash == std::string::npos ? 0 : slash + 1);
    return base.substr(0, base.rfind('.'));
}

inline std::vector<std::string> ListedLevelNames()
{
    std::vector<std::string> names;
    for (const std::string& file : ListedLevels()) names.push_back(ShortName(file));
    return names;
}

} // namespace quillo_test

#endif
