// Brush files: reading (masks from the alpha of image files, mixer by name,
// parameters, extent), writing and reading back, the failures (missing file,
// missing image), and the brushes under data/gfx.
#include "kest/gfx/brush/tests/brushfixture.h"

#include "kest/testing/files.h"
#include "kest/utils/xml/xml.h"

#include <cmath>
#include <lodepng.h>

namespace {

using kest::CBrush;
using Color = kest::CColor<unsigned char>;
using kest_test::BrushFixture;
using kest_test::TempHome;

// Builds its input on disk for each test: SetUp writes the mask images, and Read passes XML text
// that names them through the real file reader. gtest makes a new fixture object per test, so the
// load and free counts in myFactory never include another test's.
class BrushFileTest : public BrushFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(myFolder.Make());
        // 6 x 4 with alpha = 10 x + y; 3 x 9 all 200.
        WriteMask("a.png", 6, 4, [](unsigned x, unsigned y) { return static_cast<unsigned char>(10 * x + y); });
        // Taller than a.png but narrower, so the widest and the tallest image of a brush that uses
        // both are different ones.
        WriteMask("b.png", 3, 9, [](unsigned, unsigned) { return static_cast<unsigned char>(200); });
        // One column over the limit, and only two rows high to keep the file small.
        WriteMask("huge.png", kest::MAX_ALPHA_MAP_SIZE + 1, 2, [](unsigned, unsigned) { return 255; });
    }

    template <typename F>
    void WriteMask(const std::string& name, unsigned w, unsigned h, F alpha)
    {
        // Red, green and blue are all 90 and only the fourth byte varies, so a reader that took
        // its mask from a colour channel would give 90 everywhere and fail the value checks.
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 90);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = alpha(x, y);
        // lodepng returns 0 on success. The ASSERT leaves only this function, so a caller carries
        // on after a failed write.
        ASSERT_EQ(lodepng::encode(Path(name), rgba, w, h), 0u);
    }

    std::string Path(const std::string& name) const { return myFolder.Path(name); }

    // Overwrites the same brush.xml on every call and returns the brush even when reading failed.
    // The checks are EXPECT because gtest's fatal ASSERT needs a function that returns void.
    CBrush Read(const std::string& text)
    {
        EXPECT_TRUE(kest_test::WriteText(Path("brush.xml"), text));
        CBrush brush;
        EXPECT_TRUE(kest::XmlFileToValue(brush, Path("brush.xml"), "Brush"));
        return brush;
    }

    kest_test::CTempFolder myFolder{"kest_brush"};
};

TEST_F(BrushFileTest, ABrushFileGivesMasksMixerAndParameters)
{
    // Made before the read, so that the count at the end covers whatever reading logs.
    kest_test::CLogCapture log;
    // The two BrushImage elements stand apart, with parameters between and after them: images must
    // be collected in file order wherever they occur.
    CBrush brush = Read("<Brush type=\"brush_eraser\">\n"
                        "  <ScatterVector x=\"1.5\" y=\"2\"/>\n"
                        "  <BrushImage image_file=\"" + Path("a.png") + "\"/>\n"
                        "  <AngleJitter>0.25</AngleJitter>\n"
                        "  <Repeat>3.5</Repeat>\n"
                        "  <BrushImage image_file=\"" + Path("b.png") + "\"/>\n"
                        "  <Spacing>6</Spacing>\n"
                        "  <RotateBasedOnVelocity>1</RotateBasedOnVelocity>\n"
                        "</Brush>\n");
    ASSERT_EQ(brush.GetImages().size(), 2u);
    EXPECT_FALSE(brush.IsEmpty());
    EXPECT_EQ(brush.GetCurrentImage(), brush.GetImages()[0].Get());
    const kest::CAlphaMap* a = brush.GetImages()[0]->GetAlphaMap();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 6);
    EXPECT_EQ(a->height, 4);
    EXPECT_EQ(a->Get(0, 0), 0);
    // The last cell, 10 * 5 + 3 = 53. Swapped coordinates or a wrong row length would give another
    // number.
    EXPECT_EQ(a->Get(5, 3), 53);
    EXPECT_EQ(a->name, Path("a.png"));
    EXPECT_EQ(brush.GetImages()[1]->GetHeight(), 9);
    EXPECT_EQ(brush.GetImages()[1]->GetAlphaMap()->Get(2, 8), 200);
    for (const kest::CBrushImagePtr& image : brush.GetImages()) EXPECT_EQ(image->GetMixer(), kest::GetColorMixer(2));
    EXPECT_EQ(brush.GetMixerType(), kest::MIXER_ERASER);

    EXPECT_FLOAT_EQ(brush.GetScatter().x, 1.5f);
    EXPECT_FLOAT_EQ(brush.GetScatter().y, 2.0f);
    EXPECT_FLOAT_EQ(brush.GetAngleJitter(), 0.25f);
    EXPECT_FLOAT_EQ(brush.GetRepeat(), 3.5f);
    EXPECT_FLOAT_EQ(brush.GetSpacing(), 6.0f);
    EXPECT_TRUE(brush.GetRotateBasedOnVelocity());
    // The widest (6) and the tallest (9) of different images: sqrt(117) =
    // 10.82, plus the scatter.
    EXPECT_EQ(brush.GetExtent(), CVector2<int>(12, 13));
    // With the scatter of 1.5 and 2 the sides are 12.32 and 12.82, which come out as 12 and 13.
    // Halving drops the fraction, so 13 gives 6 as 12 does.
    EXPECT_EQ(brush.GetHalfExtent(), CVector2<int>(6, 6));
    EXPECT_EQ(brush.GetRadius(), 6);
    EXPECT_EQ(log.Count("[ERROR]") + log.Count("<!>"), 0);
    EXPECT_EQ(myFactory.loads, myFactory.frees);  // the loaded images are given back
}

struct SMixerCase
{
    // Pasted directly behind "<Brush", hence the leading blank in the entries that have text.
    const char* attribute;
    int type;
};

TEST_F(BrushFileTest, TheTypeNamesTheMixerOfEveryImage)
{
    // A missing type and a name that is not known both fall back to mixer 0. "eraser" without its
    // "brush_" prefix counts as unknown, so the match is on the full name.
    const SMixerCase cases[] = {
        {"", 0}, {" type=\"brush_quillo\"", 0}, {" type=\"brush_normal_alpha\"", 1},
        {" type=\"brush_eraser\"", 2}, {" type=\"eraser\"", 0},
    };
    for (const SMixerCase& c : cases) {
        // Names the case in failure messages, as the checks below are the same for each.
        SCOPED_TRACE(c.attribute);
        CBrush brush = Read(std::string("<Brush") + c.attribute + "><BrushImage image_file=\"" + Path("a.png") +
                            "\"/><BrushImage image_file=\"" + Path("b.png") + "\"/></Brush>");
        EXPECT_EQ(brush.GetMixerType(), c.type);
        for (const kest::CBrushImagePtr& image : brush.GetImages())
            EXPECT_EQ(image->GetMixer(), kest::GetColorMixer(c.type));
    }
}

// Every drawing reads its brush: an image is decoded once, and again only
// when its file has changed.
TEST_F(BrushFileTest, AMaskImageIsDecodedOnceUntilItsFileChanges)
{
    // The same file twice in one brush, so the single load has to serve both images of a brush as
    // well as both brushes.
    const std::string text = "<Brush><BrushImage image_file=\"" + Path("a.png") + "\"/><BrushImage image_file=\"" +
                             Path("a.png") + "\"/></Brush>";
    CBrush first = Read(text);
    CBrush second = Read(text);
    // Four masks were asked for: two reads of two images each.
    EXPECT_EQ(myFactory.loads, 1);
    for (const CBrush* brush : {&first, &second}) {
        ASSERT_EQ(brush->GetImages().size(), 2u);
        for (const kest::CBrushImagePtr& image : brush->GetImages()) {
            ASSERT_NE(image->GetAlphaMap(), nullptr);
            EXPECT_EQ(image->GetAlphaMap()->Get(5, 3), 53);
            EXPECT_EQ(image->GetAlphaMap()->name, Path("a.png"));
        }
    }
    // Each image owns its mask.
    EXPECT_NE(first.GetImages()[0]->GetAlphaMap(), second.GetImages()[0]->GetAlphaMap());
    // Also within one brush, where both images name the same file.
    EXPECT_NE(first.GetImages()[0]->GetAlphaMap(), first.GetImages()[1]->GetAlphaMap());

    // Same path, new content. The width goes from 6 to 7, so the checks below can tell the new
    // mask from the old one.
    WriteMask("a.png", 7, 4, [](unsigned, unsigned) { return static_cast<unsigned char>(77); });
    CBrush changed = Read(text);
    // One more load, although two images ask for the changed file.
    EXPECT_EQ(myFactory.loads, 2);
    ASSERT_NE(changed.GetImages()[0]->GetAlphaMap(), nullptr);
    EXPECT_EQ(changed.GetImages()[0]->GetWidth(), 7);
    // Column 6 does not exist in the old mask, where Get would return 0.
    EXPECT_EQ(changed.GetImages()[1]->GetAlphaMap()->Get(6, 3), 77);
    EXPECT_EQ(myFactory.loads, myFactory.frees);
}

// Three ways to end without a mask: a file that is not there, an element without the attribute,
// and an image over the size limit.
TEST_F(BrushFileTest, AMissingImageGivesAnEmptyImageThatStampsNothing)
{
    kest_test::CLogCapture log;
    CBrush brush = Read("<Brush><BrushImage image_file=\"" + Path("gone.png") + "\"/><BrushImage/>"
                        "<BrushImage image_file=\"" + Path("huge.png") + "\"/><Repeat>1</Repeat></Brush>");
    // Images that got no mask keep their place in the list.
    ASSERT_EQ(brush.GetImages().size(), 3u);
    EXPECT_EQ(brush.GetImages()[2]->GetWidth(), 0);
    EXPECT_TRUE(log.Has("LoadAlphaMap() - brush mask \"" + Path("huge.png") + "\" of 513 x 2 is larger than 512 x 512"));
    EXPECT_EQ(myFactory.loads, myFactory.frees);
    EXPECT_EQ(brush.GetImages()[0]->GetWidth(), 0);
    EXPECT_EQ(brush.GetImages()[0]->GetHeight(), 0);
    EXPECT_EQ(brush.GetImages()[0]->GetAlphaMap(), nullptr);
    // No image has a size and the file sets no scatter, so nothing adds to the extent.
    EXPECT_EQ(brush.GetExtent(), CVector2<int>(0, 0));
    EXPECT_TRUE(log.Has("LoadAlphaMap() - no brush mask from image \"" + Path("gone.png") + "\""));
    EXPECT_TRUE(log.Has("LoadAlphaMap() - no brush mask from image \"\""));

    kest::CSprite* canvas = Canvas(0, 0, 16, 16);
    // Crosses the whole canvas through its middle row, the row checked next.
    CBrush::DrawLine(CVector2<int>(0, 8), CVector2<int>(16, 8), &brush, canvas);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Surface(canvas)->GetPixel(x, 8), Color()) << x;
    // Written back, a mask-less image has no file.
    kest::CXmlNode* node = kest::XmlValueToNode(brush, "Brush");
    ASSERT_EQ(node->GetChild(0)->GetName(), "BrushImage");
    EXPECT_EQ(node->GetChild(0)->GetAttributeCount(), 0);
    // XmlValueToNode hands the node tree to the caller, who frees it.
    kest::CXmlNode::FreeNode(node);
}

// Covers a tag cut off in the middle, a file without content, and a path that does not exist.
TEST_F(BrushFileTest, AFileThatCannotBeReadLeavesTheBrushEmpty)
{
    for (const std::string& text : {std::string("<Brush><BrushImage image_file=\"a.png\""), std::string("")}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(kest_test::WriteText(Path("bad.xml"), text));
        // A brush comes back even when reading fails, and the caller owns it, hence the
        // unique_ptr.
        std::unique_ptr<CBrush> brush(kest::CreateBrushFromFile(Path("bad.xml")));
        ASSERT_NE(brush, nullptr);
        EXPECT_TRUE(brush->IsEmpty());
        EXPECT_EQ(brush->GetCurrentImage(), nullptr);
    }
    std::unique_ptr<CBrush> missing(kest::CreateBrushFromFile(Path("missing.xml")));
    EXPECT_TRUE(missing->IsEmpty());
    kest::CSprite* canvas = Canvas(0, 0, 8, 8);
    // Drawing with an empty brush has to be harmless: both calls would cover (4, 4), which must
    // stay blank.
    CBrush::DrawLine(CVector2<int>(0, 4), CVector2<int>(8, 4), missing.get(), canvas);
    CBrush::Stamp(CVector2<int>(4, 4), missing.get(), canvas);
    EXPECT_EQ(Surface(canvas)->GetPixel(4, 4), Color());
}

TEST_F(BrushFileTest, WrittenAndReadBackTheBrushIsTheSame)
{
    // The numbers are exact in binary, so a lossless round trip can be compared with EXPECT_EQ.
    // The images stand as b then a, so sorting them by name would show.
    CBrush brush = Read("<Brush type=\"brush_normal_alpha\"><BrushImage image_file=\"" + Path("b.png") +
                        "\"/><BrushImage image_file=\"" + Path("a.png") +
                        "\"/><ScatterVector x=\"0.5\" y=\"0.25\"/><AngleJitter>0.125</AngleJitter>"
                        "<Repeat>2.5</Repeat><Spacing>3</Spacing>"
                        "<RotateBasedOnVelocity>1</RotateBasedOnVelocity></Brush>");
    ASSERT_TRUE(kest::XmlValueToFile(brush, Path("copy.xml"), "Brush"));
    const std::string text = kest_test::ReadText(Path("copy.xml"));
    // In the file's own order.
    const char* order[] = {"type=\"brush_normal_alpha\"", "b.png", "a.png", "<ScatterVector", "<AngleJitter>",
                           "<Repeat>", "<Spacing>", "<RotateBasedOnVelocity>"};
    // Each search starts where the previous part was found, so a part that is present but too
    // early in the text fails.
    size_t at = 0;
    for (const char* part : order) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " in\n" << text;
        at = found;
    }

    std::unique_ptr<CBrush> copy(kest::CreateBrushFromFile(Path("copy.xml")));
    EXPECT_EQ(copy->GetMixerType(), 1);
    ASSERT_EQ(copy->GetImages().size(), 2u);
    EXPECT_EQ(copy->GetImages()[0]->GetBaseAlphaMap()->name, Path("b.png"));
    EXPECT_EQ(copy->GetImages()[1]->GetBaseAlphaMap()->name, Path("a.png"));
    EXPECT_EQ(copy->GetScatter(), brush.GetScatter());
    EXPECT_EQ(copy->GetAngleJitter(), brush.GetAngleJitter());
    EXPECT_EQ(copy->GetRepeat(), brush.GetRepeat());
    EXPECT_EQ(copy->GetSpacing(), brush.GetSpacing());
    EXPECT_EQ(copy->GetRotateBasedOnVelocity(), brush.GetRotateBasedOnVelocity());
    EXPECT_EQ(copy->GetExtent(), brush.GetExtent());

    // A brush read again starts a new stroke.
    std::vector<CVector2<float> > positions;
    // A step of one pixel is shorter than the spacing of 3, so some distance is left over for the
    // next segment.
    CBrush::GetStampPositions(CVector2<int>(0, 0), CVector2<int>(1, 0), copy.get(), positions);
    EXPECT_GT(copy->GetCarriedDistance(), 0.0f);
    // Reads into the brush already in use, not a new one: the leftover distance must be reset, or
    // the next stroke would start partway through a gap.
    EXPECT_TRUE(kest::XmlFileToValue(*copy, Path("copy.xml"), "Brush"));
    EXPECT_EQ(copy->GetCarriedDistance(), 0.0f);
    EXPECT_EQ(copy->GetDashCounter(), 0.0f);
}

// The brushes the game and its tests draw with.
TEST_F(BrushFixture, OurBrushFilesLoadWithTheirMasks)
{
    const struct
    {
        const char* file;
        size_t images;
    } brushes[] = {{"gfx/quillo_brush.xml", 6}, {"gfx/round_brush.xml", 1}};
    // The paths below start with "data/", so the working folder has to be the parent of the data
    // folder.
    kest_test::CWorkingFolder inRepository(std::string(KEST_DATA_DIR) + "/..");
    ASSERT_TRUE(inRepository.IsEntered());
    for (const auto& b : brushes) {
        SCOPED_TRACE(b.file);
        std::unique_ptr<CBrush> brush(kest::CreateBrushFromFile(std::string("data/") + b.file));
        ASSERT_EQ(brush->GetImages().size(), b.images);
        for (const kest::CBrushImagePtr& image : brush->GetImages()) {
            ASSERT_NE(image->GetAlphaMap(), nullptr);
            EXPECT_GE(image->GetWidth(), 8);
            long total = 0;
            for (int v : image->GetAlphaMap()->values) total += v;
            // More than ten fully covered cells' worth, which rules out a blank or nearly blank
            // mask.
            EXPECT_GT(total, 255 * 10);
            // Nothing at the edge, so stamps leave no square outline.
            const kest::CAlphaMap* mask = image->GetAlphaMap();
            // Walks the top and bottom rows; faint coverage up to 15 of 255 passes.
            for (int x = 0; x < mask->width; ++x) {
                EXPECT_LT(mask->Get(x, 0), 16);
                EXPECT_LT(mask->Get(x, mask->height - 1), 16);
            }
        }
        EXPECT_GE(brush->GetRepeat(), 1.0f);
        EXPECT_EQ(brush->GetMixerType(), kest::MIXER_QUILLO);
    }
}

} // namespace
