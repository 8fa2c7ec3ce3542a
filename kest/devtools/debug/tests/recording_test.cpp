/*
 * Checks that mouse input written to a text file can be replayed with the same seed, positions and
 * times. The recorder tests push events into the singleton event bridge and compare the file's
 * bytes; the playback tests go the other way, from a file written by hand, through the player's
 * Update, to a listener on that bridge. Time is the shared state: recording stamps events from a
 * fake global clock, while a player drives the global clock itself from a real time that the test
 * steps.
 */
#include "kest/devtools/debug/recording.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/random/random.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

using kest::CPlaybackMouse;
using kest_test::CFakeClock;

// Records what the event bridge hands out, with the global time of each.
class CMouseLog : public kest::IMouseListener
{
public:
    // The bridge is a singleton that outlives this object, so the destructor has to take the
    // listener off again.
    CMouseLog() { kest::CEventBridge::GetSingletonPtr()->AddMouseListener(this); }
    ~CMouseLog() override { kest::CEventBridge::GetSingletonPtr()->RemoveMouseListener(this); }
    void OnMouseMove(int x, int y) override { Add("mm", x, y); }
    // Buttons get a 0 as second number, so a press at 100 reads "100 md 1 0" here but "100 md 1"
    // in a recording.
    void OnMouseButtonDown(int button) override { Add("md", button, 0); }
    void OnMouseButtonUp(int button) override { Add("mu", button, 0); }

    std::vector<std::string> events;

private:
    void Add(const char* kind, int a, int b)
    {
        std::ostringstream line;
        line << kest::GetGlobalTime() << ' ' << kind << ' ' << a << ' ' << b;
        events.push_back(line.str());
    }
};

// The real time the player reads, stepped by the test.
class CRealTime : public kest::IGlobalTimerImpl
{
public:
    // Holds a pointer, not a value, so the test can move time on after the player has been given
    // the timer.
    explicit CRealTime(unsigned* now) : myNow(now) {}
    unsigned GetTime() override { return *myNow; }

private:
    unsigned* myNow;
};

std::string ReadAll(const std::string& path)
{
    // Binary, so carriage returns stay visible to the comparison; a file that can't be opened
    // reads as an empty string.
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    // Closed, and so flushed, on return: a player made on the next line finds the whole text.
    std::ofstream file(path.c_str(), std::ios::binary);
    file << text;
}

class RecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myFolder.Make());
        CFakeClock::Install(0);
    }
    // Puts the fake clock back, since a player leaves the global time reading a variable local to
    // the finished test.
    void TearDown() override { CFakeClock::Install(0); }


    std::string Path(const std::string& name) const { return myFolder.GetPath() + "/" + name; }

    kest_test::CTempFolder myFolder;
};

TEST_F(RecordingTest, RecorderWritesSeedThenEventsAtGlobalTimeAndSeedsTheGenerator)
{
    const std::string file = Path("rec.txt");
    CFakeClock::Now() = 20000;
    {
        kest::CRecordMouse recorder(file, -12345);
        // The first draw after construction must equal the first draw after seeding by hand, which
        // shows that the constructor seeded the generator.
        const double first = kest::RandomUnit();
        kest::SetRandomSeed(-12345);
        EXPECT_EQ(kest::RandomUnit(), first);

        kest::CEventBridge* bridge = kest::CEventBridge::GetSingletonPtr();
        CFakeClock::Now() = 20010;
        bridge->MouseMove(512, 384, 3, 4);
        CFakeClock::Now() = 20020;
        bridge->MouseButtonDown(kest::MOUSE_BUTTON_LEFT);
        CFakeClock::Now() = 20030;
        bridge->MouseButtonUp(kest::MOUSE_BUTTON_RIGHT);
        // Same clock reading as the release before it, and a negative x: both are written as they
        // are, in order of arrival.
        bridge->MouseMove(-5, 7, 0, 0);
        // On disk at once, before the recorder goes.
        EXPECT_EQ(ReadAll(file), "-12345\n20010 mm 512 384\n20020 md 1\n20030 mu 4\n20030 mm -5 7\n");
    }
    // Gone from the bridge: nothing more is written.
    kest::CEventBridge::GetSingletonPtr()->MouseButtonDown(1);
    EXPECT_EQ(ReadAll(file), "-12345\n20010 mm 512 384\n20020 md 1\n20030 mu 4\n20030 mm -5 7\n");
}

TEST_F(RecordingTest, CalendarSeedIsASignedNumberOnTheFirstLine)
{
    const std::string file = Path("seed.txt");
    kest::CRecordMouse recorder(file);
    std::ostringstream expected;
    expected << recorder.GetSeed() << "\n";
    EXPECT_EQ(ReadAll(file), expected.str());
}

TEST(RecordingParse, LinesOfARecording)
{
    struct SCase
    {
        const char* line;
        bool parsed;
        unsigned time;
        int kind, x, y;
        unsigned button;
    };
    // A time has to be an unsigned number that fits: -5 and 99999999999 are refused. A move takes
    // both coordinates or neither, so "5 mm 9" leaves x at 0, not 9.
    const SCase cases[] = {
        {"15250 mm 320 240", true, 15250, CPlaybackMouse::KIND_MOVE, 320, 240, 0},
        {"15250 mm 320 240\r", true, 15250, CPlaybackMouse::KIND_MOVE, 320, 240, 0},
        {"7 mm -3 -4\r\n", true, 7, CPlaybackMouse::KIND_MOVE, -3, -4, 0},
        {"100  md   1", true, 100, CPlaybackMouse::KIND_DOWN, 0, 0, 1},
        {"90 mu 4\r", true, 90, CPlaybackMouse::KIND_UP, 0, 0, 4},
        {"5 mm", true, 5, CPlaybackMouse::KIND_MOVE, 0, 0, 0},  // missing numbers stay 0
        {"5 mm 9", true, 5, CPlaybackMouse::KIND_MOVE, 0, 0, 0},
        {"5 md", true, 5, CPlaybackMouse::KIND_DOWN, 0, 0, 0},
        {"5 mx 1 2", false, 0, 0, 0, 0, 0},
        {"x mm 1 2", false, 0, 0, 0, 0, 0},
        {"-5 mm 1 2", false, 0, 0, 0, 0, 0},
        {"99999999999 mm 1 2", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
        {"\r", false, 0, 0, 0, 0, 0},
        {"12", false, 0, 0, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        CPlaybackMouse::CPlayback event;
        ASSERT_EQ(CPlaybackMouse::ParseLine(c.line, event), c.parsed) << c.line;
        if (!c.parsed) continue;
        EXPECT_EQ(event.time, c.time) << c.line;
        EXPECT_EQ(event.kind, c.kind) << c.line;
        EXPECT_EQ(event.x, c.x) << c.line;
        EXPECT_EQ(event.y, c.y) << c.line;
        EXPECT_EQ(event.button, c.button) << c.line;
    }
}

TEST_F(RecordingTest, PlaybackReplaysAtRecordedTimesAndHoldsTheClockAtEachEvent)
{
    const std::string file = Path("play.txt");
    // Out of order: the release at 90 comes right after the press at 100.
    WriteAll(file, "42\r\n100 md 1\r\n90 mu 1\r\nbogus line\n250 mm 10 20\n");
    // Declared before the player because the timer goes on reading it after the player is gone, as
    // the last check does.
    unsigned real = 0;
    CMouseLog seen;
    kest_test::CLogCapture log;
    {
        CPlaybackMouse player(file, new CRealTime(&real));
        EXPECT_EQ(player.GetSeed(), 42);
        EXPECT_EQ(player.GetEventCount(), 3u);
        EXPECT_EQ(kest::GetGlobalTime(), 0u);

        real = 50;
        player.Update();
        EXPECT_TRUE(seen.events.empty());
        EXPECT_EQ(kest::GetGlobalTime(), 50u);

        // A slow frame: real time is far past the press; the clock stops at it.
        real = 400;
        player.Update();
        EXPECT_TRUE(seen.events.empty());
        EXPECT_EQ(kest::GetGlobalTime(), 100u);

        // The press held at 100 goes out now, and the release with it, as its 90 is already past;
        // it is seen at 100, not 90. Then the clock runs on towards 400 and stops at the move's
        // 250.
        player.Update();
        ASSERT_EQ(seen.events.size(), 2u);
        EXPECT_EQ(seen.events[0], "100 md 1 0");
        EXPECT_EQ(seen.events[1], "100 mu 1 0");
        EXPECT_EQ(kest::GetGlobalTime(), 250u);

        player.Update();
        ASSERT_EQ(seen.events.size(), 3u);
        EXPECT_EQ(seen.events[2], "250 mm 10 20");
        // One error for the single move; the button events log none.
        EXPECT_EQ(log.Count("HelperPlayback doesn't work properly with delta", kest::LOG_ERROR), 1);
        // Past the last event the clock follows real time.
        EXPECT_EQ(kest::GetGlobalTime(), 400u);
        real = 500;
        player.Update();
        EXPECT_EQ(kest::GetGlobalTime(), 500u);
    }
    // The player gone, real time is the global time again: it moves on.
    real = 900;
    EXPECT_EQ(kest::GetGlobalTime(), 900u);
}

TEST_F(RecordingTest, SamePlaybackTwiceGivesTheSameSeedAndTimes)
{
    const std::string file = Path("twice.txt");
    WriteAll(file, "777\n30 md 1\n60 mu 1\n");
    std::vector<std::vector<std::string>> runs;
    std::vector<double> draws;
    unsigned real = 0;  // outlives the players: the last one hands it on
    for (int run = 0; run < 2; ++run)
    {
        CMouseLog seen;
        CPlaybackMouse player(file, new CRealTime(&real));
        draws.push_back(kest::RandomUnit());
        // Steps of 7 miss both event times, so the stamps prove the hold: at 35 the clock stops at
        // 30, and at 42 the press goes out, still stamped 30.
        for (real = 0; real <= 100; real += 7) player.Update();
        runs.push_back(seen.events);
    }
    EXPECT_EQ(draws[0], draws[1]);
    EXPECT_EQ(runs[0], runs[1]);
    ASSERT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[0][0], "30 md 1 0");
}

TEST_F(RecordingTest, MissingOrEmptyFileReplaysNothingAndTimeFollowsRealTime)
{
    const std::string empty = Path("empty.txt");
    WriteAll(empty, "");
    unsigned real = 0;
    for (const std::string& file : {Path("missing.txt"), empty, std::string()})
    {
        real = 0;
        CMouseLog seen;
        CPlaybackMouse player(file, new CRealTime(&real));
        // No first line, no seed; no event is waiting either, so one update takes the clock
        // straight from 0 to 123.
        EXPECT_FALSE(player.HasSeed());
        real = 123;
        player.Update();
        EXPECT_EQ(kest::GetGlobalTime(), 123u) << file;
        EXPECT_TRUE(seen.events.empty());
    }
}

} // namespace
