#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/ui/console/consolelog.h"
#include "kest/ui/console/consolewindow.h"
#include "kest/ui/tests/uitestsupport.h"
#include "kest/ui/textinput.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kest::CConsoleWindow;

class ConsoleWindowTest : public kest_ui_test::CUiTest
{
};

// Types text, presses the keys ('^' Up, 'v' Down, '\n' Return) and gives the
// input's text after each key.
struct SHistoryCase
{
    const char* name;
    std::vector<std::string> entered;  // lines run before, oldest first
    std::string typed;
    std::string keys;
    std::vector<std::string> shown;
    std::vector<std::string> history;
};

TEST_F(ConsoleWindowTest, HistoryWalksNewestFirstAndKeepsTheTypedLine)
{
    const SHistoryCase cases[] = {
        {"empty history, empty input", {}, "", "^", {""}, {}},
        {"empty history, typed text", {}, "draft", "^v", {"draft", ""}, {"draft"}},
        {"newest first, then older", {"old", "new"}, "", "^^^v", {"new", "old", "old", "new"}, {"old", "new"}},
        {"one entry, repeated up", {"only"}, "", "^^^", {"only", "only", "only"}, {"only"}},
        {"typed text kept behind", {"one"}, "two", "^v", {"one", "two"}, {"one", "two"}},
        {"typed text equal to newest", {"same"}, "same", "^", {"same"}, {"same"}},
        {"down at position 0", {"a"}, "x", "v", {"x"}, {"a"}},
        {"down past newest clears", {"a", "b"}, "", "^v", {"b", ""}, {"a", "b"}},
    };
    for (const SHistoryCase& c : cases)
    {
        CConsoleWindow window;
        window.Toggle();
        kest::ui::CTextInputWidget* input = window.GetInput();
        ASSERT_NE(input, nullptr) << c.name;
        for (const std::string& line : c.entered)
        {
            input->SetText(line);
            window.ExecuteInput();
        }
        input->SetText(c.typed);
        std::vector<std::string> shown;
        for (char key : c.keys)
        {
            if (key == '^') input->myUpKey.Emit();
            else window.HistoryForward();
            shown.push_back(input->GetText());
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(window.GetHistory(), c.history) << c.name;
    }
}

TEST_F(ConsoleWindowTest, ReturnRunsTheLineClosingKeepsTheHistory)
{
    CConsoleWindow window;
    EXPECT_FALSE(window.IsOpen());
    window.HistoryBack();  // closed: nothing
    window.Toggle();
    window.GetInput()->SetText("");
    window.GetInput()->myReturnKey.Emit();  // an empty line is kept too
    window.GetInput()->SetText("first");
    window.GetInput()->myReturnKey.Emit();
    EXPECT_EQ(window.GetInput()->GetText(), "");
    window.Toggle();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.GetInput(), nullptr);
    window.Toggle();
    EXPECT_EQ(window.GetHistoryPosition(), 0);
    window.GetInput()->myUpKey.Emit();
    EXPECT_EQ(window.GetInput()->GetText(), "first");
    EXPECT_EQ(window.GetHistory(), (std::vector<std::string>{"", "first"}));
}

TEST(ConsoleLogTest, LinesAreLaidOutWrappedAndQueuedFromAnyThread)
{
    kest::CLogListenerForConsole listener;
    listener.Write("", kest::LOG_INDENT);
    listener.Write("", kest::LOG_UNINDENT);
    listener.Write("short\n", kest::LOG_NORMAL);
    EXPECT_EQ(listener.GetLineCount(), 1);
    EXPECT_EQ(listener.GetTotalHeight(), 1);  // no font yet: height 1

    std::thread worker([&listener] {
        for (int i = 0; i < 100; ++i) listener.Write("from a worker\n", kest::LOG_NORMAL);
    });
    worker.join();
    EXPECT_EQ(listener.GetLineCount(), 101);

    kest::CFont font;
    kest::CSystemFontLoader loader(&font, "");
    font.SetAlign(kest::FONT_ALIGN_LEFT);
    const int lineHeight = font.GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    listener.SetFont(&font);
    // Lay out at 400 pixels, as the console's view is wide.
    listener.Draw(nullptr, 0, 0, 400, 180, true);
    EXPECT_EQ(listener.GetLine(0).height, lineHeight);
    EXPECT_EQ(listener.GetTotalHeight(), 101 * lineHeight);

    // A line wider than the view wraps onto further lines.
    std::string longLine;
    for (int i = 0; i < 40; ++i) longLine += "word ";
    listener.Write(longLine + "\n", kest::LOG_NORMAL);
    const kest::CLogListenerForConsole::SLine wrapped = listener.GetLine(101);
    EXPECT_EQ(wrapped.y, 101 * lineHeight);
    EXPECT_GE(wrapped.height, 2 * lineHeight);
    // A narrower view lays every line out again: the long one takes more.
    listener.Draw(nullptr, 0, 0, 200, 180, true);
    EXPECT_GT(listener.GetLine(101).height, wrapped.height);
    EXPECT_EQ(listener.GetLine(1).y, lineHeight);

    // Nothing new and the same view: no draw.
    EXPECT_FALSE(listener.Draw(nullptr, 0, 0, 200, 180, false));
    listener.SetFont(nullptr);
}

} // namespace
