/*
 * Makes the command objects that let scripts act on one gameplay target, spreads them over two
 * consoles and runs script lines on the private one. The set owns the commands while the consoles
 * get raw pointers, so the set must take its names off the longer-lived application console before
 * it frees them. Commands are collected first and registered in one later pass, so one added after
 * that pass is on no console until RegisterCommands runs again. Answers come back as text, where
 * the empty text means success.
 */
#include "quillo_full/play/gameplay/gameplaycommands.h"
#include "quillo_full/play/gameplay/gameplaycommandlist.h"

#include "kest/application/application.h"
#include "kest/application/basiccommands.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"
#include "quillo_full/base/options/globaloptions.h"

namespace quillo {

// --- command set ------------------------------------------------------------------

CGameplayCommandSet::CGameplayCommandSet(IQuilloGameplayInterface* target) : myTarget(target)
{
    AddPresentationCommands(*this);
    AddWorldCommands(*this);
    AddParticleAndRecordingCommands(*this);
    AddCommand("Not", new kest::CConsoleCmdNot, PRIVATE_CONSOLE);
}

CGameplayCommandSet::~CGameplayCommandSet() { WithdrawCommands(); }

void CGameplayCommandSet::AddCommand(const std::string& name, kest::CConsoleCommand* command, EConsole console)
{
    // A null command is dropped without an entry, so the loops below can use each stored pointer
    // unchecked.
    if (!command) return;
    CEntry entry;
    entry.name = name;
    entry.command.reset(command);
    entry.console = console;
    myEntries.push_back(std::move(entry));
}

void CGameplayCommandSet::RegisterCommands(kest::CConsole& privateConsole)
{
    for (const CEntry& entry : myEntries)
        if (entry.console == PRIVATE_CONSOLE) privateConsole.AddCommand(entry.name, entry.command.get());
    kest::CConsole* application = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    for (const CEntry& entry : myEntries)
        if (entry.console == APPLICATION_CONSOLE && application) application->AddCommand(entry.name, entry.command.get());
    myRegistered = true;
}

void CGameplayCommandSet::WithdrawCommands()
{
    if (!myRegistered) return;
    // Cleared before the console is looked up, so a second call, such as the destructor's, does
    // nothing.
    myRegistered = false;
    kest::CConsole* application = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    if (!application) return;
    // Compares pointers and not just names: if set B has replaced A's "SetTimeout", withdrawing A
    // leaves B's in place.
    for (const CEntry& entry : myEntries)
        if (entry.console == APPLICATION_CONSOLE && application->GetCommand(entry.name) == entry.command.get())
            application->RemoveCommand(entry.name);
}

kest::CConsoleCommand* CGameplayCommandSet::GetCommand(const std::string& name) const
{
    for (const CEntry& entry : myEntries)
        if (kest::ToUpper(entry.name) == kest::ToUpper(name)) return entry.command.get();
    return nullptr;
}

// The qualifier picks the free function; without it the member would call itself without end.
void CGameplayCommandSet::PopPushedCursors() { quillo::PopPushedCursors(); }

// --- private console ---------------------------------------------------------------

CGameplayCommands::CGameplayCommands(IQuilloGameplayInterface* target)
    : myConsole(kest::CApplicationFactory::GetSingletonPtr()->CreateConsole()),
      myCommandSet(new CGameplayCommandSet(target))
{
    myCommandSet->RegisterCommands(*myConsole);
}

CGameplayCommands::~CGameplayCommands()
{
    // Between these two lines the console still points to freed commands, so no line may run
    // there.
    myCommandSet.reset();
    myConsole.reset();
}

std::string CGameplayCommands::ExecuteCommand(const std::string& line)
{
    const std::string answer = myConsole->Execute(line);
    kest::CLog& log = *kest::CLog::GetSingletonPtr();
    if (CGlobalOptions::GetSingletonPtr()->myDebug->showScriptedLinesInLog) log.Debug() << line << std::endl;
    // Plain values count too: "Not( 0 )" answers "1" and is logged as an error.
    if (!answer.empty()) {
        // The console gives back an unknown call as it stands, trimmed.
        if (answer == line || answer == kest::Trim(line))
            log.Error() << "Unknown command - " << line << std::endl;
        else
            log.Error() << "Script returned: " << answer << std::endl;
    }
    return answer;
}

} // namespace quillo
