// The level editor as the root task's sub-task "Editor" (task type
// "editor"): it routes the mouse and the editor's text command lines to the
// facade, runs the private console of the editor commands, opens the editor
// menu on Esc and leaves, always through a "Game::StartSubTask" line on the
// application console, for the main menu or for a test play of its file.
//
// The menu comes from the maker the editor menu installs; without one Esc
// in edit mode only says so in the log. A level file that cannot be read
// (missing, cut off or broken) is not edited as an empty level: an error
// line names it and the main menu comes at the first update.
//
// Main thread only.
#ifndef QUILLO_EDITOR_TASK_LEVELEDITORTASK_H
#define QUILLO_EDITOR_TASK_LEVELEDITORTASK_H

#include "kest/tasks/task.h"
#include "quillo_full/flow/root/quillomanagertask.h"

#include <functional>
#include <memory>
#include <string>

namespace kest {
class IMouseable;
}

namespace quillo {

// What the editor menu asks for once it begins to close; each is cleared
// when acted on.
struct SEditorMenuRequests
{
    bool clearLevel = false;
    bool loadLevel = false;
    bool saveLevel = false;
    bool uploadLevel = false;
    bool quitToMenu = false;
    // The files the open and save dialogs chose.
    std::string loadPath;
    std::string savePath;
};

class IEditorMenu
{
public:
    virtual ~IEditorMenu() {}
    virtual void Update() = 0;
    virtual void Close() = 0;
    virtual bool IsClosing() const = 0;
    // Milliseconds since closing began, on the menu's own timer.
    virtual unsigned GetClosingTime() const = 0;
    // Closing, and the menu's window has left the screen.
    virtual bool IsOutOfSight() const = 0;
    virtual SEditorMenuRequests& GetRequests() = 0;
};

// Installed by the editor menu; the caller owns what it makes.
typedef std::function<IEditorMenu*()> EditorMenuMaker;
void SetEditorMenuMaker(EditorMenuMaker maker);

// What a failed save says on screen (a message box through the root task);
// tests put their own in. Empty: the root task's box.
typedef std::function<void(const std::string& file)> SaveFailureNotice;
void SetSaveFailureNotice(SaveFailureNotice notice);

class CLevelEditor;

class CLevelEditorTask : public kest::CTask, public ILevelDocumentTaker
{
public:
    class CLevelEditorTaskImpl;

    // The menu's clear-level file; the main menu opens the editor with it.
    static const char* const CLEAR_LEVEL_FILE;
    // Past this the closing menu is deleted, and past QUIT_AFTER_MS a quit acts.
    static constexpr unsigned MENU_DELETE_AFTER_MS = 1500;
    static constexpr unsigned QUIT_AFTER_MS = 1400;
    // Debug log lines: the editor menu was made, and the closing one deleted.
    static const char* const MENU_OPENS;
    static const char* const MENU_GONE;

    CLevelEditorTask();
    ~CLevelEditorTask() override;

    // Argument 0, a text, is the level file; the rest is ignored.
    bool InitWithParameters(kest::CConsoleArgs* args) override;
    // A dropped level arrives read: it is not read again to be checked.
    void TakeLevelDocument(const std::string& file, LevelDocument document) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string& line) override;
    bool PauseOnFocusLoss() const override { return true; }

    // Null before the first start and after leaving.
    CLevelEditor* GetEditor();
    // What the engine mouse reports to (the editor's capture target); null
    // like the editor.
    kest::IMouseable* GetMouseTarget();

    // "Game::StartSubTask( Game, <file>, 1 )": a plain file name as it
    // stands, any other quoted; empty for a name that cannot be quoted.
    static std::string TestPlayLine(const std::string& file);

private:
    std::unique_ptr<CLevelEditorTaskImpl> myImpl;
    std::string myArrivedFile;
    LevelDocument myArrivedDocument;
    // The level file could not be read: to the main menu.
    bool myUnreadable = false;
};

} // namespace quillo

#endif
