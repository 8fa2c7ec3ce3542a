// The editor's open and save dialogs for level files. Both start in the
// documents folder's "My Levels" (made on first use), leave full screen for
// the dialog and return to it afterwards, and give back the chosen path or
// the empty text when the user cancelled. They go through the platform's
// dialog layer (kest/platform/dialogs): zenity, a terminal prompt, or a
// cancel with a log line; tests answer through its replaceable handler.
//
// Modal: the main loop stands still until the dialog closes. Main thread only.
#ifndef QUILLO_EDITOR_FILEDIALOGS_LEVELDIALOGS_H
#define QUILLO_EDITOR_FILEDIALOGS_LEVELDIALOGS_H

#include <string>

namespace quillo {

// The full path of an existing file, or the empty text.
std::string OpenLevelFileDialog();
// The full path typed or chosen, "png" added to a name typed without an
// extension; or the empty text. An existing file is chosen without a question.
std::string SaveLevelFileDialog();

// The live window state, copied into the game options first.
bool IsFullscreen();
// Every "/" replaced by "\". Paths on this system are never converted.
std::string ToBackslashes(const std::string& text);

// The longest path the dialogs give back.
const std::size_t LEVEL_DIALOG_MAX_PATH = 259;

} // namespace quillo

#endif
