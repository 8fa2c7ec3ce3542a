/*
 * Fills a CFont either from the first line of a font file plus its sheet image, or from run
 * lengths compiled into the program. The file path checks every text field and size limit before
 * it asks for the image, then writes the glyph rectangles, tints and resizes the sheet, and hands
 * it to the font last. Until that handover the loader owns the image and frees it on each failing
 * exit. The built-in path decodes its runs into pixel flags, stamps them onto a new buffer and
 * sets fixed metrics. Both loaders run from a constructor or by calling Load directly.
 */
#include "kest/gfx/font/fontloader.h"

#include "kest/gfx/core/brushblitting.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/font/font.h"
#include "kest/gfx/font/systemfontdata.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kest {

namespace {

CLog& Log() { return *CLog::GetSingletonPtr(); }

// Fonts from outside are held to sizes a real font has, so that the glyph
// positions, widths and line heights computed when text is drawn stay far
// inside int: cells of at most 1024 pixels (4096 in a sheet of a higher
// resolution), at most 256 columns and rows, one glyph per byte value.
const int MAX_CELL = 1024;
const int MAX_IMAGE_CELL = 4096;
const int MAX_GRID = 256;
const int MAX_CHARACTERS = 256;
// A sheet (as drawn and as loaded) of at most this many pixels and this
// many a side: every pixel of it is tinted one by one. Our sheets are
// below 256 x 256.
const long long MAX_SHEET_PIXELS = 1LL << 20;
const long long MAX_SHEET_SIDE = 4096;

// The side test comes first, so the product is formed only from sides of at most 4096. Both limits
// are inclusive: 4096 x 256 is exactly 1048576 pixels and passes, 4096 x 257 does not.
bool IsSheetTooLarge(long long w, long long h)
{
    return w > MAX_SHEET_SIDE || h > MAX_SHEET_SIDE || w * h > MAX_SHEET_PIXELS;
}

// A whole decimal integer in int range, blanks around allowed.
bool ParseInt(const std::string& text, int& value)
{
    // On failure value stays untouched, so callers must test the result or set their own default,
    // as the tint parser does with 0.
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) return false;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(trimmed.c_str(), &end, 10);
    // The end test refuses text with a rest, such as "12a", where strtol alone would give 12.
    if (errno != 0 || end != trimmed.c_str() + trimmed.size()) return false;
    // Needed where long is wider than int: 3000000000 then parses without an error but would not
    // survive the cast.
    if (parsed < -2147483647L - 1 || parsed > 2147483647L) return false;
    value = static_cast<int>(parsed);
    return true;
}

unsigned char ChannelByte(int value) { return static_cast<unsigned char>(std::max(0, std::min(255, value))); }

// A float factor back to a byte; the small bias keeps n / 255 * 255 at n.
unsigned char FactorByte(float factor) { return ChannelByte(static_cast<int>(factor * 255.0f + 0.0001f)); }

// Writes the mask's colour as it is: the coverage becomes the alpha.
class CReplaceMixer : public IColorMixer
{
public:
    // The destination is ignored, so whatever the buffer held is replaced, not blended. Only alpha
    // is limited by maxAlpha; the colour channels pass through unscaled.
    CColor<unsigned char> Mix(const CColor<unsigned char>& source, const CColor<unsigned char>& destination,
                              unsigned char maxAlpha) override
    {
        (void)destination;
        return CColor<unsigned char>(source.r, source.g, source.b, std::min(source.a, maxAlpha));
    }
};

// The built-in sheet, one flag per pixel, row by row.
std::vector<bool> DecodeSystemSheet()
{
    const int total = systemfont::SHEET_WIDTH * systemfont::SHEET_HEIGHT;
    // Everything starts transparent, so runs that end early leave the rest of the sheet clear.
    std::vector<bool> pixels(static_cast<std::size_t>(total), false);
    const std::vector<unsigned int> runs = CompactStringToIntegers(systemfont::SHEET_RUNS);
    std::size_t position = 0;
    bool white = false;
    for (unsigned int run : runs) {
        // The position test drops what a run would write beyond the last pixel. Runs ignore row
        // ends and may continue into the next row.
        for (unsigned int i = 0; i < run && position < pixels.size(); ++i) pixels[position++] = white;
        // The colour flips after every run, even one of length 0. Runs of 3, 2, 4 give three
        // clear, two white and four clear pixels; a leading 0 would make the sheet start white.
        white = !white;
    }
    return pixels;
}

void FillSystemSheet(IPixel* sheet)
{
    const std::vector<bool> pixels = DecodeSystemSheet();
    const int w = systemfont::SHEET_WIDTH;
    const int h = systemfont::SHEET_HEIGHT;
    // Renderer surfaces do not take single pixels (OpenGL's PutPixel does
    // nothing); their brush stamper writes the sheet in one go.
    if (IBrushBlittingInterface* stamper = sheet->GetBrushBlittingInterface()) {
        CAlphaMap mask(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixels[static_cast<std::size_t>(y * w + x)]) mask.Set(x, y, 255);
        CReplaceMixer mixer;
        // The position is half the sheet's size, rounded up for its odd sides: 1789 x 15 gives 895
        // and 8.
        stamper->Blit(sheet, &mask, static_cast<int>(w * 0.5 + 0.5), static_cast<int>(h * 0.5 + 0.5),
                      CColor<unsigned char>(255, 255, 255, 255), &mixer, 255);
        return;
    }
    const CColor<unsigned char> white(255, 255, 255, 255);
    const CColor<unsigned char> clear(0, 0, 0, 0);
    // Clear pixels are written too, so the result does not depend on what the new buffer
    // contained.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sheet->PutPixel(x, y, pixels[static_cast<std::size_t>(y * w + x)] ? white : clear);
}

} // namespace

// --- tint ---------------------------------------------------------------------

CColor<unsigned char> COgfTint::GetRendererColor() const
{
    return CColor<unsigned char>(FactorByte(red), FactorByte(green), FactorByte(blue), 255);
}

// Never fails: text that fits no form still yields a tint. The forms are tried in a fixed order,
// hexadecimal, then commas, then digits, so a text holding both "0x" and a comma is read as
// hexadecimal.
COgfTint ParseOgfTint(const std::string& text)
{
    COgfTint tint;
    if (text.find("0x") != std::string::npos) {
        const std::string digits = text.size() > 2 ? text.substr(2) : std::string();
        const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
        // The mask keeps the low 32 bits where unsigned long has 64. The alpha read here matters
        // only to IsNone during loading: the factors have none and the renderer colour always gets
        // 255.
        tint.color = CColor<unsigned char>(static_cast<unsigned int>(value & 0xffffffffUL));
        tint.red = static_cast<float>(tint.color.r) / 255.0f;
        tint.green = static_cast<float>(tint.color.g) / 255.0f;
        tint.blue = static_cast<float>(tint.color.b) / 255.0f;
        return tint;
    }
    if (text.find(',') != std::string::npos) {
        const std::vector<std::string> parts = Split(text, ",");
        // Fewer than three parts leave all factors at 0, which is black. With three, an unreadable
        // channel counts as 0 and the others are clamped: "300,128,x" becomes 255, 128, 0. Further
        // parts are ignored.
        tint.red = tint.green = tint.blue = 0.0f;
        if (parts.size() > 2) {
            int channels[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i)
                if (!ParseInt(parts[static_cast<std::size_t>(i)], channels[i])) channels[i] = 0;
            tint.red = static_cast<float>(ChannelByte(channels[0])) / 255.0f;
            tint.green = static_cast<float>(ChannelByte(channels[1])) / 255.0f;
            tint.blue = static_cast<float>(ChannelByte(channels[2])) / 255.0f;
        }
        tint.color = tint.GetRendererColor();
        return tint;
    }
    // Eighths; a missing or non-digit character counts as full.
    float* factors[3] = {&tint.red, &tint.green, &tint.blue};
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = i < text.size() ? text[i] : '8';
        // A 9 is held to 8, so no factor exceeds 1. "840" gives 1.0, 0.5 and 0, and as a colour
        // 255, 127, 0, since 127.5 is cut down. "888" and an empty text both give opaque white,
        // meaning no tint.
        const int digit = (c >= '0' && c <= '9') ? std::min(8, c - '0') : 8;
        *factors[i] = static_cast<float>(digit) * 0.125f;
    }
    tint.color = tint.GetRendererColor();
    return tint;
}

// --- COgfFontLoader -------------------------------------------------------------

COgfFontLoader::COgfFontLoader() : myLoaded(false) {}

COgfFontLoader::COgfFontLoader(CFont* font, const std::string& fileName) : myLoaded(false)
{
    // Only the constructors set myLoaded; a later direct call to Load reports through its return
    // value alone.
    myLoaded = COgfFontLoader::Load(font, fileName);
}

bool COgfFontLoader::Load(CFont* font, const std::string& fileName)
{
    if (!font) {
        Log().Error() << "COgfFontLoader::Load() - no font to load " << fileName << " into" << std::endl;
        return false;
    }
    // Set before anything can fail, so a font whose file could not be read still carries the name.
    font->SetFileName(fileName);

    std::string text;
    if (!ReadFileLimited(fileName, text, FILE_READ_MAX_BYTES, false)) {
        Log() << "Could not open ogf file: " << fileName << " for loading" << std::endl;
        return false;
    }
    // Only the first line counts. Without a newline find gives npos and substr takes the whole
    // text; a carriage return before the newline is cut off next, or it would end up in the image
    // name.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line[line.size() - 1] == '\r') line.erase(line.size() - 1);
    if (line.empty()) return false;

    const std::vector<std::string> pieces = Split(line, ";");
    if (pieces.empty() || pieces[0] != "OGF") {
        Log() << fileName << " is probably not a ogf file" << std::endl;
        return false;
    }
    // Header, at least one character, the widths and the image.
    if (pieces.size() < 10) {
        Log() << fileName << " Error, the line has " << pieces.size() << " pieces, too few for a ogf file"
              << std::endl;
        return false;
    }
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int count = 0;
    if (!ParseInt(pieces[1], columns) || !ParseInt(pieces[2], rows) || !ParseInt(pieces[3], cellWidth) ||
        !ParseInt(pieces[4], cellHeight) || !ParseInt(pieces[5], count)) {
        Log() << fileName << " Error, the columns, rows, cell size and character count must be numbers" << std::endl;
        return false;
    }
    // Cells are found by dividing the image by these.
    if (columns <= 0 || rows <= 0 || cellWidth < 0 || cellHeight < 0) {
        Log() << fileName << " Error, the image needs at least one column and one row of cells of a size"
              << " not below 0" << std::endl;
        return false;
    }
    // A negative count gets past this test; it is refused below, where it can't equal the length
    // of the character list.
    if (columns > MAX_GRID || rows > MAX_GRID || cellWidth > MAX_CELL || cellHeight > MAX_CELL ||
        count > MAX_CHARACTERS) {
        Log().Error() << "COgfFontLoader::Load() - " << fileName << " refused: at most " << MAX_GRID
                      << " columns and rows of cells of at most " << MAX_CELL << " pixels and "
                      << MAX_CHARACTERS << " characters, not " << columns << " x " << rows << " of "
                      << cellWidth << " x " << cellHeight << " and " << count << std::endl;
        return false;
    }
    // Sheets of another resolution draw at the nominal cell size.
    const long long nominalW = static_cast<long long>(columns) * cellWidth;
    const long long nominalH = static_cast<long long>(rows) * cellHeight;
    if (IsSheetTooLarge(nominalW, nominalH)) {
        Log().Error() << "COgfFontLoader::Load() - " << fileName << " refused: a sheet of " << nominalW << " x "
                      << nominalH << " pixels, more than " << MAX_SHEET_PIXELS << " or " << MAX_SHEET_SIDE
                      << " a side" << std::endl;
        return false;
    }
    const COgfTint tint = ParseOgfTint(pieces[6]);

    // The character list may itself hold ";": pieces are joined again until
    // the count is reached.
    std::string characters = pieces[7];
    std::size_t next = 8;
    // For a count of 4 and the list "a;bc", the first piece is "a"; joining ";bc" makes 4
    // characters, and next then points at the widths. The cast keeps the comparison signed, as a
    // negative count would otherwise turn into a huge unsigned one.
    while (static_cast<long long>(characters.size()) < count && next < pieces.size()) {
        characters += ";" + pieces[next];
        ++next;
    }
    // Joining whole pieces can overshoot the count, so both a short and a long list end here.
    if (static_cast<long long>(characters.size()) != count) {
        Log() << fileName << "Error, the char count (" << count << ") and numbers of charachters ("
              << characters.size() << ") don't match" << std::endl;
        return false;
    }
    const std::string widths = next < pieces.size() ? pieces[next] : std::string();
    if (static_cast<long long>(widths.size()) != 2LL * count) {
        Log() << fileName << " Error, the number of character width's ( " << widths.size()
              << ") doesn't match the number of characters (" << count << ") times two" << std::endl;
        return false;
    }
    // The glyph loop subtracts '0' from each character without a test of its own; this check keeps
    // every width between 0 and 99.
    if (widths.find_first_not_of("0123456789") != std::string::npos) {
        Log() << fileName << " Error, the character widths must be decimal digits" << std::endl;
        return false;
    }
    const std::string imageName = next + 1 < pieces.size() ? pieces[next + 1] : std::string();

    // The name is used as written in the font file, not joined to that file's folder. From here
    // until SetImage, every early return has to free the image.
    IPixel* image = Gfx::LoadImage(imageName, CColor<unsigned char>(255, 0, 255, 255));
    if (!image || image->IsEmpty()) {
        Log().Warning() << "Could not load image " << imageName << std::endl;
        Gfx::FreeImage(image);
        return false;
    }

    // Cells are measured on the loaded image, not taken from the header. Division drops the
    // remainder: 130 pixels in 16 columns give cells of 8, and the last 2 pixels belong to none.
    const int stepX = image->GetWidth() / columns;
    const int stepY = image->GetHeight() / rows;
    if (stepX > MAX_IMAGE_CELL || stepY > MAX_IMAGE_CELL) {
        Log().Error() << "COgfFontLoader::Load() - " << fileName << " refused: the cells of "
                      << imageName << " are " << stepX << " x " << stepY << " pixels, more than "
                      << MAX_IMAGE_CELL << std::endl;
        Gfx::FreeImage(image);
        return false;
    }
    // The earlier check covered only the size the header implies; the loaded image can be larger,
    // and the tint loop visits each of its pixels.
    if (IsSheetTooLarge(image->GetWidth(), image->GetHeight())) {
        Log().Error() << "COgfFontLoader::Load() - " << fileName << " refused: the sheet " << imageName << " is "
                      << image->GetWidth() << " x " << image->GetHeight() << " pixels, more than "
                      << MAX_SHEET_PIXELS << " or " << MAX_SHEET_SIDE << " a side" << std::endl;
        Gfx::FreeImage(image);
        return false;
    }
    for (int j = 0; j < count; ++j) {
        // Two digits per character, in 64ths of a cell: "48" in a cell 32 wide gives 48 / 64 * 32
        // = 24 pixels. Values above 64 reach past the cell.
        const int digits = (widths[static_cast<std::size_t>(2 * j)] - '0') * 10 + (widths[static_cast<std::size_t>(2 * j + 1)] - '0');
        // Cells run row by row: with 16 columns, character 17 is in column 1 of row 1, counted
        // from 0.
        const CRect<int> glyph((j % columns) * stepX, (j / columns) * stepY,
                               static_cast<int>(digits * 0.015625 * stepX + 0.5), stepY);
        // The cast to unsigned char matters for bytes above 127: where char is signed, 0xE9 would
        // become -23, an index the font ignores. If a character is listed twice, its later cell
        // wins.
        font->SetGlyphRect(static_cast<int>(static_cast<unsigned char>(characters[static_cast<std::size_t>(j)])), glyph);
    }

    if (!tint.IsNone()) {
        const int renderer = image->GetRendererType();
        if (renderer == PIXEL_RENDERER_D3D || renderer == PIXEL_RENDERER_OPENGL) {
            // These surfaces get the tint as an attribute, because writing single pixels is not
            // possible on all of them.
            image->SetAttribute(PIXEL_ATTRIBUTE_TINT, CAnyContainer(tint.GetRendererColor()));
        } else {
            const float factors[3] = {tint.red, tint.green, tint.blue};
            for (int y = 0; y < image->GetHeight(); ++y) {
                for (int x = 0; x < image->GetWidth(); ++x) {
                    CColor<unsigned char> c = image->GetPixel(x, y);
                    // Each channel is scaled and cut to a whole number, so 255 at factor 0.5
                    // becomes 127. Alpha is left as loaded.
                    c.r = ChannelByte(static_cast<int>(c.r / 255.0f * factors[0] * 255.0f));
                    c.g = ChannelByte(static_cast<int>(c.g / 255.0f * factors[1] * 255.0f));
                    c.b = ChannelByte(static_cast<int>(c.b / 255.0f * factors[2] * 255.0f));
                    image->PutPixel(x, y, c);
                }
            }
        }
    }

    if (nominalW != image->GetWidth() || nominalH != image->GetHeight()) {
        IPixel* resized = image->Resize(static_cast<int>(nominalW), static_cast<int>(nominalH));
        // The old surface is freed only when a different one came back. If resizing gives null,
        // the font gets the sheet at its loaded size.
        if (resized && resized != image) {
            Gfx::FreeImage(image);
            image = resized;
        }
    }

    // The font owns the sheet from here on and frees it itself, so it must not be freed in this
    // method any more.
    font->SetImage(image);
    font->SetLetterSpacing(0);
    font->SetLineHeight(cellHeight);
    // Must follow the glyph loop, which sets the rectangle for the space if the file lists one.
    font->SetSpaceWidth(font->GetGlyphRect(static_cast<int>(' ')).w);
    return true;
}

// --- CSystemFontLoader ----------------------------------------------------------

CSystemFontLoader::CSystemFontLoader() : myLoaded(false) {}

CSystemFontLoader::CSystemFontLoader(CFont* font, const std::string& fileName) : myLoaded(false)
{
    myLoaded = CSystemFontLoader::Load(font, fileName);
}

bool CSystemFontLoader::Load(CFont* font, const std::string& fileName)
{
    (void)fileName;
    if (!font) {
        Log().Error() << "CSystemFontLoader::Load() - no font to fill" << std::endl;
        return false;
    }
    IPixel* sheet = Gfx::NewBuffer(systemfont::SHEET_WIDTH, systemfont::SHEET_HEIGHT);
    // Decides only whether pixels are drawn and what is returned. The metrics below are set either
    // way, so text can still be measured without a usable sheet.
    const bool drawn = sheet && !sheet->IsNull();
    if (drawn) FillSystemSheet(sheet);
    // Code 65 starts at 6 + 8 * 32 = 262. The last cell, code 254, starts at 1774 and ends at
    // 1782, inside the 1789 pixel sheet. The space, code 32, gets no rectangle here; its advance
    // comes from SetSpaceWidth.
    for (int code = systemfont::FIRST_CODE; code <= systemfont::LAST_CODE; ++code)
        font->SetGlyphRect(code, CRect<int>(systemfont::FIRST_X + systemfont::CELL_WIDTH * (code - systemfont::FIRST_CODE), 0,
                                            systemfont::CELL_WIDTH, systemfont::SHEET_HEIGHT));
    font->SetImage(sheet);
    font->SetLetterSpacing(0);
    font->SetLineHeight(systemfont::LINE_HEIGHT);
    font->SetSpaceWidth(systemfont::SPACE_WIDTH);
    // So that a sprite file written with this font reads it back.
    font->SetFileName(SYSTEM_FONT_FILE_NAME);
    return drawn;
}

} // namespace kest
