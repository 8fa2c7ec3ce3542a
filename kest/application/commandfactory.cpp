/*
 * Keeps the libraries by name and connects them to consoles. AddCommand fills a library,
 * LoadLibrary copies its command pointers into a console, and the library remembers that console
 * so that UnloadAll can take them out again. The remembered addresses are raw pointers, so a
 * console has to be detached before it is deleted.
 */
#include "kest/application/commandfactory.h"

#include "kest/utils/console/console.h"

#include <algorithm>

namespace kest {

CCmdLib::CCmdLib(const std::string& name) : myName(name) {}

void CCmdLib::AddCommand(CConsoleCommand* command, const std::string& name)
{
    // emplace leaves an existing entry as it is; the pointer of a duplicate is dropped, not
    // deleted.
    myCommands.emplace(name, command);
}

void CCmdLib::AddConsole(CConsole* console)
{
    if (!console) return;
    // Detaching first keeps the list free of duplicates and lets commands added since the last
    // attachment reach the console.
    RemoveConsole(console);
    myConsoles.push_back(console);
    for (CommandMap::const_iterator it = myCommands.begin(); it != myCommands.end(); ++it)
        console->AddCommand(it->first, it->second);
}

void CCmdLib::RemoveConsole(CConsole* console)
{
    ConsoleList::iterator found = std::find(myConsoles.begin(), myConsoles.end(), console);
    // A console that is not listed is left before it is ever dereferenced.
    if (found == myConsoles.end()) return;
    for (CommandMap::const_iterator it = myCommands.begin(); it != myCommands.end(); ++it)
        console->RemoveCommand(it->first);
    myConsoles.erase(found);
}

//-----------------------------------------------------------------------------

CCommandFactory::~CCommandFactory()
{
    for (LibraryMap::iterator it = myLibraries.begin(); it != myLibraries.end(); ++it)
        delete it->second;
    myLibraries.clear();
}

void CCommandFactory::AddCommand(const std::string& library, const std::string& name,
                                 CConsoleCommand* command)
{
    LibraryMap::iterator it = myLibraries.find(library);
    // emplace returns an iterator and a flag; first is the entry of the new library.
    if (it == myLibraries.end()) it = myLibraries.emplace(library, new CCmdLib(library)).first;
    it->second->AddCommand(command, name);
}

void CCommandFactory::LoadLibrary(const std::string& library, CConsole* console)
{
    if (CCmdLib* found = GetLibrary(library)) found->AddConsole(console);
}

void CCommandFactory::UnloadAll(CConsole* console)
{
    for (LibraryMap::iterator it = myLibraries.begin(); it != myLibraries.end(); ++it)
        it->second->RemoveConsole(console);
}

CCmdLib* CCommandFactory::GetLibrary(const std::string& library) const
{
    LibraryMap::const_iterator it = myLibraries.find(library);
    return it == myLibraries.end() ? nullptr : it->second;
}

} // namespace kest
