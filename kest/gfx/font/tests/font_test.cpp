// CFont: drawing glyph runs, measuring, scales, wobble, glyph access by byte
// value, cloning and the aligner forwarders.
#include "kest/gfx/font/tests/fontfakes.h"

#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontalign.h"
#include "kest/gfx/font/fontloader.h"

#include <memory>

using kest::CFont;
using kest::CRect;
using namespace kest_font_test;

namespace {

CFontTestEnvironment* const gEnvironment = FontTestEnvironment();

typedef CFont::Point Point;

class FontTest : public CFactoryTest
{
protected:
    // Glyphs 10 wide, 20 high (the line height), spacing 2, space 6.
    std::unique_ptr<CFont> MakeFont()
    {
        std::unique_ptr<CFont> font(new CFont);
        font->SetImage(new CTestSurface("sheet", 512, 64));
        font->SetGlyphRect('A', CRect<int>(0, 0, 10, 20));
        font->SetGlyphRect('B', CRect<int>(10, 0, 10, 20));
        font->SetGlyphRect('t', CRect<int>(20, 0, 10, 30));  // taller than the line
        font->SetGlyphRect('.', CRect<int>(30, 0, 4, 5));    // stands on the line's bottom
        font->SetGlyphRect(0xE9, CRect<int>(40, 0, 10, 20)); // a byte above 127
        font->SetLineHeight(20);
        font->SetLetterSpacing(2);
        font->SetSpaceWidth(6);
        return font;
    }

    CTestSurface screen{"screen", 1024, 768};
};

TEST_F(FontTest, DrawsGlyphRunsAndMeasuresThem)
{
    std::unique_ptr<CFont> font = MakeFont();

    // A, space, B: 12 + 6 + 12.
    EXPECT_EQ(font->DrawTextAt(&screen, "A B", 100, 50), Point(130, 50));
    EXPECT_EQ(font->GetTextWidth("A B"), 30);
    ASSERT_EQ(Blits().size(), 2u);
    EXPECT_EQ(Blits()[0].src, CRect<int>(0, 0, 10, 20));
    EXPECT_EQ(Blits()[0].dst, CRect<int>(100, 50, 10, 20));
    EXPECT_EQ(Blits()[1].dst, CRect<int>(118, 50, 10, 20));
    EXPECT_EQ(Blits()[1].target, "screen");

    // The sheet at half size after SetScale(1): glyph advances halve, spaces
    // do not; the measured width halves as a whole.
    Blits().clear();
    font->SetScale(1.0f);
    EXPECT_EQ(font->DrawTextAt(&screen, "A B", 100, 50), Point(118, 50));
    EXPECT_EQ(font->GetTextWidth("A B"), 15);
    EXPECT_EQ(font->GetLineHeight(), 10);
    EXPECT_EQ(font->GetRawLineHeight(), 20);
}

TEST_F(FontTest, TabsNewlinesAndGlyphPlacement)
{
    std::unique_ptr<CFont> font = MakeFont();

    EXPECT_EQ(font->DrawTextAt(&screen, "", 100, 50), Point(0, 0));
    // A tab is four spaces; a newline starts again at x one line lower.
    EXPECT_EQ(font->DrawTextAt(&screen, "A\tB\nA", 100, 50), Point(112, 70));
    ASSERT_EQ(Blits().size(), 3u);
    EXPECT_EQ(Blits()[1].dst.x, 100 + 12 + 24);
    EXPECT_EQ(Blits()[2].dst, CRect<int>(100, 70, 10, 20));

    // Glyphs stand on the line's bottom; one taller than the line starts at y.
    Blits().clear();
    font->DrawTextAt(&screen, ".t", 0, 0);
    ASSERT_EQ(Blits().size(), 2u);
    EXPECT_EQ(Blits()[0].dst, CRect<int>(0, 15, 4, 5));
    EXPECT_EQ(Blits()[1].dst, CRect<int>(6, 0, 10, 30));

    // Bytes without a glyph (here 'Z' and 0xFF) advance by nothing; bytes
    // above 127 use their own glyph.
    Blits().clear();
    EXPECT_EQ(font->DrawTextAt(&screen, std::string("AZ\xff\xe9"), 0, 0), Point(24, 0));
    ASSERT_EQ(Blits().size(), 2u);
    EXPECT_EQ(Blits()[1].src, CRect<int>(40, 0, 10, 20));
    EXPECT_EQ(font->GetTextWidth(std::string("AZ\xff\xe9")), 24);

    // A null target only computes the pen.
    Blits().clear();
    EXPECT_EQ(font->DrawTextAt(nullptr, "AB", 5, 5), Point(29, 5));
    EXPECT_TRUE(Blits().empty());
}

TEST_F(FontTest, GlyphsAreAddressedByUnsignedByteValue)
{
    CFont font;
    font.SetGlyphRect('\xe9', CRect<int>(1, 2, 3, 4));
    EXPECT_EQ(font.GetGlyphRect(0xE9), CRect<int>(1, 2, 3, 4));
    EXPECT_EQ(font.GetGlyphRect('\xe9'), CRect<int>(1, 2, 3, 4));
    EXPECT_TRUE(font.HasGlyph(0xE9));
    EXPECT_FALSE(font.HasGlyph('a'));

    // Outside 0..255: nothing read, nothing written.
    font.SetGlyphRect(256, CRect<int>(9, 9, 9, 9));
    font.SetGlyphRect(-23, CRect<int>(9, 9, 9, 9));
    EXPECT_EQ(font.GetGlyphRect(256), CRect<int>());
    EXPECT_EQ(font.GetGlyphRect(-1), CRect<int>());
    EXPECT_EQ(font.GetGlyphRect(0), CRect<int>());
}

TEST(WobbleHashTest, KnownValues)
{
    // b = 0 counts as 65: t = -9, v = (1000 ^ 65 + 9) mod 195 = 166.
    EXPECT_EQ(kest::WobbleHash(1000, 0, -2, 2), -1);
    // Remainders keep the dividend's sign: below low for negative input.
    EXPECT_EQ(kest::WobbleHash(0, -10, -2, 2), -3);
    EXPECT_EQ(kest::WobbleHash(5, 7, 3, 3), 3);
    EXPECT_EQ(kest::WobbleHash(5, 7, 3, 2), 3);  // empty range: low
}

TEST_F(FontTest, WobbleStaysWithinItsRangeAndStillBetweenSeeds)
{
    CTestClock* clock = CTestClock::Install();
    std::unique_ptr<CFont> font = MakeFont();
    CTestSurface* sheet = static_cast<CTestSurface*>(font->GetImage());
    font->SetWobble(true);

    font->DrawChar(&screen, 'A', 40, 60);
    const CBlitRecord first = Blits().back();
    // The sheet is upright again after each glyph.
    EXPECT_EQ(sheet->myDegrees, 0.0f);
    clock->now += 100;  // within the period: the same seed
    font->DrawChar(&screen, 'A', 40, 60);
    EXPECT_EQ(Blits().back().dst, first.dst);
    EXPECT_EQ(Blits().back().degrees, first.degrees);

    for (int x = 0; x < 300; x += 7) {
        for (int y = 0; y < 200; y += 13) {
            clock->now += 200;  // a new seed for most glyphs
            font->DrawChar(&screen, 'B', x, y);
            const CBlitRecord& b = Blits().back();
            EXPECT_GE(b.dst.x - x, -2);
            EXPECT_LE(b.dst.x - x, 2);
            EXPECT_GE(b.dst.y - y, -2);
            EXPECT_LE(b.dst.y - y, 2);
            EXPECT_GE(b.degrees, -15.0f);
            EXPECT_LE(b.degrees, 15.0f);
        }
    }

    // Once the wobble stops, glyphs are drawn upright where they belong.
    font->SetWobble(false);
    font->DrawChar(&screen, 'A', 40, 60);
    EXPECT_EQ(Blits().back().dst, CRect<int>(40, 60, 10, 20));
    EXPECT_EQ(Blits().back().degrees, 0.0f);
    kest::SetGlobalTimerImpl(new kest::CGlobalTimerImplTimeH);
}

TEST_F(FontTest, AlignerAndCursorForwarding)
{
    std::unique_ptr<CFont> font = MakeFont();
    const CRect<int> rect(0, 0, 200, 100);
    EXPECT_EQ(font->GetAlign(), nullptr);
    EXPECT_EQ(font->GetCharPosition(1, "AB", rect), Point(0, 0));
    EXPECT_EQ(font->GetCharIndexAt(Point(15, 5), "AB", rect), 0);

    // Without an aligner the start is used, with one the rectangle.
    EXPECT_EQ(font->DrawText(nullptr, "AB", rect, Point(7, 8)), Point(31, 8));
    font->SetAlign(kest::FONT_ALIGN_RIGHT);
    ASSERT_NE(font->GetAlign(), nullptr);
    EXPECT_EQ(font->GetAlign()->GetAlignType(), 2);
    font->DrawText(&screen, "AB", rect, Point(7, 8));
    EXPECT_EQ(Blits().back().dst.x, 200 - 24 + 12);

    font->SetAlign(7);
    EXPECT_EQ(font->GetAlign(), nullptr);

    // The caret state reaches a left aligner, also one made later.
    font->SetSingleLine(true);
    font->SetCursorIndex(1);
    font->SetAlign(kest::FONT_ALIGN_LEFT);
    kest::CFontAlignLeft* left = dynamic_cast<kest::CFontAlignLeft*>(font->GetAlign());
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->GetSingleLine());
    EXPECT_EQ(left->GetCursor(), 1);
    EXPECT_EQ(font->GetCharPosition(2, "AB", rect), Point(24, 0));
    EXPECT_EQ(font->GetCursorIndex(), 2);
    EXPECT_EQ(font->GetCharIndexAt(Point(11, 5), "ABA", rect), 1);
}

TEST_F(FontTest, CloneCopiesMetricsAlignerAndSheet)
{
    CTestSurface* sheet = static_cast<CTestSurface*>(factory.LoadImage("fonts/test_font.png", CColor<unsigned char>()));
    ASSERT_FALSE(sheet->IsNull());
    std::unique_ptr<CFont> font = MakeFont();
    font->SetImage(sheet);
    font->SetScale(2.0f);
    font->SetAlign(kest::FONT_ALIGN_JUSTIFY);
    font->SetWobble(true);
    font->SetFileName("fonts/test_font.ogf");

    std::unique_ptr<CFont> copy(font->Clone());
    ASSERT_NE(copy->GetImage(), nullptr);
    EXPECT_NE(copy->GetImage(), font->GetImage());
    EXPECT_EQ(copy->GetImage()->GetFileName(), "fonts/test_font.png");
    EXPECT_EQ(copy->GetImage()->GetScale().x, 1.0f);
    EXPECT_EQ(copy->GetGlyphRect('t'), CRect<int>(20, 0, 10, 30));
    EXPECT_EQ(copy->GetLineHeight(), 20);
    EXPECT_EQ(copy->GetLetterSpacing(), 2);
    EXPECT_EQ(copy->GetSpaceWidth(), 6);
    EXPECT_EQ(copy->GetScale(), 2.0f);
    EXPECT_TRUE(copy->GetWobble());
    EXPECT_EQ(copy->GetFileName(), "fonts/test_font.ogf");
    ASSERT_NE(copy->GetAlign(), nullptr);
    EXPECT_NE(copy->GetAlign(), font->GetAlign());
    EXPECT_EQ(copy->GetAlign()->GetAlignType(), kest::FONT_ALIGN_JUSTIFY);

    // The built-in font is drawn anew for its clone.
    CFont system;
    kest::CSystemFontLoader loader(&system, "");
    std::unique_ptr<CFont> systemCopy(system.Clone());
    CTestSurface* original = static_cast<CTestSurface*>(system.GetImage());
    CTestSurface* drawn = static_cast<CTestSurface*>(systemCopy->GetImage());
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn, original);
    EXPECT_EQ(drawn->myPixels, original->myPixels);
    EXPECT_EQ(systemCopy->GetFileName(), kest::SYSTEM_FONT_FILE_NAME);
}

TEST_F(FontTest, OwnsAndFreesItsSheet)
{
    const int before = CSurfaceWorld::Get().frees;
    {
        CFont font;
        IPixel* sheet = factory.NewBuffer(8, 8);
        font.SetImage(sheet);
        font.SetImage(sheet);  // the same sheet again is kept, not freed
        EXPECT_EQ(CSurfaceWorld::Get().frees, before);
        EXPECT_EQ(CSurfaceWorld::Get().live.count(sheet), 1u);
        font.SetImage(factory.NewBuffer(4, 4));
        EXPECT_EQ(CSurfaceWorld::Get().frees, before + 1);
    }
    EXPECT_EQ(CSurfaceWorld::Get().frees, before + 2);
}

} // namespace
