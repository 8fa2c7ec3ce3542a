/*
 * Turns the level an editor holds into text by letting the editor save to a scratch file and
 * reading that file back.
 */
#include "quillo_full/online/updatelevels/editorresaver.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"

#include <cstdio>

namespace quillo {

CLevelEditorResaver::CLevelEditorResaver(const std::string& emptyLevel) : myEditor(emptyLevel) {}

bool CLevelEditorResaver::LoadLevel(const std::string& path) { return myEditor.LoadLevel(path); }

bool CLevelEditorResaver::SaveLevelText(std::string& text)
{
    const std::string file = kest::GetUserTempPath("resave_level.xml");
    if (file.empty()) return false;
    // Taken before the save, because SaveLevel makes the editor name the scratch file as its own
    // and the error line must show the level's path.
    const std::string levelFile = myEditor.GetLevelFileName();
    const bool saved = myEditor.SaveLevel(file) && kest::ReadFileLimited(file, text);
    std::remove(file.c_str());
    if (!saved)
        kest::CLog::GetSingletonPtr()->Error()
            << "CLevelEditorResaver::SaveLevelText() - the level could not be saved: " << levelFile << std::endl;
    return saved;
}

} // namespace quillo
