#pragma once

#include "kest/tasks/task.h"
#include "kest/utils/console/consoleargs.h"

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

} // namespace quillo_test
