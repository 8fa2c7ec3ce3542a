// Aligners: where each character of short texts lands (a table over the four
// kinds), line breaking, the left aligner's single-line scrolling and its
// caret mapping, and the names and factory of the kinds.
#include "kest/gfx/font/tests/fontfakes.h"

#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontalign.h"

#include <climits>
#include <memory>
#include <sstream>

using kest::CFont;
using kest::CFontAlignLeft;
using kest::CRect;
using kest::IFontAlign;
using namespace kest_font_test;

namespace {

CFontTestEnvironment* const gEnvironment = FontTestEnvironment();

typedef CFont::Point Point;

// Every letter 10 wide, line height 20, space 5, no spacing. The glyph of
// byte c lies at x = 16 c in the sheet, so a blit names its character.
std::unique_ptr<CFont> MakeGridFont()
{
    std::unique_ptr<CFont> font(new CFont);
    font->SetImage(new CTestSurface("sheet", 4096, 20));
    for (int c = 'a'; c <= 'z'; ++c) font->SetGlyphRect(c, CRect<int>(16 * c, 0, 10, 20));
    font->SetLineHeight(20);
    font->SetSpaceWidth(5);
    return font;
}

// "c@x,y" for every glyph drawn, in drawing order.
std::string Placement(const std::vector<CBlitRecord>& blits)
{
    std::ostringstream out;
    for (const CBlitRecord& b : blits) {
        if (out.tellp() > 0) out << ' ';
        out << static_cast<char>(b.src.x / 16) << '@' << b.dst.x << ',' << b.dst.y;
    }
    return out.str();
}

struct CLayoutCase
{
    int kind;
    std::string text;
    CRect<int> rect;
    std::string placement;
    Point end;
};

class AlignLayoutTest : public CFactoryTest, public ::testing::WithParamInterface<CLayoutCase>
{
};

TEST_P(AlignLayoutTest, PlacesEveryCharacter)
{
    const CLayoutCase& c = GetParam();
    std::unique_ptr<CFont> font = MakeGridFont();
    font->SetAlign(c.kind);
    CTestSurface screen("screen", 1024, 768);
    const Point end = font->DrawText(&screen, c.text, c.rect, Point(-1, -1));
    EXPECT_EQ(Placement(Blits()), c.placement) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
}

const CRect<int> WIDE(0, 0, 100, 100);
const CRect<int> NARROW(0, 0, 40, 100);

INSTANTIATE_TEST_SUITE_P(
    Table, AlignLayoutTest,
    ::testing::Values(
        // Left: one line, wrapped lines, offsets, newlines, tabs.
        CLayoutCase{0, "ab cd", WIDE, "a@0,0 b@10,0 c@25,0 d@35,0", Point(0, 20)},
        CLayoutCase{0, "ab cd ef", NARROW, "a@0,0 b@10,0 c@0,20 d@10,20 e@0,40 f@10,40", Point(0, 60)},
        CLayoutCase{0, "ab cd ef", CRect<int>(100, 50, 40, 100),
                    "a@100,50 b@110,50 c@100,70 d@110,70 e@100,90 f@110,90", Point(100, 110)},
        CLayoutCase{0, "ab c\nde", WIDE, "a@0,0 b@10,0 c@25,0 d@0,20 e@10,20", Point(0, 40)},
        // A space before a newline makes no empty line.
        CLayoutCase{0, "ab \ncd e", WIDE, "a@0,0 b@10,0 c@0,20 d@10,20 e@25,20", Point(0, 40)},
        CLayoutCase{0, "a\tb", WIDE, "a@0,0 b@30,0", Point(0, 20)},
        // Only the lines the rectangle's height holds.
        CLayoutCase{0, "ab cd ef", CRect<int>(0, 0, 40, 30), "a@0,0 b@10,0 c@0,20 d@10,20", Point(0, 40)},
        // A word wider than the rectangle is never drawn; its lines still count.
        CLayoutCase{0, "abcdefgh ij", NARROW, "", Point(0, 100)},
        CLayoutCase{0, "", WIDE, "", Point(0, 0)},
        // Centre: (width - line width - 1) / 2; a line's ending space counts.
        CLayoutCase{1, "ab cd", WIDE, "a@27,0 b@37,0 c@52,0 d@62,0", Point(0, 20)},
        CLayoutCase{1, "ab cd ef", NARROW, "a@7,0 b@17,0 c@7,20 d@17,20 e@9,40 f@19,40", Point(0, 60)},
        CLayoutCase{1, "abcdefghij", CRect<int>(0, 0, 201, 20),
                    "a@50,0 b@60,0 c@70,0 d@80,0 e@90,0 f@100,0 g@110,0 h@120,0 i@130,0 j@140,0", Point(0, 20)},
        CLayoutCase{1, "", CRect<int>(30, 40, 100, 100), "", Point(30, 40)},
        // Right.
        CLayoutCase{2, "ab cd", WIDE, "a@55,0 b@65,0 c@80,0 d@90,0", Point(0, 20)},
        CLayoutCase{2, "ab cd ef", NARROW, "a@15,0 b@25,0 c@15,20 d@25,20 e@20,40 f@30,40", Point(0, 60)},
        CLayoutCase{2, "", CRect<int>(30, 40, 100, 100), "", Point(30, 40)},
        // Justify: inner lines spread to the width, the last stays.
        CLayoutCase{3, "ab cd ef gh", CRect<int>(0, 0, 60, 100),
                    "a@0,0 b@10,0 c@40,0 d@50,0 e@0,20 f@10,20 g@25,20 h@35,20", Point(80, 40)},
        CLayoutCase{3, "ab cd\nef", WIDE, "a@0,0 b@10,0 c@25,0 d@35,0 e@0,20 f@10,20", Point(0, 40)}));

class AlignTest : public CFactoryTest
{
protected:
    std::unique_ptr<CFont> font = MakeGridFont();
    CTestSurface screen{"screen", 1024, 768};
};

TEST_F(AlignTest, BreakLinesReportsWidthAndEnd)
{
    CFontAlignLeft align;
    const std::string text = "ab cd ef";
    EXPECT_EQ(align.BreakLines(font.get(), text, NARROW, 0), 3);
    EXPECT_EQ(align.GetLineWidth(), 25);
    EXPECT_FALSE(align.GetLineEnded());
    EXPECT_EQ(align.BreakLines(font.get(), text, NARROW, 6), 2);
    EXPECT_EQ(align.GetLineWidth(), 20);
    EXPECT_TRUE(align.GetLineEnded());
    // A line ending at a newline keeps it.
    EXPECT_EQ(align.BreakLines(font.get(), "ab\ncd", WIDE, 0), 3);
    EXPECT_TRUE(align.GetLineEnded());
    // Nothing fits, or nothing is left.
    EXPECT_EQ(align.BreakLines(font.get(), "abcdefgh", NARROW, 0), 0);
    EXPECT_EQ(align.BreakLines(font.get(), text, NARROW, 8), 0);
    EXPECT_EQ(align.BreakLines(font.get(), text, NARROW, 99), 0);
    EXPECT_EQ(align.BreakLines(font.get(), text, NARROW, -1), 0);
}

TEST_F(AlignTest, UnbreakableTextInTallRectanglesEndsAtOnce)
{
    // Each of these would step line by line through the whole height, or
    // forever with a line height of 0.
    const CRect<int> tall(0, 0, 40, INT_MAX - 100);
    for (int kind = 0; kind < 4; ++kind) {
        font->SetAlign(kind);
        EXPECT_GE(font->DrawText(&screen, "abcdefgh ij", tall).y, INT_MAX - 100) << kind;
    }
    font->SetLineHeight(0);
    for (int kind = 0; kind < 4; ++kind) {
        font->SetAlign(kind);
        EXPECT_EQ(font->DrawText(&screen, "abcdefgh ij", NARROW).y, 0) << kind;
    }
    EXPECT_TRUE(Blits().empty());
}

TEST_F(AlignTest, SingleLineScrollsInStepsOfFourToShowTheCursor)
{
    CFontAlignLeft align;
    align.SetSingleLine(true);
    const std::string text = "abcde fghij";  // 105 pixels
    const CRect<int> field(0, 0, 35, 20);

    align.SetCursor(7);
    align.LayoutText(font.get(), &screen, text, field);
    EXPECT_EQ(align.GetFirstVisible(), 4);
    EXPECT_EQ(Placement(Blits()), "e@0,0 f@15,0 g@25,0");
    EXPECT_EQ(align.GetCursorPosition(font.get(), text, field), Point(25, 0));

    Blits().clear();
    align.SetCursor(10);
    align.LayoutText(font.get(), &screen, text, field);
    EXPECT_EQ(align.GetFirstVisible(), 8);
    EXPECT_EQ(Placement(Blits()), "h@0,0 i@10,0 j@20,0");

    Blits().clear();
    align.SetCursor(1);
    align.LayoutText(font.get(), &screen, text, field);
    EXPECT_EQ(align.GetFirstVisible(), 0);
    EXPECT_EQ(Placement(Blits()), "a@0,0 b@10,0 c@20,0");

    // Without a caret the longest end that fits is shown.
    Blits().clear();
    align.SetCursor(-1);
    align.LayoutText(font.get(), &screen, text, field);
    EXPECT_EQ(Placement(Blits()), "h@0,0 i@10,0 j@20,0");

    // A text that fits is shown whole from its start.
    Blits().clear();
    align.SetCursor(2);
    align.LayoutText(font.get(), &screen, "abc", field);
    EXPECT_EQ(align.GetFirstVisible(), 0);
    EXPECT_EQ(Placement(Blits()), "a@0,0 b@10,0 c@20,0");
}

TEST_F(AlignTest, ScrollingNeverStepsPastTheCursor)
{
    // One glyph fits: a step of four from 4 would land on 8, right of the
    // caret at 7, and hide it.
    CFontAlignLeft align;
    const std::string text = "abcdefghij";
    const CRect<int> field(0, 0, 15, 20);
    align.SetCursor(7);
    align.LayoutText(font.get(), &screen, text, field);
    EXPECT_EQ(align.GetFirstVisible(), 7);
    EXPECT_EQ(Placement(Blits()), "h@0,0");
    EXPECT_EQ(align.GetCursorPosition(font.get(), text, field), Point(0, 0));
}

TEST_F(AlignTest, CaretPositionsAndIndicesUnderPoints)
{
    CFontAlignLeft align;
    const CRect<int> field(0, 0, 100, 20);
    align.SetSingleLine(true);
    align.LayoutText(font.get(), nullptr, "abc", field);

    struct
    {
        Point point;
        int index;
    } singleLine[] = {{Point(0, 0), 0},   {Point(14, 5), 1}, {Point(16, 5), 2},
                      {Point(35, 5), 3},  {Point(-1, 5), 0}, {Point(101, 5), 0},
                      {Point(50, 21), 0}, {Point(50, 20), 3}};
    for (const auto& c : singleLine)
        EXPECT_EQ(align.GetCharIndexAt(c.point, font.get(), "abc", field), c.index) << c.point.x << "," << c.point.y;

    // Wrapped: lines "ab ", "cd ", "ef" at y 0, 20, 40.
    CFontAlignLeft wrap;
    const std::string text = "ab cd ef";
    EXPECT_EQ(wrap.GetCharIndexAt(Point(12, 25), font.get(), text, NARROW), 4);
    EXPECT_EQ(wrap.GetCharIndexAt(Point(38, 25), font.get(), text, NARROW), 6);
    EXPECT_EQ(wrap.GetCharIndexAt(Point(4, 45), font.get(), text, NARROW), 6);
    EXPECT_EQ(wrap.GetCharIndexAt(Point(5, 90), font.get(), text, NARROW), 8);
    wrap.SetCursor(4);
    EXPECT_EQ(wrap.GetCursorPosition(font.get(), text, NARROW), Point(10, 20));
    wrap.SetCursor(8);
    EXPECT_EQ(wrap.GetCursorPosition(font.get(), text, NARROW), Point(20, 40));

    // After a newline the caret is at the start of the next line, and a
    // point right of a line gives the index before its newline.
    wrap.SetCursor(5);
    EXPECT_EQ(wrap.GetCursorPosition(font.get(), "ab c\nde", WIDE), Point(0, 20));
    EXPECT_EQ(wrap.GetCharIndexAt(Point(90, 5), font.get(), "ab c\nde", WIDE), 4);

    // The base answers neutral values.
    kest::CFontAlignCenter centre;
    EXPECT_EQ(centre.GetCursorPosition(font.get(), text, NARROW), Point(0, 0));
    EXPECT_EQ(centre.GetCharIndexAt(Point(12, 25), font.get(), text, NARROW), 0);
}

// A field that shows the end of a long text (no caret yet, as a remembered
// e-mail address before its field has the focus): a click lands on the
// character under the pointer, not on the one at that place from the start.
TEST_F(AlignTest, AClickOnATextShownByItsEndLandsOnTheCharacterUnderIt)
{
    const CRect<int> field(0, 0, 45, 20);
    CFontAlignLeft align;
    align.SetSingleLine(true);
    align.LayoutText(font.get(), nullptr, "abcdefghij", field);
    EXPECT_EQ(align.GetFirstVisible(), 6);  // "ghij" is shown
    EXPECT_EQ(align.GetCharIndexAt(Point(12, 5), font.get(), "abcdefghij", field), 7);  // before the h
    EXPECT_EQ(align.GetCharIndexAt(Point(38, 5), font.get(), "abcdefghij", field), 10);  // after the j
}

TEST(AlignNamesTest, KindsNamesAndFactory)
{
    const char* names[] = {"left", "center", "right", "justify"};
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(kest::AlignTypeToName(kind), names[kind]);
        EXPECT_EQ(kest::AlignTypeFromName(names[kind]), kind);
        std::unique_ptr<IFontAlign> align(kest::CreateFontAlign(kind));
        ASSERT_NE(align, nullptr);
        EXPECT_EQ(align->GetAlignType(), kind);
    }
    EXPECT_EQ(kest::AlignTypeToName(4), "unknown");
    EXPECT_EQ(kest::AlignTypeToName(-1), "unknown");
    EXPECT_EQ(kest::AlignTypeFromName("Center"), 0);
    EXPECT_EQ(kest::AlignTypeFromName(""), 0);
    EXPECT_EQ(kest::AlignNameToType("justify"), 3);
    EXPECT_EQ(kest::CreateFontAlign(4), nullptr);
    EXPECT_EQ(kest::CreateFontAlign(-1), nullptr);
}

} // namespace
