/*
 * Checks which way a dialog request takes to the user: zenity when there is a display and the
 * program, else the terminal, else a neutral or empty answer with a log line. Most tests fill the
 * fields of a fake system, hand it to a CSystemDialogHandler, and compare the answer with the
 * traces left in the fake and in the log. Others install a handler of their own with
 * SetDialogHandler and test the checks that the free Show functions make around it; that handler
 * is shared state, so they end by passing nullptr. The real system is used in two places, to run
 * plain programs and to drive zenity under X.
 */
#include "kest/platform/dialogs/dialogs.h"
#include "kest/platform/dialogs/system_dialogs.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/program.h"
#include "kest/testing/temphome.h"
#include "kest/testing/zenityuser.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <sys/stat.h>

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
        // An empty string means not found, as with the real system. Other program names are absent
        // here, so a handler that looked for a second dialog program would not find one.
        return (name == "zenity" && zenityInstalled) ? "/usr/bin/zenity" : "";
    }
    bool RunProgram(const std::vector<std::string>& argv, std::string& output,
                    int& exitStatus) override
    {
        // Recorded before the outcome is known, so a run that fails to start leaves an entry too.
        // Output and status are filled in even then.
        runs.push_back(argv);
        output = zenityOutput;
        exitStatus = zenityStatus;
        return zenityStarts;
    }
    bool IsInputTerminal() override { return terminal; }
    void WriteTerminal(const std::string& text) override { written += text; }
    bool ReadTerminalLine(std::string& line) override
    {
        // An empty queue is end of input and leaves the line alone. An empty string in the queue
        // is something else: the user pressing Enter.
        if (input.empty()) return false;
        line = input.front();
        input.pop_front();
        return true;
    }

    bool display = false;
    bool zenityInstalled = false;
    bool zenityStarts = true;
    std::string zenityOutput;
    // With extra buttons, status 1 covers both a pressed button, whose label is printed, and a
    // closed dialog, which prints nothing. A test that sets only the output therefore simulates a
    // pressed button.
    int zenityStatus = 1;
    bool terminal = false;
    std::deque<std::string> input;

    // One argument vector for each RunProgram call, so the size tells how often zenity was tried.
    std::vector<std::vector<std::string>> runs;
    // Gathers all prompts; it stays empty as long as the terminal was not used.
    std::string written;
};

// Answers are indices from 0, while the terminal numbers the buttons from 1: typing "2" there
// means Debug, index 1. The last argument makes Continue the neutral button.
const CChoiceBox kBox("Title", "Message", {"Continue", "Debug", "Abort", "Ignore All"}, 0);

// Zenity needs both a display and the installed program. If either is missing the terminal is
// next, and without that the neutral button is taken unasked.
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
        // The two sources answer differently, so the index alone names the route: zenity's "Abort"
        // is 2, the terminal's "2" is 1, and the neutral button is 0.
        system.zenityOutput = "Abort\n";
        system.input = {"2"};
        CLogCapture log;

        const int choice = CSystemDialogHandler(system).Choose(kBox);

        const std::string route = c.route;
        EXPECT_EQ(system.runs.size(), route == "zenity" ? 1u : 0u);
        EXPECT_EQ(!system.written.empty(), route == "terminal");
        EXPECT_EQ(choice, route == "zenity" ? 2 : route == "terminal" ? 1 : 0);
        // Answering without asking anyone must leave a log line, and a real answer must not
        // produce it.
        EXPECT_EQ(log.Has("answering \"Continue\" to: Title"), route == "neutral");
    }
}

// Each text is joined to its option by "=" within one element of the vector. A button labelled
// "--version" is thus not read as an option, and quotes, line breaks and "$(...)" stay plain
// characters. With --no-markup, the "<" in the message is shown instead of being parsed.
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

// A printed label decides the answer, with or without its line break and although the status is 1.
// Without a known label the dialog counts as closed and gives the neutral index. Only a zenity
// that did not start, or that exits with 255, sends the question on to the terminal.
TEST(SystemDialogHandler, ZenityAnswers)
{
    struct Case
    {
        bool starts;
        const char* output;
        int status;
        bool terminal;
        int expected;
        // Separates a neutral answer taken from the dialog from one reached by way of the
        // terminal.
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
        // Typing "3" gives index 2, which no row answered by zenity expects, so a 2 can only have
        // come from the terminal.
        system.input = {"3"};
        EXPECT_EQ(CSystemDialogHandler(system).Choose(kBox), c.expected);
        EXPECT_EQ(!system.written.empty(), c.triedTerminal);
    }
}

// The display stays off, which leaves the terminal. An answer is a number from 1 to 4 or a label
// in any case, with surrounding blanks and a carriage return ignored: "  4 \r" gives index 3.
// "1.5" is wrong rather than read as 1, and after three wrong answers the question is given up as
// neutral.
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
        // Calling front() on an empty deque is undefined, so the end-of-input row gets a name of
        // its own.
        SCOPED_TRACE(c.input.empty() ? std::string("<eof>") : c.input.front());
        CFakeDialogSystem system;
        system.terminal = true;
        system.input = c.input;
        EXPECT_EQ(CSystemDialogHandler(system).Choose(kBox), c.expected);
        EXPECT_NE(system.written.find("Message"), std::string::npos);
        // The menu is written before the first read, so it is there even when the input ends at
        // once. Index 3 is shown as 4.
        EXPECT_NE(system.written.find("[4] Ignore All"), std::string::npos);
    }
}

// Gives the same answer to any box and keeps a copy of it. Tests can see from the copies what
// ShowChoiceBox passed on after its corrections, and whether it called the handler at all.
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

// A line of text: zenity's entry starting with the text, else the terminal
// (Enter keeps the text), else cancelled with a log line.
TEST(SystemDialogHandler, TextBoxRoutes)
{
    // The initial text starts with a minus sign; joined to "--entry-text=" it cannot be taken for
    // an option.
    const CTextBox box("CAssert error", "int count =", "-3");
    EXPECT_EQ(CSystemDialogHandler::MakeZenityArguments("/usr/bin/zenity", box),
              (std::vector<std::string>{"/usr/bin/zenity", "--entry", "--title=CAssert error", "--text=int count =",
                                        "--entry-text=-3"}));
    struct Case
    {
        bool display, zenity;
        int status;
        const char* output;
        bool terminal;
        std::vector<std::string> input;
        bool typed;
        const char* text;
    };
    // Status 1 is the user's cancel and is final, although a "7" waits on the terminal; status 255
    // moves on to the terminal and reads that "7". An empty line there accepts the initial "-3",
    // while end of input cancels.
    const Case cases[] = {
        {true, true, 0, "42\n", false, {}, true, "42"},
        {true, true, 1, "", true, {"7"}, false, "unchanged"},
        {true, true, 255, "", true, {"7"}, true, "7"},
        {false, true, 0, "42\n", true, {""}, true, "-3"},
        {false, false, 0, "", true, {}, false, "unchanged"},
        {false, false, 0, "", false, {}, false, "unchanged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.output) + " " + c.text);
        CFakeDialogSystem system;
        system.display = c.display;
        system.zenityInstalled = c.zenity;
        system.zenityStatus = c.status;
        system.zenityOutput = c.output;
        system.terminal = c.terminal;
        system.input.assign(c.input.begin(), c.input.end());
        CSystemDialogHandler handler(system);
        CLogCapture log;
        // Cancelling must leave the caller's string as it was, so it starts with a value that no
        // route delivers.
        std::string text = "unchanged";
        EXPECT_EQ(handler.EnterText(box, text), c.typed);
        EXPECT_EQ(text, c.text);
        if (!c.display && !c.terminal)
        {
            EXPECT_TRUE(
                log.Has("CSystemDialogHandler::EnterText() - no dialog can be shown, cancelled: CAssert error"));
        }
    }
}

TEST(DialogHandler, ReplaceableAndChecked)
{
    // 7 is outside all the boxes below, so the indices returned come from the correction in
    // ShowChoiceBox. With three buttons and neutral 2 the result is 2. With two buttons and
    // neutral 9, the neutral index first becomes 0 and the result follows it.
    CAnswerHandler handler(7);
    IDialogHandler* system = SetDialogHandler(&handler);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetDialogHandler(), &handler);

    // Out-of-range answers and neutral indices fall back to a valid button.
    EXPECT_EQ(ShowChoiceBox(CChoiceBox("T", "M", {"A", "B", "C"}, 2)), 2);
    EXPECT_EQ(ShowChoiceBox(CChoiceBox("T", "M", {"A", "B"}, 9)), 0);
    ASSERT_EQ(handler.boxes.size(), 2u);
    // The neutral index is corrected before the handler is called, so a handler can use it as an
    // index into the buttons.
    EXPECT_EQ(handler.boxes[1].myNeutral, 0);

    // A message box travels the same way as a choice, as a box with a single button.
    ShowMessageBox("Note", "Saved");
    ASSERT_EQ(handler.boxes.size(), 3u);
    EXPECT_EQ(handler.boxes[2].myButtons, std::vector<std::string>{"OK"});

    CLogCapture log;
    // Without buttons no index is valid, so -1 is returned and the handler is not called: the
    // count stays at 3.
    EXPECT_EQ(ShowChoiceBox(CChoiceBox("Empty", "M", {}, 0)), -1);
    EXPECT_EQ(handler.boxes.size(), 3u);
    EXPECT_TRUE(log.Has("ShowChoiceBox() - no buttons in dialog: Empty"));

    // The handler is a local variable, so it has to be taken out before it is destroyed. Passing
    // nullptr brings back the built-in handler, and the call returns the one it replaced.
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
    // The format prints both arguments with a bar between them, so the output shows that the text
    // arrived as one argument and that "--x" followed as another.
    ASSERT_TRUE(system.RunProgram({printf, "%s|%s", hostile, "--x"}, output, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, hostile + "|--x");

    const std::string falseProgram = system.FindProgram("false");
    ASSERT_FALSE(falseProgram.empty());
    // The return value says that the program started, and its failure is in the status. The output
    // still holds the text of the previous run, so RunProgram has to clear it for the check below
    // to hold.
    ASSERT_TRUE(system.RunProgram({falseProgram}, output, status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "");

    EXPECT_FALSE(system.RunProgram({"/nonexistent/kest-no-such-program"}, output, status));
    EXPECT_FALSE(system.RunProgram({}, output, status));
    EXPECT_EQ(system.FindProgram("kest-no-such-program-anywhere"), "");
    // Names containing a path are not looked up. Appended to a search folder such as /usr/bin,
    // this one would otherwise lead to /usr/bin/../bin/sh.
    EXPECT_EQ(system.FindProgram("../bin/sh"), "");
}

} // namespace

// The terminal stays off, so a row either gets its path from zenity or ends empty. The last row
// has a path ready in the fake, which must not come back, since without a display zenity is not
// run.
TEST(SystemDialogHandler, OpenFileThroughZenityOrCancelled)
{
    COpenFileBox box;
    box.myTitle = "Open";
    box.myFolder = "/data/recordings";
    // Pairs of shown name and pattern, which zenity receives as "name | pattern".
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
        // An empty path stands for a cancelled dialog and for one that could not be shown, and
        // both are logged.
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(log.Has("OpenFile()"));
        }
    }
    const std::vector<std::string> argv = CSystemDialogHandler::MakeZenityArguments("/usr/bin/zenity", box);
    // The folder was given without a closing slash and gets one here: it tells zenity to start
    // inside that folder instead of taking "recordings" as a file name.
    const std::vector<std::string> expected = {"/usr/bin/zenity", "--file-selection", "--title=Open",
                                               "--filename=/data/recordings/",
                                               "--file-filter=Debug open file (*.xml) | *.xml",
                                               "--file-filter=All Files (*.*) | *"};
    EXPECT_EQ(argv, expected);
}

namespace {

CSaveFileBox SaveBox(const std::string& folder)
{
    CSaveFileBox box;
    box.myTitle = "Save";
    box.myFolder = folder;
    box.myFilters = {{"Level (*.png)", "*.png"}};
    return box;
}

// Cancelling in zenity is final, while a zenity that could not show its dialog hands over to the
// terminal. The two routes give different file names, so the path tells which one answered.
TEST(SystemDialogHandler, SaveFileRoutes)
{
    struct Case
    {
        bool display, installed, starts;
        int status;
        bool terminal;
        const char* expected;
        bool triedTerminal;
    };
    // zenity answers "/levels/z.png"; the terminal answers "t.png".
    const Case cases[] = {
        {true, true, true, 0, true, "/levels/z.png", false},
        {true, true, true, 1, true, "", false},              // closed: cancelled, never asked again
        {true, true, true, 255, true, "/levels/t.png", true}, // zenity found no display
        {true, true, false, -1, true, "/levels/t.png", true}, // zenity would not start
        {false, true, true, 0, true, "/levels/t.png", true},  // no display
        {true, false, true, 0, true, "/levels/t.png", true},  // no zenity
        {false, false, true, 0, false, "", false},            // nobody to ask
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("display=") + std::to_string(c.display) + " zenity=" + std::to_string(c.installed) +
                     " status=" + std::to_string(c.status) + " tty=" + std::to_string(c.terminal));
        CFakeDialogSystem system;
        system.display = c.display;
        system.zenityInstalled = c.installed;
        system.zenityStarts = c.starts;
        // Set even for the row with status 1, which must still come back empty. For files the
        // status outranks the output, unlike the choice box, where a label printed with status 1
        // counts.
        system.zenityOutput = "/levels/z.png\n";
        system.zenityStatus = c.status;
        system.terminal = c.terminal;
        system.input = {"t.png"};
        CLogCapture log;
        EXPECT_EQ(CSystemDialogHandler(system).SaveFile(SaveBox("/levels")), c.expected);
        EXPECT_EQ(!system.written.empty(), c.triedTerminal);
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(log.Has("SaveFile()"));
        }
        // Rows that never try zenity have no run to index. In the vector, the program is at 0,
        // --file-selection at 1 and --save at 2.
        if (!system.runs.empty()) {
            EXPECT_EQ(system.runs[0][2], "--save");
        }
    }

    const std::vector<std::string> expected = {"/usr/bin/zenity", "--file-selection", "--save", "--title=Save",
                                               "--filename=/levels/", "--file-filter=Level (*.png) | *.png"};
    // This folder already ends in a slash, and no second one may be added.
    EXPECT_EQ(CSystemDialogHandler::MakeZenityArguments("/usr/bin/zenity", SaveBox("/levels/")), expected);
}

// The terminal takes a name relative to the dialog's folder or a full path;
// the open dialog asks again for a file that is not there.
TEST(SystemDialogHandler, FileNamesOnTheTerminal)
{
    // A real folder is needed because the open dialog looks for the named file on disk.
    kest_test::CTempFolder folder;
    ASSERT_TRUE(folder.Make());
    ASSERT_TRUE(kest_test::WriteText(folder.Path("a.xml"), "x"));
    const std::string other = folder.Path("b.xml");
    ASSERT_TRUE(kest_test::WriteText(other, "x"));

    COpenFileBox open;
    open.myTitle = "Open";
    open.myFolder = folder.GetPath();
    struct Case
    {
        bool save;
        std::deque<std::string> input;
        std::string expected;
    };
    // Names are trimmed, and nothing left after that means cancel. Opening allows three attempts,
    // and the third still counts: two missing names followed by "a.xml" succeed. Saving takes a
    // name that does not exist yet, and even a full path in a folder that was never made.
    const Case cases[] = {
        {false, {"a.xml"}, folder.Path("a.xml")},
        {false, {" " + other + " \r"}, other},
        {false, {"missing.xml", "sub", "a.xml"}, folder.Path("a.xml")},
        {false, {"x", "y", "z"}, ""},          // three wrong names
        {false, {""}, ""},                     // Enter cancels
        {false, {}, ""},                       // end of input
        {true, {"new.png"}, folder.Path("new.png")},
        {true, {"/elsewhere/n.png"}, "/elsewhere/n.png"},
        {true, {"  "}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input.empty() ? std::string("<eof>") : c.input.front());
        CFakeDialogSystem system;
        system.terminal = true;
        system.input = c.input;
        CSystemDialogHandler handler(system);
        CSaveFileBox save;
        // Copies just the base part, so both dialogs have the same title and folder. That is why
        // the log line below ends in "Open" for the save rows too.
        static_cast<COpenFileBox&>(save) = open;
        CLogCapture log;
        EXPECT_EQ(c.save ? handler.SaveFile(save) : handler.OpenFile(open), c.expected);
        EXPECT_NE(system.written.find("Folder: " + folder.GetPath()), std::string::npos);
        EXPECT_EQ(log.Has("cancelled on the terminal: Open"), c.expected.empty());
    }
}

// Returns its answer unchecked, which leaves the judgement of the path to ShowSaveFileBox.
class CFileAnswerHandler : public IDialogHandler
{
public:
    int Choose(const CChoiceBox&) override { return 0; }
    std::string SaveFile(const CSaveFileBox& box) override
    {
        titles.push_back(box.myTitle);
        return answer;
    }
    std::string answer;
    std::vector<std::string> titles;
};

// A path is accepted if it is absolute and names something inside a folder that exists. The file
// need not exist, and a missing extension is neither refused nor added.
TEST(DialogHandler, SavePathsNameAFileInAnExistingFolder)
{
    kest_test::CTempFolder folder;
    ASSERT_TRUE(folder.Make());
    const struct
    {
        std::string answer;
        bool accepted;
    } cases[] = {
        {folder.Path("level.png"), true},
        {folder.Path("level"), true},
        {"", false},
        {folder.GetPath(), false},                  // the folder itself
        {folder.GetPath() + "/", false},
        {folder.Path("missing/level.png"), false},  // no such folder
        {"level.png", false},                       // relative
    };
    CFileAnswerHandler handler;
    SetDialogHandler(&handler);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        handler.answer = c.answer;
        CLogCapture log;
        EXPECT_EQ(ShowSaveFileBox(SaveBox(folder.GetPath())), c.accepted ? c.answer : "");
        // A refused path and a cancelled dialog both come back empty. The log tells them apart, as
        // an empty answer is no mistake and is not reported.
        EXPECT_EQ(log.Has("ShowSaveFileBox() - not a file in an existing folder"), !c.accepted && !c.answer.empty());
    }
    // One call for each row: a refused path does not bring the dialog up again.
    EXPECT_EQ(handler.titles.size(), sizeof(cases) / sizeof(cases[0]));
    SetDialogHandler(nullptr);
}

using kest_test::CZenityUser;

// Puts the first missing requirement into why. The string must be empty on entry, because the
// result is read from it.
bool HaveRealZenity(CPosixDialogSystem& system, std::string& why)
{
    if (!system.HasDisplay()) why = "no X display (DISPLAY is not set)";
    else if (system.FindProgram("zenity").empty()) why = "zenity is not installed";
    else if (system.FindProgram("xdotool").empty()) why = "xdotool is not installed";
    return why.empty();
}

// The real dialogs, answered through the X server: a name typed into the save
// dialog and a path typed into the open dialog's location field.
TEST(SystemDialogHandler, RealZenityUnderX)
{
    kest_test::UseOwnDisplay();
    CPosixDialogSystem system;
    std::string why;
    if (!HaveRealZenity(system, why))
    {
        const char* required = std::getenv("KEST_REQUIRE_WINDOW");
        // Unset, empty and "0" all allow the skip; with another value a missing requirement fails
        // the test, so a run that counts on a window cannot pass without one.
        if (required && *required && std::string(required) != "0") FAIL() << why;
        GTEST_SKIP() << why;
    }
    kest_test::CTempFolder folder;
    ASSERT_TRUE(folder.Make());
    const std::string levels = folder.Path("My Levels");
    // The space in the name shows that the path survives both as an argument and in zenity's
    // output.
    ASSERT_EQ(mkdir(levels.c_str(), 0700), 0);
    CSystemDialogHandler handler(system);

    CSaveFileBox save = SaveBox(levels);
    save.myTitle = "Kest save test";
    {
        // Set up before SaveFile, which does not return until the dialog has been answered. The
        // block ends this user before the next one is created.
        CZenityUser user(save.myTitle, "", "typed level");
        EXPECT_EQ(handler.SaveFile(save), levels + "/typed level");
        EXPECT_TRUE(user.FoundWindow());
    }

    ASSERT_TRUE(kest_test::WriteText(levels + "/old.png", "x"));
    COpenFileBox open;
    open.myTitle = "Kest open test";
    open.myFolder = levels;
    open.myFilters = {{"Level (*.png)", "*.png"}, {"All Files (*.*)", "*"}};
    {
        // Ctrl+L opens the location field of the GTK file chooser, where a full path can be typed.
        CZenityUser user(open.myTitle, "ctrl+l", levels + "/old.png");
        EXPECT_EQ(handler.OpenFile(open), levels + "/old.png");
        EXPECT_TRUE(user.FoundWindow());
    }
}

} // namespace
