// Program entry of both deliverables, for now a console runner: it runs the
// start-up script ("autoexec_d3d.txt" in the full build, "autoexec.txt" in
// the OpenGL-only build, or the first argument) line by line on a console
// with a few test commands and prints every non-empty result.
#include "kest/utils/console/console.h"

#include <fstream>
#include <iostream>
#include <string>

#ifndef QUILLO_DEFAULT_SCRIPT
#error "QUILLO_DEFAULT_SCRIPT must name the start-up script"
#endif

namespace {

// echo( ... ): prints its arguments, separated by blanks, on one line.
class CEchoCommand : public kest::CConsoleCommand
{
public:
    std::string Execute(kest::CConsoleArgs* args) override
    {
        for (int i = 0; i < args->Size(); ++i) std::cout << (i ? " " : "") << args->GetString(i);
        std::cout << std::endl;
        return std::string();
    }
    std::string ExecuteNoArgs() override
    {
        std::cout << std::endl;
        return std::string();
    }
};

// quit: stops the script after the current line.
class CQuitCommand : public kest::CConsoleCommand
{
public:
    std::string ExecuteNoArgs() override
    {
        myQuit = true;
        return std::string();
    }
    bool myQuit = false;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string script = (argc > 1) ? argv[1] : QUILLO_DEFAULT_SCRIPT;
    std::ifstream in(script.c_str());
    if (!in) {
        std::cerr << "Unable to open start-up script: " << script << "\n";
        return 0;
    }

    CEchoCommand echo;
    CQuitCommand quit;
    kest::CConsole console;
    console.AddCommand("echo", &echo);
    console.AddCommand("quit", &quit);

    std::string line;
    while (!quit.myQuit && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string result = console.Execute(line);
        if (!result.empty()) std::cout << result << "\n";
    }
    return 0;
}
