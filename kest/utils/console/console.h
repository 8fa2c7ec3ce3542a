// The console language: the start-up script, widget actions, level scripts
// and game code all speak it, e.g. "Game::OpenPopUp(popup_login)" or
// "volume = 5". A console holds named commands, which it only points to (their
// owners keep them alive or remove them first), and named variable
// references, which it owns. Names are upper-cased unless the console is
// case-sensitive. A line that names no command is a variable expression: a
// bare name yields its value (or itself), "name = value" sets or creates it.
// Arguments are run as console lines before the command is looked up, except
// a quoted text, which is passed on literally. CConsoleBridge overrides
// Execute and ExecuteInNamespace; the base runs a namespace line itself.
// Main thread only; commands may run lines on this or other consoles.
#ifndef KEST_UTILS_CONSOLE_CONSOLE_H
#define KEST_UTILS_CONSOLE_CONSOLE_H

#include "kest/utils/console/consoleargs.h"
#include "kest/utils/console/consolecommand.h"
#include "kest/utils/console/varref.h"

#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace kest {

class CConsole
{
public:
    typedef std::map<std::string, CConsoleCommand*> CommandMap;

    // Lines nested deeper than this (commands running lines, arguments
    // inside arguments) yield the empty text instead of exhausting the stack.
    static constexpr int MAX_NESTING = 100;
    // One top-level line, with every line it runs on any console of this
    // thread (arguments, scripts it loads, other consoles' lines), may take
    // this many steps: a step is one line run, plus one per 256 of its
    // characters. Beyond it the rest of the line yields the empty text and
    // one error line is logged.
    static constexpr long MAX_LINE_WORK = 300000;
    // Longer lines are refused with an error line.
    static constexpr std::string::size_type MAX_LINE_LENGTH = 1 << 20;

    // A number of the top-level line now running on this thread, new for
    // each one; 0 while none runs. Commands that bound what one line may do
    // (such as load) count against it.
    static unsigned long CurrentTopLevelLine();

    CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    virtual ~CConsole();
    // Overrides keep the default echo = false.
    virtual std::string Execute(const std::string& line, bool echo = false);
    // Runs every line, CR LF or LF; always the empty text.
    virtual std::string ExecuteFile(const std::string& fileName);
    virtual std::string ExecuteAssignment(const std::string& line,
                                          const std::string& commandName = std::string());
    // Replaces an entry of the same name; a null command only removes it.
    virtual void AddCommand(const std::string& name, CConsoleCommand* command);
    virtual void RemoveCommand(const std::string& name);
    virtual CConsoleCommand* GetCommand(const std::string& name) const;
    // Does not re-key existing entries.
    virtual void SetCaseSensitive(bool caseSensitive);
    virtual bool IsCaseSensitive() const;
    virtual CommandMap GetCommands() const;
    virtual std::string ParseCommandName(const std::string& line) const;
    virtual bool IsCompoundLine(const std::string& line) const;
    virtual std::string ExecuteCompoundLine(const std::string& line);
    virtual std::string ExecuteInNamespace(const std::string& nameSpace,
                                           const std::string& commandLine);

    // Takes ownership of reference (null is ignored), deleting a reference
    // registered earlier under the name.
    void RegisterVariable(const std::string& name, CVarRefBase* reference);

    // A writable CVarRef<T> on the variable (a read-only one for const T);
    // the variable must outlive its registration.
    template <typename T,
              typename = std::enable_if_t<!std::is_base_of_v<CVarRefBase, T>>>
    void RegisterVariable(const std::string& name, T* variable)
    {
        RegisterVariable(name, new CVarRef<T>(name, variable));
    }
    template <typename T,
              typename = std::enable_if_t<!std::is_base_of_v<CVarRefBase, T>>>
    void RegisterVariable(const std::string& name, const T* variable)
    {
        RegisterVariable(name, new CVarRefConst<T>(name, variable));
    }

    void RemoveVariable(const std::string& name);
    CVarRefBase* IsVariable(const std::string& name) const;
    // Creates a writable text variable when the name has none.
    void SetVariable(const std::string& name, const std::string& value);
    std::string GetVariableValue(const std::string& name) const;

    // The typed arguments between the first "(" and the last ")", or null
    // when the line has no such pair.
    std::unique_ptr<CConsoleArgs> ParseArguments(const std::string& line);

private:
    std::string MakeKey(const std::string& name) const;

    CommandMap myCommands;
    std::map<std::string, CVarRefBase*> myVariables;
    bool myCaseSensitive;
    int myNesting;
};

// Runs a line whose reply nobody reads (a line of a script, a line handed
// to a task's own console) and logs at error level what the user must see:
// a reply that reports an error (it begins with "Error" or "[ERROR]", as the
// commands' usage texts do) and a call of a command the console does not
// have. who names the caller, e.g. "CTaskKeyboard::ExecuteCommand()".
std::string ExecuteReportingErrors(CConsole& console, const std::string& line, const std::string& who);

} // namespace kest

#endif
