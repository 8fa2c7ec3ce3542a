// Helpers of the input task tests: a fresh HOME for the log file and a main
// console command that writes down the lines bound keys run.
#ifndef KEST_PLATFORM_INPUT_TESTS_INPUTTESTSUPPORT_H
#define KEST_PLATFORM_INPUT_TESTS_INPUTTESTSUPPORT_H

#include "kest/application/application.h"
#include "kest/utils/console/console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace kest_input_test {

// HOME and XDG_DATA_HOME point at a fresh folder for the whole program.
class CTempHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/kest_input_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        myRoot = pattern;
        setenv("HOME", myRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", myRoot.c_str(), 1);
    }
    void TearDown() override
    {
        if (std::system(("rm -rf '" + myRoot + "'").c_str()) != 0) {}
    }

private:
    std::string myRoot;
};

// "Record(text)" on the main console appends the text.
class CRecordCommand : public kest::CConsoleCommand
{
public:
    CRecordCommand() { kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->AddCommand("Record", this); }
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
