/*
 * Runs the thumbnail functions against real files in the working folder and reads the pictures
 * back with lodepng, so names, pixels, sizes and fall-back places are judged by what lies on disk.
 * The fixture sets up the surface factory, the data link and an empty start, while the name test
 * is pure string work and does without it. A read-only install is imitated by a plain file
 * standing where a folder is needed. The tests share the working folder and the level list
 * singleton, so some end by removing what SetUp does not clear.
 */
#include "quillo_full/map/thumbnails/levelthumbnails.h"

#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/world/tests/worldtesting.h"

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/utils/filesystem/filesystem.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>

using namespace quillo;

namespace {

// The comma operator drops the call's result and yields true, which lets the call run as part of a
// static initialiser, before main starts the tests.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// A decoded picture. The error starts at 1 because lodepng reports success as 0, so a picture that
// was never decoded counts as failed.
struct CPng
{
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;
    unsigned error = 1;
    // Counts the pixels with an alpha above 0, so half transparent ones count too. Alpha is the
    // last of a pixel's four bytes, hence the start at 3 and the step of 4.
    int Opaque() const
    {
        int n = 0;
        for (std::size_t i = 3; i < rgba.size(); i += 4) n += rgba[i] > 0;
        return n;
    }
};

// lodepng delivers 8-bit RGBA by default, whatever the file's own colour type. A failure is
// reported through the error field, so check that before reading the pixels.
CPng Decode(const std::string& path)
{
    CPng png;
    png.error = lodepng::decode(png.rgba, png.width, png.height, path);
    return png;
}

// The working folder of the test program, with our data beside it, and
// surfaces in processor memory.
class LevelThumbnailsTest : public ::testing::Test
{
protected:
    // The scope takes the factory's address, so the factory must be declared first: members are
    // built in that order and destroyed in reverse, which keeps it alive as long as the scope.
    LevelThumbnailsTest() : myScope(&myFactory) {}
    void SetUp() override
    {
        // Creating a link over an existing name throws, so the link is made by the first test that
        // needs it and reused by later ones.
        if (!std::filesystem::exists("data"))
            std::filesystem::create_directory_symlink(QUILLO_DATA_DIR, "data");
        // Works for a folder, for a plain file of that name and when nothing is there, so a test
        // starts without thumbnails of an earlier one.
        std::filesystem::remove_all("cache");
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
    kest_test::CLogCapture myLog;
};

} // namespace

TEST(LevelThumbnailNamesTest, CacheFilesAreNamedAfterTheLevelAndAPngLevelIsItsOwnPicture)
{
    // The second row checks that the extension is compared without regard to case while the name
    // keeps its own; the third that only the last extension is cut, "a.b.png" giving "a.b".
    const struct { const char* level; const char* dd; const char* big; const char* small; const char* picture; } cases[] = {
        {"data/levels/rocks.xml", "cache/rocks_dd.xml", "cache/rocks_big_thumb.png", "cache/rocks_small_thumb.png",
         "cache/rocks_big_thumb.png"},
        {"data/levels/Rocks.PNG", "cache/Rocks_dd.xml", "cache/Rocks_big_thumb.png", "cache/Rocks_small_thumb.png",
         "data/levels/Rocks.PNG"},
        {"My Levels/a.b.png", "cache/a.b_dd.xml", "cache/a.b_big_thumb.png", "cache/a.b_small_thumb.png",
         "My Levels/a.b.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLevelDrawingDataFile(c.level), c.dd);
        EXPECT_EQ(GetBigThumbnailFile(c.level), c.big);
        EXPECT_EQ(GetSmallThumbnailFile(c.level), c.small);
        EXPECT_EQ(GetLevelPictureFile(c.level), c.picture);
    }
}

TEST_F(LevelThumbnailsTest, APixelBufferBecomesRgbaBytesAndIndicesOutsideItsAreaTransparentBlack)
{
    kest::CPixelBuffer buffer(6, 4);
    // The index sits in the red byte, so an output pixel tells which element it was read from:
    // element 7 is 0x8007ff02.
    for (int i = 0; i < 24; ++i) buffer.pixels[i] = 0x80000000u | (static_cast<std::uint32_t>(i) << 16) | 0x0000ff02u;
    // A 4 x 2 window one column in: row 0 reads indices 1..4, row 1 would
    // read 7..10 but only indices below 4 x 2 = 8 lie in the area.
    buffer.width = 4;
    // Only the visible area shrinks; the pitch stays 6, so row 1 starts at 1 * 6 + 1 = 7.
    buffer.height = 2;
    buffer.xOffset = 1;
    ASSERT_TRUE(SavePixelBufferAsPng(buffer, "cache/pixels.png"));
    const CPng png = Decode("cache/pixels.png");
    ASSERT_EQ(png.error, 0u);
    ASSERT_EQ(png.width, 4u);
    ASSERT_EQ(png.height, 2u);
    // Element 1 is 0x8001ff02 in ARGB order, which becomes red 1, green 0xff, blue 2, alpha 0x80
    // in the file.
    const unsigned char first[4] = {1, 0xff, 2, 0x80};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(png.rgba[static_cast<std::size_t>(k)], first[k]);
    EXPECT_EQ(png.rgba[4 * 3], 4);       // index 4
    EXPECT_EQ(png.rgba[4 * 4], 7);       // row 1, index 7
    // Element 8 exists in the buffer and is not zero, so zeros here show that the area check, not
    // the data, decided.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(png.rgba[static_cast<std::size_t>(4 * 5 + k)], 0) << k;   // index 8
}

TEST_F(LevelThumbnailsTest, AFolderThatCannotBeWrittenSendsTheFileToThePerUserFolderWhereItIsFound)
{
    // A folder cannot be created under the name of a plain file, so the write fails whatever
    // rights the user running the test has.
    kest_test::WriteText("blocked", "a file where the folder should be");
    kest::CPixelBuffer buffer(2, 2);
    ASSERT_TRUE(SavePixelBufferAsPng(buffer, "blocked/cache/x_small_thumb.png"));
    EXPECT_EQ(myLog.Count("the working folder cannot take blocked/cache/x_small_thumb.png"), 1);
    const std::string found = FindThumbnailFile("blocked/cache/x_small_thumb.png");
    EXPECT_EQ(found, kest::GetUserDataPath("blocked/cache/x_small_thumb.png"));
    EXPECT_EQ(Decode(found).error, 0u);
    std::filesystem::remove("blocked");
    // A file in the working folder is taken as it is named.
    ASSERT_TRUE(SavePixelBufferAsPng(buffer, "cache/y_small_thumb.png"));
    EXPECT_EQ(FindThumbnailFile("cache/y_small_thumb.png"), "cache/y_small_thumb.png");
}

TEST_F(LevelThumbnailsTest, ALevelGetsItsDrawingAndBothPicturesAtTheirSizesWrittenWhole)
{
    const std::string level = "data/levels/first_roll.xml";
    CreateLevelThumbnail(level, GetLevelDrawingDataFile(level), GetBigThumbnailFile(level),
                         GetSmallThumbnailFile(level));
    const CPng big = Decode("cache/first_roll_big_thumb.png");
    const CPng small = Decode("cache/first_roll_small_thumb.png");
    ASSERT_EQ(big.error, 0u);
    ASSERT_EQ(small.error, 0u);
    EXPECT_EQ(big.width, 512u);
    EXPECT_EQ(big.height, 384u);
    EXPECT_EQ(small.width, 256u);
    EXPECT_EQ(small.height, 192u);
    // The small picture has a quarter of the big one's pixels (49152 against 196608), so its limit
    // is a quarter of 1000. Both are loose lower bounds that only rule out a blank picture.
    EXPECT_GT(big.Opaque(), 1000) << "the level's shapes are drawn";
    EXPECT_GT(small.Opaque(), 250);
    EXPECT_LT(small.Opaque(), big.Opaque());

    CQuilloDrawingDataCollection drawing;
    LoadDrawingCollection(drawing, "cache/first_roll_dd.xml");
    EXPECT_FALSE(drawing.IsEmpty());
    EXPECT_NE(kest_test::ReadText("cache/first_roll_dd.xml").find("<DrawingData"), std::string::npos);

    // Nothing but the three files: no temporary file is left behind.
    int files = 0;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test. A
    // leftover file would show up by its name or by raising the count above 3.
    for (const auto& entry : std::filesystem::directory_iterator("cache")) {
        ++files;
        EXPECT_EQ(entry.path().filename().string().rfind("first_roll_", 0), 0u) << entry.path();
    }
    EXPECT_EQ(files, 3);
}

TEST_F(LevelThumbnailsTest, EveryListedLevelThatExistsGetsItsFilesAndAMissingOneNone)
{
    // The missing level is added before the existing one, so the test also shows that a miss does
    // not end the loop.
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    list->AddLevel("data/levels/no_such_level.xml");
    list->AddLevel("data/levels/two_heights.xml");
    CreateLevelThumbnails();
    EXPECT_FALSE(kest::FileExists("cache/no_such_level_dd.xml"));
    EXPECT_FALSE(kest::FileExists("cache/no_such_level_big_thumb.png"));
    EXPECT_TRUE(kest::FileExists("cache/two_heights_dd.xml"));
    EXPECT_EQ(Decode("cache/two_heights_big_thumb.png").width, 512u);
    EXPECT_EQ(Decode("cache/two_heights_small_thumb.png").width, 256u);
    // Drops the singleton so that the two added levels do not reach later tests.
    CQuilloLevelList::Delete();
}

// A read-only install: the thumbnails go to the per-user cache/, and the
// solutions pop-up's picture of the level is taken from there.
TEST_F(LevelThumbnailsTest, ThePictureOfALevelWhoseThumbnailsWentToThePerUserCacheIsFoundThere)
{
    const std::string level = "data/levels/two_heights.xml";
    // SetUp has removed the folder, which leaves the name free for this plain file.
    kest_test::WriteText("cache", "a file where the folder should be");
    CreateLevelThumbnail(level, GetLevelDrawingDataFile(level), GetBigThumbnailFile(level), GetSmallThumbnailFile(level));
    const std::string picture = GetLevelPictureFile(level);
    EXPECT_EQ(picture, kest::GetUserDataPath("cache/two_heights_big_thumb.png"));
    EXPECT_EQ(Decode(picture).width, 512u);
    std::filesystem::remove("cache");
    // This copy lies outside the folder SetUp clears. Left behind, it could be found by a later
    // lookup of the same name.
    std::filesystem::remove(picture);
}
