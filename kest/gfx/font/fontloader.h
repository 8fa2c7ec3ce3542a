// Font loaders fill a CFont: its sheet, glyph rectangles, line height, letter
// spacing, space width and file name. COgfFontLoader reads an .ogf font file
// (one text line: "OGF", the sheet's columns and rows, cell width and
// height, character count, tint, the characters in cell order, their widths
// in 64ths of a cell, and the sheet's image file). CSystemFontLoader builds
// the engine's built-in font from data compiled into the program.
//
// Both load at once in their constructor and keep nothing; the font stays
// with its owner. A file that cannot be read is logged and leaves the font
// without a new sheet.
// Main thread only (they make surfaces through the graphics factory).
#ifndef KEST_GFX_FONT_FONTLOADER_H
#define KEST_GFX_FONT_FONTLOADER_H

#include "kest/utils/color/color.h"

#include <string>

namespace kest {

class CFont;

// The font file name that stands for the built-in font in sprite files; the
// built-in font carries it as its file name.
constexpr const char* SYSTEM_FONT_FILE_NAME = "nothing";

class IFontLoader
{
public:
    virtual ~IFontLoader() {}
    virtual std::string GetName() const = 0;
    // True when the font got a new sheet.
    virtual bool Load(CFont* font, const std::string& fileName) = 0;
};

// The tint of an .ogf file: three channel factors (0 to 1) and its colour.
struct COgfTint
{
    COgfTint() : red(1.0f), green(1.0f), blue(1.0f), color(255, 255, 255, 255) {}

    // Opaque white means no tint.
    bool IsNone() const { return color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255; }
    // The colour handed to the renderer: the factors x 255, alpha 255.
    CColor<unsigned char> GetRendererColor() const;

    float red;
    float green;
    float blue;
    CColor<unsigned char> color;
};

// "0x" and a hexadecimal value (red in the low byte, alpha in the top one),
// or "r,g,b" in decimal, or three digits 0 to 8 in eighths.
COgfTint ParseOgfTint(const std::string& text);

class COgfFontLoader : public IFontLoader
{
public:
    COgfFontLoader();
    COgfFontLoader(CFont* font, const std::string& fileName);

    std::string GetName() const override { return "ogf"; }
    bool Load(CFont* font, const std::string& fileName) override;

    bool IsLoaded() const { return myLoaded; }

private:
    bool myLoaded;
};

class CSystemFontLoader : public IFontLoader
{
public:
    CSystemFontLoader();
    // The name is not used.
    CSystemFontLoader(CFont* font, const std::string& fileName);

    std::string GetName() const override { return "system"; }
    bool Load(CFont* font, const std::string& fileName) override;

    bool IsLoaded() const { return myLoaded; }

private:
    bool myLoaded;
};

} // namespace kest

#endif
