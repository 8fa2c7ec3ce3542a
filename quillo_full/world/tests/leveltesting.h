// The console level lines run on in these tests: a plain console that runs
// "Game::" lines itself, with stand-ins of the gameplay's script commands
// that record what ran, and "quit", "taskload" and "CheatAllStars" that must
// never run from a level. SetTimeout and SetTimeAt schedule on the given
// scripted events (a time of 0 or less runs the line at once, as the
// gameplay's commands do).
#ifndef QUILLO_WORLD_TESTS_LEVELTESTING_H
#define QUILLO_WORLD_TESTS_LEVELTESTING_H

#include "kest/utils/console/console.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillo_test {

class CLevelConsole
{
public:
    explicit CLevelConsole(quillo::CScriptedEvents* events = nullptr) : myEvents(events)
    {
        for (const char* name : {"GameSetLevelEnd", "Reset", "PlayParticleEffect", "MenuOpen", "PhysicsAddExplosion",
                                 "quit", "taskload", "CheatAllStars", "Hello"})
            Add(name, [this, name](kest::CConsoleArgs* args) { Record(name, args); });
        for (const char* name : {"SetTimeout", "SetTimeAt"}) {
            const bool at = std::string(name) == "SetTimeAt";
            Add(name, [this, at](kest::CConsoleArgs* args) {
                if (!args || args->Size() < 2) return;
                const std::string line = args->GetString(0);
                const double ms = args->GetNumber(1);
                if (ms <= 0 || !myEvents)
                    myConsole.Execute(line);
                else if (at)
                    myEvents->SetTimeAt(line, static_cast<unsigned>(ms));
                else
                    myEvents->SetTimeout(line, static_cast<unsigned>(ms));
            });
        }
        quillo::SetLevelScriptConsole(&myConsole);
    }
    ~CLevelConsole() { quillo::SetLevelScriptConsole(nullptr); }
    CLevelConsole(const CLevelConsole&) = delete;
    CLevelConsole& operator=(const CLevelConsole&) = delete;

    // Adds or replaces a command (args is null for a line without
    // parentheses).
    void Add(const std::string& name, std::function<void(kest::CConsoleArgs*)> run)
    {
        AddAnswering(name, [run](kest::CConsoleArgs* args) {
            run(args);
            return std::string();
        });
    }
    // The same for a command whose answer counts.
    void AddAnswering(const std::string& name, std::function<std::string(kest::CConsoleArgs*)> run)
    {
        myCommands.emplace_back(new CCommand(std::move(run)));
        myConsole.AddCommand(name, myCommands.back().get());
    }

    // "Name" or "Name(a,b)" for each command run, in order.
    std::vector<std::string> ran;
    kest::CConsole myConsole;

private:
    struct CCommand : kest::CConsoleCommand
    {
        explicit CCommand(std::function<std::string(kest::CConsoleArgs*)> r) : run(std::move(r)) {}
        std::string Execute(kest::CConsoleArgs* args) override { return run(args); }
        std::string ExecuteNoArgs() override { return run(nullptr); }
        std::function<std::string(kest::CConsoleArgs*)> run;
    };

    void Record(const std::string& name, kest::CConsoleArgs* args)
    {
        std::string entry = name;
        if (args && args->Size() > 0) {
            entry += "(";
            for (int i = 0; i < args->Size(); ++i) entry += (i ? "," : "") + args->GetString(i);
            entry += ")";
        }
        ran.push_back(entry);
    }

    quillo::CScriptedEvents* myEvents;
    std::vector<std::unique_ptr<CCommand> > myCommands;
};

} // namespace quillo_test

#endif
