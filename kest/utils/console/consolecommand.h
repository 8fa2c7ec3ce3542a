// Base of every console command. The console calls ExecuteNoArgs for a line
// without parentheses and Execute otherwise; the returned text is what the
// line yields. Whoever creates a command owns it; consoles only point to it.
#ifndef KEST_UTILS_CONSOLE_CONSOLECOMMAND_H
#define KEST_UTILS_CONSOLE_CONSOLECOMMAND_H

#include "kest/utils/console/consoleargs.h"

#include <string>

namespace kest {

class CConsoleCommand
{
public:
    virtual ~CConsoleCommand() {}
    // args is never null when the console calls it; the command may change it
    // (PopFront) but does not keep or delete it.
    virtual std::string Execute(CConsoleArgs* args)
    {
        (void)args;
        return ExecuteNoArgs();
    }
    virtual std::string ExecuteNoArgs() = 0;
};

} // namespace kest

#endif
