// The private console of one gameplay object and the command set behind its
// "Game::" lines. The set is one block of command objects bound to one
// gameplay interface (not owned); it is made and deleted as a whole. Most
// commands go on the private console; the timing commands go on the
// application console, so that they run as plain lines. Consoles only point
// to commands: when a set goes, every application-console entry that still
// names one of its commands is withdrawn, so the application console never
// reaches a freed command (a newer set that replaced the entry keeps it).
// Main thread only.
#ifndef QUILLO_GAMEPLAY_GAMEPLAYCOMMANDS_H
#define QUILLO_GAMEPLAY_GAMEPLAYCOMMANDS_H

#include "kest/utils/console/consolecommand.h"

#include <memory>
#include <string>
#include <vector>

namespace kest {
class CConsole;
}

namespace quillo {

class IQuilloGameplayInterface;

class CGameplayCommandSet
{
public:
    enum EConsole
    {
        PRIVATE_CONSOLE,
        APPLICATION_CONSOLE
    };

    // Makes the game's commands, bound to target.
    explicit CGameplayCommandSet(IQuilloGameplayInterface* target);
    ~CGameplayCommandSet();
    CGameplayCommandSet(const CGameplayCommandSet&) = delete;
    CGameplayCommandSet& operator=(const CGameplayCommandSet&) = delete;

    // Takes ownership; registered by the next RegisterCommands.
    void AddCommand(const std::string& name, kest::CConsoleCommand* command, EConsole console);
    // The private entries on the private console, then the application
    // entries on the application console, in the order added; an entry of
    // the same name is replaced.
    void RegisterCommands(kest::CConsole& privateConsole);
    // Takes this set's entries off the application console where they
    // still stand.
    void WithdrawCommands();

    // Cursors that scripts pushed and did not pop (counted for the whole
    // program): a level start pops them.
    void PopPushedCursors();

    IQuilloGameplayInterface* GetTarget() const { return myTarget; }
    kest::CConsoleCommand* GetCommand(const std::string& name) const;

private:
    struct CEntry
    {
        std::string name;
        std::unique_ptr<kest::CConsoleCommand> command;
        EConsole console;
    };

    IQuilloGameplayInterface* myTarget;
    std::vector<CEntry> myEntries;
    bool myRegistered = false;
};

class CGameplayCommands
{
public:
    // The private console, the set bound to target, its registration.
    explicit CGameplayCommands(IQuilloGameplayInterface* target);
    // The set (its application entries withdrawn), then the console.
    ~CGameplayCommands();
    CGameplayCommands(const CGameplayCommands&) = delete;
    CGameplayCommands& operator=(const CGameplayCommands&) = delete;

    // Runs one line (without "Game::") on the private console and logs what
    // it answers: "Unknown command - " and the line when nothing serves it,
    // "Script returned: " and the answer for any other answer.
    std::string ExecuteCommand(const std::string& line);

    kest::CConsole& GetConsole() { return *myConsole; }
    CGameplayCommandSet& GetCommandSet() { return *myCommandSet; }

private:
    std::unique_ptr<kest::CConsole> myConsole;
    std::unique_ptr<CGameplayCommandSet> myCommandSet;
};

} // namespace quillo

#endif
