#include "kest/utils/console/console.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kest;

namespace {

// Answers its name and the typed arguments it got: "#" marks a number,
// "$" a text, e.g. f(#1|$abc).
class CRecorder : public CConsoleCommand
{
public:
    explicit CRecorder(const std::string& name) : myName(name) {}

    std::string Execute(CConsoleArgs* args) override
    {
        ++myRuns;
        std::string result = myName + "(";
        for (int i = 0; i < args->Size(); ++i) {
            if (i) result += "|";
            result += (args->IsType(i, CVariable::TYPE_NUMBER) ? "#" : "$") + args->GetString(i);
        }
        return result + ")";
    }
    std::string ExecuteNoArgs() override
    {
        ++myRuns;
        return myName + ":none";
    }

    int myRuns = 0;

private:
    std::string myName;
};

// Answers a fixed text.
class CFixed : public CConsoleCommand
{
public:
    explicit CFixed(const std::string& text) : myText(text) {}
    std::string ExecuteNoArgs() override
    {
        ++myRuns;
        return myText;
    }
    int myRuns = 0;

private:
    std::string myText;
};

class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log writes into the per-user folder: keep it in a fresh one.
        ASSERT_TRUE(myHome.Make());
        console.AddCommand("quit", &quit);
        console.AddCommand("f", &f);
        console.AddCommand("Value", &value);
    }

    kest_test::CTempHome myHome{"kest_console"};
    CRecorder quit{"quit"};
    CRecorder f{"f"};
    CFixed value{"42"};
    CConsole console;
};

struct LineCase
{
    const char* line;
    const char* result;
};

// Answers a namespace line with the namespace and the command line it got:
// "{Gfx}Save( 1 )".
class CNamespaceConsole : public CConsole
{
public:
    std::string ExecuteInNamespace(const std::string& nameSpace, const std::string& commandLine) override
    {
        return "{" + nameSpace + "}" + commandLine;
    }
};

} // namespace

TEST_F(ConsoleTest, BlanksAroundSemicolonsDoNotMatter)
{
    CNamespaceConsole spaced;
    spaced.AddCommand("quit", &quit);
    const LineCase cases[] = {
        {"quit( ); Gfx::Save( 1 )", "quit()\n{Gfx}Save( 1 )\n"},
        {"quit( );Gfx::Save( 1 )", "quit()\n{Gfx}Save( 1 )\n"},
        {"Gfx::A() ;Game::B()", "{Gfx}A()\n{Game}B()\n"},
        {" \tGfx::A();\t Game::B() ; ", "{Gfx}A()\n{Game}B()\n"},
        {"quit() ;  ", "quit()\n"},
        {"quit();\r", "quit()\n"},
        {" ; ; ", ""},
        {"Game::A( ) ; Game ::B()", "{Game}A( )\n{Game }B()\n"},  // a namespace is taken as written
        // blanks and semicolons inside quoted texts stay as they are
        {"quit( \"a ; b\" ) ;  quit( \" ; \" )", "quit($a ; b)\nquit($ ; )\n"},
        {"Game::Say( \"x; Gfx::y\" )", "{Game}Say( \"x; Gfx::y\" )"},
        {"Game::Say( \" x \" ); Gfx::Say( \"; \" )", "{Game}Say( \" x \" )\n{Gfx}Say( \"; \" )\n"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(spaced.Execute(c.line), c.result) << c.line;
}

// Run in order on one console: later lines see the variables set earlier.
TEST_F(ConsoleTest, LinesYieldTheirResults)
{
    const LineCase cases[] = {
        // names in any letter case, with or without blanks and parentheses
        {"quit", "quit:none"},
        {"  QuIt \t", "quit:none"},
        {"quit()", "quit()"},
        {" Quit ( 7 ) ", "quit(#7)"},
        {"quit( )", "quit()"},  // blanks alone: an empty list, as "quit()"
        {"quit( \t\r )", "quit()"},
        {"f( \"\" )", "f($)"},  // a real empty text is one argument
        {"f( , 1)", "f(#0|#1)"},  // a blank one between commas reads as 0
        {"quit(", "quit:none"},   // no ")": no argument list
        // argument typing: number, bare word, quoted text with a comma
        {"f(1, abc, \"x,y\")", "f(#1|$abc|$x,y)"},
        {"f(-2.5, +, ., 1-2, 1.5x)", "f(#-2.5|#0|#0|#1|$1.5x)"},
        {"f( \" padded \" )", "f($ padded )"},
        // nested calls run first
        {"f(value(), VALUE)", "f(#42|#42)"},
        {"f(f(1))", "f($f(#1))"},
        // assignment and variables
        {"abc = hello", "hello"},
        {"f(1, abc, \"x,y\")", "f(#1|$hello|$x,y)"},
        {"f(\"abc\")", "f($abc)"},  // quoted: no variable lookup
        {"a = 5", "5"},
        {"A", "5"},
        {"b = a", "5"},
        {"f(b)", "f(#5)"},
        {"c = nothing", "nothing"},
        {"c", "nothing"},
        {"nobody", "nobody"},
        {"  unknown(value)  ", "unknown(value)"},
        {"d =", ""},
        // compound lines, namespaces, comments, empty lines
        {"quit; quit()", "quit:none\nquit()\n"},
        {"f(a);abc", "f(#5)\nhello\n"},
        {"Game::quit()", "quit()"},
        {"Game::f( Menu )", "f($Menu)"},
        {"Game::", ""},
        {"f(\"Game::Reset()\")", "f($Game::Reset())"},
        {"f(\"a;b\")", "f($a;b)"},
        {"// quit", ""},
        {"", ""},
        {" \t ", ""},
        {"\r", ""},
        {"quit();// bye", "quit()\n"},
        {"quit(); // bye", "quit()\n"},  // a blank tail is no statement
        {"quit() // bye", "quit()"},
        {"  // quit", ""},
        {"f(\"http://x\")", "f($http://x)"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(console.Execute(c.line), c.result) << c.line;
}

TEST_F(ConsoleTest, ArgumentsRunBeforeTheCommandIsLookedUp)
{
    EXPECT_EQ(console.Execute("nosuch(value())"), "nosuch(value())");
    EXPECT_EQ(value.myRuns, 1);

    // The right side of an assignment runs once, its nested call too.
    EXPECT_EQ(console.Execute("r = f(value())"), "f(#42)");
    EXPECT_EQ(value.myRuns, 2);
    EXPECT_EQ(f.myRuns, 1);
    EXPECT_EQ(console.GetVariableValue("r"), "f(#42)");

    // A comment line runs nothing.
    console.Execute("// f(value())");
    console.Execute("");
    EXPECT_EQ(value.myRuns, 2);
    EXPECT_EQ(f.myRuns, 1);
}

TEST_F(ConsoleTest, EachArgumentRunsOncePerLine)
{
    // Nested assignments used to run every level twice more: 16 levels of
    // "a=f(" took seconds, 20 would take minutes.
    struct Case
    {
        const char* open;
        int depth;
        int fRuns;
        int valueRuns;
    };
    const Case cases[] = {
        {"a=f(", 16, 16, 1},
        {"a=b(", 20, 0, 1},   // no command at all, only assignments
        {"x = f(", 40, 40, 1},
        {"f(a=", 30, 30, 1},  // assignments inside arguments
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        f.myRuns = 0;
        value.myRuns = 0;
        std::string line;
        for (int i = 0; i < c.depth; ++i) line += c.open;
        line += "value()" + std::string(static_cast<std::size_t>(c.depth), ')');
        console.Execute(line);
        EXPECT_EQ(f.myRuns, c.fRuns);
        EXPECT_EQ(value.myRuns, c.valueRuns);
    }
    // An "=" between the parentheses of an unknown call is an argument's.
    value.myRuns = 0;
    EXPECT_EQ(console.Execute("nosuch(v = value())"), "nosuch(v = value())");
    EXPECT_EQ(value.myRuns, 1);
    EXPECT_EQ(console.GetVariableValue("v"), "42");
    EXPECT_EQ(console.IsVariable("nosuch(v"), nullptr);
}

namespace {
// Runs a line on its console many times over, as a runaway script would.
class CFlood : public CConsoleCommand
{
public:
    CFlood(CConsole& console, int times) : myConsole(console), myTimes(times) {}
    std::string ExecuteNoArgs() override
    {
        for (int i = 0; i < myTimes; ++i) myConsole.Execute("value");
        return "flooded";
    }
    CConsole& myConsole;
    int myTimes;
};
} // namespace

TEST_F(ConsoleTest, OneLineHasAWorkLimit)
{
    CFlood flood(console, 1000000);
    console.AddCommand("flood", &flood);
    kest_test::CLogCapture log;
    console.Execute("flood; flood");
    EXPECT_LE(value.myRuns, static_cast<int>(CConsole::MAX_LINE_WORK));
    EXPECT_GE(value.myRuns, static_cast<int>(CConsole::MAX_LINE_WORK) - 10);
    const std::vector<std::string> errors = log.Texts(LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "CConsole::Execute() - the line took more than 300000 steps and was "
                         "stopped: flood; flood\n");

    // The next line has its own budget.
    value.myRuns = 0;
    EXPECT_EQ(console.Execute("f(value(), value())"), "f(#42|#42)");
    EXPECT_EQ(value.myRuns, 2);
    EXPECT_EQ(CConsole::CurrentTopLevelLine(), 0u);
}

TEST_F(ConsoleTest, LongLinesSplitInOnePassAndOverlongOnesAreRefused)
{
    // 200,000 arguments in one call, quoted ones among them.
    std::string line = "f(";
    for (int i = 0; i < 200000; ++i) line += i % 1000 == 0 ? "\"q,q\"," : "1,";
    line += "2)";
    const std::string result = console.Execute(line);
    EXPECT_EQ(result.compare(0, 9, "f($q,q|#1"), 0);
    EXPECT_EQ(result.substr(result.size() - 6), "#1|#2)");
    EXPECT_EQ(f.myRuns, 1);

    kest_test::CLogCapture log;
    std::string huge;
    for (int i = 0; i < 400000; ++i) huge += "f(1)";  // 1.6 MB
    EXPECT_EQ(console.Execute(huge), "");
    EXPECT_EQ(f.myRuns, 1);
    EXPECT_TRUE(log.Has("CConsole::Execute() - line of 1600000 characters is longer than 1048576, "
                        "not run: f(1)f(1)",
                        LOG_ERROR));
}

TEST_F(ConsoleTest, VariableValueNamingAVariableIsLookedUpAgain)
{
    console.SetVariable("target", "found");
    console.SetVariable("ptr", "target");
    EXPECT_EQ(console.Execute("f(ptr)"), "f($found)");
}

TEST_F(ConsoleTest, QuotedArgumentIsLiteral)
{
    EXPECT_EQ(console.Execute("f(\"x(quit)\")"), "f($x(quit))");
    EXPECT_EQ(console.Execute("f(1, \"value(quit()); quit\")"), "f(#1|$value(quit()); quit)");
    EXPECT_EQ(console.Execute("f( \"a = quit()\" )"), "f($a = quit())");
    EXPECT_EQ(quit.myRuns, 0);
    EXPECT_EQ(value.myRuns, 0);
    EXPECT_EQ(console.IsVariable("a"), nullptr);

    // Unquoted, the inner call runs as the language says.
    EXPECT_EQ(console.Execute("f(x(quit))"), "f($x(quit))");
    EXPECT_EQ(quit.myRuns, 1);
}

TEST_F(ConsoleTest, CommandsByNameAndCase)
{
    EXPECT_EQ(console.GetCommand("QUIT"), &quit);
    EXPECT_EQ(console.GetCommands().size(), 3u);

    CFixed other("other");
    console.AddCommand("QUIT", &other);  // same key: replaces
    EXPECT_EQ(console.Execute("quit"), "other");
    console.RemoveCommand("Quit");
    EXPECT_EQ(console.GetCommand("quit"), nullptr);
    EXPECT_EQ(console.Execute("quit"), "quit");

    CConsole exact;
    exact.SetCaseSensitive(true);
    exact.AddCommand("Echo", &other);
    EXPECT_EQ(exact.Execute("Echo"), "other");
    EXPECT_EQ(exact.Execute("echo"), "echo");
    exact.Execute("x = 1");
    EXPECT_EQ(exact.GetVariableValue("x"), "1");
    EXPECT_EQ(exact.GetVariableValue("X"), "");
}

TEST_F(ConsoleTest, RegisteredVariablesReadAndWriteTheProgram)
{
    int count = 3;
    float scale = 0.5f;
    bool flag = false;
    unsigned int time = 750;
    const int fixed = 9;
    console.RegisterVariable("count", &count);
    console.RegisterVariable("time", &time);
    console.RegisterVariable("scale", &scale);
    console.RegisterVariable("flag", &flag);
    console.RegisterVariable("fixed", &fixed);

    EXPECT_EQ(console.Execute("count = 7"), "7");
    EXPECT_EQ(count, 7);
    kest_test::CLogCapture log;
    EXPECT_EQ(console.Execute("count = lots"), "7");  // unreadable: unchanged, and said so
    EXPECT_EQ(console.Execute("flag = abc"), "0");
    EXPECT_EQ(console.Execute("time = -1"), "750");
    EXPECT_EQ(log.Texts(LOG_WARNING),
              (std::vector<std::string>{"CVarRef::SetFromString() - \"lots\" is not a value for count, which stays 7\n",
                                        "CVarRef::SetFromString() - \"abc\" is not a value for flag, which stays 0\n",
                                        "CVarRef::SetFromString() - \"-1\" is not a value for time, which stays 750\n"}));
    EXPECT_EQ(console.Execute("COUNT"), "7");
    EXPECT_EQ(console.Execute("scale"), "0.5");
    EXPECT_EQ(console.Execute("flag = 1"), "1");
    EXPECT_TRUE(flag);
    EXPECT_EQ(console.Execute("fixed = 1"), "9");  // read-only
    EXPECT_EQ(console.Execute("f(count)"), "f(#7)");

    // Replacing and removing delete the old references (checked by the
    // leak sanitizer); registering the same reference twice keeps it.
    console.RegisterVariable("count", &fixed);
    EXPECT_EQ(console.Execute("count"), "9");
    CVarRefBase* same = new CVarRef<int>("same", &count);
    console.RegisterVariable("same", same);
    console.RegisterVariable("same", same);
    EXPECT_EQ(console.Execute("same"), "7");
    console.RemoveVariable("same");
    EXPECT_EQ(console.IsVariable("same"), nullptr);
    console.RegisterVariable("none", nullptr);
    EXPECT_EQ(console.IsVariable("none"), nullptr);
}

namespace {
// Runs its own name again: a script that calls itself.
class CRecursive : public CConsoleCommand
{
public:
    explicit CRecursive(CConsole& console) : myConsole(console) {}
    std::string ExecuteNoArgs() override
    {
        ++myRuns;
        return myConsole.Execute("again");
    }
    CConsole& myConsole;
    int myRuns = 0;
};
} // namespace

TEST_F(ConsoleTest, RunawayNestingStops)
{
    CRecursive again(console);
    console.AddCommand("again", &again);
    {
        kest_test::CLogCapture log;
        EXPECT_EQ(console.Execute("again"), "");
        EXPECT_EQ(again.myRuns, CConsole::MAX_NESTING);
        const std::vector<std::string> errors = log.Texts(LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("CConsole::Execute() - lines nested too deeply", 0), 0u);
    }

    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "f(";
    deep += "1" + std::string(5000, ')');
    EXPECT_FALSE(console.Execute(deep).empty());
    // Afterwards the console works as before.
    EXPECT_EQ(console.Execute("f(f(1))"), "f($f(#1))");
}

TEST_F(ConsoleTest, ScriptFileWithCrLfLines)
{
    const std::string path = myHome.Path("script.txt");
    kest_test::WriteText(path,
                         "a = 1\r\n"
                         "quit\r\n"
                         "Game::quit\r\n"
                         "// quit\r\n"
                         "\r\n"
                         "r = f(a) // note\r\n"
                         "last = \"end\"");  // no line feed at the end
    EXPECT_EQ(console.ExecuteFile(path), "");
    EXPECT_EQ(quit.myRuns, 2);
    EXPECT_EQ(console.GetVariableValue("a"), "1");
    EXPECT_EQ(console.GetVariableValue("r"), "f(#1)");
    EXPECT_EQ(console.GetVariableValue("last"), "\"end\"");

    EXPECT_EQ(console.ExecuteFile(myHome.Path("missing.txt")), "");
    EXPECT_EQ(quit.myRuns, 2);
}

// Nobody reads the replies of script lines: the ones a user must see reach
// the log, other replies do not.
TEST_F(ConsoleTest, ScriptLinesLogErrorRepliesAndCallsOfUnknownCommands)
{
    CFixed usage{"Error: F() needs a name."};
    CFixed bracketed{"[ERROR] G( name )\n"};
    console.AddCommand("usage", &usage);
    console.AddCommand("bracketed", &bracketed);
    const std::string path = myHome.Path("errors.txt");
    kest_test::WriteText(path,
                         "usage\n"
                         "bracketed( )\n"
                         "nosuch( 1, \"two\" )\n"
                         "f( 1 )\n"
                         "value\n"
                         "plain_word\n"
                         "x = nosuch( 3 )\n"
                         "// nosuch( 4 )\n"
                         "\n");
    const std::string who = "CConsole::ExecuteFile() - " + path;
    kest_test::CLogCapture log;
    EXPECT_EQ(console.ExecuteFile(path), "");
    EXPECT_EQ(log.TakeTagged(),
              (std::vector<std::string>{
                  std::to_string(LOG_ERROR) + ":" + who + ": \"usage\" answered: Error: F() needs a name.\n",
                  std::to_string(LOG_ERROR) + ":" + who + ": \"bracketed( )\" answered: [ERROR] G( name )\n",
                  std::to_string(LOG_ERROR) + ":" + who + ": no command named \"nosuch\" in \"nosuch( 1, \"two\" )\"\n"}));
    EXPECT_EQ(console.GetVariableValue("x"), "nosuch( 3 )");

    // A line handed to a task's console: the same lines, the reply as it was.
    EXPECT_EQ(ExecuteReportingErrors(console, "usage()", "CTaskProbe::ExecuteCommand()"), "Error: F() needs a name.");
    EXPECT_EQ(ExecuteReportingErrors(console, "f( 2 )", "CTaskProbe::ExecuteCommand()"), "f(#2)");
    EXPECT_EQ(log.TakeTagged(), (std::vector<std::string>{std::to_string(LOG_ERROR) +
                                                           ":CTaskProbe::ExecuteCommand(): \"usage()\" answered: "
                                                           "Error: F() needs a name.\n"}));
    console.RemoveCommand("usage");
    console.RemoveCommand("bracketed");
}
