// CQuilloManagerTask ("quillo"): the game's one task in the kernel, started
// as "Game" with the first sub-task's name, e.g.
//   starttask( quillo, Game, 100, Menu )
// It owns the current sub-task (main menu, game or level editor: tasks that
// the kernel never sees; this task makes, steps, pauses and deletes them)
// and at most one pop-up handler, and receives every "Game::" line: its own
// console first (quillomanagerconsole.h), then the sub-task. Files dropped on
// the window are recognised by their content (droppedfile.h) and opened.
//
// A sub-task may switch to another from inside its own update by running a
// "Game::StartSubTask( ... )" line; it is deleted before that line returns
// and must touch nothing of itself afterwards.
//
// A hard pop-up pauses the sub-task and stops its updates until the last box
// is gone; only a sub-task this task paused is resumed, so a switch under an
// open pop-up keeps every pause paired with one resume.
//
// Main thread only.
#ifndef QUILLO_FLOW_QUILLOMANAGERTASK_H
#define QUILLO_FLOW_QUILLOMANAGERTASK_H

#include "kest/tasks/task.h"
#include "kest/utils/eventbridge/eventbridge.h"
#include "quillo_full/base/utils/leveltext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {
class CConsoleArgs;
}

namespace quillo {

class IPopUpHandler;

// Sub-task names of "Game::StartSubTask( name, ... )"; exact, case included.
extern const char* const SUBTASK_MENU;    // "Menu"
extern const char* const SUBTASK_GAME;    // "Game"
extern const char* const SUBTASK_EDITOR;  // "Editor"
// The level text of "Game::StartSubTask( Game, "?open_map?" )": the level
// map. In a build without the map the root task starts the game on the
// level to go on with instead (NextLevelToPlay), when there is one.
extern const char* const OPEN_MAP_LEVEL;  // "?open_map?"
// Set when a level map is built in (the game task's map maker): the map
// line then reaches the game as it is.
void SetLevelMapInstalled(bool installed);
bool IsLevelMapInstalled();

// Makes a sub-task for a name; the caller owns the result. The game module
// installs "Game"; "Menu" and "Editor" have stand-ins until theirs exist.
typedef std::function<kest::CTask*()> SubTaskMaker;
// An empty maker restores the built-in one (none for "Game").
void SetSubTaskMaker(const std::string& name, SubTaskMaker maker);
// Null for a name without a maker.
kest::CTask* MakeSubTask(const std::string& name);

// What the developer commands (DevCreateThumbnails, DevUpdateLevelMap) do:
// the level map installs its tools here, since the root task sits below it.
// An empty action removes one; a command without one only says so.
typedef std::function<void()> DeveloperAction;
void SetDeveloperAction(const std::string& name, DeveloperAction action);

// Plays a shared level by its web id through the web service; an id that
// is not 1 to 32 of [0-9A-Za-z_-] is refused with a log line. Without the
// web service the game plays offline and says so in the log.
void DownloadAndPlayLevel(const std::string& webId);

// StartSubTask on the root task "Game" (a sub-task asking for its own
// replacement, which is deleted before this returns; it touches nothing of
// itself afterwards). The arguments go in as they are, never through a
// console line. An error line when there is no root task.
// A document given is the level file of args, already read (see
// CQuilloManagerTask::StartSubTask).
void SwitchSubTask(const std::string& name, kest::CConsoleArgs* args, LevelDocument level = LevelDocument());
// A "Game::StartSubTask( ... )" line through the application console, run
// by the sub-task that asks for its replacement. True when it was replaced
// (it is deleted then and touches nothing of itself); false when the root
// task refused the switch (a level that cannot be read; the player has been
// told) or there is no root task: the caller still runs, its state as the
// line found it.
bool RunSubTaskSwitch(const std::string& line);

// The level to continue with when no menu or map chooses one: the first
// listed level not completed yet, else the first level, passing over the
// levels whose files cannot be read; empty when there is none.
std::string NextLevelToPlay();

// Whether a level file can be opened and holds a whole level document (a
// level picture, *.png, in its text chunk). When
// it does not and who is given, an error line "<who> - cannot read the level
// file: <file>" (or "- the level file is cut off or broken: ").
bool LevelFileReadable(const std::string& file, const char* who = nullptr);
// The same check, reading the file once and keeping its document: null
// where LevelFileReadable is false, with the same error lines.
LevelDocument ReadLevelDocument(const std::string& file, const char* who = nullptr);

// A sub-task that plays a level file: the manager hands it the document it
// read when the level arrived, before the sub-task starts, so the file is
// not read again on the way to play.
class ILevelDocumentTaker
{
public:
    virtual ~ILevelDocumentTaker() {}
    virtual void TakeLevelDocument(const std::string& file, LevelDocument document) = 0;
};

// The dropped-file road for a file named at start (TakeFileToOpen), on the
// root task "Game" that the start-up script started; an error line when
// there is none. bytes: the file as TakeFileToOpen read it, empty to read it.
void OpenFileAtStart(const std::string& path, const std::string& bytes = std::string());

// The player's files as they stand now: the options and the level list,
// where they exist, and the solution index once a root task has read it.
// Run by the save-now path (kest/utils/savenow) before any task stops and
// when the X server is lost; the root task's own stop and the program's end
// write them again.
void WritePlayerFiles();

class CQuilloManagerTask : public kest::CTask, public kest::IWindowListener
{
public:
    class CConsoleImpl;

    static const char* const SOLUTION_INDEX;  // "data/solution_manager.xml"

    CQuilloManagerTask();
    ~CQuilloManagerTask() override;

    bool InitWithParameters(kest::CConsoleArgs* args) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    bool ExecuteCommand(const std::string& line) override;
    bool PauseOnFocusLoss() const override { return true; }

    void OnResize(int width, int height) override;
    void OnFocusChange(bool gained) override;
    void OnDropFile(const std::string& path) override;
    // A dropped file whose bytes have been read already.
    void OnDroppedFile(const std::string& path, int kind, const std::string& bytes);

    // Replaces the current sub-task; args (may be null) reach its start. A
    // level file among them is read here unless its document comes along
    // (read where it arrived); a sub-task that takes documents gets it.
    void StartSubTask(const std::string& name, kest::CConsoleArgs* args, LevelDocument level = LevelDocument());
    void OpenPopUp(int type, const std::vector<std::string>& args, bool hard);
    void ClosePopUp();
    void PopUpEscPressed();
    void PopUpEnterPressed();

    kest::CTask* GetSubTask() const { return mySubTask.get(); }
    // Counts the sub-tasks started: a switch that took place changes it.
    unsigned GetSubTaskSerial() const { return mySubTaskSerial; }
    bool HasPopUp() const { return myPopUpHandler != nullptr; }

    // The "DebugMemoryDump()" line; the full build installs its dump.
    static void SetMemoryDump(std::function<void()> dump);
    static void RunMemoryDump();

private:
    void PauseSubTask();
    void ResumePausedSubTask();

    std::unique_ptr<kest::CTask> mySubTask;
    std::unique_ptr<IPopUpHandler> myPopUpHandler;
    bool myHardPopUp;
    std::unique_ptr<CConsoleImpl> myConsole;
    // The sub-task this task paused for a hard pop-up, by its serial number
    // (an address can come back for a new sub-task); 0 when none.
    unsigned myPausedSubTask;
    unsigned mySubTaskSerial;
    // Paused by the kernel (the window lost the focus), and the sub-task
    // told so, by its serial number; one started meanwhile waits too.
    bool myKernelPaused;
    unsigned myKernelPausedSubTask;
    // The fade and brush images are preloaded in the FADE_PRELOAD_UPDATE-th
    // update, once the first screen is up and the menu under the logo is
    // made (the first update may come before the first frame): they are not
    // on the first screen. Updates to go, 0 when done.
    static const int FADE_PRELOAD_UPDATE = 3;
    int myUpdatesBeforePreload;
    bool myFadeImagesPreloaded;
};

} // namespace quillo

#endif
