// Font loaders: our .ogf test fonts (one at the nominal size, one with a
// sheet of twice that size), the tint forms, every refusal with its message,
// and the built-in font filling all its glyphs.
#include "kest/gfx/font/tests/fontfakes.h"

#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"

#include <fstream>
#include <set>

using kest::CFont;
using kest::COgfFontLoader;
using kest::CRect;
using kest::CSystemFontLoader;
using namespace kest_font_test;

namespace {

// Checks what loading leaves behind in a CFont. The loaders do their work in the constructor, so a
// test prepares a file and the factory flags, constructs a loader on a font, and then reads the
// font's rectangles, metrics and sheet, or the captured log when the file is refused. Files made
// up by a test go into the temporary folder, whose path exists only once the environment is set
// up; the ready-made fonts are found relative to the working directory. Text is drawn in a few
// places to show that the loaded metrics give the right advance.
CFontTestEnvironment* const gEnvironment = FontTestEnvironment();

typedef CColor<unsigned char> Color;

std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = gEnvironment->GetRoot() + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before a loader opens the path. Binary mode keeps line endings as given.
    std::ofstream(path.c_str(), std::ios::binary) << text;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class OgfLoaderTest : public CFactoryTest
{
};


TEST_F(OgfLoaderTest, LoadsOurTestFont)
{
    CFont font;
    COgfFontLoader loader(&font, "fonts/test_font.ogf");
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.GetName(), "ogf");
    ASSERT_NE(font.GetImage(), nullptr);
    EXPECT_EQ(font.GetImage()->GetFileName(), "fonts/test_font.png");
    EXPECT_EQ(font.GetImage()->GetScale().x, 1.0f);
    EXPECT_EQ(font.GetFileName(), "fonts/test_font.ogf");

    // 16 x 6 cells of 8 x 15 for the characters 32 to 126 in order; widths
    // in 64ths of a cell. The list holds a ";", joined back from two pieces.
    EXPECT_EQ(font.GetGlyphRect(' '), CRect<int>(0, 0, 4, 15));
    // The place in the list gives the cell: '!' is entry 1, so column 1 of row 0. 'A' is entry 33,
    // and with 16 columns that is row 2, column 1, hence x 8 and y 30.
    EXPECT_EQ(font.GetGlyphRect('!'), CRect<int>(8, 0, 2, 15));
    EXPECT_EQ(font.GetGlyphRect(';'), CRect<int>(88, 15, 3, 15));
    // The entry right after the ";": had the separator inside the list been lost, this and the
    // later glyphs would sit one cell too early.
    EXPECT_EQ(font.GetGlyphRect('<'), CRect<int>(96, 15, 5, 15));
    EXPECT_EQ(font.GetGlyphRect('A'), CRect<int>(8, 30, 6, 15));
    EXPECT_EQ(font.GetGlyphRect('~'), CRect<int>(112, 75, 6, 15));
    // The code just after the last listed character has no glyph.
    EXPECT_FALSE(font.HasGlyph(0x7F));
    EXPECT_EQ(font.GetLineHeight(), 15);
    EXPECT_EQ(font.GetLetterSpacing(), 0);
    EXPECT_EQ(font.GetSpaceWidth(), 4);
    EXPECT_EQ(font.GetAlign(), nullptr);
    // 6 for each A and 4 for the space between them.
    EXPECT_EQ(font.GetTextWidth("A A"), 16);

    // Lines ending in CR LF read the same.
    CFont crlf;
    std::string line = ReadFile("fonts/test_font.ogf");
    // The image name is the last piece of the line, so a carriage return left on it would make the
    // sheet impossible to find.
    line.insert(line.find('\n'), "\r");
    COgfFontLoader again(&crlf, WriteFile("crlf.ogf", line));
    EXPECT_TRUE(again.IsLoaded());
    EXPECT_EQ(crlf.GetGlyphRect('~'), CRect<int>(112, 75, 6, 15));
}

TEST_F(OgfLoaderTest, SheetOfTwiceTheSizeDrawsAtTheNominalSize)
{
    CFont font;
    COgfFontLoader loader(&font, "fonts/test_font_2x.ogf");
    ASSERT_TRUE(loader.IsLoaded());
    // Rectangles in the sheet's own pixels, drawn at half.
    EXPECT_EQ(font.GetGlyphRect('A'), CRect<int>(16, 60, 12, 30));
    EXPECT_EQ(font.GetImage()->GetScale().x, 0.5f);
    EXPECT_EQ(font.GetImage()->GetScale().y, 0.5f);
    EXPECT_EQ(font.GetSpaceWidth(), 8);
    EXPECT_EQ(font.GetLineHeight(), 8);
    CTestSurface screen("screen", 1024, 768);
    // Two glyphs of 12 sheet pixels, each 6 wide on the screen at half scale.
    EXPECT_EQ(font.DrawTextAt(&screen, "AA", 0, 0).x, 12);
}

// The sheet is 512 x 256 with 16 columns and 8 rows, so a cell is 32 x 32. Each character takes
// two digits of the width piece: 40 of 64 gives 20 pixels, 20 of 64 gives 10.
TEST_F(OgfLoaderTest, CellsComeFromTheImageAndTheTintIsApplied)
{
    // A white 512 x 256 sheet.
    const std::string image = gEnvironment->GetRoot() + "/font.png";
    std::vector<unsigned char> white(512 * 256 * 4, 255);
    ASSERT_EQ(lodepng::encode(image, white, 512, 256), 0u);
    // In order: the mark, columns, rows, cell width, cell height, character count, tint,
    // characters, widths and image.
    const std::string ogf = WriteFile("abc.ogf", "OGF;16;8;32;32;3;0x0000ff;abc;402040;" + image + "\n");

    CFont font;
    COgfFontLoader loader(&font, ogf);
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_EQ(font.GetGlyphRect('a'), CRect<int>(0, 0, 20, 32));
    EXPECT_EQ(font.GetGlyphRect('b'), CRect<int>(32, 0, 10, 32));
    EXPECT_EQ(font.GetGlyphRect('c'), CRect<int>(64, 0, 20, 32));
    // The list has no space character, so there is no width to take for it.
    EXPECT_EQ(font.GetSpaceWidth(), 0);
    EXPECT_EQ(font.GetImage()->GetScale().x, 1.0f);
    // Red with alpha 0 is still a tint: a surface of no renderer gets it in
    // its pixels, alpha kept.
    CTestSurface* sheet = static_cast<CTestSurface*>(font.GetImage());
    // The lowest byte of the hexadecimal form is red, so 0x0000ff turns white into red. The first
    // and the last pixel are checked to show that the tint reaches both ends of the sheet.
    EXPECT_EQ(sheet->GetPixel(0, 0), Color(255, 0, 0, 255));
    EXPECT_EQ(sheet->GetPixel(511, 255), Color(255, 0, 0, 255));
    EXPECT_FALSE(sheet->myTinted);

    // A renderer's surface gets it as its tint attribute.
    factory.imageRendererType = kest::PIXEL_RENDERER_OPENGL;
    CFont tinted;
    // The loader is a temporary and gone after this statement; the font keeps the sheet.
    COgfFontLoader(&tinted, ogf);
    CTestSurface* renderer = static_cast<CTestSurface*>(tinted.GetImage());
    EXPECT_TRUE(renderer->myTinted);
    EXPECT_EQ(renderer->myTint, Color(255, 0, 0, 255));
    // Still white: with the tint applied to the pixels too, the sheet would be coloured twice.
    EXPECT_EQ(renderer->GetPixel(0, 0), Color(255, 255, 255, 255));

    // No tint: nothing is touched.
    CFont plain;
    // The line has no line break at its end, which must not matter either.
    COgfFontLoader(&plain, WriteFile("plain.ogf", "OGF;16;8;32;32;3;888;abc;402040;" + image));
    EXPECT_FALSE(static_cast<CTestSurface*>(plain.GetImage())->myTinted);
}

// Three digits are a shorthand in which a digit d stands for 32 * d - 1: "448" gives 127, 127,
// 255. Hexadecimal values hold red in the lowest byte, then green, blue and alpha, so 0x80ff00ff
// has red 255, green 0 and blue 255, and its alpha of 0x80 does not show in the renderer's colour.
TEST(OgfTintTest, Forms)
{
    struct
    {
        const char* text;
        // Kept apart from the colour, because 0xffffff counts as a tint although its renderer
        // colour is the same white as for none.
        bool none;
        Color renderer;
    } cases[] = {
        {"888", true, Color(255, 255, 255, 255)},
        {"255,255,255", true, Color(255, 255, 255, 255)},
        {"0xffffff", false, Color(255, 255, 255, 255)},  // alpha 0: applied, shows no change
        {"0x0000ff", false, Color(255, 0, 0, 255)},
        {"0x80ff00ff", false, Color(255, 0, 255, 255)},
        {"448", false, Color(127, 127, 255, 255)},
        {"12,34,56", false, Color(12, 34, 56, 255)},
        {"10,20", false, Color(0, 0, 0, 255)},  // too few parts: black
        {"8", true, Color(255, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        const kest::COgfTint tint = kest::ParseOgfTint(c.text);
        EXPECT_EQ(tint.IsNone(), c.none) << c.text;
        EXPECT_EQ(tint.GetRendererColor(), c.renderer) << c.text;
    }
    // The parsed colour keeps the alpha of the text, here 0; only the renderer's colour is made
    // opaque.
    EXPECT_EQ(kest::ParseOgfTint("0x0000ff").color, Color(255, 0, 0, 0));
}

TEST_F(OgfLoaderTest, RefusedFilesAreLoggedAndKeepTheSheet)
{
    // Each row breaks one rule of the format. In widths.ogf two characters need four digits but
    // get three; short.ogf stops after nine pieces, before the image name. The file with a blank
    // first line is refused although a complete line follows, as only the first line counts.
    struct
    {
        const char* name;
        const char* text;  // null: no file
        const char* message;  // after the file name; empty: no message
        int kind;
    } cases[] = {
        {"missing.ogf", nullptr, "", kest::LOG_NORMAL},
        {"empty.ogf", "\nOGF;16;6;8;15;1;888;a;64;fonts/test_font.png", "", kest::LOG_NORMAL},
        {"wrong.ogf", "XGF;16;6;8;15;1;888;a;64;fonts/test_font.png", " is probably not a ogf file", kest::LOG_NORMAL},
        {"count.ogf", "OGF;16;6;8;15;4;888;abc;64646464;fonts/test_font.png",
         "Error, the char count (4) and numbers of charachters (12) don't match", kest::LOG_NORMAL},
        // Two ";" in a row: one is lost, so the list no longer matches.
        {"double.ogf", "OGF;16;6;8;15;4;888;a;;b;64646464;fonts/test_font.png",
         "Error, the char count (4) and numbers of charachters (12) don't match", kest::LOG_NORMAL},
        {"widths.ogf", "OGF;16;6;8;15;2;888;ab;646;fonts/test_font.png",
         " Error, the number of character width's ( 3) doesn't match the number of characters (2) times two",
         kest::LOG_NORMAL},
        {"digits.ogf", "OGF;16;6;8;15;2;888;ab;6x64;fonts/test_font.png",
         " Error, the character widths must be decimal digits", kest::LOG_NORMAL},
        {"columns.ogf", "OGF;0;6;8;15;2;888;ab;6464;fonts/test_font.png",
         " Error, the image needs at least one column and one row of cells of a size not below 0", kest::LOG_NORMAL},
        {"number.ogf", "OGF;16;six;8;15;2;888;ab;6464;fonts/test_font.png",
         " Error, the columns, rows, cell size and character count must be numbers", kest::LOG_NORMAL},
        {"short.ogf", "OGF;16;6;8;15;2;888;ab;6464", " Error, the line has 9 pieces, too few for a ogf file",
         kest::LOG_NORMAL},
    };
    for (const auto& c : cases) {
        // For the row without text nothing is written, so the path names a file that does not
        // exist.
        const std::string path = c.text ? WriteFile(c.name, c.text) : gEnvironment->GetRoot() + "/" + c.name;
        CFont font;
        // Stands for a sheet the font already had; a refused file must leave this very surface in
        // place, so the pointers are compared below.
        IPixel* before = factory.NewBuffer(4, 4);
        font.SetImage(before);
        // Made after the font has its sheet, so it hears just what the loader logs.
        CLogCapture log;
        COgfFontLoader loader(&font, path);
        EXPECT_FALSE(loader.IsLoaded()) << c.name;
        EXPECT_EQ(font.GetImage(), before) << c.name;
        // The file name is set even when the load is refused.
        EXPECT_EQ(font.GetFileName(), path) << c.name;
        if (!c.text) {
            EXPECT_TRUE(log.Has("Could not open ogf file: " + path + " for loading", kest::LOG_NORMAL));
        } else if (*c.message) {
            EXPECT_TRUE(log.Has(path + c.message, c.kind)) << c.name << ": " << (log.lines.empty() ? "" : log.lines[0].text);
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.name;
        }
    }

    // Huge sizes and counts overflowed int when text was drawn: refused.
    const std::string limits = " refused: at most 256 columns and rows of cells of at most 1024 pixels and 256 "
                               "characters, not ";
    // Each row goes over one limit and is otherwise consistent. The 300 characters come with 600
    // width digits, for example, so the row is not turned away earlier for a mismatch of counts.
    const struct
    {
        const char* name;
        std::string text;
        // Columns x rows, cell width x height, then the character count, as the message prints
        // them.
        const char* sizes;
    } huge[] = {
        {"tall.ogf", "OGF;1;1;8;2147483600;2;888;ab;6464;fonts/test_font.png", "1 x 1 of 8 x 2147483600 and 2"},
        {"wide.ogf", "OGF;16;6;1025;15;2;888;ab;6464;fonts/test_font.png", "16 x 6 of 1025 x 15 and 2"},
        {"grid.ogf", "OGF;257;1;8;15;2;888;ab;6464;fonts/test_font.png", "257 x 1 of 8 x 15 and 2"},
        {"rows.ogf", "OGF;1;100000;8;15;2;888;ab;6464;fonts/test_font.png", "1 x 100000 of 8 x 15 and 2"},
        {"many.ogf", "OGF;16;6;8;15;300;888;" + std::string(300, 'a') + ";" + std::string(600, '6') +
                         ";fonts/test_font.png",
         "16 x 6 of 8 x 15 and 300"},
    };
    for (const auto& c : huge) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.text);
        CFont font;
        CLogCapture log;
        COgfFontLoader loader(&font, path);
        EXPECT_FALSE(loader.IsLoaded());
        EXPECT_EQ(font.GetImage(), nullptr);
        // These refusals are logged as errors and start with the method's name, unlike the plain
        // format complaints above.
        EXPECT_TRUE(log.Has("COgfFontLoader::Load() - " + path + limits + c.sizes, kest::LOG_ERROR));
    }

    // A sheet whose cells are far larger than any nominal cell is refused.
    {
        // With one column and one row the whole image is one cell, 9000 pixels wide. The nominal
        // cell of 8 x 2 is within the limits, so the refusal has to come from the size of the
        // image.
        const std::vector<unsigned char> pixels(9000u * 2u * 4u, 255);
        const std::string sheet = gEnvironment->GetRoot() + "/wide_sheet.png";
        ASSERT_EQ(lodepng::encode(sheet, pixels, 9000, 2), 0u);
        CFont font;
        CLogCapture log;
        const std::string path = WriteFile("sheet.ogf", "OGF;1;1;8;2;2;888;ab;6464;" + sheet);
        COgfFontLoader loader(&font, path);
        EXPECT_FALSE(loader.IsLoaded());
        EXPECT_EQ(font.GetImage(), nullptr);
        EXPECT_TRUE(log.Has("COgfFontLoader::Load() - " + path + " refused: the cells of " + sheet +
                                " are 9000 x 2 pixels, more than 4096",
                            kest::LOG_ERROR));
    }

    // Every pixel of a sheet is tinted: a sheet, as drawn or as loaded, of
    // more than 1048576 pixels or 4096 a side is refused before that.
    {
        const std::vector<unsigned char> pixels(1100u * 1000u * 4u, 255);
        const std::string sheet = gEnvironment->GetRoot() + "/big_sheet.png";
        ASSERT_EQ(lodepng::encode(sheet, pixels, 1100, 1000), 0u);
        // The rows reach different checks. The first has a nominal sheet of just 128 x 128, but
        // its image has 1100000 pixels. The second is too large as drawn, 256 * 1024 = 262144 a
        // side, whose product does not fit a 32-bit int. The third has an area of only 65280
        // pixels, but its width of 256 * 17 = 4352 passes 4096.
        const struct
        {
            const char* name;
            std::string text;
            std::string message;
        } sheets[] = {
            {"big.ogf", "OGF;16;16;8;8;2;0.5,1,1;ab;6464;" + sheet,
             " refused: the sheet " + sheet + " is 1100 x 1000 pixels, more than 1048576 or 4096 a side"},
            {"drawn.ogf", "OGF;256;256;1024;1024;2;888;ab;6464;fonts/test_font.png",
             " refused: a sheet of 262144 x 262144 pixels, more than 1048576 or 4096 a side"},
            {"long.ogf", "OGF;256;1;17;15;2;888;ab;6464;fonts/test_font.png",
             " refused: a sheet of 4352 x 15 pixels, more than 1048576 or 4096 a side"},
        };
        for (const auto& c : sheets) {
            SCOPED_TRACE(c.name);
            CFont font;
            CLogCapture log;
            const std::string path = WriteFile(c.name, c.text);
            COgfFontLoader loader(&font, path);
            EXPECT_FALSE(loader.IsLoaded());
            EXPECT_EQ(font.GetImage(), nullptr);
            EXPECT_TRUE(log.Has("COgfFontLoader::Load() - " + path + c.message, kest::LOG_ERROR))
                << (log.lines.empty() ? "" : log.lines[0].text);
        }
    }

    // An image that cannot be loaded is a warning of its own.
    CFont font;
    CLogCapture log;
    // The rest of the line is valid, so the load gets as far as asking the factory for the image.
    COgfFontLoader loader(&font, WriteFile("image.ogf", "OGF;16;6;8;15;2;888;ab;6464;fonts/none.png"));
    EXPECT_FALSE(loader.IsLoaded());
    // The factory answers with its null surface, which must not end up in the font as a sheet.
    EXPECT_EQ(font.GetImage(), nullptr);
    EXPECT_TRUE(log.Has("Could not load image fonts/none.png", kest::LOG_WARNING));
}

class SystemFontTest : public CFactoryTest
{
protected:
    // Each cell of the sheet as rows of 0 and 1.
    static std::string Cell(CTestSurface* sheet, int code)
    {
        // 120 characters, one per pixel, so that two glyphs can be compared as strings. Valid for
        // codes 33 to 254, the ones that have a cell.
        std::string bits;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 8; ++x) bits += sheet->GetPixel(6 + 8 * (code - 33) + x, y).a ? '1' : '0';
        return bits;
    }
};

TEST_F(SystemFontTest, FillsEveryGlyph)
{
    CFont font;
    // The built-in font needs no file; the name given here is not kept, as the file name check
    // below shows.
    CSystemFontLoader loader(&font, "ignored.ogf");
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.GetName(), "system");
    CTestSurface* sheet = dynamic_cast<CTestSurface*>(font.GetImage());
    ASSERT_NE(sheet, nullptr);
    // 6 empty columns, 222 cells of 8 for the codes 33 to 254, and 7 more columns: 6 + 1776 + 7.
    EXPECT_EQ(sheet->GetWidth(), 1789);
    EXPECT_EQ(sheet->GetHeight(), 15);

    // Codes up to 32 and code 255 have no cell and must keep the empty rectangle.
    for (int code = 0; code < 256; ++code) {
        const CRect<int> expected =
            code >= 33 && code <= 254 ? CRect<int>(6 + 8 * (code - 33), 0, 8, 15) : CRect<int>();
        EXPECT_EQ(font.GetGlyphRect(code), expected) << code;
    }
    EXPECT_EQ(font.GetLineHeight(), 15);
    EXPECT_EQ(font.GetSpaceWidth(), 8);
    EXPECT_EQ(font.GetLetterSpacing(), 0);
    EXPECT_EQ(font.GetAlign(), nullptr);
    EXPECT_EQ(font.GetFileName(), kest::SYSTEM_FONT_FILE_NAME);

    // Opaque white or transparent only; nothing left of the first cell.
    for (const Color& p : sheet->myPixels)
        ASSERT_TRUE(p == Color(255, 255, 255, 255) || p == Color(0, 0, 0, 0));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(sheet->GetPixel(x, y).a, 0);

    // Every printable character has a glyph of its own.
    std::set<std::string> seen;
    for (int code = 33; code <= 126; ++code) {
        const std::string cell = Cell(sheet, code);
        EXPECT_NE(cell.find('1'), std::string::npos) << static_cast<char>(code);
        // The insertion fails when an equal cell is already in the set, so each glyph is compared
        // with all those before it.
        EXPECT_TRUE(seen.insert(cell).second) << static_cast<char>(code) << " looks like another glyph";
    }
    // Latin-1 letters are drawn too; other codes show a box.
    EXPECT_NE(Cell(sheet, 0xE9), Cell(sheet, 'e'));
    // Differing from 'e' is not enough, since a blank cell would differ too.
    EXPECT_NE(Cell(sheet, 0xE9).find('1'), std::string::npos);
    EXPECT_NE(Cell(sheet, 0x80).find('1'), std::string::npos);

    // A text of bytes above 127 draws their glyphs.
    CTestSurface screen("screen", 1024, 768);
    // Starts at 10 and moves 8 for each of the first two bytes. Code 255 has no glyph, so it
    // neither draws nor moves on, and two blits remain.
    EXPECT_EQ(font.DrawTextAt(&screen, std::string("\xe9t\xff"), 10, 10).x, 26);
    // Stops the test here if nothing was drawn, before the list is indexed.
    ASSERT_EQ(Blits().size(), 2u);
    EXPECT_EQ(Blits()[0].src, CRect<int>(6 + 8 * (0xE9 - 33), 0, 8, 15));
}

// The same font is built along both paths, pixel by pixel and through the stamper, and the sheets
// must come out equal.
TEST_F(SystemFontTest, RendererSheetsAreStampedInOneGo)
{
    CFont byPixel;
    CSystemFontLoader(&byPixel, "");
    // Has to stay between the two loads: the first needs a buffer without a stamper, the second
    // one with it.
    factory.buffersHaveStamper = true;
    CFont stamped;
    CSystemFontLoader(&stamped, "");
    CTestSurface* a = static_cast<CTestSurface*>(byPixel.GetImage());
    CTestSurface* b = static_cast<CTestSurface*>(stamped.GetImage());
    // As many writes as the sheet has pixels, 26835, so the transparent ones are written too.
    EXPECT_EQ(a->myPutPixels, 1789 * 15);
    EXPECT_EQ(b->myPutPixels, 0);
    EXPECT_EQ(a->myPixels, b->myPixels);
}

// A plain TEST, because the fixture would install a factory.
TEST(SystemFontNoFactoryTest, StillMeasuresWithoutARenderer)
{
    kest::Gfx::SetGfxFactory(nullptr);
    CFont font;
    CSystemFontLoader loader(&font, "");
    // Not loaded means without a sheet here: the rectangles and widths are filled all the same.
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(font.GetGlyphRect('H'), CRect<int>(6 + 8 * ('H' - 33), 0, 8, 15));
    // Seven letters and a space, 8 pixels each. With neither sheet nor target the call still
    // returns the end position.
    EXPECT_EQ(font.DrawTextAt(nullptr, "Hi there", 0, 0).x, 64);
    EXPECT_EQ(font.GetTextWidth("Hi there"), 64);
}

} // namespace
