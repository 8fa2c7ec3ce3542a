#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/play/playback/playbackrecorder.h"

#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/world/model/levelmetadata.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/core/physicstask.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace quillo;
using kest_test::ReadLines;
using kest_test::ReadText;
using kest_test::WriteText;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

CMousePath Stroke(float x0, float y0, float x1, float y1)
{
    CMousePath path;
    for (int i = 0; i <= 10; ++i)
        path.AddPoint(CVector2<float>(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10));
    path.SimplifiedPathPoints = path.PathPoints;
    return path;
}

class PlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myLevel = theHome->GetPath() + "/level.xml";
        WriteText(myLevel, "<Level version=\"1.8.0\">\n  <LevelData>\n    <LevelDesc>a &lt;/LevelData&gt; b</LevelDesc>\n"
                           "  </LevelData>\n</Level>\n");
        std::filesystem::remove_all(kest::GetDocumentsPath("My Solutions/"));
    }

    // Two strokes at frames 10 and 50 and a ball click at 60.
    void Record(CPlaybackRecorder& recorder)
    {
        recorder.SetFileName(myLevel);
        for (int frame = 1; frame <= 60; ++frame) {
            recorder.Tick();
            if (frame == 10) recorder.OnMousePath(Stroke(100, 100, 300, 100), kest::CColor<unsigned char>(255, 0, 0, 255));
            if (frame == 50) recorder.OnMousePath(Stroke(400, 500, 600, 550), kest::CColor<unsigned char>(0, 0, 0, 0));
            if (frame == 60) recorder.OnLeftClick(CVector2<int>(512, 384));
        }
    }

    kest_test::CLogCapture myLog;
    std::string myLevel;
};

TEST_F(PlaybackTest, RawRecordingLines)
{
    CPlaybackRecorder recorder;
    Record(recorder);
    recorder.OnRightClick(CVector2<int>(7, 8));
    const std::vector<std::string> lines = ReadLines(recorder.GetRecordingPath());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], myLevel);
    EXPECT_EQ(lines[1], "2|10|0|0|" + kest::GetUserDataPath("data/recordings/temp/mouse_path_1.xml") + "|ff0000ff");
    // Alpha 0: no colour field.
    EXPECT_EQ(lines[2], "2|50|0|0|" + kest::GetUserDataPath("data/recordings/temp/mouse_path_2.xml"));
    EXPECT_EQ(lines[3], "4|60|512|384|");
    EXPECT_EQ(lines[4], "1|60|7|8|");

    // A level load: the reload is written, then the file starts again.
    recorder.Reset();
    EXPECT_EQ(recorder.GetFrame(), 0u);
    EXPECT_EQ(ReadLines(recorder.GetRecordingPath()), std::vector<std::string>{myLevel});
}

// A link planted where the raw recording goes is refused, never written
// through (the file it points to stays as it was); the recordings folder
// linked to another disk is written as usual.
TEST_F(PlaybackTest, TheRawRecordingIsNeverWrittenThroughALink)
{
    const std::string path = kest::GetUserDataPath(RAW_RECORDING_FILE);
    const std::string outside = theHome->GetPath() + "/outside.txt";
    WriteText(outside, "untouched\n");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(outside, path);
    {
        CPlaybackRecorder recorder;
        Record(recorder);
    }
    EXPECT_EQ(ReadText(outside), "untouched\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(myLog.Count("CPlaybackRecorder - cannot write the recording " + path, kest::LOG_ERROR), 1);
    std::filesystem::remove(path);

    const std::string temp = kest::GetFolder(path);
    const std::string elsewhere = theHome->GetPath() + "/other disk";
    std::filesystem::remove_all(temp);
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, temp);
    {
        CPlaybackRecorder recorder;
        Record(recorder);
        EXPECT_EQ(ReadLines(elsewhere + "/" + kest::GetFileName(path)).size(), 4u);
    }
    std::filesystem::remove(temp);
}

TEST_F(PlaybackTest, RecordingsReadBackSortedAndOnlyOurStrokeFiles)
{
    CPlaybackRecorder recorder;
    Record(recorder);
    const std::string path = recorder.GetRecordingPath();
    const std::string outside = theHome->GetPath() + "/mouse_path_1.xml";
    ASSERT_TRUE(std::filesystem::copy_file(kest::GetUserDataPath(StrokeFileName(1)), outside));
    std::string text = ReadText(path);
    text += "1|5|1|2|\n" "2|5|0|0|" + outside + "\n" "3|7|0|0|\n" "4|9\n" "1|1|1|1|\n";
    WriteText(path, text);

    CPlaybackPlayer player;
    player.LoadFile(path);
    EXPECT_EQ(player.GetLevelFileName(), myLevel);
    const std::deque<CPlaybackAction>& actions = player.GetActions();
    // The short line ends the reading; frames in order, the same frame in
    // recorded order.
    ASSERT_EQ(actions.size(), 6u);
    std::vector<std::pair<int, unsigned>> order;
    for (const CPlaybackAction& a : actions) order.emplace_back(a.action, a.time);
    EXPECT_EQ(order, (std::vector<std::pair<int, unsigned>>{{1, 5}, {2, 5}, {3, 7}, {2, 10}, {2, 50}, {4, 60}}));
    // A stroke file outside the recording folder is not read.
    ASSERT_TRUE(actions[1].mousePath);
    EXPECT_TRUE(actions[1].mousePath->GetPathPoints().empty());
    EXPECT_TRUE(myLog.Has("not a stroke file of the recording: " + outside));
    ASSERT_TRUE(actions[3].mousePath);
    EXPECT_EQ(actions[3].mousePath->GetPathPoints(), Stroke(100, 100, 300, 100).GetPathPoints());
    EXPECT_EQ(actions[3].color.r, 255);
    EXPECT_EQ(actions[4].color.a, 0);
    EXPECT_EQ(actions[5].position, CVector2<int>(512, 384));

    EXPECT_FALSE(IsRecordingStrokeFile(kest::GetUserDataPath("data/recordings/temp/") + "../mouse_path_1.xml"));
    EXPECT_FALSE(IsRecordingStrokeFile(kest::GetUserDataPath("data/recordings/temp/mouse_path_1x.xml")));

    // What is no regular file of a sane size is not read.
    const std::string folder = theHome->GetPath() + "/folder.xml";
    std::filesystem::create_directories(folder);
    CPlaybackPlayer none;
    none.LoadFile(folder);
    EXPECT_TRUE(none.GetActions().empty());
    EXPECT_TRUE(myLog.Has("CPlaybackPlayer::LoadSolution() - unable to read " + folder));

    // Names not ending in "tmp" or "xml" exactly load nothing.
    CPlaybackPlayer other;
    other.LoadFile(path.substr(0, path.size() - 3) + "TMP");
    EXPECT_TRUE(other.GetActions().empty());
}

TEST_F(PlaybackTest, SolutionFileRoundTripAndSeal)
{
    CPlaybackRecorder recorder;
    Record(recorder);
    recorder.SaveSolution(nullptr);
    const std::string file = recorder.GetLastSolutionFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(kest::GetFolder(file) + "/", kest::GetDocumentsPath("My Solutions/"));
    EXPECT_TRUE(myLog.Has("Saving solution to: " + kest::GetDocumentsPath("My Solutions/ - ")));
    const std::string text = ReadText(file);
    EXPECT_EQ(text.rfind("<Playback version=\"", 0), 0u) << text.substr(0, 40);

    // Saved again in the same minute: the next free name.
    recorder.SaveSolution(nullptr);
    EXPECT_EQ(recorder.GetLastSolutionFile(), file.substr(0, file.size() - 4) + "1.xml");

    CPlaybackPlayer player;
    player.LoadFile(file);
    EXPECT_TRUE(player.IsSealIntact());
    EXPECT_FALSE(myLog.Has("Solution, checksum mismatch"));
    EXPECT_EQ(player.GetLevelFileName(), myLevel);
    // The level as one line, its "</LevelData>" inside kept.
    EXPECT_EQ(player.GetLevelText(), "<Level version=\"1.8.0\"><LevelData><LevelDesc>a &lt;/LevelData&gt; b</LevelDesc></LevelData></Level>");
    ASSERT_EQ(player.GetActions().size(), 3u);
    EXPECT_EQ(player.GetActions()[0].time, 10u);
    EXPECT_EQ(player.GetActions()[1].time, 50u);
    EXPECT_EQ(player.GetActions()[2].action, CPlaybackAction::LEFT_CLICK);
    ASSERT_TRUE(player.GetActions()[1].mousePath);
    EXPECT_EQ(player.GetActions()[1].mousePath->GetRectMax(), CVector2<float>(600, 550));
    std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)> level(player.Load(), &kest::CXmlNode::FreeNode);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetName(), "Level");

    // One action changed by hand: the seal no longer checks (the solution
    // still loads).
    std::string changed = text;
    const std::size_t at = changed.find("time=\"50\"");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 9, "time=\"51\"");
    WriteText(file, changed);
    CPlaybackPlayer damaged;
    damaged.LoadFile(file);
    EXPECT_FALSE(damaged.IsSealIntact());
    EXPECT_TRUE(myLog.Has("Solution, checksum mismatch"));
    EXPECT_EQ(damaged.GetActions().size(), 3u);
}

TEST_F(PlaybackTest, SolutionsAreNamedByTheLevelAndIndexed)
{
    CPhysicsTask physics;
    physics.GetLevelMetaData().LevelName = "A/B: level?";
    physics.GetScriptedEvents().GetLevelStats().myDrawnObjects = 2;
    CPlaybackRecorder recorder;
    Record(recorder);
    recorder.SaveSolution(&physics);
    const std::string name = kest::GetFileName(recorder.GetLastSolutionFile());
    EXPECT_EQ(name.rfind("AB level - ", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("AB level - yymmdd-hhmm.xml").size()) << name;

    CPlaybackPlayer player;
    player.LoadFile(recorder.GetLastSolutionFile());
    EXPECT_TRUE(player.IsSealIntact());
    ASSERT_TRUE(player.GetLevelStats());
    EXPECT_EQ(player.GetLevelStats()->myDrawnObjects, 2);

    // The index's record names the file and the version its root carries.
    bool listed = false;
    for (const auto& level : CSolutionManager::GetSingletonPtr()->GetSolutions())
        for (const CLevelStats& record : level.second)
            if (record.myPlaybackFile == recorder.GetLastSolutionFile()) {
                listed = true;
                EXPECT_EQ(record.myVersion, "1.2.0");
            }
    EXPECT_TRUE(listed);
    EXPECT_NE(kest_test::ReadText(recorder.GetLastSolutionFile()).find("<Playback version=\"1.2.0\""), std::string::npos);
}

TEST_F(PlaybackTest, StatisticsAreSealedOnBothSides)
{
    CPlaybackPlayer player;
    CLevelStats stats;
    stats.myTime = 1234;
    stats.myDrawnObjects = 2;
    player.SetLevelStats(&stats);
    player.SetLevelText("<Level version=\"1.8.0\"/>");
    CPlaybackAction action;
    action.time = 3;
    action.action = CPlaybackAction::RESET;
    player.AddAction(std::move(action));
    const std::string file = theHome->GetPath() + "/stats.xml";
    ASSERT_TRUE(player.SaveToFile(file));
    CPlaybackPlayer loaded;
    loaded.LoadFile(file);
    EXPECT_TRUE(loaded.IsSealIntact());
    ASSERT_TRUE(loaded.GetLevelStats());
    EXPECT_EQ(loaded.GetLevelStats()->myTime, 1234u);
    EXPECT_EQ(loaded.GetIdentityText(), player.GetIdentityText());
}

// The key is the build's own and the one every solution so far was sealed
// with: the recorded solutions still check out, whatever the player's
// option files say.
TEST_F(PlaybackTest, RecordedSolutionsCheckOutWithTheBuiltInKey)
{
    EXPECT_EQ(GetSolutionSealKey(), "drawn with a quill, sealed with wax: 1.2.0!");
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUILLO_SOLUTIONS)) {
        CPlaybackPlayer player;
        player.LoadFile(entry.path().string());
        EXPECT_TRUE(player.IsSealIntact()) << entry.path();
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

TEST(SolutionSeal, ChecksAndFailures)
{
    const std::string key = "k3y";
    EXPECT_EQ(VerifySolutionChecksum(MakeSolutionChecksum("identity", key), key), "identity");
    EXPECT_EQ(VerifySolutionChecksum(MakeSolutionChecksum("identity", key, "SALTsalt12345678"), key), "identity");
    EXPECT_EQ(VerifySolutionChecksum(MakeSolutionChecksum("identity", key), "other"), "");
    // The empty text leaves three pieces: it never checks.
    EXPECT_EQ(VerifySolutionChecksum(MakeSolutionChecksum("", key), key), "");
    EXPECT_EQ(VerifySolutionChecksum("zz", key), "");
}

TEST_F(PlaybackTest, AStrokeWithoutATimeIsNotRead)
{
    const std::string file = theHome->GetPath() + "/untimed.xml";
    WriteText(file, "<Playback version=\"1.2.0\">\n<Level>level.xml</Level>\n"
                    "<PlaybackData action=\"2\"><MousePath/></PlaybackData>\n"
                    "<PlaybackData action=\"4\" time=\"7\"/>\n</Playback>\n");
    CPlaybackPlayer player;
    player.LoadFile(file);
    ASSERT_EQ(player.GetActions().size(), 1u);
    EXPECT_EQ(player.GetActions()[0].time, 7u);
    EXPECT_TRUE(myLog.Has("CPlaybackPlayer::LoadSolution() - stroke action without a time skipped"));
}

TEST(StrokePreview, DurationAndSmallStrokes)
{
    // 50 frames ahead: 833 ms; due now or already past (a stroke at frame 0):
    // at once.
    EXPECT_EQ(StrokePreviewDuration(60, 10), 833u);
    EXPECT_EQ(StrokePreviewDuration(10, 10), 0u);
    EXPECT_EQ(StrokePreviewDuration(0, 5), 0u);
    EXPECT_EQ(StrokePreviewDuration(4000000000u, 0), std::numeric_limits<unsigned>::max());

    // A stroke 20 x 25 pixels gets no preview: the threshold moves 1000 frames
    // on and the stroke shows up only when due.
    CPlaybackPlayer player;
    CPlaybackAction action;
    action.time = 3;
    action.action = CPlaybackAction::STROKE;
    action.mousePath.reset(new CMousePath);
    action.mousePath->AddPoint(CVector2<float>(100, 100));
    action.mousePath->AddPoint(CVector2<float>(120, 125));
    player.AddAction(std::move(action));
    player.Tick();
    EXPECT_FALSE(player.IsPreviewing());
    player.Tick();
    EXPECT_FALSE(player.IsPreviewing());
    EXPECT_EQ(player.GetActions().size(), 1u);
}

TEST_F(PlaybackTest, ActionsAreTakenOutAtTheirFrame)
{
    CPlaybackPlayer player;
    for (unsigned time : {3u, 1u, 3u}) {
        CPlaybackAction action;
        action.time = time;
        action.action = CPlaybackAction::RIGHT_CLICK;
        player.AddAction(std::move(action));
    }
    player.Tick();
    EXPECT_EQ(player.GetActions().size(), 2u);
    player.Tick();
    EXPECT_EQ(player.GetActions().size(), 2u);
    // Without a controller they are dropped all the same.
    player.Tick();
    EXPECT_TRUE(player.GetActions().empty());
}

// A long solution replays in time in step with its actions: 160,000 actions
// due in one frame took seconds each frame when each left from the front of
// an array.
TEST_F(PlaybackTest, ManyActionsReplayQuickly)
{
    const unsigned count = 160000;
    CPlaybackPlayer player;
    for (unsigned i = 0; i < count; ++i) {
        CPlaybackAction action;
        action.time = 1 + i / 80000;
        action.action = CPlaybackAction::RIGHT_CLICK;
        player.AddAction(std::move(action));
    }
    // Taken from the front one by one, these were minutes of work; a
    // regression shows as this test running into its time-out.
    player.Tick();
    EXPECT_EQ(player.GetActions().size(), count / 2);
    player.Tick();
    EXPECT_TRUE(player.GetActions().empty());
}

// A player that held actions is freed on the worker, whether its replay ran
// to the end, halfway or not at all; one that held none at once. Its strokes go
// with it (the leak check would catch what is left behind).
TEST_F(PlaybackTest, LargePlayersAreFreedOnTheWorker)
{
    struct CCase
    {
        std::size_t actions;
        unsigned ticks;
        bool onTheWorker;
    } cases[] = {
        {20000, 3, true},
        {20000, 1, true},
        {300, 0, true},
        {PLAYER_FREED_IN_BACKGROUND_FROM, 3, true},
        {PLAYER_FREED_IN_BACKGROUND_FROM - 1, 3, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actions << " actions, " << c.ticks << " frames");
        const std::size_t before = WaitForPlayersFreed();
        {
            CPlaybackPlayer player;
            for (std::size_t i = 0; i < c.actions; ++i) {
                CPlaybackAction action;
                // Two frames' worth, every hundredth a stroke.
                action.time = 1 + static_cast<std::uint32_t>(i * 2 / c.actions);
                action.action = i % 100 ? CPlaybackAction::RIGHT_CLICK : CPlaybackAction::STROKE;
                if (i % 100 == 0) action.mousePath.reset(new CMousePath(Stroke(1, 1, 2, 2)));
                player.AddAction(std::move(action));
            }
            for (unsigned t = 0; t < c.ticks; ++t) player.Tick();
        }
        EXPECT_EQ(WaitForPlayersFreed(), before + (c.onTheWorker ? 1 : 0));
    }
}

} // namespace
