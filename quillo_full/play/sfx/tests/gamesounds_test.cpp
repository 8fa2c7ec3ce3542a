/*
 * Feeds made-up impacts to CHitSounds and checks which effect files reach the audio console. Time
 * is the global theNow, moved by hand, so gaps between hits are exact to the millisecond. The
 * fixture resets the program-wide limits, the random seed and the clock before each test, because
 * all three would otherwise carry over from one test to the next.
 */
#include "quillo_full/play/sfx/gamesounds.h"

#include "quillo_full/world/bridge/graphicsbridge.h"

#include "kest/application/application.h"
#include "kest/testing/linecatcher.h"
#include "kest/testing/temphome.h"
#include "kest/utils/random/random.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

unsigned theNow = 0;
unsigned FakeClock() { return theNow; }

// The effects asked of the audio task, as file names.
std::vector<std::string> Files(const kest_test::CLineCatcher& audio)
{
    std::vector<std::string> files;
    for (const std::string& line : audio.Lines()) {
        const std::size_t first = line.find('"'), last = line.rfind('"');
        // Searching backwards from position 0 tests for the prefix. A line of another form is kept
        // whole, so it shows up in a failed comparison.
        files.push_back(line.rfind("PlayEffect( ", 0) == 0 && last > first ? line.substr(first + 1, last - first - 1) : line);
    }
    return files;
}

class HitSoundsTest : public ::testing::Test
{
protected:
    HitSoundsTest() : myWorld(b2Vec2(0, -10)), mySounds(&FakeClock)
    {
        CHitSounds::ResetRateLimits();
        kest::SetRandomSeed(7);
        // Starting well above 0 matters: new pairs and fresh limits hold time 0, and the first hit
        // must be more than 100 ms away from it.
        theNow = 5000;
        for (int i = 0; i < 4; ++i) myBodies[i] = MakeBody();
    }
    ~HitSoundsTest() override
    {
        // Members are destroyed in reverse order, so the bridges go before myWorld; their body
        // pointers are cleared first.
        for (auto& bridge : myBridges) bridge->SetBody(nullptr);
    }

    b2Body* MakeBody()
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* body = myWorld.CreateBody(&def);
        myBridges.emplace_back(new CQuilloGraphicsBridge);
        // The body holds a raw pointer to its bridge. The bridges are allocated one by one, so
        // this address stays valid when the vector grows.
        body->GetUserData().pointer = reinterpret_cast<uintptr_t>(myBridges.back().get());
        return body;
    }

    b2World myWorld;
    std::vector<std::unique_ptr<CQuilloGraphicsBridge>> myBridges;
    b2Body* myBodies[4];
    kest_test::CLineCatcher myAudio{"Audio"};
    CHitSounds mySounds;
};

TEST_F(HitSoundsTest, StrongHitsSoundWithTheirStrength)
{
    mySounds.OnCollision(myBodies[0], myBodies[1], 13.0f);
    ASSERT_EQ(Files(myAudio).size(), 1u);
    EXPECT_TRUE(Files(myAudio)[0] == "data/sfx/hit_006.wav" || Files(myAudio)[0] == "data/sfx/hit_007.wav")
        << Files(myAudio)[0];
    // Below about 2.74 the strength is 1: counted, but silent; 1 or less and
    // bodies without bridges never count.
    for (int i = 0; i < 50; ++i) {
        theNow += 200;
        // At most 2.7 / 13 * 9.5 = 1.97, which is cut to 1, so no random draw can make this
        // audible.
        mySounds.OnCollision(myBodies[0], myBodies[1], 2.7f);
        mySounds.OnCollision(myBodies[0], myBodies[2], 1.0f);
    }
    b2BodyDef plain;
    mySounds.OnCollision(myBodies[0], myWorld.CreateBody(&plain), 50.0f);
    EXPECT_EQ(Files(myAudio).size(), 1u);
    EXPECT_EQ(HitSoundFile(3), "data/sfx/hit_003.wav");
}

TEST_F(HitSoundsTest, RestingPairsRenewTheirTimeAndStaySilent)
{
    // A report every step keeps the pair's time fresh: one sound only, until
    // a pause of more than 100 ms.
    for (int i = 0; i < 30; ++i) {
        // Impact 20 comes out as strength 7 whatever the random draw, so only the time limits can
        // silence it.
        mySounds.OnCollision(myBodies[0], myBodies[1], 20.0f);
        mySounds.OnCollision(myBodies[1], myBodies[0], 20.0f);
        theNow += 17;
    }
    EXPECT_EQ(Files(myAudio).size(), 1u);
    // The loop already moved the clock 17 ms past the last report, so the pause is 118 ms.
    theNow += 101;
    mySounds.OnCollision(myBodies[1], myBodies[0], 20.0f);
    EXPECT_EQ(Files(myAudio).size(), 2u);
    EXPECT_EQ(mySounds.GetPairCount(), 1u);

    mySounds.ForgetBody(myBodies[1]);
    EXPECT_EQ(mySounds.GetPairCount(), 0u);
}

TEST_F(HitSoundsTest, CrowdedWindowsNeedWiderGaps)
{
    // 21 hits of different pairs within one second make the window crowded.
    std::vector<b2Body*> bodies;
    // Neighbouring bodies form a new pair for each hit, which keeps the 100 ms pair limit out of
    // this test.
    for (int i = 0; i < 30; ++i) bodies.push_back(MakeBody());
    for (int i = 0; i < 21; ++i) {
        mySounds.OnCollision(bodies[i], bodies[i + 1], 20.0f);
        theNow += 12;
    }
    const std::size_t before = Files(myAudio).size();
    EXPECT_EQ(before, 21u);
    mySounds.OnCollision(bodies[22], bodies[23], 20.0f);   // 12 ms after: refused
    theNow += 40;
    // The gap runs from the last hit let through, 12 + 40 ms ago, as the refused one did not
    // count.
    mySounds.OnCollision(bodies[23], bodies[24], 20.0f);   // 52 ms: sounds
    EXPECT_EQ(Files(myAudio).size(), before + 1);
    // A new window more than a second after the crowded one's start.
    theNow += 1000;
    mySounds.OnCollision(bodies[24], bodies[25], 20.0f);
    theNow += 12;
    // 12 ms is enough again, because the hit before it opened a new window and cleared the crowded
    // state.
    mySounds.OnCollision(bodies[25], bodies[26], 20.0f);
    EXPECT_EQ(Files(myAudio).size(), before + 3);
}

TEST_F(HitSoundsTest, StarSounds)
{
    // 0 and 4 come back unchanged but send no command, which leaves three files for five calls.
    for (int n : {0, 1, 2, 3, 4}) EXPECT_EQ(PlayStarSound(n), n);
    EXPECT_EQ(Files(myAudio), (std::vector<std::string>{"data/sfx/star_pick.wav", "data/sfx/star_pick.wav",
                                                         "data/sfx/menu_click.wav"}));
}

} // namespace
