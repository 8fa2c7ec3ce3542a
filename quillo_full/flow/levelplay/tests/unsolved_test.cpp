// No level of ours is solved without drawing: in the level world, neither
// 30 seconds of waiting nor clicks on the ball (as the mouse controller
// kicks it, once or again and again, either way) bring the level to its end.
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"
#include "quillo_full/world/tests/worldtesting.h"

#include "quillo_full/world/scripts/scriptedevents.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// 30 s of play in the level world's 16 ms steps.
const int STEPS = 30000 / 16;

// How the ball is clicked: the direction (left button +1, right -1, 0
// alternating, starting left) and every how many steps again (0: once).
struct SClicks
{
    const char* name;
    int direction;
    int every;
};

class UnsolvedTest : public quillo_test::WorldTest
{
protected:
    // True when the level ended within 30 s of play with these clicks.
    bool Solved(const std::string& file, const SClicks& clicks)
    {
        myTask->LoadLevel(std::string(KEST_DATA) + "/" + file.substr(5));
        myTask->GetScriptedEvents().OnLevelStart();
        const quillo::GameplayOptions& options = quillo_test::Gameplay();
        int direction = clicks.direction == 0 ? 1 : clicks.direction;
        for (int step = 0; step < STEPS; ++step) {
            if (clicks.name && (step == 30 || (clicks.every > 0 && step > 30 && step % clicks.every == 30))) {
                myTask->KickBall(CVector2<float>(direction * options.ballClickForceLinear, 0),
                                 direction * options.ballClickForceAngular);
                if (clicks.direction == 0) direction = -direction;
            }
            myTask->Update(0.016f);
            if (myTask->IsLevelFinished()) return true;
        }
        return false;
    }
};

TEST_F(UnsolvedTest, NoLevelEndsByWaitingOrClickingTheBall)
{
    const SClicks patterns[] = {{nullptr, 0, 0},           {"one left click", 1, 0},
                                {"one right click", -1, 0}, {"left clicks every second", 1, 62},
                                {"right clicks every second", -1, 62},
                                {"clicks both ways every half second", 0, 31}};
    const std::vector<std::string> files = quillo_test::ListedLevels();
    ASSERT_GE(files.size(), 20u);
    for (const std::string& file : files)
        for (const SClicks& clicks : patterns)
            EXPECT_FALSE(Solved(file, clicks)) << file << ": " << (clicks.name ? clicks.name : "waiting");
}

} // namespace
