// A console command for tests that keeps the texts of its last call and
// counts its calls.
#ifndef QUILLO_BASE_UTILS_TESTS_RECORDARGS_H
#define QUILLO_BASE_UTILS_TESTS_RECORDARGS_H

#include "kest/utils/console/consoleargs.h"
#include "kest/utils/console/consolecommand.h"

#include <string>
#include <vector>

namespace quillo_test {

class CRecordArgs : public kest::CConsoleCommand
{
public:
    std::string Execute(kest::CConsoleArgs* args) override
    {
        ++calls;
        seen.clear();
        for (int i = 0; i < args->Size(); ++i) seen.push_back(args->GetString(i));
        return std::string();
    }
    std::string ExecuteNoArgs() override
    {
        ++calls;
        return std::string();
    }
    std::vector<std::string> seen;
    int calls = 0;
};

} // namespace quillo_test

#endif
