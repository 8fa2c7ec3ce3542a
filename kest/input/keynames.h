// Key names: the texts by which console lines name keys ("escape", "a",
// "left_ctrl", "[5]" for the keypad 5, "world_3"), one table of 231 names
// for the SDL 1.2 key codes. Names are exact (case-sensitive).
#ifndef KEST_INPUT_KEYNAMES_H
#define KEST_INPUT_KEYNAMES_H

#include <string>

namespace kest {

// 0 for a text that is not in the table; a tab, a single blank and the
// backquote character are also accepted (9, 32, 96).
int KeyNameToKeyCode(const std::string& name);
// "unknown key" for a code that is not in the table.
std::string KeyCodeToKeyName(int key);

// Number of names in the table.
int GetKeyNameCount();

} // namespace kest

#endif
