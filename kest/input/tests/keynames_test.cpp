// The key-name table both ways.
#include "kest/input/keynames.h"

#include <gtest/gtest.h>

namespace {

using kest::KeyCodeToKeyName;
using kest::KeyNameToKeyCode;

TEST(KeyNamesTest, NamesOfEveryRange)
{
    struct SCase
    {
        int code;
        const char* name;
    };
    // Each row is checked in both directions below. Many rows sit at the ends of a run of codes,
    // such as 97 and 122 for the letters or 256 and 265 for "[0]" to "[9]", so a table shifted by
    // one entry fails here.
    const SCase cases[] = {
        {8, "backspace"}, {9, "tab"},        {12, "clear"},      {13, "return"},
        {19, "pause"},    {27, "escape"},    {32, "space"},      {33, "!"},
        {34, "\""},       {36, "$"},         {38, "&"},          {39, "'"},
        {47, "/"},        {48, "0"},         {57, "9"},          {58, ":"},
        {64, "@"},        {91, "["},         {92, "\\"},         {95, "_"},
        {96, "backquote"}, {97, "a"},        {122, "z"},         {127, "delete"},
        {160, "world_0"}, {255, "world_95"}, {256, "[0]"},       {265, "[9]"},
        {266, "[.]"},     {267, "[/]"},      {270, "[+]"},       {271, "enter"},
        {272, "equals"},  {273, "up"},       {276, "left"},      {281, "page_down"},
        {282, "f1"},      {296, "f15"},      {300, "numlock"},   {303, "right_shift"},
        {306, "left_ctrl"}, {311, "left_super"}, {312, "right_super"}, {313, "alt_gr"},
        {316, "print_screen"}, {321, "euro"}, {322, "undo"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(KeyCodeToKeyName(c.code), c.name) << c.code;
        EXPECT_EQ(KeyNameToKeyCode(c.name), c.code) << c.name;
    }
}

TEST(KeyNamesTest, EveryNameLeadsBackToItsCode)
{
    int named = 0;
    for (int code = -5; code < 400; ++code)
    {
        const std::string name = KeyCodeToKeyName(code);
        // Codes without a name share this one text, and it leads back to 0, so they cannot make
        // the round trip and are left out of the count.
        if (name == "unknown key") continue;
        ++named;
        EXPECT_EQ(KeyNameToKeyCode(name), code) << name;
    }
    EXPECT_EQ(named, 231);
    EXPECT_EQ(kest::GetKeyNameCount(), 231);
}

TEST(KeyNamesTest, UnknownCodesAndNames)
{
    // 65 and 90 are the capital letters A and Z: letters are named by their lowercase codes, 97 to
    // 122, only. 297 to 299 is the gap between f15 and numlock, and 323 follows the last name,
    // undo.
    for (int code : {-1, 0, 7, 37, 65, 90, 128, 159, 297, 298, 299, 323, 1000})
        EXPECT_EQ(KeyCodeToKeyName(code), "unknown key") << code;

    EXPECT_EQ(KeyNameToKeyCode("Escape"), 0);  // exact case
    EXPECT_EQ(KeyNameToKeyCode("A"), 0);
    EXPECT_EQ(KeyNameToKeyCode(""), 0);
    EXPECT_EQ(KeyNameToKeyCode("unknown key"), 0);
    EXPECT_EQ(KeyNameToKeyCode("escape "), 0);
    // The three texts outside the table.
    EXPECT_EQ(KeyNameToKeyCode("\t"), 9);
    // This works in one direction only: " " gives 32, but 32 gives "space".
    EXPECT_EQ(KeyNameToKeyCode(" "), 32);
    EXPECT_EQ(KeyNameToKeyCode("`"), 96);
}

} // namespace
