#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/testing/bufferpixel.h"
#include "kest/ui/console/consolelog.h"
#include "kest/ui/console/consolewindow.h"
#include "kest/ui/tests/uitestsupport.h"
#include "kest/ui/textinput.h"
#include "kest/ui/window.h"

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

// The UI task deletes the desktop with every widget when it stops; the
// debug task, stopping after it, deletes its console window object, which
// must not delete the window widget again. Toggling then opens a new one.
TEST_F(ConsoleWindowTest, AWindowThatWentWithItsDesktopIsDeletedOnce)
{
    CConsoleWindow window;
    window.Toggle();
    ASSERT_TRUE(window.IsOpen());
    kest::CStaticSingleton<kest::ui::CDesktopWidget>::Delete();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.GetWindow(), nullptr);
    EXPECT_EQ(window.GetInput(), nullptr);
    window.HistoryBack();
    window.ExecuteInput();
    EXPECT_TRUE(window.GetHistory().empty());

    window.Toggle();
    ASSERT_TRUE(window.IsOpen());
    window.Toggle();
    EXPECT_FALSE(window.IsOpen());
    {
        CConsoleWindow open;
        open.Toggle();
        kest::CStaticSingleton<kest::ui::CDesktopWidget>::Delete();
    }
    // Both ways, each widget went once (the sanitizer build would report a
    // second deletion).
    EXPECT_TRUE(Desktop()->GetChildren().empty());
}

// Opening the console on a long log lays out the lines it shows, not the
// whole log; the newest line still ends at the bottom edge of the view,
// also when the lines in view wrap.
TEST_F(ConsoleWindowTest, OpeningOnALongLogLaysOutOnlyWhatItShows)
{
    // Surfaces with pixels, so that the view is drawn.
    kest_test::CBufferFactory factory;
    kest_test::CFactoryScope scope(&factory);
    kest::CLogListenerForConsole listener;
    kest::CLogListenerForConsole* const previous = kest::CLogListenerForConsole::GetInstance();
    kest::CLogListenerForConsole::SetInstance(&listener);
    const int lines = 200000;
    std::string wrapping;
    for (int i = 0; i < 30; ++i) wrapping += "wrapping ";
    for (int i = 0; i < lines; ++i)
        listener.Write((i % 7 == 0 ? wrapping : std::string("line ")) + std::to_string(i) + "\n", kest::LOG_NORMAL);
    ASSERT_EQ(listener.GetLineCount(), lines);
    Desktop();

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE(opening ? "opened again" : "opened");
        const long long before = listener.GetLinesLaidOut();
        CConsoleWindow window;
        window.Toggle();
        ASSERT_TRUE(window.IsOpen());
        kest::ui::CWidget* widget = window.GetWindow()->FindByName("Dev-tool: console");
        ASSERT_NE(widget, nullptr);
        kest::CLotsATextSprite* sprite = dynamic_cast<kest::CLotsATextSprite*>(widget->GetSprite().Get());
        ASSERT_NE(sprite, nullptr);
        sprite->Step();
        const long long laidOut = listener.GetLinesLaidOut() - before;
        // A view of 160 pixels holds a few dozen lines; each opening lays
        // those out a few times over at most.
        EXPECT_GT(laidOut, 0);
        EXPECT_LT(laidOut, 400);

        int x, y, w, h;
        sprite->GetView(x, y, w, h);
        const kest::CLogListenerForConsole::SLine last = listener.GetLine(lines - 1);
        EXPECT_TRUE(last.laidOut);
        EXPECT_EQ(last.y + last.height, y + h);
        const kest::CLogListenerForConsole::SLine wrapped = listener.GetLine(lines - 1 - (lines - 1) % 7);
        EXPECT_GT(wrapped.height, static_cast<kest::ui::CConsoleWidget*>(widget)->GetFont()->GetLineHeight());
        EXPECT_GT(wrapped.y + wrapped.height, y);
        // Nothing new: the next step draws nothing.
        EXPECT_FALSE(listener.Draw(nullptr, x, y, w, h, false));
        window.Toggle();
    }
    kest::CLogListenerForConsole::SetInstance(previous);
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
