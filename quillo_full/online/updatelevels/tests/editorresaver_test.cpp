// The re-save task with the level editor its registrar installs: a level is
// loaded and written again as the editor saves it, a file that is no level
// is left as it was.
#include "quillo_full/online/updatelevels/editorresaver.h"
#include "quillo_full/online/updatelevels/updatelevelstask.h"

#include "kest/testing/bufferpixel.h"
#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "quillo_full/base/utils/xmlnodeptr.h"
#include "quillo_full/world/model/levelmetadata.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs during static initialisation, before main and so before any fixture is built; the comma
// expression only gives the call a value to store.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

class EditorResaverTest : public ::testing::Test
{
protected:
    EditorResaverTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        // The levels are opened by paths relative to the working folder, such as
        // data/editor/empty_level.xml, so the data folder is linked in under that name. An error,
        // for instance a link that already exists, does not stop the test here.
        std::error_code ignored;
        std::filesystem::create_directory_symlink(QUILLO_DATA_DIR, "data", ignored);
        ASSERT_TRUE(myWork.Make());
    }
    void TearDown() override
    {
        // Removes the link itself; the folder it points to keeps its contents.
        std::error_code ignored;
        std::filesystem::remove("data", ignored);
    }

    // Declared before myScope, which takes its address: the factory is built first and destroyed
    // after the scope.
    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
    kest_test::CLogCapture myLog;
    kest_test::CTempFolder myWork;
};

} // namespace

TEST_F(EditorResaverTest, TheInstalledEditorRewritesLevelsAndLeavesBrokenFiles)
{
    const std::string empty = kest_test::ReadText(quillo::UPDATE_LEVELS_EMPTY_LEVEL);
    ASSERT_FALSE(empty.empty());
    ASSERT_TRUE(kest_test::WriteText(myWork.Path("a.xml"), empty));
    // Both elements are left open, so this is not well-formed XML and the load must fail.
    const std::string broken = "<Level version=\"1.3.0\"><Bodies>";
    ASSERT_TRUE(kest_test::WriteText(myWork.Path("broken.xml"), broken));

    // Of the two files only a.xml is rewritten, hence 1.
    EXPECT_EQ(1, quillo::ResaveAllLevels(myWork.GetPath()));
    EXPECT_EQ(broken, kest_test::ReadText(myWork.Path("broken.xml")));
    quillo::types::CXmlNodePtr level(kest::XmlReadFile(myWork.Path("a.xml")));
    ASSERT_FALSE(level.IsNull());
    EXPECT_EQ("Level", level->GetName());
    // Written by the editor's save: its version in the meta data.
    EXPECT_NE(std::string::npos, kest_test::ReadText(myWork.Path("a.xml")).find(quillo::CLevelEditor::GAME_VERSION));
}

TEST_F(EditorResaverTest, TheLevelTextIsWhatTheEditorSaves)
{
    quillo::CLevelEditorResaver resaver(quillo::UPDATE_LEVELS_EMPTY_LEVEL);
    std::string text;
    EXPECT_FALSE(resaver.LoadLevel(myWork.Path("missing.xml")));
    ASSERT_TRUE(resaver.LoadLevel(quillo::UPDATE_LEVELS_EMPTY_LEVEL));
    ASSERT_TRUE(resaver.SaveLevelText(text));
    // The same loaded level is saved a second time, straight to a file, as the reference. The
    // comparison also needs two saves without a load between them to give equal text.
    ASSERT_TRUE(resaver.GetEditor().SaveLevel(myWork.Path("direct.xml")));
    EXPECT_EQ(kest_test::ReadText(myWork.Path("direct.xml")), text);
}
