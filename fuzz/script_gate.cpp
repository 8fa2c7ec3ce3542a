// The gate every line a level runs passes: a line as a level may carry one,
// checked with a console that knows a few bare words, the way the game's
// console would run it.
#include "fuzz/fuzzsupport.h"

#include "quillo_full/world/scripts/scriptgate/levelscriptgate.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const quillo::CLevelScriptGate gate([](const std::string& word) {
        return word == "quit" || word == "help" || word == "Game::Reset" || word.find("::") != std::string::npos;
    });
    std::string why;
    gate.IsAllowed(std::string(reinterpret_cast<const char*>(data), size), &why);
    quillo::CLevelScriptGate::IsGameScriptCommand(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
