// The level re-save task, with an editor that marks what it saves.
#include "quillo_full/online/updatelevels/updatelevelstask.h"

#include "kest/tasks/taskfactory.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Initialised before main, so the call is made before any test runs.
const kest_test::CTempHome* const gHome = kest_test::TempHome();

// Loads any file that begins "<Level" and saves it with a version mark.
class CMarkingEditor : public quillo::ILevelResaver
{
public:
    // The load list belongs to the fixture and is held by reference, because ResaveAllLevels
    // destroys its editor before the test looks at what was loaded.
    explicit CMarkingEditor(std::vector<std::string>& loads) : myLoads(loads) {}
    bool LoadLevel(const std::string& path) override
    {
        myLoads.push_back(path);
        myText = kest_test::ReadText(path);
        // A search backwards from position 0 can match only at the start, so this is a prefix
        // test: "<Level />" gives 0 and true, "not a level" gives npos and false.
        return myText.rfind("<Level", 0) == 0;
    }
    bool SaveLevelText(std::string& text) override
    {
        text = myText + "<!-- saved again -->\n";
        return true;
    }

private:
    std::vector<std::string>& myLoads;
    std::string myText;
};

// Lets a test tell a file replaced by a rename from one written over in place, since the second
// keeps its inode. Gives 0 when stat fails.
ino_t Inode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Gives each test a data/levels folder inside a temporary one and installs a maker that records
// the empty level it is handed and returns a marking editor.
class UpdateLevelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myWork.Make());
        myLevels = myWork.Path("data/levels");
        std::filesystem::create_directories(myLevels);
        // The maker captures this fixture, so TearDown has to remove it: the installed function
        // outlives the test, and a later call would reach a destroyed object.
        quillo::SetLevelResaverMaker([this](const std::string& emptyLevel) {
            myEmptyLevels.push_back(emptyLevel);
            return new CMarkingEditor(myLoads);
        });
    }
    void TearDown() override { quillo::SetLevelResaverMaker(nullptr); }

    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(kest_test::WriteText(myLevels + "/" + name, text));
    }
    std::string Read(const std::string& name) { return kest_test::ReadText(myLevels + "/" + name); }

    kest_test::CTempFolder myWork;
    std::string myLevels;
    std::vector<std::string> myEmptyLevels;
    std::vector<std::string> myLoads;
};

TEST_F(UpdateLevelsTest, RewritesLevelsAndLeavesTheRest)
{
    const std::string level = "<Level version=\"1.2.0\" />\n";
    Write("a.xml", level);
    Write("b.xml", level);
    Write("broken.xml", "not a level");
    Write("picture.png", level);
    Write("notes.txt", level);
    // A folder whose name matches the mask: it must be neither loaded nor counted, and must still
    // be a folder afterwards.
    std::filesystem::create_directories(myLevels + "/folder.xml");
    // Read before the run, while the old file still stands under the name.
    const ino_t before = Inode(myLevels + "/a.xml");

    kest_test::CLogCapture log;
    EXPECT_EQ(quillo::ResaveAllLevels(myLevels), 2);

    EXPECT_EQ(myEmptyLevels, std::vector<std::string>{"data/editor/empty_level.xml"});
    // Only files whose names match the mask are loaded.
    std::vector<std::string> files = myLoads;
    // Sorted because the test does not rely on the order in which the folder is listed.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{myLevels + "/a.xml", myLevels + "/b.xml", myLevels + "/broken.xml"}));

    EXPECT_EQ(Read("a.xml"), level + "<!-- saved again -->\n");
    EXPECT_EQ(Read("b.xml"), level + "<!-- saved again -->\n");
    // Written through a new file renamed over the old one.
    EXPECT_NE(Inode(myLevels + "/a.xml"), before);
    EXPECT_TRUE(log.Has("rewrote " + myLevels + "/b.xml"));

    EXPECT_EQ(Read("broken.xml"), "not a level");
    EXPECT_TRUE(log.Has("not loaded, left as it was: " + myLevels + "/broken.xml"));
    EXPECT_EQ(Read("picture.png"), level);
    EXPECT_EQ(Read("notes.txt"), level);
    EXPECT_TRUE(std::filesystem::is_directory(myLevels + "/folder.xml"));
}

TEST_F(UpdateLevelsTest, NoLevelsOrNoEditorTouchNothing)
{
    // First case: an editor can be made but no name matches the mask. The second, below, has a
    // matching level and no maker, which must leave the file unread and give an error line.
    Write("picture.png", "png");
    EXPECT_EQ(quillo::ResaveAllLevels(myLevels), 0);
    EXPECT_TRUE(myLoads.empty());
    EXPECT_EQ(Read("picture.png"), "png");

    Write("a.xml", "<Level />");
    quillo::SetLevelResaverMaker(nullptr);
    kest_test::CLogCapture log;
    EXPECT_EQ(quillo::ResaveAllLevels(myLevels), 0);
    EXPECT_EQ(Read("a.xml"), "<Level />");
    EXPECT_TRUE(log.Has("no level editor, nothing re-saved"));
}

// Started by name, the task re-saves the working folder's levels in its start
// and is parked.
TEST_F(UpdateLevelsTest, TheTaskWorksInItsStart)
{
    Write("a.xml", "<Level />");
    // The task uses the relative folder data/levels, so the working folder has to be the one that
    // holds this fixture's levels.
    kest_test::CWorkingFolder cwd(myWork.GetPath());
    kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
    const std::vector<std::string> types = factory->GetTaskTypes();
    EXPECT_NE(std::find(types.begin(), types.end(), "utils_updatelevels"), types.end());

    quillo::CUpdateLevelsTask task;
    EXPECT_EQ(task.GetName(), "AnonymousTask");
    EXPECT_EQ(task.GetPriority(), 10);
    // False even though the work succeeded, since that is how the task gets parked; the rewritten
    // file on the next line is the proof that it ran.
    EXPECT_FALSE(task.Init());
    EXPECT_EQ(Read("a.xml"), "<Level /><!-- saved again -->\n");
    EXPECT_FALSE(task.ExecuteCommand("Anything()"));
    EXPECT_FALSE(task.PauseOnFocusLoss());
}

} // namespace
