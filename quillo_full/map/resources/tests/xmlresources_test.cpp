/*
 * Checks the caches of map files against real files on disk: parsed XML trees, drawings built from
 * them, and images kept in memory. Each test puts its input under a relative path in its own
 * working folder, asks a cache for it, then compares entries, log lines, files or counts of live
 * surfaces. A drawing travels from file to tree to strokes, and goes back to the per-user folder
 * once its entry is marked changed and the cache saves or is destroyed. That folder belongs to one
 * home shared by the whole run, so tests remove the copies they make there.
 */
#include "quillo_full/map/resources/xmlresources.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace quillo;

namespace {

// Set up during static initialisation, before a test body runs.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// Each test in a working folder of its own, with data/map in it.
class XmlResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on in the wrong
        // folder.
        ASSERT_TRUE(myFolder.Make());
        myCwd.reset(new kest_test::CWorkingFolder(myFolder.GetPath()));
        ASSERT_TRUE(myCwd->IsEntered());
        std::filesystem::create_directories("data/map");
    }

    // Declared before myCwd because members are destroyed in reverse order: the working folder
    // object goes first, then the folder it refers to.
    kest_test::CTempFolder myFolder{"map_resources"};
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

struct SColors
{
    std::vector<int> values;
    // Takes the v attribute of each child of the current node, without looking at the child's
    // name. The loop condition covers a null node, which leaves values as it was. Values are
    // appended, so each read in the tests uses a fresh object.
    void Serialize(kest::CXmlSerializeContext& context)
    {
        const kest::CXmlNode* node = context.GetCurrentNode();
        for (int i = 0; node && i < node->GetChildCount(); ++i) {
            int value = 0;
            kest::XmlReadAttribute(node->GetChild(i), "v", value);
            values.push_back(value);
        }
    }
};

// Stroke(5) runs from (5, 10) to (25, 30), so x alone identifies a stroke when it is read back.
// The callers hand the new object to AddDrawingData and do not delete it.
CQuilloDrawingData* Stroke(float x)
{
    return new CQuilloDrawingData({CVector2<float>(x, 10), CVector2<float>(x + 20, 30)},
                                  kest::CColor<unsigned char>(1, 2, 3, 255), CVector2<int>(0, 0));
}

} // namespace

TEST_F(XmlResourcesTest, OneEntryPerFileWhateverItsCase)
{
    ASSERT_TRUE(kest_test::WriteText("data/map/colors.xml", "<ColorScheme>\n<C v=\"4\"/>\n<C v=\"5\"/>\n</ColorScheme>\n"));
    kest_test::CLogCapture log;
    CXmlResourceManager cache;
    // With false the cache only looks up what it already holds: the file is on disk, yet the
    // answer is null until a call with true loads it.
    EXPECT_EQ(cache.GetResource("data/map/colors.xml", false), nullptr);
    CXmlResource* first = cache.GetResource("Data/Map/Colors.XML", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileName, "data/map/colors.xml");
    EXPECT_FALSE(first->changed);
    EXPECT_EQ(cache.GetResource("data/map/colors.xml", true), first);
    EXPECT_EQ(cache.GetResource("DATA/MAP/COLORS.XML", false), first);
    SColors colors;
    cache.ReadValue(colors, "data/map/Colors.xml", "ColorScheme");
    EXPECT_EQ(colors.values, (std::vector<int>{4, 5}));

    // A missing file is tried once; its entry has no tree and reads nothing.
    CXmlResource* missing = cache.GetResource("data/map/missing.xml", true);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->node.Get(), nullptr);
    EXPECT_EQ(cache.GetResource("data/map/Missing.xml", true), missing);
    SColors none;
    cache.ReadValue(none, "data/map/missing.xml", "ColorScheme");
    EXPECT_TRUE(none.values.empty());
    // One log line for three requests, two through GetResource and one through ReadValue, shows
    // that the failed load is remembered.
    EXPECT_EQ(log.Count("Unable to open xml-file: data/map/missing.xml"), 1);

    // A file whose name is not lower case is still found under its own name.
    ASSERT_TRUE(kest_test::WriteText("data/map/Mixed_Case.xml", "<X>\n<C v=\"8\"/>\n</X>\n"));
    SColors mixed;
    // On a case-sensitive file system the lower-case name would not open this file, while the
    // first request above needed the lower-case name to find its own.
    cache.ReadValue(mixed, "data/map/Mixed_Case.xml", "X");
    EXPECT_EQ(mixed.values, (std::vector<int>{8}));
    // Nothing changed, nothing written.
    cache.SaveChanged();
    EXPECT_FALSE(std::filesystem::exists(theHome->Path("Quillotopia/data/map/colors.xml")));
}

TEST_F(XmlResourcesTest, DrawingsGoToThePerUserFolderAndWinThere)
{
    const std::string name = GetIslandDrawingFileName(2);
    EXPECT_EQ(name, "data/map/island02_drawing.xml");
    // The 0 is a fixed part of the name and not padding to two digits: 2 gives 02, but 12 gives
    // 012.
    EXPECT_EQ(GetIslandDrawingFileName(12), "data/map/island012_drawing.xml");
    ASSERT_TRUE(kest_test::WriteText(name, "<DrawingData>\n</DrawingData>\n"));
    const std::string userCopy = kest::GetUserDataPath(name);
    {
        // The cache has its own scope because its destructor does the saving here; SaveChanged is
        // not called.
        CQuilloDrawingResourceManager cache;
        EXPECT_EQ(cache.GetDrawingResource(name, false), nullptr);
        CDrawingResource* resource = cache.GetDrawingResource("Data/Map/Island02_Drawing.xml", true);
        ASSERT_NE(resource, nullptr);
        ASSERT_NE(resource->drawing.Get(), nullptr);
        EXPECT_TRUE(resource->drawing->IsEmpty());
        EXPECT_EQ(cache.GetDrawingResource(name, true), resource);
        resource->drawing->AddDrawingData(Stroke(5));
        // The flag sits on the entry, not on the drawing, and is set by hand after an edit. The
        // sea drawing below is never marked, so no file appears for it.
        resource->changed = true;
        // An unreadable file gives an empty collection all the same.
        CDrawingResource* sea = cache.GetDrawingResource(SEA_DRAWING_FILE, true);
        ASSERT_NE(sea->drawing.Get(), nullptr);
        EXPECT_TRUE(sea->drawing->IsEmpty());
    }
    const std::string written = kest_test::ReadText(userCopy);
    // Position 0 means the file starts with the root element, with no XML declaration before it.
    EXPECT_EQ(written.find("<DrawingData"), 0u) << written;
    EXPECT_EQ(kest_test::ReadText(name), "<DrawingData>\n</DrawingData>\n");
    EXPECT_FALSE(std::filesystem::exists(kest::GetUserDataPath(SEA_DRAWING_FILE)));

    CQuilloDrawingResourceManager next;
    // Both copies exist now and the one in the working folder is empty, so finding one stroke
    // proves that the per-user copy was read.
    CDrawingResource* again = next.GetDrawingResource(name, true);
    ASSERT_EQ(again->drawing->myDrawings.size(), 1u);
    EXPECT_FLOAT_EQ(again->drawing->myDrawings[0]->myPoints.at(0).x, 5.0f);
    std::filesystem::remove(userCopy);
}

TEST_F(XmlResourcesTest, AFailedWriteBackKeepsTheDrawingChanged)
{
    const std::string name = GetIslandDrawingFileName(4);
    // A folder where the per-user file would go: the write cannot happen.
    const std::string userCopy = kest::GetUserDataPath(name);
    std::filesystem::create_directories(userCopy);
    kest_test::CLogCapture log;
    CQuilloDrawingResourceManager cache;
    CDrawingResource* resource = cache.GetDrawingResource(name, true);
    resource->drawing->AddDrawingData(Stroke(1));
    resource->changed = true;
    cache.SaveChanged();
    EXPECT_TRUE(resource->changed);
    // Loading the drawing also made an XML entry under the same name, with a flag of its own. Both
    // must survive the failure for the retry to have something to write.
    EXPECT_TRUE(cache.GetResource(name, false)->changed);
    EXPECT_EQ(log.Count("CXmlResourceManager::SaveChanged() - could not write data/map/island04_drawing.xml",
                        kest::LOG_WARNING),
              1);

    // Once the way is clear the next write-back succeeds.
    std::filesystem::remove(userCopy);
    cache.SaveChanged();
    EXPECT_FALSE(resource->changed);
    EXPECT_FALSE(cache.GetResource(name, false)->changed);
    EXPECT_EQ(kest_test::ReadText(userCopy).find("<DrawingData"), 0u);
    std::filesystem::remove(userCopy);

    // Clear forgets the drawings, not the XML entries; nothing is written.
    cache.Clear();
    // Both lookups pass false, since true would load the file again and hide what Clear removed.
    EXPECT_EQ(cache.GetDrawingResource(name, false), nullptr);
    EXPECT_NE(cache.GetResource(name, false), nullptr);
}

// The level thumbnails stay loaded between openings of the map: the cache
// holds one surface of each, lets go of a file written since before it holds
// the file again, and lets every file go when cleared.
TEST_F(XmlResourcesTest, AKeptImageIsHeldUntilItsFileChangesOrTheCacheIsCleared)
{
    const std::string thumb = "cache/first_roll_small_thumb.png";
    std::filesystem::create_directories("cache");
    // The content need not be a real PNG: the fake factory is told the image's size, and the file
    // only has to exist and change.
    ASSERT_TRUE(kest_test::WriteText(thumb, "one"));
    kest_test::CFakeFactory factory;
    factory.images[thumb] = {256, 192};
    factory.images["cache/gone.png"] = {256, 192};
    // Resets the global factory even when an ASSERT leaves the test early. Being declared after
    // factory, it is destroyed first, so the global pointer never outlasts the object.
    struct SInstalled
    {
        explicit SInstalled(kest::CGfxFactory* f) { kest::Gfx::SetGfxFactory(f); }
        ~SInstalled() { kest::Gfx::SetGfxFactory(nullptr); }
    } installed(&factory);
    kest_test::CFakeWorld& world = kest_test::CFakeWorld::Get();
    // The fake world is shared, so the checks compare with these starting counts and not with
    // zero.
    const std::size_t live = world.live.size();
    const int frees = world.frees;
    {
        CQuilloDrawingResourceManager cache;
        cache.KeepImage(thumb);
        cache.KeepImage(thumb);
        EXPECT_TRUE(cache.IsImageKept(thumb));
        EXPECT_EQ(world.live.size(), live + 1) << "one surface however often it is kept";
        EXPECT_EQ(world.frees, frees);

        // The new text has 15 bytes against 3, so the two versions differ in size even if both
        // writes carry the same time stamp.
        ASSERT_TRUE(kest_test::WriteText(thumb, "the new picture"));
        cache.KeepImage(thumb);
        EXPECT_EQ(world.frees, frees + 1) << "the old picture is let go";
        EXPECT_EQ(world.live.size(), live + 1);
        EXPECT_TRUE(cache.IsImageKept(thumb));

        // No file, nothing held (whatever the factory could give).
        cache.KeepImage("cache/gone.png");
        EXPECT_FALSE(cache.IsImageKept("cache/gone.png"));
        EXPECT_EQ(world.live.size(), live + 1);

        cache.Clear();
        EXPECT_FALSE(cache.IsImageKept(thumb));
        EXPECT_EQ(world.live.size(), live);
        // Kept once more after Clear, so that the destructor has a surface to release at the end
        // of this scope.
        cache.KeepImage(thumb);
        EXPECT_EQ(world.live.size(), live + 1);
    }
    EXPECT_EQ(world.live.size(), live) << "the cache lets go when it goes";
    EXPECT_EQ(world.badFrees, 0);
}
