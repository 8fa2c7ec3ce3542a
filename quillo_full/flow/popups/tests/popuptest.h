// The world the pop-up tests run in: fake graphics, a working folder with
// text sprites for every box file and the game's locales, a hand-stepped
// clock, the real root task "Game" with a sub-task that counts its updates,
// and recorders for the lines sent to "Audio" and "Window".
#pragma once

#include "kest/application/application.h"
#include "kest/tasks/task.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/ui/desktop.h"
#include "kest/utils/console/console.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/flow/popups/popuphandler.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/quillomanagertask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillo_test {

// Player files go to a home of the tests own.
inline kest_test::CTempHome* const gPopUpHome = kest_test::TempHome();

typedef std::vector<std::string> Strings;

inline std::map<std::string, Strings>& LinesTo()
{
    static std::map<std::string, Strings> lines;
    return lines;
}

// Stands for a task by its instance name and keeps the lines it is sent.
class CRecorderTask : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        LinesTo()[GetName()].push_back(line);
        return true;
    }
};

// The sub-task under the pop-ups: counts its updates, pauses and resumes.
class CCountingSubTask : public kest::CTask
{
public:
    static int& Updates()
    {
        static int n = 0;
        return n;
    }
    static int& Pauses()
    {
        static int n = 0;
        return n;
    }
    bool Init() override { return true; }
    bool InitWithParameters(kest::CConsoleArgs*) override { return true; }
    void Update() override { ++Updates(); }
    void Pause() override { ++Pauses(); }
    void Resume() override { --Pauses(); }
    bool ExecuteCommand(const std::string&) override { return true; }
};

const char* const BOX_SPRITES[] = {
    "connecting_to_background", "message_box_title",     "message_box_text",        "message_box_button",
    "upload_background",        "upload_description",    "upload_input_desc",       "upload_input",
    "upload_big_input",         "upload_small_button",   "options_background",      "options_slider_text",
    "options_small_desc",       "options_language_button", "options_slider",        "options_checkme",
    "options_slider_desc",      "options_close_button",  "options_credits_button",  "new_star_background",
    "new_star_close",           "new_star_descrition",   "new_star_small",          "login_box_text_cursor"};

class PopUpTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        ASSERT_TRUE(myWork.Make());
        std::filesystem::create_directories(myWork.Path("data/gfx/ui"));
        std::filesystem::copy(std::string(KEST_DATA) + "/locales", myWork.Path("data/locales"));
        for (const char* name : BOX_SPRITES)
            ASSERT_TRUE(kest_test::WriteText(myWork.Path(std::string("data/gfx/ui/") + name + ".xml"),
                                             "<Sprite type=\"sprite_text\"><ImageRect x=\"0\" y=\"0\" w=\"100\" "
                                             "h=\"20\"/><Z>40</Z><Text></Text><FontFile>nothing</FontFile></Sprite>\n"));
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        quillo::ResetLocalesForTests();
        quillo::CGlobalOptions::GetSingletonPtr()->myGame->language = "en";
        LinesTo().clear();
        CCountingSubTask::Updates() = 0;
        CCountingSubTask::Pauses() = 0;
        quillo::SetSubTaskMaker("Menu", [] { return new CCountingSubTask; });
        quillo::InstallPopUpHandler();
        // As the handler leaves it: boxes start above the screen.
        kest::ui::CDesktopWidget::GetSingletonPtr()->SetClipping(false);
        quillo::GetFlowServices() = quillo::SFlowServices();
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CRecorderTask>("popuptest_recorder");
        factory->RegisterTaskType<quillo::CQuilloManagerTask>("quillo");
        for (const char* name : {"Audio", "Window"})
        {
            if (!factory->FindTask(name))
            {
                ASSERT_TRUE(factory->StartTask("popuptest_recorder", name, 1));
            }
        }
        kest::CConsoleArgs args;
        args.AddString("Menu");
        ASSERT_TRUE(factory->StartTask("quillo", "Game", 100, &args));
        root = dynamic_cast<quillo::CQuilloManagerTask*>(factory->FindTask("Game"));
        ASSERT_NE(root, nullptr);
    }

    void TearDown() override
    {
        kest::CTaskFactory::GetSingletonPtr()->RemoveTaskInstance(root);
        delete root;
        quillo::SetSubTaskMaker("Menu", nullptr);
        quillo::SetPopUpHandlerMaker(nullptr);
        myCwd.reset();
        quillo::ResetLocalesForTests();
        kest_test::CSpriteTest::TearDown();
    }

    std::string Run(const std::string& line)
    {
        return kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(line);
    }

    // One frame of the root task, 17 ms after the last.
    void Frame(unsigned ms = 17)
    {
        kest_test::CFakeClock::Now() += ms;
        root->Update();
    }

    // Frames until the handler is gone (false after the limit).
    bool FramesUntilNoPopUp(int limit = 200)
    {
        for (int i = 0; i < limit && root->HasPopUp(); ++i) Frame();
        return !root->HasPopUp();
    }

    static kest::ui::CDesktopWidget* Desktop() { return kest::ui::CDesktopWidget::GetSingletonPtr(); }

    static bool DesktopHas(const std::string& name)
    {
        for (kest::ui::CWidget* child : Desktop()->GetChildren())
            if (child->GetName() == name) return true;
        return false;
    }

    kest_test::CTempFolder myWork;
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    quillo::CQuilloManagerTask* root = nullptr;
};

} // namespace quillo_test
