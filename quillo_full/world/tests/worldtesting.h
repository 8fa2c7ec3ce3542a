// Shared set-up of the level world tests: one temporary home and working
// folder per test program (the options store writes its default files
// relative to the working folder), a fake application clock, and helpers
// that make bodies. It looks inside the world only through
// quillo_full/world/testing.h, so tests of other modules may use it; the
// world's own tests add its implementation (worldimpltesting.h).
#ifndef QUILLO_WORLD_TESTS_WORLDTESTING_H
#define QUILLO_WORLD_TESTS_WORLDTESTING_H

#include "kest/testing/fakeclock.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/xmlnodeptr.h"
#include "quillo_full/world/core/levelchanges.h"
#include "quillo_full/world/testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillo_test {

class CWorldEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(myFolder.Make());
        myWorking.reset(new kest_test::CWorkingFolder(myFolder.GetPath()));
        kest_test::CFakeClock::Install(100000);
    }
    void TearDown() override
    {
        quillo::CGlobalOptions::Delete();
        myWorking.reset();
    }

private:
    kest_test::CTempFolder myFolder{"quillo_world"};
    std::unique_ptr<kest_test::CWorkingFolder> myWorking;
};

inline void UseWorldEnvironment()
{
    static bool added = false;
    if (added) return;
    added = true;
    kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);
    ::testing::AddGlobalTestEnvironment(new CWorldEnvironment);
}

// Stands in for the editor's undo history: keeps the last level it was told
// of, while enabled.
class CLevelChangeRecorder : public quillo::ILevelChangeListener
{
public:
    bool WantsLevelChanges() const override { return myEnabled; }
    void OnLevelChanged(kest::CXmlNode* level) override { myCurrent = quillo::types::CXmlNodePtr(level); }
    const quillo::types::CXmlNodePtr& GetCurrent() const { return myCurrent; }

    bool myEnabled = true;

private:
    quillo::types::CXmlNodePtr myCurrent;
};

inline quillo::GameplayOptions& Gameplay() { return *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay; }
inline quillo::DebugOptions& Debug() { return *quillo::CGlobalOptions::GetSingletonPtr()->myDebug; }

// A level world with the options at their built-in values; the options
// changed by a test are put back afterwards.
class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mySavedGameplay = Gameplay();
        mySavedDebug = Debug();
        myTask.reset(new quillo::CPhysicsTask);
        OnTaskMade();
    }
    virtual void OnTaskMade() {}
    void TearDown() override
    {
        myTask.reset();
        Gameplay() = mySavedGameplay;
        Debug() = mySavedDebug;
        kest::physics::b2SetPairOverflow(false);
    }

    quillo::CWorldTestAccess Probe() { return quillo::CWorldTestAccess(*myTask); }
    b2World& World() { return *Probe().GetWorld(); }
    int BodyCount() { return World().GetBodyCount(); }

    // A box with a bridge of that id; density 0 makes it static.
    b2Body* Box(CVector2<float> at, CVector2<float> size, bool isStatic, const std::string& id = "thing")
    {
        b2Body* body = Probe().AddSimpleBody(at, 0, size, 0, isStatic);
        if (body) quillo::GetBridge(body)->myName = id;
        return body;
    }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) myTask->Update(0.016f);
    }

    std::unique_ptr<quillo::CPhysicsTask> myTask;

private:
    quillo::GameplayOptions mySavedGameplay;
    quillo::DebugOptions mySavedDebug;
};

} // namespace quillo_test

#endif
