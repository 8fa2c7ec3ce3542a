/*
 * Rewrites the levels of a folder by passing them one after another through a single editor, which
 * comes from an installed maker. The task's start does the whole job through ResaveAllLevels. A
 * failure at any step skips that file and goes on with the next, so the count covers only files
 * that were really replaced.
 */
#include "quillo_full/online/updatelevels/updatelevelstask.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"

#include <memory>

namespace quillo {

namespace {

// A static inside the function is built on first use, so a registrar's constructor in another
// source file can install its maker before main, whatever the order of initialisation.
LevelResaverMaker& Maker()
{
    static LevelResaverMaker maker;
    return maker;
}

} // namespace

void SetLevelResaverMaker(const LevelResaverMaker& maker)
{
    Maker() = maker;
}

int ResaveAllLevels(const std::string& folder)
{
    kest::CLog& log = *kest::CLog::GetSingletonPtr();
    kest::CDirectoryListing listing;
    listing.Read(folder + "/*.xml");

    if (!Maker())
    {
        log.Error() << "ResaveAllLevels() - no level editor, nothing re-saved" << std::endl;
        return 0;
    }
    std::unique_ptr<ILevelResaver> editor(Maker()(UPDATE_LEVELS_EMPTY_LEVEL));
    if (!editor)
    {
        log.Error() << "ResaveAllLevels() - the level editor could not start, nothing re-saved" << std::endl;
        return 0;
    }

    int rewritten = 0;
    for (const std::string& name : listing.GetNames())
    {
        const std::string path = folder + "/" + name;
        std::string text;
        if (!editor->LoadLevel(path))
        {
            log.Warning() << "ResaveAllLevels() - not loaded, left as it was: " << path << std::endl;
            continue;
        }
        // An empty text counts as a failed save, or the level would be replaced by an empty file.
        if (!editor->SaveLevelText(text) || text.empty())
        {
            log.Warning() << "ResaveAllLevels() - could not be saved, left as it was: " << path << std::endl;
            continue;
        }
        std::string error;
        if (!kest::WriteFileAtomically(path, text, &error))
        {
            log.Error() << "ResaveAllLevels() - could not write " << path << ": " << error << std::endl;
            continue;
        }
        log << "ResaveAllLevels() - rewrote " << path << std::endl;
        ++rewritten;
    }
    return rewritten;
}

CUpdateLevelsTask::CUpdateLevelsTask() {}

bool CUpdateLevelsTask::Init()
{
    return InitWithParameters(nullptr);
}

bool CUpdateLevelsTask::InitWithParameters(kest::CConsoleArgs*)
{
    ResaveAllLevels(UPDATE_LEVELS_FOLDER);
    return false;
}

} // namespace quillo
