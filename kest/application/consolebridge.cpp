/*
 * Adds log echo and task forwarding to the plain console, leaving the running of ordinary lines to
 * CConsole::Execute.
 */
#include "kest/application/consolebridge.h"

#include "kest/application/application.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/log/log.h"

namespace kest {

const char* const CConsoleBridge::NO_NAMESPACE = "No namespace named space\n";

std::string CConsoleBridge::Execute(const std::string& line, bool echo)
{
    if (!echo) return CConsole::Execute(line, false);
    // The line is logged before it runs, so whatever its commands log comes after it.
    CLog* log = CApplicationFactory::GetSingletonPtr()->GetLog();
    // Escaped as any text from outside: a line cannot forge log lines.
    *log << line + "\n";
    // Echo is passed on as false, since the echoing is done here.
    const std::string result = CConsole::Execute(line, false);
    if (!result.empty()) *log << result + "\n";
    return result;
}

std::string CConsoleBridge::ExecuteInNamespace(const std::string& nameSpace,
                                               const std::string& commandLine)
{
    // A task that refuses the line and a missing task give the same answer.
    if (CTaskFactory::GetSingletonPtr()->ExecuteInTask(nameSpace, commandLine))
        return std::string();
    return NO_NAMESPACE;
}

} // namespace kest
