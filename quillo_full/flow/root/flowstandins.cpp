// Stand-ins for the sub-tasks the game does not have yet: the main menu
// continues with the player's next level, and the level editor plays the
// level it was asked to open. Both switch at their first update, through the
// same line a menu button would run.
#include "kest/tasks/task.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/log/log.h"
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/base/progress/levellist.h"

namespace quillo {

namespace {

void SwitchTo(const std::string& name, const std::string& level, LevelDocument document = LevelDocument())
{
    kest::CConsoleArgs args;
    if (!level.empty()) args.AddString(level);
    SwitchSubTask(name, level.empty() ? nullptr : &args, std::move(document));
}

} // namespace

std::string NextLevelToPlay()
{
    // A level that cannot be read would only lead back here.
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    for (int i = 1; i < list->GetLevelCount(); ++i)
        if (!list->IsLevelCompleted(i) && LevelFileReadable(list->GetLevelFilename(i)))
            return list->GetLevelFilename(i);
    for (int i = 1; i < list->GetLevelCount(); ++i)
        if (LevelFileReadable(list->GetLevelFilename(i))) return list->GetLevelFilename(i);
    return std::string();
}

namespace {

class CMenuStandIn : public kest::CTask
{
public:
    bool InitWithParameters(kest::CConsoleArgs*) override
    {
        kest::CLog::GetSingletonPtr()->Debug()
            << "CQuilloMainMenuTask - no main menu in this build, continuing with the next level" << std::endl;
        return true;
    }
    bool Init() override { return InitWithParameters(nullptr); }
    void Update() override
    {
        const std::string level = NextLevelToPlay();
        if (level.empty())
        {
            if (!myReported)
                kest::CLog::GetSingletonPtr()->Error()
                    << (CQuilloLevelList::GetSingletonPtr()->GetLevelCount() > 1
                            ? "CQuilloMainMenuTask - none of the listed level files can be read"
                            : "CQuilloMainMenuTask - no levels listed")
                    << std::endl;
            myReported = true;
            return;
        }
        SwitchTo(SUBTASK_GAME, level);
    }
    bool ExecuteCommand(const std::string&) override { return true; }

private:
    bool myReported = false;
};

class CEditorStandIn : public kest::CTask, public ILevelDocumentTaker
{
public:
    // A dropped level comes read: it is checked and played as it was read.
    void TakeLevelDocument(const std::string& file, LevelDocument document) override
    {
        myArrivedFile = file;
        myDocument = std::move(document);
    }
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        if (args && args->Size() > 0 && args->IsType(0, kest::CVariable::TYPE_STRING))
            myLevel = args->GetString(0);
        if (myArrivedFile != myLevel) myDocument.reset();
        return true;
    }
    bool Init() override { return InitWithParameters(nullptr); }
    void Update() override
    {
        // Said only of a level that is played: a broken one gets its error
        // line instead.
        kest::CLog* log = kest::CLog::GetSingletonPtr();
        if (myLevel.empty()) {
            log->Warning() << "CLevelEditorTask - no level editor in this build, and no level to play" << std::endl;
            SwitchTo(SUBTASK_MENU, std::string());
        } else if (!myDocument && !LevelFileReadable(myLevel, "CLevelEditorTask")) {
            SwitchTo(SUBTASK_MENU, std::string());
        } else {
            log->Warning() << "CLevelEditorTask - no level editor in this build, playing the level: " << myLevel
                           << std::endl;
            // Deletes this task: the document goes as a copy.
            SwitchTo(SUBTASK_GAME, myLevel, myDocument);
        }
    }
    bool ExecuteCommand(const std::string&) override { return true; }

private:
    std::string myLevel;
    std::string myArrivedFile;
    LevelDocument myDocument;
};

} // namespace

kest::CTask* MakeMenuStandIn() { return new CMenuStandIn; }
kest::CTask* MakeEditorStandIn() { return new CEditorStandIn; }

} // namespace quillo
