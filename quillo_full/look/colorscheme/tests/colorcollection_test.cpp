/*
 * Checks reading, stepping and saving of colour schemes. The fixture gives each test a temporary
 * folder, and its reader writes scheme text to a file there and loads it into a collection that
 * already holds an index and a colour. The tests compare the index after a read or step as well as
 * the colour returned, since later steps start from it. The last test also reads the game's own
 * scheme file by a relative path, so it depends on the working directory.
 */
#include "quillo_full/look/colorscheme/colorcollection.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using quillo::CColorCollection;
using Color = CColorCollection::Color;

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

const Color RED(200, 0, 0, 255);
const Color GREEN(0, 150, 0, 255);
// Its alpha differs from the 255 default, so a lost alpha channel shows up in the comparisons.
const Color BLUE(0, 0, 180, 128);

class ColorCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(myFolder.Make()); }

    // Reads the scheme text into a collection that had the given index.
    CColorCollection Read(const std::string& body, int before)
    {
        const std::string file = myFolder.GetPath() + "/colors.xml";
        EXPECT_TRUE(kest_test::WriteText(file, "<ColorScheme>" + body + "</ColorScheme>\n"));
        CColorCollection collection;
        collection.myCurrent = before;
        // This leftover colour must be gone after loading; a read that appended would fail the
        // list comparisons.
        collection.myColors = {Color(1, 2, 3, 4)};
        EXPECT_TRUE(quillo::LoadColorScheme(collection, file));
        return collection;
    }

    kest_test::CTempFolder myFolder{"quillo_colors"};
};

TEST_F(ColorCollectionTest, ReadingKeepsOrTakesAndClampsTheIndex)
{
    // The unknown element between the colours must be skipped without ending the read or adding an
    // entry.
    const std::string three = "<Color r=\"200\" g=\"0\" b=\"0\"/><Other/><Color g=\"150\"/><Color b=\"180\" a=\"128\"/>";
    struct SCase
    {
        std::string current;
        int before;
        int after;
    };
    // With three colours the range is 0..3: a missing index keeps the earlier 2, 1 is taken as it
    // is, 7 drops to 3 and -4 rises to 0.
    for (const SCase& c : {SCase{"", 2, 2}, SCase{"<CurrentColor>1</CurrentColor>", 0, 1},
                           SCase{"<CurrentColor>7</CurrentColor>", 0, 3}, SCase{"<CurrentColor>-4</CurrentColor>", 2, 0}})
    {
        SCOPED_TRACE(c.current);
        const CColorCollection collection = Read(c.current + three, c.before);
        EXPECT_EQ(collection.myCurrent, c.after);
        // Channels left out stay those of opaque black.
        EXPECT_EQ(collection.myColors, (std::vector<Color>{RED, GREEN, BLUE}));
    }
    // With no colours both bounds of the clamp are 0, so 5 becomes 0.
    const CColorCollection none = Read("<CurrentColor>5</CurrentColor>", 0);
    EXPECT_TRUE(none.myColors.empty());
    EXPECT_EQ(none.myCurrent, 0);
}

TEST_F(ColorCollectionTest, SteppingWrapsAndAnEmptySchemeGivesOpaqueBlack)
{
    CColorCollection collection;
    EXPECT_EQ(collection.NextColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(collection.PrevColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(collection.RandomColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(collection.GetCurrentColor(), Color(0, 0, 0, 255));

    collection.myColors = {RED, GREEN, BLUE};
    // An index as read may stand at the count: the steps take it modulo
    // the count, while there is no current colour there yet.
    collection.myCurrent = 3;
    EXPECT_EQ(collection.GetCurrentColor(), Color(0, 0, 0, 255));
    // Index 3 wraps to 0 before the step, which lands on 1; the first colour is therefore passed
    // over.
    EXPECT_EQ(collection.NextColor(), GREEN);
    EXPECT_EQ(collection.NextColor(), BLUE);
    EXPECT_EQ(collection.NextColor(), RED);
    // From index 0 the step gives -1, which wraps to 2.
    EXPECT_EQ(collection.PrevColor(), BLUE);
    EXPECT_EQ(collection.myCurrent, 2);
    std::set<int> seen;
    for (int i = 0; i < 300; ++i)
    {
        const Color color = collection.RandomColor();
        // Holds because the random pick is stored as the current index.
        EXPECT_EQ(color, collection.GetCurrentColor());
        seen.insert(collection.myCurrent);
    }
    // With three colours, 300 even draws miss one of them with negligible probability, so this
    // does not fail by chance in practice.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(ColorCollectionTest, SteppingFromAClampedIndexAsRead)
{
    const std::string four = "<Color r=\"1\"/><Color r=\"2\"/><Color r=\"3\" a=\"128\"/><Color r=\"4\"/>";
    // "CurrentColor" 9 over four colours reads as 4, one past the last.
    CColorCollection next = Read("<CurrentColor>9</CurrentColor>" + four, 0);
    ASSERT_EQ(next.myCurrent, 4);
    EXPECT_EQ(next.GetCurrentColor(), Color(0, 0, 0, 255));
    // 4 wraps to 0 and steps to 1, the second colour.
    EXPECT_EQ(next.NextColor().r, 2);
    EXPECT_EQ(next.myCurrent, 1);
    CColorCollection prev = Read("<CurrentColor>9</CurrentColor>" + four, 0);
    // 4 wraps to 0, steps to -1 and wraps to 3, the last colour.
    const Color third = prev.PrevColor();
    EXPECT_EQ(prev.myCurrent, 3);
    EXPECT_EQ(third.r, 4);
    EXPECT_EQ(prev.PrevColor().a, 128);

    // A stored colour with masks of its own comes back with the defaults.
    CColorCollection masked;
    masked.myColors = {Color(9, 8, 7, 128)};
    masked.myColors[0].SetMasks(0xff000000u, 0xff0000u, 0xff00u, 0xffu);
    masked.myColors[0].SetShifts(24, 16, 8, 0);
    const Color got = masked.NextColor();
    // In a list of one, each step returns to index 0.
    EXPECT_EQ(masked.myCurrent, 0);
    EXPECT_EQ(got.a, 128);
    EXPECT_EQ(got.GetRMask(), Color::DefaultRMask);
    EXPECT_EQ(got.GetAShift(), Color::DefaultAShift);
    EXPECT_EQ(masked.PrevColor().r, 9);
    EXPECT_EQ(masked.GetCurrentColor().r, 9);
}

TEST_F(ColorCollectionTest, SchemesGoBackAndForthThroughTheirFiles)
{
    CColorCollection written;
    written.myColors = {RED, BLUE};
    written.myCurrent = 1;
    const std::string file = myFolder.GetPath() + "/map_colors.xml";
    ASSERT_TRUE(quillo::SaveColorScheme(written, file));
    EXPECT_NE(kest_test::ReadText(file).find("<ColorScheme>"), std::string::npos);
    CColorCollection read;
    ASSERT_TRUE(quillo::LoadColorScheme(read, file));
    EXPECT_EQ(read.myColors, written.myColors);
    EXPECT_EQ(read.myCurrent, 1);
    // A failed load must leave the colours from the successful one above in place.
    EXPECT_FALSE(quillo::LoadColorScheme(read, myFolder.GetPath() + "/missing.xml"));
    EXPECT_EQ(read.myColors, written.myColors);

    // The game's own scheme: opaque inks, dark enough for light paper.
    CColorCollection game;
    ASSERT_TRUE(quillo::LoadColorScheme(game, "data/gfx/game_colors.xml"));
    ASSERT_GE(game.myColors.size(), 6u);
    for (const Color& color : game.myColors)
    {
        EXPECT_EQ(color.a, 255);
        // A weighted brightness on the 0..255 scale: the weights add up to 1, so white would give
        // 255 and pure red about 76.
        EXPECT_LT(0.299 * color.r + 0.587 * color.g + 0.114 * color.b, 130.0);
    }
}

} // namespace
