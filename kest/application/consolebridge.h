// CConsoleBridge: the console of the application factory's making (the main
// console and the consoles of tasks that keep commands of their own). On
// request it echoes a line and its result to the log, and it sends namespace
// lines ("Game::Reset()") to the task of that instance name through the task
// factory, instead of running them itself as a plain CConsole does. The
// namespace is matched exactly as written: case and blanks count.
//
// Main thread only.
#ifndef KEST_APPLICATION_CONSOLEBRIDGE_H
#define KEST_APPLICATION_CONSOLEBRIDGE_H

#include "kest/utils/console/console.h"

#include <string>

namespace kest {

class CConsoleBridge : public CConsole
{
public:
    // Result of a namespace line that no task handled.
    static const char* const NO_NAMESPACE;

    // Echo: the line, then the result when it is not empty, each as a log
    // line. Nested lines never echo.
    std::string Execute(const std::string& line, bool echo = false) override;
    // Empty when the task handled the line, else NO_NAMESPACE.
    std::string ExecuteInNamespace(const std::string& nameSpace,
                                   const std::string& commandLine) override;
};

} // namespace kest

#endif
