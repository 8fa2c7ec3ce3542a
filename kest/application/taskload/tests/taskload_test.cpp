/*
 * Checks the loader registry: which registrations are kept, that names match exactly, and what
 * TaskLoad logs. The loaders record their calls in a global list, which the fixture empties before
 * each test, while the registry itself lasts for the whole process.
 */
#include "kest/application/taskload/taskload.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// HOME and XDG_DATA_HOME at a fresh folder before anything logs; the log is
// closed before its folder goes.
const kest_test::CTempHome* const theTempHome =
    kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

// Loaders are plain function pointers without any context, so they can report only through a
// global.
std::vector<std::string> gLoaded;

void LoadFirst() { gLoaded.push_back("first"); }
void LoadSecond() { gLoaded.push_back("second"); }

// A library known before main, as a backend's registrar makes it.
kest::CTaskLibraryRegistrar theRegistrar("testlib", &LoadFirst);

class TaskLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { gLoaded.clear(); }

    kest_test::CLogCapture myCatcher;
};

TEST_F(TaskLoadTest, KnownLibraryRunsItsLoaderSilentlyAndTheFirstLoaderStays)
{
    // The refused duplicate must not replace LoadFirst, which the calls below prove.
    EXPECT_FALSE(kest::RegisterTaskLibrary("testlib", &LoadSecond));
    EXPECT_FALSE(kest::RegisterTaskLibrary("other", nullptr));
    kest::TaskLoad("testlib");
    kest::TaskLoad("testlib");
    EXPECT_EQ(gLoaded, (std::vector<std::string>{"first", "first"}));
    EXPECT_TRUE(myCatcher.Tagged().empty());
    // The null loader was refused, so "other" must not appear as a name.
    EXPECT_EQ(kest::GetTaskLibraryNames(), std::vector<std::string>{"testlib"});
}

TEST_F(TaskLoadTest, UnknownNamesAreExactAndLogAnErrorLine)
{
    // Two of these differ from "testlib" only by case or a leading blank, so a lenient comparison
    // would run the loader and fail the test.
    for (const char* name : {"TestLib", "d3d", "opengl", " testlib", ""})
    {
        myCatcher.Clear();
        kest::TaskLoad(name);
        const std::vector<std::string> lines = myCatcher.Tagged();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0],
                  std::to_string(kest::LOG_ERROR) + ":TaskLoad failed - Couldn't load task: " +
                      name + "\n");
    }
    EXPECT_TRUE(gLoaded.empty());
}

} // namespace
