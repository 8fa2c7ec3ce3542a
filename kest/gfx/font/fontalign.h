// Text aligners: lay a text out inside a rectangle with a CFont, line by
// line, and draw each line through CFont::DrawLine. Left, centre and right
// alignment and justified text; the left aligner also serves one-line text
// inputs: it keeps a caret (the number of characters before it), scrolls a
// line too wide for the rectangle so the caret stays visible, and maps
// between character indices and points.
//
// Ownership: a font owns one aligner (CFont::SetAlign); CreateFontAlign's
// result belongs to the caller. Aligners keep no pointer to the font.
// Main thread only.
#ifndef KEST_GFX_FONT_FONTALIGN_H
#define KEST_GFX_FONT_FONTALIGN_H

#include "kest/gfx/font/font.h"

#include <string>

namespace kest {

// Alignment names in sprite files.
constexpr const char* FONT_ALIGN_NAME_LEFT = "left";
constexpr const char* FONT_ALIGN_NAME_CENTER = "center";
constexpr const char* FONT_ALIGN_NAME_RIGHT = "right";
constexpr const char* FONT_ALIGN_NAME_JUSTIFY = "justify";
constexpr const char* FONT_ALIGN_NAME_UNKNOWN = "unknown";

// 0 for any text that is not exactly one of the four names.
int AlignTypeFromName(const std::string& name);
inline int AlignNameToType(const std::string& name) { return AlignTypeFromName(name); }
// "unknown" for any other kind.
std::string AlignTypeToName(int type);

class IFontAlign
{
public:
    typedef CVector2<int> Point;

    IFontAlign();
    virtual ~IFontAlign();

    // Virtual operations in their slot order. The target may be null (only
    // positions are computed). Gives the pen position after the text.
    virtual Point LayoutText(CFont* font, IPixel* target, const std::string& text, const CRect<int>& rect) = 0;
    virtual int GetAlignType() const = 0;
    virtual void SetSingleLine(bool singleLine);
    virtual void SetCursor(int cursor);
    virtual Point GetCursorPosition(CFont* font, const std::string& text, const CRect<int>& rect);
    virtual int GetCharIndexAt(const Point& point, CFont* font, const std::string& text, const CRect<int>& rect);
    // The number of characters from start that make the next line within
    // the rectangle's width: whole words, a line ending at a newline keeps
    // it. 0 when the line's first word is too wide. Sets the line width
    // (including a space that ended the line) and the line-ended flag.
    virtual int BreakLines(CFont* font, const std::string& text, const CRect<int>& rect, int start);

    void SetCursorIndex(int cursor) { SetCursor(cursor); }
    Point GetCharPosition(CFont* font, const std::string& text, const CRect<int>& rect)
    {
        return GetCursorPosition(font, text, rect);
    }

    // Of the last line BreakLines found.
    int GetLineWidth() const { return myLineWidth; }
    // That line ended at a newline or at the end of the text.
    bool GetLineEnded() const { return myLineEnded; }

protected:
    int myLineWidth;
    bool myLineEnded;
};

class CFontAlignLeft : public IFontAlign
{
public:
    CFontAlignLeft();

    Point LayoutText(CFont* font, IPixel* target, const std::string& text, const CRect<int>& rect) override;
    int GetAlignType() const override { return FONT_ALIGN_LEFT; }
    void SetSingleLine(bool singleLine) override { mySingleLine = singleLine; }
    void SetCursor(int cursor) override { myCursor = cursor; }
    Point GetCursorPosition(CFont* font, const std::string& text, const CRect<int>& rect) override;
    int GetCharIndexAt(const Point& point, CFont* font, const std::string& text, const CRect<int>& rect) override;

    // The first visible character that shows the caret, moved in steps of
    // four characters.
    int ScrollToCursor(CFont* font, const std::string& text, const CRect<int>& rect);

    bool GetSingleLine() const { return mySingleLine; }
    int GetCursor() const { return myCursor; }
    int GetFirstVisible() const { return myFirstVisible; }

private:
    // One line that scrolls: single-line mode, or a text without spaces.
    bool IsSingleLine(const std::string& text) const;

    bool mySingleLine;
    int myCursor;
    int myFirstVisible;
};

class CFontAlignCenter : public IFontAlign
{
public:
    Point LayoutText(CFont* font, IPixel* target, const std::string& text, const CRect<int>& rect) override;
    int GetAlignType() const override { return FONT_ALIGN_CENTER; }
};

class CFontAlignRight : public IFontAlign
{
public:
    Point LayoutText(CFont* font, IPixel* target, const std::string& text, const CRect<int>& rect) override;
    int GetAlignType() const override { return FONT_ALIGN_RIGHT; }
};

class CFontAlignJustify : public IFontAlign
{
public:
    Point LayoutText(CFont* font, IPixel* target, const std::string& text, const CRect<int>& rect) override;
    int GetAlignType() const override { return FONT_ALIGN_JUSTIFY; }
};

// A new aligner of the kind (0 to 3), owned by the caller; null for any
// other kind.
IFontAlign* CreateFontAlign(int type);

} // namespace kest

#endif
