// The assertion dialog: what it shows, what its buttons do, and the value
// boxes that change watched variables.
#include "kest/platform/dialogs/assertdialog.h"

#include "kest/platform/dialogs/dialogs.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

using namespace kest;

namespace {

// The log writes into the per-user folder: keep it in a fresh temporary one.
const kest_test::CTempHome* const gEnvironment = kest_test::TempHome();

using kest_test::CLogCapture;

// Answers the dialog layer with a button label (the queued ones first, then
// answer) and the queued texts, and keeps what it was shown.
class CAnswerDialog : public IDialogHandler
{
public:
    int Choose(const CChoiceBox& box) override
    {
        boxes.push_back(box);
        std::string label = answer;
        if (!answers.empty())
        {
            label = answers.front();
            answers.erase(answers.begin());
        }
        for (size_t i = 0; i < box.myButtons.size(); ++i)
            if (box.myButtons[i] == label) return static_cast<int>(i);
        return box.myNeutral;
    }
    // An empty queue cancels.
    bool EnterText(const CTextBox& box, std::string& text) override
    {
        textBoxes.push_back(box);
        if (texts.empty()) return false;
        text = texts.front();
        texts.erase(texts.begin());
        return true;
    }
    std::string answer = "Continue";
    std::vector<std::string> answers;
    std::vector<std::string> texts;
    std::vector<CChoiceBox> boxes;
    std::vector<CTextBox> textBoxes;
};

int gAborts = 0;
void CountAbort()
{
    ++gAborts;
}

class AssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myPreviousDialog = SetDialogHandler(&dialog);
        myPreviousAbort = SetAssertAbortHook(&CountAbort);
        SetAssertHandler(&ShowAssertDialog);
        SetAssertBan(false);
        gAborts = 0;
    }
    void TearDown() override
    {
        SetDialogHandler(myPreviousDialog);
        SetAssertAbortHook(myPreviousAbort);
        SetAssertHandler(&ShowAssertDialog);
        SetAssertBan(false);
    }

    // One failure at file "table.cpp" and the given line.
    void Fail(int line)
    {
        int value = line;
        AssertFailed("value == 0", "table.cpp", line).Watch("value", value);
    }

    CAnswerDialog dialog;
    CLogCapture log;

private:
    IDialogHandler* myPreviousDialog = nullptr;
    AssertAbortHook myPreviousAbort = nullptr;
};

TEST_F(AssertTest, DialogShowsReportAndValues)
{
    int count = -3;
    const float scale = 0.5f;
    AssertFailed("count > 0 && a < b", "game.cpp", 20).Watch("count", count).Watch("scale", scale);

    ASSERT_EQ(dialog.boxes.size(), 1u);
    const CChoiceBox& box = dialog.boxes[0];
    EXPECT_EQ(box.myTitle, "CAssert error");
    // A "Change" for the watch that is not constant, and the description's.
    const std::vector<std::string> buttons = {"Continue", "Debug",        "Abort",
                                              "Ignore",   "Ignore All",   "Send mail",
                                              "Change count", "Change description"};
    EXPECT_EQ(box.myButtons, buttons);
    EXPECT_EQ(box.myButtons[box.myNeutral], "Continue");
    EXPECT_EQ(box.myMessage,
              "[ERROR] Assertion failed in file: game.cpp at line: 20\n\n"
              "Expression: 'count > 0 && a < b'\n\n"
              "int count = -3\n"
              "const float scale = 0.5\n"
              "\nDescription: Write a little description on what happened and then press the mail button\n");
}

// "Change" asks for the value in a box that starts with it, sets the
// variable and shows the dialog again with the new value; a cancelled box
// changes nothing; the description box keeps what was written. The dialog
// ends only with one of the six buttons.
TEST_F(AssertTest, ChangeButtonsAskForTheValueAndShowTheDialogAgain)
{
    int count = -3;
    const float scale = 0.5f;
    std::string name = "ball";
    dialog.answers = {"Change count", "Change name", "Change count", "Change description", "Ignore"};
    dialog.texts = {"42", "star"};
    AssertFailed("count > 0", "game.cpp", 30).Watch("count", count).Watch("scale", scale).Watch("name", name);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(name, "star");
    EXPECT_EQ(scale, 0.5f);

    ASSERT_EQ(dialog.boxes.size(), 5u);
    EXPECT_NE(dialog.boxes[1].myMessage.find("int count = 42\n"), std::string::npos);
    EXPECT_NE(dialog.boxes[2].myMessage.find(" name = star\n"), std::string::npos);
    ASSERT_EQ(dialog.textBoxes.size(), 4u);
    EXPECT_EQ(dialog.textBoxes[0].myMessage, "int count =");
    EXPECT_EQ(dialog.textBoxes[0].myText, "-3");
    EXPECT_EQ(dialog.textBoxes[1].myText, "ball");
    // Cancelled: the value stays, the next box starts with it.
    EXPECT_EQ(dialog.textBoxes[2].myText, "42");
    EXPECT_EQ(dialog.textBoxes[3].myText, CAssertDialog::DESCRIPTION);
    for (const CChoiceBox& box : dialog.boxes)
        EXPECT_EQ(std::count(box.myButtons.begin(), box.myButtons.end(), "Change scale"), 0);
    // "Ignore" closed it.
    Fail(30);
    EXPECT_EQ(dialog.boxes.size(), 6u);
    AssertFailed("count > 0", "game.cpp", 30).Watch("count", count);
    EXPECT_EQ(dialog.boxes.size(), 6u);
}

// A handler that only ever answers "Change" does not hold the program.
TEST_F(AssertTest, EndlessChangesEndAsContinue)
{
    int count = 1;
    dialog.answer = "Change count";
    AssertFailed("count == 0", "game.cpp", 50).Watch("count", count);
    EXPECT_EQ(dialog.boxes.size(), static_cast<size_t>(CAssertDialog::MAX_ROUNDS));
    EXPECT_TRUE(log.Has("CAssertDialog::Run() - no end to the changes, continuing"));
    EXPECT_TRUE(log.Has("Handled"));
}

TEST_F(AssertTest, ButtonsDecideWhatHappensNext)
{
    struct Case
    {
        const char* answer;
        int aborts;
        bool sameLineAsksAgain;
        bool otherLineAsks;
        const char* logged;
    };
    const Case cases[] = {
        {"Continue", 0, true, true, nullptr},
        {"Debug", 0, true, true, "CAssertDialog::OnButton() - no debugger attached, continuing"},
        {"Abort", 1, true, true, nullptr},
        {"Send mail", 0, true, true, "CAssertDialog::OnButton() - sending mail is not available"},
        {"Ignore", 0, false, true, nullptr},
        {"Ignore All", 0, false, false, nullptr},
    };
    int line = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        SetAssertBan(false);
        gAborts = 0;
        line += 10;
        log.Clear();
        dialog.boxes.clear();
        dialog.answer = c.answer;

        Fail(line);
        ASSERT_EQ(dialog.boxes.size(), 1u);
        EXPECT_EQ(gAborts, c.aborts);
        EXPECT_TRUE(log.Has("Handled"));
        if (c.logged)
        {
            EXPECT_TRUE(log.Has(c.logged));
        }

        dialog.answer = "Continue";
        Fail(line);
        EXPECT_EQ(dialog.boxes.size(), c.sameLineAsksAgain ? 2u : 1u);
        const size_t before = dialog.boxes.size();
        Fail(line + 1);
        EXPECT_EQ(dialog.boxes.size(), before + (c.otherLineAsks ? 1u : 0u));
    }
    EXPECT_TRUE(IsAssertBanned());
}

TEST_F(AssertTest, BanKeepsTheDialogClosedButNotTheLog)
{
    SetAssertBan(true);
    Fail(300);
    EXPECT_TRUE(dialog.boxes.empty());
    EXPECT_TRUE(log.Has("[ERROR] Assertion failed in file: table.cpp at line: 300"));
    EXPECT_TRUE(log.Has("Values: value = 300"));
    EXPECT_TRUE(log.Has("Handled"));

    SetAssertBan(false);
    Fail(300);
    EXPECT_EQ(dialog.boxes.size(), 1u);
}

// The value boxes and "Change" buttons of the watches.
std::vector<std::string> gShown;
void ChangingHandler(CAssertRecord* record)
{
    CAssertDialog dialog(record);
    gShown = {dialog.ChangeValue(0, "42"),        // value box of watch 0
              dialog.ChangeValue(1, " 43xyz"),    // its "Change" button
              dialog.ChangeValue(0, "oops"),      // not a number: unchanged
              dialog.ChangeValue(3, "7"),         // constant: unchanged
              dialog.ChangeValue(4, std::string(300, 'x')),
              dialog.ChangeValue(6, "no such watch"),
              dialog.ChangeValue(-1, "negative")};
    EXPECT_FALSE(dialog.OnButton(7));
}

TEST_F(AssertTest, ChangeSetsTheVariableAndShowsItsValue)
{
    SetAssertHandler(&ChangingHandler);
    int count = 1;
    const int limit = 10;
    std::string text;
    AssertFailed("count == 0", "game.cpp", 40).Watch("count", count).Watch("limit", limit).Watch("text", text);

    EXPECT_EQ(count, 43);
    EXPECT_EQ(text, std::string(255, 'x'));
    const std::vector<std::string> shown = {"42", "43", "43", "10", std::string(255, 'x'),
                                            "no such watch", "negative"};
    EXPECT_EQ(gShown, shown);
}

TEST(AssertDeathTest, AbortEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CAnswerDialog dialog;
            dialog.answer = "Abort";
            SetDialogHandler(&dialog);
            SetAssertAbortHook(nullptr);
            SetAssertHandler(&ShowAssertDialog);
            int value = 1;
            AssertFailed("value == 0", "abort.cpp", 1).Watch("value", value);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace
