// Bitmap fonts. A CFont is one glyph sheet (an IPixel surface) plus, for each
// of the 256 byte values, the rectangle of its glyph in the sheet, with a line
// height, letter spacing and space width. It draws texts glyph by glyph into
// a target surface, measures them, and hands layout inside a rectangle to an
// optional aligner (fontalign.h: left, centre, right, justify). Fonts are
// filled by the loaders of fontloader.h (.ogf files, the built-in "system"
// font). A font can make its glyphs wobble for a hand-drawn look.
//
// Ownership: a font owns its sheet (freed with Gfx::FreeImage) and its
// aligner; its owner (a text sprite, the console window) deletes it.
// Texts are single-byte strings; every byte indexes a glyph as an unsigned
// value, so bytes from 128 up are glyphs like any other.
//
// Main thread only.
#ifndef KEST_GFX_FONT_FONT_H
#define KEST_GFX_FONT_FONT_H

#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"

#include <string>
#include <vector>

namespace kest {

class IPixel;
class IFontAlign;

// Alignment kinds of CFont::SetAlign and IFontAlign::GetAlignType.
enum EFontAlignType : int
{
    FONT_ALIGN_LEFT = 0,
    FONT_ALIGN_CENTER = 1,
    FONT_ALIGN_RIGHT = 2,
    FONT_ALIGN_JUSTIFY = 3
};

// The wobble offsets: the same inputs always give the same value, low to
// high for non-negative ones (for negative inputs it can lie below low).
int WobbleHash(long long a, long long b, int low, int high);

class CFont
{
public:
    typedef CVector2<int> Point;

    static const int GLYPH_COUNT = 256;
    // Milliseconds between two wobble seeds.
    static const unsigned int DEFAULT_WOBBLE_PERIOD = 175;

    CFont();
    virtual ~CFont();

    // Virtual operations in their slot order. A null target draws nothing but
    // gives the same positions.
    // A new font of its own: sheet, glyphs, metrics and an aligner of the
    // same kind; the caller owns it.
    virtual CFont* Clone() const;
    // Through the aligner when there is one (the start is then unused), else
    // one DrawTextAt at the start.
    virtual Point DrawText(IPixel* target, const std::string& text, const CRect<int>& rect,
                           const Point& start);
    virtual Point DrawText(IPixel* target, const std::string& text, const CRect<int>& rect);
    // One run of glyphs from (x, y); a tab is four space widths, a newline
    // goes back to x one line lower. Gives the pen, (0, 0) for an empty text.
    virtual Point DrawTextAt(IPixel* target, const std::string& text, int x, int y);
    virtual Point DrawTextAt(IPixel* target, const std::string& text);
    // 0 left, 1 centre, 2 right, 3 justify; any other kind: no aligner.
    virtual void SetAlign(int kind);
    virtual IFontAlign* GetAlign() const;
    // One glyph standing on the bottom of the line at (x, y); gives its
    // advance, 0 for a byte without glyph.
    virtual int DrawChar(IPixel* target, unsigned char ch, int x, int y);
    virtual int GetTextWidth(const std::string& text) const;

    // The same as DrawTextAt (the name the aligners use).
    Point DrawLine(IPixel* target, const std::string& text, int x, int y) { return DrawTextAt(target, text, x, y); }

    // Frees the old sheet (unless it is the same one) and takes the new one.
    void SetImage(IPixel* image);
    IPixel* GetImage() const { return myImage; }

    // Glyph by byte value; a code outside 0..255 reads as no glyph and is
    // not written.
    CRect<int> GetGlyphRect(int code) const;
    CRect<int> GetGlyphRect(char ch) const { return GetGlyphRect(static_cast<int>(static_cast<unsigned char>(ch))); }
    void SetGlyphRect(int code, const CRect<int>& rect);
    void SetGlyphRect(char ch, const CRect<int>& rect)
    {
        SetGlyphRect(static_cast<int>(static_cast<unsigned char>(ch)), rect);
    }
    bool HasGlyph(unsigned char ch) const;

    // (int)(line height x the sheet's y scale + 0.5).
    int GetLineHeight() const;
    // The stored value, unscaled.
    int GetRawLineHeight() const { return myLineHeight; }
    void SetLineHeight(int height) { myLineHeight = height; }
    int GetLetterSpacing() const { return myLetterSpacing; }
    void SetLetterSpacing(int spacing) { myLetterSpacing = spacing; }
    int GetGlyphSpacing() const { return myLetterSpacing; }
    void SetGlyphSpacing(int spacing) { myLetterSpacing = spacing; }
    int GetSpaceWidth() const { return mySpaceWidth; }
    void SetSpaceWidth(int width) { mySpaceWidth = width; }

    // Scale of the drawn glyphs; the sheet is then drawn at half of it
    // (sheets are made at twice the size they are shown at).
    void SetScale(float scale);
    float GetScale() const { return myScale; }

    void SetWobble(bool wobble) { myWobble = wobble; }
    bool GetWobble() const { return myWobble; }
    int GetWobbleSeed() const { return myWobbleSeed; }
    unsigned int GetWobblePeriod() const { return myWobblePeriod; }
    void SetWobblePeriod(unsigned int period) { myWobblePeriod = period; }

    const std::string& GetFileName() const { return myFileName; }
    void SetFileName(const std::string& fileName) { myFileName = fileName; }

    // Text cursor support, forwarded to the aligner.
    void SetSingleLine(bool singleLine);
    bool GetSingleLine() const { return mySingleLine; }
    void SetCursorIndex(int index);
    void SetCursor(int index) { SetCursorIndex(index); }
    int GetCursorIndex() const { return myCursorIndex; }
    // Caret position of the character index in the laid-out text; (0, 0)
    // without an aligner.
    Point GetCharPosition(int index, const std::string& text, const CRect<int>& rect);
    Point GetCursorPosition(int index, const std::string& text, const CRect<int>& rect)
    {
        return GetCharPosition(index, text, rect);
    }
    // Caret index under the point; 0 without an aligner.
    int GetCharIndexAt(const Point& point, const std::string& text, const CRect<int>& rect);

    // What one byte adds to GetTextWidth before the sheet's x scale.
    int GetRawCharWidth(unsigned char ch) const;
    // The sheet's x scale (1 without a sheet).
    float GetImageScaleX() const;

private:
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    IPixel* myImage;
    std::vector<CRect<int> > myGlyphs;
    IFontAlign* myAlign;
    int myLineHeight;
    int myLetterSpacing;
    int mySpaceWidth;
    float myScale;
    bool myWobble;
    int myWobbleSeed;
    unsigned int myWobbleTime;
    unsigned int myWobblePeriod;
    int myCursorIndex;
    bool mySingleLine;
    std::string myFileName;
};

} // namespace kest

#endif
