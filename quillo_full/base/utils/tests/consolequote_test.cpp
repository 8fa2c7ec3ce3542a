// Outside text inside console lines: what is refused, and that a line built
// from accepted texts reaches a command with exactly those arguments.
#include "kest/utils/console/console.h"
#include "quillo_full/base/utils/consolequote.h"
#include "quillo_full/base/utils/tests/recordargs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

using quillo_test::CRecordArgs;

TEST(ConsoleQuote, RefusesWhatWouldChangeTheLine)
{
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        {"data/levels/first_roll.xml", true},
        {"My level 2 - the end!", true},
        {"", true},
        {"a\"b", false},
        {"a,b", false},
        {"a)b", false},
        {"a(b", false},
        {"a;Quit()", false},
        {"two\nlines", false},
        {"cr\r", false},
    };
    for (const auto& c : cases)
    {
        std::string quoted = "untouched";
        EXPECT_EQ(quillo::QuoteConsoleArgument(c.text, quoted), c.accepted) << c.text;
        EXPECT_EQ(quoted, c.accepted ? "\"" + std::string(c.text) + "\"" : "untouched") << c.text;
    }
}

TEST(ConsoleQuote, BuiltLineGivesTheArgumentsBack)
{
    kest::CConsole console;
    CRecordArgs command;
    console.AddCommand("Open", &command);

    const Strings args{"popup_messagebox", "Sorry: that file is not a level!", "Game::ClosePopUp()x", ""};
    std::string line;
    // ")" is refused even in a harmless place: the console cannot tell.
    EXPECT_FALSE(quillo::BuildConsoleLine("Open", args, line));
    EXPECT_TRUE(line.empty());

    const Strings safe{"popup_messagebox", "Sorry: that file is not a level!", "1 + 2 = 3", "Game::Reset"};
    ASSERT_TRUE(quillo::BuildConsoleLine("Open", safe, line));
    EXPECT_EQ(line, "Open( \"popup_messagebox\", \"Sorry: that file is not a level!\", \"1 + 2 = 3\", "
                    "\"Game::Reset\" )");
    EXPECT_EQ(console.Execute(line), "");
    EXPECT_EQ(command.seen, safe);
}

// A server's text with quotes, commas, ";" and ")" stays one argument and
// runs nothing of its own.
TEST(ConsoleQuote, QuotedTextStaysOneArgumentWhateverItHolds)
{
    kest::CConsole console;
    CRecordArgs open;
    CRecordArgs evil;
    console.AddCommand("Open", &open);
    console.AddCommand("Evil", &evil);
    const std::string hostile = "* bad \"), Evil(\"x\"); Evil(\"\n* next;\t\x01 line)";
    const std::string line = "Open(\"popup_messagebox\", " + quillo::QuoteConsoleText(hostile) + ", \"Game::ClosePopUp()\")";
    EXPECT_EQ(console.Execute(line), "");
    EXPECT_EQ(open.seen, (Strings{"popup_messagebox", "* bad '), Evil('x'); Evil('\n* next; line)", "Game::ClosePopUp()"}));
    EXPECT_EQ(evil.calls, 0);
    EXPECT_EQ(quillo::QuoteConsoleText(""), "\"\"");
}

} // namespace
