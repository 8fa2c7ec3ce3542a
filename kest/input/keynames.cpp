/*
 * Translates between key names and key codes through two maps that are filled together, so that
 * both directions agree. The whole table is built at the first lookup and stays unchanged
 * afterwards. The extra spellings of three keys are handled in the name lookup alone, outside the
 * table and its count.
 */
#include "kest/input/keynames.h"

#include <map>
#include <utility>
#include <vector>

namespace kest {

namespace {

const char* const UNKNOWN_KEY = "unknown key";

struct SKeyNames
{
    std::map<std::string, int> codes;
    std::map<int, std::string> names;

    void Add(int code, const std::string& name)
    {
        // emplace keeps the first entry on a duplicate, so a repeated name or code would leave the
        // two maps disagreeing; both must be unique.
        codes.emplace(name, code);
        names.emplace(code, name);
    }
    // Consecutive codes from first, one name each.
    void AddRun(int first, const std::vector<const char*>& run)
    {
        for (const char* name : run) Add(first++, name);
    }
};

SKeyNames MakeKeyNames()
{
    SKeyNames table;
    table.Add(8, "backspace");
    table.Add(9, "tab");
    table.Add(12, "clear");
    table.Add(13, "return");
    table.Add(19, "pause");
    table.Add(27, "escape");
    table.Add(32, "space");
    // The printable characters name themselves (37 '%' has no name).
    for (int c = 33; c <= 64; ++c)
        if (c != 37) table.Add(c, std::string(1, static_cast<char>(c)));
    for (int c = 91; c <= 95; ++c) table.Add(c, std::string(1, static_cast<char>(c)));
    table.Add(96, "backquote");
    for (int c = 'a'; c <= 'z'; ++c) table.Add(c, std::string(1, static_cast<char>(c)));
    table.Add(127, "delete");
    // Code 163 becomes "world_3".
    for (int c = 160; c <= 255; ++c) table.Add(c, "world_" + std::to_string(c - 160));
    // Code 261 becomes "[5]".
    for (int d = 0; d <= 9; ++d) table.Add(256 + d, "[" + std::to_string(d) + "]");
    // Position sets the code: "[.]" is 266 and "equals" is 272.
    table.AddRun(266, {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"});
    table.AddRun(273, {"up", "down", "right", "left", "insert", "home", "end", "page_up",
                       "page_down"});
    for (int f = 1; f <= 15; ++f) table.Add(281 + f, "f" + std::to_string(f));
    // These 23 names fill 300 to 322, the last valid key code; a name inserted in the middle would
    // shift every code after it.
    table.AddRun(300, {"numlock", "caps_lock", "scroll_lock", "right_shift", "left_shift",
                       "right_ctrl", "left_ctrl", "right_alt", "left_alt", "right_meta",
                       "left_meta", "left_super", "right_super", "alt_gr", "compose", "help",
                       "print_screen", "sys_req", "break", "menu", "power", "euro", "undo"});
    return table;
}

const SKeyNames& KeyNames()
{
    // Built on first use, so a lookup made before main from another unit also finds a full table.
    static const SKeyNames table = MakeKeyNames();
    return table;
}

} // namespace

int KeyNameToKeyCode(const std::string& name)
{
    const SKeyNames& table = KeyNames();
    std::map<std::string, int>::const_iterator found = table.codes.find(name);
    if (found != table.codes.end()) return found->second;
    if (name == "\t") return 9;
    if (name == " ") return 32;
    if (name == "`") return 96;
    // No name in the table has code 0, so this result cannot be mistaken for a key.
    return 0;
}

std::string KeyCodeToKeyName(int key)
{
    const SKeyNames& table = KeyNames();
    std::map<int, std::string>::const_iterator found = table.names.find(key);
    return found != table.names.end() ? found->second : std::string(UNKNOWN_KEY);
}

int GetKeyNameCount()
{
    return static_cast<int>(KeyNames().names.size());
}

} // namespace kest
