#include "kest/platform/dialogs/dialogs.h"
#include "kest/platform/dialogs/system_dialogs.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace kest;

namespace {

// The log writes into the per-user folder: keep it in a fresh temporary one.
const kest_test::CTempHome* const gEnvironment = kest_test::TempHome();

using kest_test::CLogCapture;

// Every probe and action of the system, answered from fields.
class CFakeDialogSystem : public IDialogSystem
{
public:
    bool HasDisplay() override { return display; }
    std::string FindProgram(const std::string& name) override
    {
        return (name == "zenity" && zenityInstalled) ? "/usr/bin/zenity" : "";
    }
    bool RunProgram(const std::vector<std::string>& argv, std::string& output,
                    int& exitStatus) override
    {
        runs.push_back(argv);
        output = zenityOutput;
        exitStatus = zenityStatus;
        return zenityStarts;
    }
    bool IsInputTerminal() override { return terminal; }
    void WriteTerminal(const std::string& text) override { written += text; }
    bool ReadTerminalLine(std::string& line) override
    {
        if (input.empty()) return false;
        line = input.front();
        input.pop_front();
        return true;
    }

    bool display = false;
    bool zenityInstalled = false;
    bool zenityStarts = true;
    std::string zenityOutput;
    int zenityStatus = 1;
    bool terminal = false;
    std::deque<std::string> input;

    std::vector<std::vector<std::string>> runs;
    std::string written;
};

const CChoiceBox kBox("Title", "Message", {"Continue", "Debug", "Abort", "Ignore All"}, 0);

TEST(SystemDialogHandler, PicksZenityThenTerminalThenNeutral)
{
    struct Case
    {
        bool display, zenity, terminal;
        const char* route;  // "zenity", "terminal" or "neutral"
    };
    const Case cases[] = {
        {true, true, true, "zenity"},     {true, true, false, "zenity"},
        {true, false, true, "terminal"},  {false, true, true, "terminal"},
        {true, false, false, "neutral"},  {false, true, false, "neutral"},
        {false, false, false, "neutral"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.route) + " display=" + std::to_string(c.display) +
                     " zenity=" + std::to_string(c.zenity) + " tty=" + std::to_string(c.terminal));
        CFakeDialogSystem system;
        system.display = c.display;
        system.zenityInstalled = c.zenity;
        system.terminal = c.terminal;
        system.zenityOutput = "Abort\n";
        system.input = {"2"};
        CLogCapture log;

        const int choice = CSystemDialogHandler(system).Choose(kBox);

        const std::string route = c.route;
        EXPECT_EQ(system.runs.size(), route == "zenity" ? 1u : 0u);
        EXPECT_EQ(!system.written.empty(), route == "terminal");
        EXPECT_EQ(choice, route == "zenity" ? 2 : route == "terminal" ? 1 : 0);
        EXPECT_EQ(log.Has("answering \"Continue\" to: Title"), route == "neutral");
    }
}

TEST(SystemDialogHandler, ZenityTextsStaySingleArguments)
{
    const CChoiceBox box("x' --title=evil", "a < b; $(rm -rf ~) `id`\n--help",
                         {"Ignore All", "--version"}, 0);
    const std::vector<std::string> expected = {
        "/usr/bin/zenity", "--question", "--switch", "--no-markup",
        "--title=x' --title=evil", "--text=a < b; $(rm -rf ~) `id`\n--help",
        "--extra-button=Ignore All", "--extra-button=--version"};
    EXPECT_EQ(CSystemDialogHandler::MakeZenityArguments("/usr/bin/zenity", box), expected);
}

TEST(SystemDialogHandler, ZenityAnswers)
{
    struct Case
    {
        bool starts;
        const char* output;
        int status;
        bool terminal;
        int expected;
        bool triedTerminal;
    };
    const Case cases[] = {
        {true, "Ignore All\n", 1, false, 3, false},  // label printed by zenity
        {true, "Debug", 1, false, 1, false},
        {true, "", 1, true, 0, false},               // closed: neutral, no terminal
        {true, "", 5, true, 0, false},               // timed out
        {true, "Something\n", 0, false, 0, false},   // unknown label: neutral
        {false, "", -1, true, 2, true},              // not started: terminal
        {true, "", 255, true, 2, true},              // no display for it: terminal
        {false, "", -1, false, 0, false},            // and no terminal: neutral
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("output=") + c.output + " status=" + std::to_string(c.status));
        CFakeDialogSystem system;
        system.display = true;
        system.zenityInstalled = true;
        system.zenityStarts = c.starts;
        system.zenityOutput = c.output;
        system.zenityStatus = c.status;
        system.terminal = c.terminal;
        system.input = {"3"};
        EXPECT_EQ(CSystemDialogHandler(system).Choose(kBox), c.expected);
        EXPECT_EQ(!system.written.empty(), c.triedTerminal);
    }
}

TEST(SystemDialogHandler, TerminalAnswers)
{
    struct Case
    {
        std::deque<std::string> input;
        int expected;
    };
    const Case cases[] = {
        {{"3"}, 2},
        {{"  4 \r"}, 3},
        {{"ignore all"}, 3},
        {{""}, 0},                       // Enter: neutral
        {{"9", "1.5", "Debug"}, 1},      // two wrong answers, then a label
        {{"x", "0", "-1"}, 0},           // three wrong answers: neutral
        {{}, 0},                         // end of input: neutral
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input.empty() ? std::string("<eof>") : c.input.front());
        CFakeDialogSystem system;
        system.terminal = true;
        system.input = c.input;
        EXPECT_EQ(CSystemDialogHandler(system).Choose(kBox), c.expected);
        EXPECT_NE(system.written.find("Message"), std::string::npos);
        EXPECT_NE(system.written.find("[4] Ignore All"), std::string::npos);
    }
}

class CAnswerHandler : public IDialogHandler
{
public:
    explicit CAnswerHandler(int answer) : myAnswer(answer) {}
    int Choose(const CChoiceBox& box) override
    {
        boxes.push_back(box);
        return myAnswer;
    }
    std::vector<CChoiceBox> boxes;

private:
    int myAnswer;
};

TEST(DialogHandler, ReplaceableAndChecked)
{
    CAnswerHandler handler(7);
    IDialogHandler* system = SetDialogHandler(&handler);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetDialogHandler(), &handler);

    // Out-of-range answers and neutral indices fall back to a valid button.
    EXPECT_EQ(ShowChoiceBox(CChoiceBox("T", "M", {"A", "B", "C"}, 2)), 2);
    EXPECT_EQ(ShowChoiceBox(CChoiceBox("T", "M", {"A", "B"}, 9)), 0);
    ASSERT_EQ(handler.boxes.size(), 2u);
    EXPECT_EQ(handler.boxes[1].myNeutral, 0);

    ShowMessageBox("Note", "Saved");
    ASSERT_EQ(handler.boxes.size(), 3u);
    EXPECT_EQ(handler.boxes[2].myButtons, std::vector<std::string>{"OK"});

    CLogCapture log;
    EXPECT_EQ(ShowChoiceBox(CChoiceBox("Empty", "M", {}, 0)), -1);
    EXPECT_EQ(handler.boxes.size(), 3u);
    EXPECT_TRUE(log.Has("ShowChoiceBox() - no buttons in dialog: Empty"));

    EXPECT_EQ(SetDialogHandler(nullptr), &handler);
    EXPECT_EQ(GetDialogHandler(), system);
}

// The real runner, on a harmless program: the texts reach it untouched.
TEST(PosixDialogSystem, RunsWithoutShellAndReadsOutput)
{
    CPosixDialogSystem system;
    const std::string printf = system.FindProgram("printf");
    ASSERT_FALSE(printf.empty());
    EXPECT_EQ(printf[0], '/');

    const std::string hostile = "$(touch /tmp/kest_pwned) ; `id` | cat > x \"'";
    std::string output;
    int status = -1;
    ASSERT_TRUE(system.RunProgram({printf, "%s|%s", hostile, "--x"}, output, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, hostile + "|--x");

    const std::string falseProgram = system.FindProgram("false");
    ASSERT_FALSE(falseProgram.empty());
    ASSERT_TRUE(system.RunProgram({falseProgram}, output, status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "");

    EXPECT_FALSE(system.RunProgram({"/nonexistent/kest-no-such-program"}, output, status));
    EXPECT_FALSE(system.RunProgram({}, output, status));
    EXPECT_EQ(system.FindProgram("kest-no-such-program-anywhere"), "");
    EXPECT_EQ(system.FindProgram("../bin/sh"), "");
}

} // namespace

TEST(SystemDialogHandler, OpenFileThroughZenityOrCancelled)
{
    COpenFileBox box;
    box.myTitle = "Open";
    box.myFolder = "/data/recordings";
    box.myFilters = {{"Debug open file (*.xml)", "*.xml"}, {"All Files (*.*)", "*"}};
    struct Case
    {
        bool display, installed;
        const char* output;
        int status;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, "/data/recordings/a.xml\n", 0, "/data/recordings/a.xml"},
        {true, true, "", 1, ""},          // cancelled
        {true, false, "", 0, ""},         // no zenity
        {false, true, "/x.xml\n", 0, ""}, // no display
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.output);
        CFakeDialogSystem system;
        system.display = c.display;
        system.zenityInstalled = c.installed;
        system.zenityOutput = c.output;
        system.zenityStatus = c.status;
        CLogCapture log;
        EXPECT_EQ(CSystemDialogHandler(system).OpenFile(box), c.expected);
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(log.Has("OpenFile()"));
        }
    }
    const std::vector<std::string> argv = CSystemDialogHandler::MakeZenityArguments("/usr/bin/zenity", box);
    const std::vector<std::string> expected = {"/usr/bin/zenity", "--file-selection", "--title=Open",
                                               "--filename=/data/recordings/",
                                               "--file-filter=Debug open file (*.xml) | *.xml",
                                               "--file-filter=All Files (*.*) | *"};
    EXPECT_EQ(argv, expected);
}
