/*
 * Tests loading task libraries by name, with loaders that append to a shared list in place of real
 * work. One library is registered during static initialization, and a global environment redirects
 * the home folders before the tests run. The fixture empties the list and listens to the log, so
 * each test sees just its own loads and messages.
 */
#include "kest/platform/taskload/taskload.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// HOME and XDG_DATA_HOME at a fresh folder before anything logs.
class CTempHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/kest_taskload_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        // The returned pointer refers to the local array, so the path is copied for TearDown.
        myFolder = made;
        setenv("HOME", made, 1);
        setenv("XDG_DATA_HOME", made, 1);
    }
    void TearDown() override
    {
        kest::CLog::Delete();
        if (std::system(("rm -rf '" + myFolder + "'").c_str()) != 0) {}
    }

private:
    std::string myFolder;
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here does.
const ::testing::Environment* const theTempHome =
    ::testing::AddGlobalTestEnvironment(new CTempHome);

std::vector<std::string> gLoaded;

void LoadFirst() { gLoaded.push_back("first"); }
void LoadSecond() { gLoaded.push_back("second"); }

// A library known before main, as a backend's registrar makes it.
kest::CTaskLibraryRegistrar theRegistrar("testlib", &LoadFirst);

class CLineCatcher : public kest::ILogListener
{
public:
    void Write(const std::string& text, int kind) override
    {
        // Lines of a negative kind are left out; the rest are kept as "kind:text".
        if (kind >= 0) lines.push_back(std::to_string(kind) + ":" + text);
    }
    std::vector<std::string> lines;
};

class TaskLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLoaded.clear();
        kest::CLog::GetSingletonPtr()->AddListener(&myCatcher);
    }
    // The listener belongs to the fixture and must be removed before the fixture is destroyed.
    void TearDown() override { kest::CLog::GetSingletonPtr()->RemoveListener(&myCatcher); }

    CLineCatcher myCatcher;
};

TEST_F(TaskLoadTest, KnownLibraryRunsItsLoaderSilentlyAndTheFirstLoaderStays)
{
    // Neither a second loader for a known name nor a null loader may be accepted.
    EXPECT_FALSE(kest::RegisterTaskLibrary("testlib", &LoadSecond));
    EXPECT_FALSE(kest::RegisterTaskLibrary("other", nullptr));
    kest::TaskLoad("testlib");
    kest::TaskLoad("testlib");
    // Two loads give two runs of the original loader: loading is not remembered, and LoadSecond
    // did not replace it.
    EXPECT_EQ(gLoaded, (std::vector<std::string>{"first", "first"}));
    EXPECT_TRUE(myCatcher.lines.empty());
    EXPECT_EQ(kest::GetTaskLibraryNames(), std::vector<std::string>{"testlib"});
}

TEST_F(TaskLoadTest, UnknownNamesAreExactAndLogAnErrorLine)
{
    // Differences in case, a leading blank and an empty name must all miss "testlib".
    for (const char* name : {"TestLib", "d3d", "opengl", " testlib", ""})
    {
        myCatcher.lines.clear();
        kest::TaskLoad(name);
        ASSERT_EQ(myCatcher.lines.size(), 1u) << name;
        EXPECT_EQ(myCatcher.lines[0],
                  std::to_string(kest::LOG_ERROR) + ":TaskLoad failed - Couldn't load task: " +
                      name + "\n");
    }
    EXPECT_TRUE(gLoaded.empty());
}

} // namespace
