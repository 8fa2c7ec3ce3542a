// Command libraries: named sets of console commands that can be attached to
// any number of consoles. CCommandFactory is the process-wide registry of
// libraries by name (exact, case-sensitive); attaching a library registers
// every command it holds in the console. Libraries point to their commands
// without owning them: the commands' creators keep them alive for the whole
// process, so consoles may be deleted in any order.
//
// Main thread only.
#ifndef KEST_APPLICATION_COMMANDFACTORY_H
#define KEST_APPLICATION_COMMANDFACTORY_H

#include "kest/designpatterns/singleton.h"

#include <list>
#include <map>
#include <string>

namespace kest {

class CConsole;
class CConsoleCommand;

class CCmdLib
{
public:
    typedef std::map<std::string, CConsoleCommand*> CommandMap;
    typedef std::list<CConsole*> ConsoleList;

    explicit CCmdLib(const std::string& name = "unknown");

    const std::string& GetName() const { return myName; }

    // The first command of a name stays. Consoles attached already do not
    // receive it; later attachments do.
    void AddCommand(CConsoleCommand* command, const std::string& name);
    // Registers every command in the console (replacing commands of the same
    // name there); attaching again re-registers and keeps one entry.
    void AddConsole(CConsole* console);
    // Unregisters the library's commands from the console; nothing when the
    // console is not attached.
    void RemoveConsole(CConsole* console);

    const CommandMap& GetCommands() const { return myCommands; }
    const ConsoleList& GetConsoles() const { return myConsoles; }

private:
    std::string myName;
    CommandMap myCommands;
    ConsoleList myConsoles;
};

class CCommandFactory : public CStaticSingleton<CCommandFactory>
{
public:
    typedef std::map<std::string, CCmdLib*> LibraryMap;

    ~CCommandFactory() override;  // deletes the libraries, not their commands

    // Creates the library on first use.
    void AddCommand(const std::string& library, const std::string& name, CConsoleCommand* command);
    // A name without a library does nothing.
    void LoadLibrary(const std::string& library, CConsole* console);
    // Detaches the console from every library; for a console about to be
    // deleted, so no library keeps its address.
    void UnloadAll(CConsole* console);

    CCmdLib* GetLibrary(const std::string& library) const;
    const LibraryMap& GetLibraries() const { return myLibraries; }

private:
    friend class CStaticSingleton<CCommandFactory>;
    CCommandFactory() = default;
    CCommandFactory(const CCommandFactory&) = delete;
    CCommandFactory& operator=(const CCommandFactory&) = delete;

    LibraryMap myLibraries;
};

} // namespace kest

#endif
