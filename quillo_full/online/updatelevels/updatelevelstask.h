// Task type "utils_updatelevels": brings every plain-XML level of the game's
// level folder up to the current level format by loading it into a level
// editor and saving it again under the same name. Started only by a console
// line (starttask); it does its work inside its start, on the main thread,
// and is parked afterwards.
//
// A level that fails to load is left as it was, with a log line; every file
// that is rewritten is written atomically and logged. The editor comes from
// the maker installed with SetLevelResaverMaker (the editor installs one);
// without one nothing is touched.
#ifndef QUILLO_ONLINE_UPDATELEVELS_UPDATELEVELSTASK_H
#define QUILLO_ONLINE_UPDATELEVELS_UPDATELEVELSTASK_H

#include "kest/tasks/task.h"

#include <functional>
#include <string>

namespace quillo {

// What the task needs of a level editor.
class ILevelResaver
{
public:
    virtual ~ILevelResaver() {}
    // False when the file cannot be read as a level.
    virtual bool LoadLevel(const std::string& path) = 0;
    // The loaded level as the editor saves it; false when it cannot.
    virtual bool SaveLevelText(std::string& text) = 0;
};

// Makes an editor started on the given empty level; the caller owns it.
using LevelResaverMaker = std::function<ILevelResaver*(const std::string& emptyLevel)>;
// Replaces the maker; an empty function removes it.
void SetLevelResaverMaker(const LevelResaverMaker& maker);

const char* const UPDATE_LEVELS_FOLDER = "data/levels";
const char* const UPDATE_LEVELS_EMPTY_LEVEL = "data/editor/empty_level.xml";

// Loads and saves again every "*.xml" of folder; the number of files
// rewritten.
int ResaveAllLevels(const std::string& folder);

class CUpdateLevelsTask : public kest::CTask
{
public:
    CUpdateLevelsTask();

    // Re-saves the levels of UPDATE_LEVELS_FOLDER; false, so the kernel parks
    // the task.
    bool InitWithParameters(kest::CConsoleArgs* args) override;
    bool Init() override;
    void Update() override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string&) override { return false; }
    bool PauseOnFocusLoss() const override { return false; }
};

} // namespace quillo

#endif
