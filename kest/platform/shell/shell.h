// The desktop shell, as far as the game uses it: opening a web page in the
// user's browser (what the Windows shell's "open" does). Only "http://" and
// "https://" addresses are opened, through "xdg-open" started without a
// shell, the address as its one argument; anything else is refused with a
// log line, so text from outside can never run a command or open a file.
//
// Tests install a fake launcher with SetShellLauncher. Main thread only.
#ifndef KEST_PLATFORM_SHELL_SHELL_H
#define KEST_PLATFORM_SHELL_SHELL_H

#include <string>
#include <vector>

namespace kest {

// "http://" or "https://" (any case) followed by something, without control
// characters or blanks.
bool IsWebAddress(const std::string& address);

// False (and a log line) for anything IsWebAddress refuses, or when the
// browser could not be started.
bool OpenWebAddress(const std::string& address);

// Starts the program of argv[0] (looked up on PATH) with the arguments,
// without a shell and without waiting for it; false when it could not be
// started.
typedef bool (*ShellLauncher)(const std::vector<std::string>& argv);
bool SpawnDetached(const std::vector<std::string>& argv);
// Null goes back to SpawnDetached.
void SetShellLauncher(ShellLauncher launcher);

} // namespace kest

#endif
