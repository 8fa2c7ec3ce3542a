/*
 * Asks the user for a level file to open or save, with the window taken out of full screen around
 * the question. Both dialogs follow the same path: find the level folder, note the window mode,
 * toggle if needed, show the box, check the answer and toggle back. The empty text stands for a
 * cancel and for a refused path, so callers have one failure to handle.
 */
#include "quillo_full/editor/filedialogs/leveldialogs.h"

#include "kest/platform/dialogs/dialogs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/options/globaloptions.h"

#include <algorithm>

namespace quillo {

namespace {

const char* const TOGGLE_FULLSCREEN = "Window::ToggleFullscreen()";
const char* const LEVEL_FILTER_NAME = "Quillotopia Level (*.png)";

kest::CLog& Log()
{
    return *kest::CLog::GetSingletonPtr();
}

std::string LevelFolder()
{
    // "My Levels/" makes the folder itself, not only its parents.
    return kest::GetDocumentsPath("My Levels/");
}

// A path the 260-character buffer of the dialog could not have held.
std::string Bounded(const std::string& path, const char* caller)
{
    // The limit itself still passes: 259 characters are given back, 260 become the empty text.
    if (path.size() <= LEVEL_DIALOG_MAX_PATH) return path;
    kest::CLog::GetSingletonPtr()->Warning() << caller << " - the chosen path is too long, cancelled" << std::endl;
    return std::string();
}

bool HasExtension(const std::string& path)
{
    // The dot must follow the last slash with a character between them. In "/a/.hidden" the slash
    // is at 2 and the dot at 3, and 3 > 3 fails, so there is no extension; "/a/b.png" passes with
    // 4 > 3.
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

} // namespace

bool IsFullscreen()
{
    GameOptions* options = CGlobalOptions::GetSingletonPtr()->myGame;
    // Must come before the read, or the options could still hold an older mode.
    options->SyncFullscreen();
    return options->fullscreen != 0;
}

std::string ToBackslashes(const std::string& text)
{
    std::string copy = text;
    std::replace(copy.begin(), copy.end(), '/', '\\');
    return copy;
}

std::string OpenLevelFileDialog()
{
    kest::CLog::GetSingletonPtr()->Debug() << "OpenFileDialog" << std::endl;
    const std::string folder = LevelFolder();

    // Kept from before the toggle: asking again after the dialog would report windowed, and full
    // screen would not be restored.
    const bool fullscreen = IsFullscreen();
    Log() << "Fullscreen is: " << (fullscreen ? 1 : 0) << std::endl;
    if (fullscreen)
    {
        ExecuteCommand(TOGGLE_FULLSCREEN);
        Log() << "Toggling fullscreen: " << 1 << std::endl;
        Log() << "Fullscreen  is now: " << (IsFullscreen() ? 1 : 0) << std::endl;
    }

    kest::COpenFileBox box;
    box.myTitle = "Open level";
    box.myFolder = folder;
    box.myFilters = {{LEVEL_FILTER_NAME, "*.png"}, {"All Files (*.*)", "*"}};
    kest::CLog::GetSingletonPtr()->Debug() << "my documents: " << folder << std::endl;
    const std::string path = Bounded(kest::ShowOpenFileBox(box), "OpenLevelFileDialog()");

    if (fullscreen) ExecuteCommand(TOGGLE_FULLSCREEN);
    return path;
}

std::string SaveLevelFileDialog()
{
    kest::CLog::GetSingletonPtr()->Debug() << "SaveFileDialog" << std::endl;
    const std::string folder = LevelFolder();

    const bool fullscreen = IsFullscreen();
    if (fullscreen) ExecuteCommand(TOGGLE_FULLSCREEN);

    kest::CSaveFileBox box;
    box.myTitle = "Save level";
    box.myFolder = folder;
    box.myFilters = {{LEVEL_FILTER_NAME, "*.png"}};
    std::string path = kest::ShowSaveFileBox(box);
    // The ending is added before the length check so that it counts: 256 characters without an
    // extension become 260 and are refused.
    if (!path.empty() && !HasExtension(path)) path += ".png";
    path = Bounded(path, "SaveLevelFileDialog()");

    if (fullscreen) ExecuteCommand(TOGGLE_FULLSCREEN);
    return path;
}

} // namespace quillo
