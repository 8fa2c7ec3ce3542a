// A player's progress file for the real programs' tests: the shipped level
// list (KEST_DATA) with some levels completed and their stars collected,
// as the game writes it to "data/player_level_list.xml".
#ifndef QUILLO_FLOW_TESTS_PLAYERPROGRESS_H
#define QUILLO_FLOW_TESTS_PLAYERPROGRESS_H

#include "kest/testing/files.h"

#include <string>
#include <vector>

namespace quillo_test {

struct SSolvedLevel
{
    const char* name;  // the file's name under data/levels/, without ".xml"
    int stars;         // its stars collected, from the first
};

// Empty when a level is not in the shipped list. lastPlayed (a level's
// name) is where the map opens.
inline std::string PlayerProgress(const std::vector<SSolvedLevel>& solved, const std::string& lastPlayed)
{
    std::string list = kest_test::ReadText(std::string(KEST_DATA) + "/level_list.xml");
    std::string stars;
    for (const SSolvedLevel& level : solved)
    {
        const std::string file = std::string("data/levels/") + level.name + ".xml";
        const std::string open = "completed=\"0\" filename=\"" + file + "\"";
        const std::string::size_type at = list.find(open);
        if (at == std::string::npos) return std::string();
        list.replace(at, open.size(), "completed=\"1\" filename=\"" + file + "\"");
        for (int star = 0; star < level.stars; ++star)
            stars += "    <StarData id=\"" + file + "_s" + std::to_string(star) + "\" value=\"1\" />\n";
    }
    const std::string::size_type root = list.find(">");
    const std::string::size_type end = list.rfind("</LevelList>");
    if (root == std::string::npos || end == std::string::npos) return std::string();
    list.insert(end, "  <StarManager>\n" + stars + "  </StarManager>\n");
    return list.insert(root + 1, "\n  <LastPlayedLevel>data/levels/" + lastPlayed + ".xml</LastPlayedLevel>");
}

} // namespace quillo_test

#endif
