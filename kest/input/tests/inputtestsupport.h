// Helper of the input task tests: a main console command that writes down
// the lines bound keys run.
#ifndef KEST_INPUT_TESTS_INPUTTESTSUPPORT_H
#define KEST_INPUT_TESTS_INPUTTESTSUPPORT_H

#include "kest/application/application.h"
#include "kest/utils/console/console.h"

#include <string>
#include <vector>

namespace kest_input_test {

// "Record(text)" on the main console appends the text.
class CRecordCommand : public kest::CConsoleCommand
{
public:
    CRecordCommand()
    {
        kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->AddCommand("Record", this);
    }
    ~CRecordCommand() override
    {
        if (kest::CApplicationFactory::Exists())
            kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->RemoveCommand("Record");
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        lines.push_back(args->GetString(0));
        return std::string();
    }
    std::string ExecuteNoArgs() override
    {
        lines.push_back("(no arguments)");
        return std::string();
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
};

} // namespace kest_input_test

#endif
