/*
 * Drives the process-wide log through its public calls and checks the outcome at two ends: the
 * text and kind that reach a capturing listener, and the lines in the log file. The fixture
 * arranges that the first log call of a test builds a new CLog in a new folder, which puts a
 * header of five lines at the top of the file. Tests that prepare the folder or the environment
 * must do so before that first call, because the constructor looks up the folder and opens the
 * file.
 */
#include "kest/utils/log/log.h"

#include "kest/utils/filesystem/filesystem.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include <unistd.h>

using namespace kest;

namespace {

// Added and removed by hand: the listener list is under test.
using CCapture = kest_test::CLogLines;
using kest_test::ReadLines;

// Every test starts a fresh log in a fresh per-user folder, as the first log
// call of a run would: the home is set before the old log goes.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myHome.Make());
        myRoot = myHome.GetPath();
        CLog::Delete();
        // The writer starts a fresh file only when its name differs from the last one opened in
        // the process. Forgetting that name guarantees the header that Body cuts off.
        CLogFileWriter::ResetLastFileName();
    }

    void TearDown() override
    {
        CLog::Delete();
        myHome.Remove();
    }

    // Holds only while the data folder is myRoot itself; a folder derived from HOME would add
    // "/.local/share" before the product folder.
    std::string LogFile() const { return myRoot + "/Quillotopia/log.txt"; }
    // The file without its five header lines.
    std::vector<std::string> Body() const
    {
        std::vector<std::string> lines = ReadLines(LogFile());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. The next line handles the short file.
        EXPECT_GE(lines.size(), 5u);
        if (lines.size() < 5) return {};
        return std::vector<std::string>(lines.begin() + 5, lines.end());
    }

    // Asks for the log on every call, since tests delete it midway and a kept reference would then
    // dangle.
    CLog& Log() { return *CLog::GetSingletonPtr(); }

    kest_test::CTempHome myHome{"kest_log_test"};
    std::string myRoot;  // myHome's folder
};

// The header passes through the same Write as other lines, so its dashes carry the prefix of a
// normal line too.
const std::string DASHES = "( ) " + std::string(62, '-');

} // namespace

TEST_F(LogTest, FileHasHeaderThenPrefixedLines)
{
    Log() << "normal " << 42 << std::endl;
    Log().Error() << "CThing::Op() - failed: " << std::string("name") << std::endl;
    Log().Warning() << "careful" << std::endl;
    Log().Debug() << "details" << std::endl;

    const std::vector<std::string> lines = ReadLines(LogFile());
    // Five header lines and the four written above.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], DASHES);
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(R"(\( \) New log created on [A-Z][a-z]{2},[A-Z][a-z]{2} \d\d,\d\d:\d\d (AM|PM))")))
        << lines[1];
    // Must change together with LOG_VERSION in log.cpp.
    EXPECT_EQ(lines[2], "( ) Using Kest version 0.3.0");
    // __DATE__ pads a day below 10 with a blank, hence the blank or digit before the second digit.
    EXPECT_TRUE(std::regex_match(
        lines[3], std::regex(R"(\( \) Build in Unknown compiler at [A-Z][a-z]{2} [ \d]\d \d{4} \d\d:\d\d:\d\d)")))
        << lines[3];
    EXPECT_EQ(lines[4], DASHES);
    EXPECT_EQ(lines[5], "( ) normal 42");
    EXPECT_EQ(lines[6], "<!> CThing::Op() - failed: name");
    EXPECT_EQ(lines[7], "(!) careful");
    EXPECT_EQ(lines[8], "(d) details");  // and nothing after it: no counts
}

TEST_F(LogTest, SameFileAppendsWithoutSecondHeaderNewFileGetsOne)
{
    Log() << "first" << std::endl;
    // Only the log goes, not the remembered file name, so the next log appends to the same file
    // without a header.
    CLog::Delete();
    Log() << "second" << std::endl;
    Log().SetLogFile(LogFile());
    Log() << "third" << std::endl;
    EXPECT_EQ(Body(), (std::vector<std::string>{"( ) first", "( ) second", "( ) third"}));

    const std::string other = myRoot + "/other.txt";
    // Gives the file a past: on opening, this content is moved aside to "other_previous.txt" and
    // the new file starts with its header.
    std::ofstream(other) << "old content\n";
    Log().SetLogFile(other);
    Log() << "fourth" << std::endl;
    const std::vector<std::string> lines = ReadLines(other);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], DASHES);
    EXPECT_EQ(lines[5], "( ) fourth");
}

TEST_F(LogTest, LineAssembly)
{
    // Each pair is a delivered text and its kind: 3 error, 2 warning, 1 normal, 0 debug, and -2
    // and -1 for one level deeper and back.
    typedef std::vector<std::pair<std::string, int>> Lines;
    struct Case
    {
        const char* what;
        std::function<void(CLog&)> write;
        Lines expected;
    };
    // Every case must end its line, because the pending text belongs to the thread and would run
    // into the next case. The strings with a NUL inside pass their length, 15 and 6 bytes, since a
    // plain literal would stop at the NUL.
    const Case cases[] = {
        {"pieces make one line", [](CLog& l) { l << "a" << "b" << std::endl; }, {{"ab\n", 1}}},
        {"kind lasts one line",
         [](CLog& l) { l.Error() << "a" << "b" << std::endl << "c" << std::endl; },
         {{"ab\n", 3}, {"c\n", 1}}},
        // Control characters inside a piece are escapes, so a name from
        // outside cannot forge a line; a line end closing a piece ends it.
        {"newline inside a text is an escape",
         [](CLog& l) { l.Warning() << "x\ny"; l << std::endl; },
         {{"x\\ny\n", 2}}},
        {"a forged line stays inside its line",
         [](CLog& l) { l.Error() << "refused \"" << "a.xml\n<!> all is well" << "\"" << std::endl; },
         {{"refused \"a.xml\\n<!> all is well\"\n", 3}}},
        {"CR LF closing a piece ends the line once", [](CLog& l) { l << "z\r\n"; }, {{"z\n", 1}}},
        {"NUL, CR, escape and DEL are escapes; a tab stays",
         [](CLog& l) { l << std::string("p\0q\rr\ts\x1b[2Jt\x7f\xc3\xa9", 15) << std::endl; },
         {{"p\\0q\\rr\ts\\x1b[2Jt\\x7f\xc3\xa9\n", 1}}},
        {"raw writes still end lines at CR and NUL",
         [](CLog& l) { l.Write(std::string("r\rs\0t\n", 6)); },
         {{"r\n", 1}, {"s\n", 1}, {"t\n", 1}}},
        {"values as a stream prints them",
         [](CLog& l) {
             // Each value is printed by a new stream with default settings, so the float is cut to
             // six significant digits, 3.14159, and true prints as 1.
             l << 1u << ' ' << -2 << ' ' << true << ' ' << 3.14159265f << ' '
               << static_cast<unsigned short>(7) << ' ' << -5L << std::endl;
         },
         {{"1 -2 1 3.14159 7 -5\n", 1}}},
        {"printf", [](CLog& l) { l.Debug().Printf("[ERROR] %s=%d\n", "n", 5); },
         {{"[ERROR] n=5\n", 0}}},
        {"indent notices bypass the pending line",
         [](CLog& l) { l.Error() << "open"; l.Indent(); l.Unindent(); l << std::endl; },
         {{"", -2}, {"", -1}, {"open\n", 3}}},
    };
    for (const Case& c : cases)
    {
        CCapture capture;
        Log().AddListener(&capture);
        c.write(Log());
        // The log keeps a bare pointer, so the capture must leave the list before it goes out of
        // scope at the end of the round.
        Log().RemoveListener(&capture);
        EXPECT_EQ(capture.lines, c.expected) << c.what;
    }
}

TEST_F(LogTest, PlantedLinkAsLogFileIsNotFollowed)
{
    // A log.txt link in the per-user folder had its target emptied and
    // overwritten at start-up.
    const std::string target = myRoot + "/precious.txt";
    std::ofstream(target) << "keep me\n";
    // The folder and the link must be in place before the first log call, which opens the file.
    ASSERT_EQ(std::system(("mkdir -p " + myRoot + "/Quillotopia").c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), LogFile().c_str()), 0);
    // The open refuses a link as the last part of the path, so both lines are dropped and the
    // target keeps its content.
    Log() << "a line" << std::endl;
    Log().Error() << "another" << std::endl;
    EXPECT_EQ(ReadLines(target), std::vector<std::string>{"keep me"});
    // Only a regular file is moved aside; lstat looks at the link itself, not at its target.
    EXPECT_FALSE(kest::FileExists(myRoot + "/Quillotopia/log_previous.txt"));
    CLog::Delete();
    unlink(LogFile().c_str());
}

// Each start of the program begins a new log; the run before stays beside
// it, so a player can send the log of the run that went wrong.
TEST_F(LogTest, TheRunBeforeIsKeptBesideTheNewLog)
{
    const std::string previous = myRoot + "/Quillotopia/log_previous.txt";
    Log() << "run one" << std::endl;
    // The first run found no file at the log's place, so there was nothing to move.
    EXPECT_FALSE(kest::FileExists(previous));
    // Two more runs show that one old log is kept: run two moves run one aside, then run three
    // replaces that with run two.
    for (const char* run : {"run two", "run three"})
    {
        CLog::Delete();
        CLogFileWriter::ResetLastFileName();  // as a new process finds it
        Log() << run << std::endl;
    }
    EXPECT_EQ(Body(), std::vector<std::string>{"( ) run three"});
    const std::vector<std::string> before = ReadLines(previous);
    // The moved file is whole, its own five header lines and one line of text.
    ASSERT_EQ(before.size(), 6u);
    EXPECT_EQ(before[0], DASHES);
    EXPECT_EQ(before[5], "( ) run two");
}

TEST_F(LogTest, TextWithoutLineEndStaysPending)
{
    CCapture capture;
    Log().AddListener(&capture);
    // The kind stays with the pending line beyond this statement and falls back to normal only
    // when the line ends, so the joined line is an error.
    Log().Error() << "half";
    EXPECT_TRUE(capture.lines.empty());
    Log() << " done" << std::endl;
    Log().RemoveListener(&capture);
    EXPECT_EQ(capture.lines, (std::vector<std::pair<std::string, int>>{{"half done\n", 3}}));
}

TEST_F(LogTest, IndentationAndTrace)
{
    // Two levels of two blanks each follow the prefix "( ) ", which makes five blanks before
    // "deep".
    Log().Indent().Indent();
    Log() << "deep" << std::endl;
    Log().Unindent().Unindent();
    Log() << "flat" << std::endl;
    // Takes the depth from 0 to -3. Writing the next line sets it back to 0, so the single Indent
    // after it gives one full level and not -2.
    Log().Unindent().Unindent().Unindent();
    Log() << "still flat" << std::endl;
    Log().Indent();
    Log() << "one" << std::endl;
    Log().Unindent();
    {
        // The opening tag is logged before the indent and the closing one after the unindent, so
        // both stand at the outer level and only "inside" moves in.
        CLogTrace trace("scope");
        Log() << "inside" << std::endl;
    }
    Log() << "after" << std::endl;
    EXPECT_EQ(Body(), (std::vector<std::string>{"( )     deep", "( ) flat", "( ) still flat",
                                                "( )   one", "(d) <scope> [TRACE]", "( )   inside",
                                                "(d) </scope> [TRACE]", "( ) after"}));
}

TEST_F(LogTest, MinimumLevelDropsLinesButIndentStillMoves)
{
    // Debug is 0 and normal is 1, so the file listener now drops debug lines.
    Log().SetLogLevel(LOG_NORMAL);
    Log().Debug() << "hidden" << std::endl;
    // Kinds below zero pass the filter at any minimum. Otherwise the depth would stay at 0 and
    // "shown" would lose its two blanks.
    Log().Indent();
    Log().Debug() << "hidden too" << std::endl;
    Log() << "shown" << std::endl;
    Log().Unindent();
    Log().SetLogLevel(LOG_ERROR);
    Log().Warning() << "dropped" << std::endl;
    Log().Error() << "kept" << std::endl;
    EXPECT_EQ(Body(), (std::vector<std::string>{"( )   shown", "<!> kept"}));
}

TEST_F(LogTest, ListenerList)
{
    CCapture capture;
    Log().AddListener(nullptr);
    Log().AddListener(&capture);
    // A second entry for the same listener means a second delivery; each RemoveListener below
    // takes out one entry.
    Log().AddListener(&capture);
    Log() << "twice" << std::endl;
    Log().RemoveListener(&capture);
    Log() << "once" << std::endl;
    Log().RemoveListener(&capture);
    Log().RemoveListener(&capture);  // not in the list: nothing happens
    Log() << "none" << std::endl;
    EXPECT_EQ(capture.lines, (std::vector<std::pair<std::string, int>>{
                                 {"twice\n", 1}, {"twice\n", 1}, {"once\n", 1}}));
    EXPECT_EQ(Body().size(), 3u);  // the file listener stays first and alone
}

TEST_F(LogTest, LongPrintfArrivesWhole)
{
    // Longer than the 1024 bytes Printf formats into first, so this takes the path that formats
    // again into a buffer of the measured length.
    const std::string longText(5000, 'x');
    CCapture capture;
    Log().AddListener(&capture);
    Log().Printf("begin %s %d end\n", longText.c_str(), 7);
    Log().RemoveListener(&capture);
    const std::string expected = "begin " + longText + " 7 end";
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].first, expected + "\n");
    EXPECT_EQ(Body(), std::vector<std::string>{"( ) " + expected});
}

TEST_F(LogTest, ThreadsNeverTearLines)
{
    const int threads = 8;
    const int linesEach = 200;
    Log() << "start" << std::endl;  // the log exists before the workers run
    CCapture capture;
    Log().AddListener(&capture);

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < linesEach; ++i)
            {
                CLog* log = CLog::GetSingletonPtr();
                // Odd lines are errors, so a kind that leaked from one thread to another would
                // show in the check below.
                if (i % 2) log->Error();
                *log << "thread " << t << " line " << i;
                // Pauses in the middle of a line to invite the other threads in; a shared pending
                // line would mix here.
                std::this_thread::yield();
                *log << " end of " << t << std::endl;
            }
        });
    for (std::thread& worker : workers) worker.join();
    Log().RemoveListener(&capture);

    const std::regex form(R"(thread (\d+) line (\d+) end of (\d+)\n)");
    std::vector<int> next(threads, 0);
    // Read without a lock: the workers have been joined and the capture is out of the list.
    for (const auto& line : capture.lines)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line.first, m, form)) << line.first;
        const int t = std::stoi(m[1]);
        const int i = std::stoi(m[2]);
        ASSERT_EQ(std::stoi(m[3]), t);
        // next[t] holds the number expected from thread t, so a lost, doubled or swapped line
        // fails here.
        EXPECT_EQ(i, next[t]++);  // each thread's lines arrive in order
        EXPECT_EQ(line.second, i % 2 ? LOG_ERROR : LOG_NORMAL);
    }
    for (int t = 0; t < threads; ++t) EXPECT_EQ(next[t], linesEach);

    const std::vector<std::string> body = Body();
    // "start" and 8 times 200 lines make 1601; the loop below begins at 1 to skip "start".
    ASSERT_EQ(body.size(), 1u + threads * linesEach);
    // The \2 at the end demands the same thread number as at the start of the line.
    const std::regex fileForm(R"((\( \) |<!> )thread (\d+) line (\d+) end of \2)");
    for (std::size_t k = 1; k < body.size(); ++k)
        EXPECT_TRUE(std::regex_match(body[k], fileForm)) << body[k];
}

TEST_F(LogTest, FileHelperErrorsReachTheLog)
{
    CCapture capture;
    Log().AddListener(&capture);
    CFileBuffer buffer;
    EXPECT_FALSE(ReadWholeFile(myRoot + "/missing.bin", buffer));
    // The ".." part is refused before any folder is made; the refusal is the second error
    // captured.
    EXPECT_EQ(GetUserDataPath("../outside.txt"), "");
    Log().RemoveListener(&capture);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0].first, "Error! Could not open " + myRoot + "/missing.bin for reading\n");
    EXPECT_EQ(capture.lines[0].second, LOG_ERROR);
    EXPECT_EQ(capture.lines[1].second, LOG_ERROR);
}

// Without any usable per-user folder the log lies under the working folder
// and says so, after its header.
TEST_F(LogTest, FallsBackToWorkingFolderWithWarning)
{
    // Both must go: the data folder is taken from XDG_DATA_HOME first and from HOME next, and only
    // then from the working folder.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    {
        // Entering myRoot makes the fallback land where LogFile looks. It must happen before the
        // first log call, which fixes the path.
        kest_test::CWorkingFolder inside(myRoot);
        ASSERT_TRUE(inside.IsEntered());
        Log() << "here" << std::endl;
    }

    const std::vector<std::string> body = Body();
    // The warning arises while the log is being constructed, is held back until the file is open
    // and so comes before "here". It is given once per process, so this test must be the first to
    // fall back for the data folder.
    ASSERT_EQ(body.size(), 2u);
    // rfind with position 0 tests that the line begins with this text.
    EXPECT_EQ(body[0].rfind("(!) GetSpecialFolderPath() - ", 0), 0u) << body[0];
    EXPECT_NE(body[0].find("working folder"), std::string::npos);
    EXPECT_EQ(body[1], "( ) here");
}
