// Console lines on the main console: the basic library (without the
// commands that quit or start tasks and libraries), a few commands of our
// own and variables of each kind. Every line of the input runs; load() finds
// two scripts of its own, one of which loads itself three times.
#include "fuzz/fuzzsupport.h"

#include "kest/application/application.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"

#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Answers its name and arguments, as a game command does.
class CEcho : public kest::CConsoleCommand
{
public:
    std::string Execute(kest::CConsoleArgs* args) override
    {
        std::string result = "f(";
        for (int i = 0; i < args->Size(); ++i) result += (i ? "," : "") + args->GetString(i);
        return result + ")";
    }
    std::string ExecuteNoArgs() override { return "f"; }
};

// Runs its text argument as a line, as widget actions and timed events do.
class CRun : public kest::CConsoleCommand
{
public:
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Empty()) return std::string();
        return myConsole->Execute(args->GetString(0));
    }
    std::string ExecuteNoArgs() override { return std::string(); }

    kest::CConsole* myConsole = nullptr;
};

class CValue : public kest::CConsoleCommand
{
public:
    std::string ExecuteNoArgs() override { return "42"; }
};

int gInt = 3;
float gFloat = 0.5f;
bool gBool = false;
std::string gText = "text";
const int gFixed = 9;

// A fresh main console for each input, so that nothing one input leaves
// (variables above all) changes the next run.
kest::CConsole* MakeConsole()
{
    kest::CConsole* console = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    kest::CLog::GetSingletonPtr()->SetLogLevel(kest::LOG_ERROR + 1);
    for (const char* name : {"quit", "taskload", "starttask", "pausetask", "resumetask", "stoptask"})
        console->RemoveCommand(name);
    static CEcho echo;
    static CRun run;
    static CValue value;
    run.myConsole = console;
    console->AddCommand("f", &echo);
    console->AddCommand("run", &run);
    console->AddCommand("value", &value);
    console->RegisterVariable("count", &gInt);
    console->RegisterVariable("scale", &gFloat);
    console->RegisterVariable("flag", &gBool);
    console->RegisterVariable("name", &gText);
    console->RegisterVariable("fixed", &gFixed);
    return console;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    // Scripts are looked up in the working folder: the scratch folder.
    const std::string folder = kest_fuzz::WriteScratchFile("", ".txt");
    if (chdir(folder.substr(0, folder.rfind('/')).c_str()) != 0) return 0;
    std::ofstream("self.txt") << "load(self.txt)\nload(self.txt)\nload(self.txt)\n";
    std::ofstream("lines.txt") << "a = 1\r\nf(a, \"b,c\", value())\r\nGame::f(x)\r\n// load(self.txt)\r\n";

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    kest::CConsole* console = MakeConsole();
    std::string::size_type start = 0;
    while (start <= input.size()) {
        std::string::size_type end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        console->Execute(input.substr(start, end - start), false);
        start = end + 1;
    }
    kest::CApplicationFactory::Delete();
    return 0;
}
