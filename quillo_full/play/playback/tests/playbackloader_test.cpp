// A solution read in the background while the frames go on gives the same
// player as one read at once.
#include "quillo_full/play/playback/playbackloader.h"

#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/play/stroke/mousepath.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <thread>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// Clicks, resets and strokes of many points, sealed with statistics: about
// size bytes.
std::string WriteSolution(const std::string& name, std::size_t size)
{
    CPlaybackPlayer player;
    player.SetLevelText("<Level version=\"1.8.0\"><LevelData><LevelDesc>a &lt;b&gt;</LevelDesc></LevelData></Level>");
    CLevelStats stats;
    stats.myTime = 4321;
    stats.myDrawnObjects = 7;
    player.SetLevelStats(&stats);
    const std::string path = theHome->GetPath() + "/" + name;
    for (unsigned i = 0; i < 1000000; ++i) {
        CPlaybackAction action;
        action.time = 1 + i / 3;
        action.position = CVector2<int>(static_cast<int>(i % 1024), static_cast<int>(i % 768));
        action.action = i % 7 == 0 ? CPlaybackAction::RESET : CPlaybackAction::LEFT_CLICK;
        if (i % 5 == 0) {
            action.action = CPlaybackAction::STROKE;
            action.color = kest::CColor<unsigned char>(40, 52, static_cast<unsigned char>(i), 255);
            action.mousePath.reset(new CMousePath);
            for (unsigned k = 0; k < 300; ++k)
                action.mousePath->AddPoint(CVector2<float>(100.0f + k * 0.4f, 300.0f + 40 * std::sin(k * 0.05f + i)));
        }
        player.AddAction(std::move(action));
        // Each stroke writes some kilobytes: a save now and then finds the size.
        if (i % 200 == 199) {
            EXPECT_TRUE(player.SaveToFile(path));
            if (std::filesystem::file_size(path) >= size) break;
        }
    }
    return path;
}

// Everything a replay takes from the player.
::testing::AssertionResult SamePlayers(const CPlaybackPlayer& a, const CPlaybackPlayer& b)
{
    if (a.GetLevelText() != b.GetLevelText()) return ::testing::AssertionFailure() << "level text";
    if (a.GetLevelFileName() != b.GetLevelFileName()) return ::testing::AssertionFailure() << "level file";
    if (a.IsSealIntact() != b.IsSealIntact()) return ::testing::AssertionFailure() << "seal";
    if (a.GetIdentityText() != b.GetIdentityText()) return ::testing::AssertionFailure() << "identity";
    if (a.GetActions().size() != b.GetActions().size())
        return ::testing::AssertionFailure() << a.GetActions().size() << " and " << b.GetActions().size() << " actions";
    for (std::size_t i = 0; i < a.GetActions().size(); ++i) {
        const CPlaybackAction& x = a.GetActions()[i];
        const CPlaybackAction& y = b.GetActions()[i];
        const bool same = x.time == y.time && x.action == y.action && x.position == y.position &&
                          x.color == y.color && !x.mousePath == !y.mousePath &&
                          (!x.mousePath || x.mousePath->GetPathPoints() == y.mousePath->GetPathPoints());
        if (!same) return ::testing::AssertionFailure() << "action " << i;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PlaybackLoader, ReadsALargeSolutionWhileFramesGoOn)
{
    kest_test::CLogCapture log;
    const std::string path = WriteSolution("large.xml", CPlaybackLoader::WORKER_FROM_BYTES + 4096);
    CPlaybackPlayer blocking;
    blocking.LoadFile(path);
    ASSERT_GT(blocking.GetActions().size(), 200u);
    ASSERT_TRUE(blocking.IsSealIntact());

    // The worker is held before it reads: the frames go on all the same.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    CPlaybackLoader loader(path, CPlaybackLoader::WORKER_FROM_BYTES, [started]() { started.wait(); });
    EXPECT_TRUE(log.Has("CPlaybackLoader - reading " + path + " in the background"));
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_FALSE(loader.IsDone()) << frame;
        EXPECT_FALSE(loader.TakePlayer()) << frame;
    }
    go.set_value();
    // Frames a millisecond apart until it is read, within a generous bound.
    int frames = 0;
    while (!loader.IsDone() && frames < 600000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++frames;
    }
    ASSERT_TRUE(loader.IsDone());
    std::unique_ptr<CPlaybackPlayer> player = loader.TakePlayer();
    ASSERT_TRUE(player);
    EXPECT_TRUE(SamePlayers(*player, blocking));
    EXPECT_FALSE(loader.TakePlayer());
}

// By size: a small file is read at once, in the constructor; below the
// bound nothing goes to the worker. What is no solution gives the same
// empty player either way.
TEST(PlaybackLoader, ReadsSmallFilesAtOnceAndMissingOnesAsNothing)
{
    const std::string small = WriteSolution("small.xml", 1);
    const std::string missing = theHome->GetPath() + "/missing.xml";
    struct SCase
    {
        std::string path;
        std::size_t workerFrom;
        bool atOnce;
    };
    const SCase cases[] = {
        {small, CPlaybackLoader::WORKER_FROM_BYTES, true},
        {small, 0, false},
        {missing, CPlaybackLoader::WORKER_FROM_BYTES, true},
        {missing, 0, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path + " from " + std::to_string(c.workerFrom));
        kest_test::CLogCapture log;
        CPlaybackPlayer blocking;
        blocking.LoadFile(c.path);
        CPlaybackLoader loader(c.path, c.workerFrom);
        if (c.atOnce) {
            EXPECT_TRUE(loader.IsDone());
        }
        while (!loader.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(log.Has("in the background"), !c.atOnce);
        std::unique_ptr<CPlaybackPlayer> player = loader.TakePlayer();
        ASSERT_TRUE(player);
        EXPECT_TRUE(SamePlayers(*player, blocking));
    }
}
