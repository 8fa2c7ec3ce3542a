#pragma once

#include "kest/tasks/task.h"
#include "kest/utils/console/consoleargs.h"
#include "quillo_full/flow/root/popuprequests.h"

#include <string>
#include <vector>

namespace quillo_test {

// A sub-task standing in for another (the game, the menu, the editor): it
// only says that it started, with its arguments, as "<name> start [arg]...".
class CStartedTask : public kest::CTask
{
public:
    CStartedTask(const std::string& name, std::vector<std::string>& events) : myName(name), myEvents(events) {}
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        std::string text = myName + " start";
        for (int i = 0; args && i < args->Size(); ++i) text += " [" + args->GetString(i) + "]";
        myEvents.push_back(text);
        return true;
    }
    bool Init() override { return InitWithParameters(nullptr); }
    void Update() override {}

private:
    std::string myName;
    std::vector<std::string>& myEvents;
};

// A pop-up handler standing in for the real one: each box it is asked for
// is "popup <type> [arg]...", a close "popup close"; it is finished once
// closed.
class CRecordingPopUps : public quillo::IPopUpHandler
{
public:
    explicit CRecordingPopUps(std::vector<std::string>& events) : myEvents(events) {}
    void OpenPopUp(int type, const std::vector<std::string>& args) override
    {
        std::string text = "popup " + std::to_string(type);
        for (const std::string& a : args) text += " [" + a + "]";
        myEvents.push_back(text);
    }
    void ClosePopUp() override
    {
        myEvents.push_back("popup close");
        myClosed = true;
    }
    void AcceptPopUp() override {}
    void Update() override {}
    bool IsFinished() const override { return myClosed; }

private:
    std::vector<std::string>& myEvents;
    bool myClosed = false;
};

} // namespace quillo_test
