/*
 * Breaks a text into lines that fit a rectangle and draws each through CFont::DrawLine at the x
 * its alignment asks for. Centre and right share LayoutLines, justify places word by word, and
 * left adds a scrolling single-line mode with a caret. BreakLines does the wrapping for all of
 * them and leaves the width and end flag of its latest line in the aligner, so these must be read
 * before it runs again. In single-line mode LayoutText stores the first visible character, and
 * GetCursorPosition and GetCharIndexAt rely on it, so they describe the latest layout.
 */
#include "kest/gfx/font/fontalign.h"

#include "kest/utils/string/string.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace kest {

namespace {

int Clamp(int value, int low, int high)
{
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// BreakLines splits only at spaces and newlines, so a tab has to become spaces before it can be a
// place to wrap. Each tab makes the text three characters longer, which moves the indices of what
// follows it.
std::string ExpandTabs(const std::string& text)
{
    if (text.find('\t') == std::string::npos) return text;
    return StringReplace("\t", "    ", text);
}

// Widths of character ranges of one text, each the same as CFont::GetTextWidth
// of that range, in constant time from prefix sums.
class CTextMeasure
{
public:
    // myPrefix[i] holds the unscaled width of the first i characters. Widths 6, 4 and 10 give 0,
    // 6, 10, 20, so Width(1, 3) is 14 at scale 1 and 7 at scale 0.5. Widths and scale are taken
    // once here; later changes to the font are not seen.
    CTextMeasure(const CFont& font, const std::string& text)
        : myPrefix(text.size() + 1, 0), myScale(font.GetImageScaleX())
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            myPrefix[i + 1] = myPrefix[i] + font.GetRawCharWidth(static_cast<unsigned char>(text[i]));
    }

    // Characters from up to (not including) to.
    int Width(int from, int to) const
    {
        const int size = static_cast<int>(myPrefix.size()) - 1;
        from = Clamp(from, 0, size);
        // Using from as the lower limit makes a reversed range empty, with width 0, instead of
        // negative.
        to = Clamp(to, from, size);
        return static_cast<int>(static_cast<float>(myPrefix[to] - myPrefix[from]) * myScale + 0.5f);
    }

private:
    std::vector<long long> myPrefix;
    float myScale;
};

// Once no line fits any more, every further line of the rectangle only moves
// the pen down: all of them at once.
void SkipRemainingLines(int& y, int& used, int height, int lineHeight)
{
    // A height of zero cannot be divided by, and no number of such steps would ever fill the
    // rectangle, so one step is made and the caller leaves its loop.
    if (lineHeight <= 0) {
        y += lineHeight;
        used += lineHeight;
        return;
    }
    // Rounds up to whole lines: height 100, used 30 and line height 20 give (70 + 19) / 20 = 4
    // lines, so used ends at 110, the first multiple step at or past the height. The sums are made
    // in 64 bits and capped at INT_MAX.
    const long long lines = (static_cast<long long>(height) - used + lineHeight - 1) / lineHeight;
    const long long step = lines * lineHeight;
    y = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(y) + step));
    used = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(used) + step));
}

bool EndsWithNewline(const std::string& text, int start, int count)
{
    // The count test comes first, since an empty line at the start of the text would otherwise
    // index before its first character.
    return count > 0 && text[static_cast<std::size_t>(start + count - 1)] == '\n';
}

// Centre and right alignment: each line at the x the function gives for its
// width.
template <typename LineX>
IFontAlign::Point LayoutLines(IFontAlign& align, CFont* font, IPixel* target, const std::string& text,
                              const CRect<int>& rect, LineX lineX)
{
    int y = rect.y;
    if (!font || text.empty()) return IFontAlign::Point(rect.x, y);
    const int length = static_cast<int>(text.size());
    const int lineHeight = font->GetLineHeight();
    int used = 0;
    int start = 0;
    while (used < rect.h) {
        // Has to run before lineX below, which is given the width this call stores. A line that
        // starts inside the rectangle is drawn even if its bottom lies outside: height 50 with
        // line height 20 takes three lines.
        const int n = align.BreakLines(font, text, rect, start);
        if (n <= 0) {
            SkipRemainingLines(y, used, rect.h, lineHeight);
            break;
        }
        font->DrawLine(target, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n)),
                       lineX(align.GetLineWidth()), y);
        y += lineHeight;
        used += lineHeight;
        start += n;
        if (start >= length) break;
    }
    return IFontAlign::Point(rect.x, y);
}

} // namespace

int AlignTypeFromName(const std::string& name)
{
    if (name == FONT_ALIGN_NAME_LEFT) return FONT_ALIGN_LEFT;
    if (name == FONT_ALIGN_NAME_CENTER) return FONT_ALIGN_CENTER;
    if (name == FONT_ALIGN_NAME_RIGHT) return FONT_ALIGN_RIGHT;
    if (name == FONT_ALIGN_NAME_JUSTIFY) return FONT_ALIGN_JUSTIFY;
    // Unknown names fall back to left, while AlignTypeToName reports an unknown type with a name
    // of its own.
    return FONT_ALIGN_LEFT;
}

std::string AlignTypeToName(int type)
{
    switch (type) {
    case FONT_ALIGN_LEFT:
        return FONT_ALIGN_NAME_LEFT;
    case FONT_ALIGN_CENTER:
        return FONT_ALIGN_NAME_CENTER;
    case FONT_ALIGN_RIGHT:
        return FONT_ALIGN_NAME_RIGHT;
    case FONT_ALIGN_JUSTIFY:
        return FONT_ALIGN_NAME_JUSTIFY;
    default:
        return FONT_ALIGN_NAME_UNKNOWN;
    }
}

// The caller owns the result. Any other type gives null, which CFont::SetAlign stores as having no
// aligner.
IFontAlign* CreateFontAlign(int type)
{
    switch (type) {
    case FONT_ALIGN_LEFT:
        return new CFontAlignLeft;
    case FONT_ALIGN_CENTER:
        return new CFontAlignCenter;
    case FONT_ALIGN_RIGHT:
        return new CFontAlignRight;
    case FONT_ALIGN_JUSTIFY:
        return new CFontAlignJustify;
    default:
        return nullptr;
    }
}

// --- IFontAlign ---------------------------------------------------------------

IFontAlign::IFontAlign() : myLineWidth(0), myLineEnded(false) {}
IFontAlign::~IFontAlign() {}

// The defaults from here to GetCharIndexAt are for aligners without caret support: settings are
// dropped, and the answers are fixed values that do not depend on the rectangle.
void IFontAlign::SetSingleLine(bool singleLine) { (void)singleLine; }
void IFontAlign::SetCursor(int cursor) { (void)cursor; }

IFontAlign::Point IFontAlign::GetCursorPosition(CFont* font, const std::string& text, const CRect<int>& rect)
{
    (void)font;
    (void)text;
    (void)rect;
    return Point(0, 0);
}

int IFontAlign::GetCharIndexAt(const Point& point, CFont* font, const std::string& text, const CRect<int>& rect)
{
    (void)point;
    (void)font;
    (void)text;
    (void)rect;
    return 0;
}

// Gives the number of characters from start that make up the next line, including the space or
// newline that ends it. Whole words are added while they fit. With characters 10 wide, spaces 5
// and a rectangle of 50, "ab cd ef" collects 25, then 50; "ef" would make 70, so the result is 6
// with a line width of 50.
int IFontAlign::BreakLines(CFont* font, const std::string& text, const CRect<int>& rect, int start)
{
    myLineWidth = 0;
    myLineEnded = false;
    const int length = static_cast<int>(text.size());
    if (!font || start < 0 || start >= length) {
        myLineEnded = true;
        return 0;
    }
    const std::string::size_type newline = text.find('\n', static_cast<std::size_t>(start));
    const int end = newline == std::string::npos ? length : static_cast<int>(newline);

    int p = start;
    int collected = 0;
    for (;;) {
        const std::string::size_type found = text.find_first_of(" \n", static_cast<std::size_t>(p));
        const int q = found == std::string::npos ? length : static_cast<int>(found);
        const int w = font->GetTextWidth(text.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(q - p))) +
                      collected;
        // A word that exactly fills the rectangle still fits. If the very first word is too wide,
        // p is still start and the result is 0; callers must treat that as the end of the layout,
        // as start would not move on.
        if (w > rect.w) {
            myLineWidth = collected;
            return p - start;
        }
        collected = w;
        // The trailing space counts towards the width even when the next word wraps, so a wrapped
        // line's width includes it.
        if (q < length && text[static_cast<std::size_t>(q)] == ' ') collected += font->GetSpaceWidth();
        p = q + 1;
        if (p < end) continue;
        // A space just before the newline: the newline still ends this line
        // rather than making an empty one of its own.
        if (p == end && end < length) continue;
        myLineEnded = true;
        // When the last word runs to the end of the text, q is length and p is one past it.
        if (p > length) p = length;
        myLineWidth = collected;
        return p - start;
    }
}

// --- CFontAlignLeft -----------------------------------------------------------

CFontAlignLeft::CFontAlignLeft() : mySingleLine(false), myCursor(-1), myFirstVisible(-1) {}

bool CFontAlignLeft::IsSingleLine(const std::string& text) const
{
    // A text without spaces offers no place to wrap at, so it is handled as one line whatever the
    // flag says.
    return mySingleLine || text.find(' ') == std::string::npos;
}

IFontAlign::Point CFontAlignLeft::LayoutText(CFont* font, IPixel* target, const std::string& original,
                                             const CRect<int>& rect)
{
    int y = rect.y;
    if (!font) return Point(rect.x, y);
    const std::string text = ExpandTabs(original);
    const int length = static_cast<int>(text.size());
    const int x = rect.x;

    if (IsSingleLine(text)) {
        const CTextMeasure measure(*font, text);
        if (measure.Width(0, length) < rect.w) {
            font->DrawLine(target, text, x, y);
            // Forgets any earlier scrolling, so that a text that has become short enough shows
            // from its start and clicks map to it.
            myFirstVisible = 0;
        } else if (myCursor >= 0 && myCursor <= length) {
            // The window stays where it is while the caret is inside it, and scrolls only when the
            // caret reaches the right edge or is not to the right of the first visible character.
            if (myFirstVisible >= 0 && myFirstVisible <= length - 1 && myFirstVisible < myCursor) {
                if (measure.Width(myFirstVisible, myCursor) >= rect.w) myFirstVisible = ScrollToCursor(font, text, rect);
            } else {
                myFirstVisible = ScrollToCursor(font, text, rect);
            }
            const int first = myFirstVisible;
            // Starting at one shows something even when the rectangle is narrower than a
            // character.
            int n = 1;
            while (first + n + 1 < length && measure.Width(first, first + n + 1) <= rect.w) ++n;
            const bool toEnd = first + n + 1 >= length;
            const std::string shown = toEnd ? text.substr(static_cast<std::size_t>(first))
                                            : text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(n));
            font->DrawLine(target, shown, x, y);
        } else {
            // No caret: the longest end of the text that fits. It is what
            // shows, so a click is mapped from its first character.
            for (int i = 0; i < length; ++i) {
                // Going from the left, the first end that fits is the longest one: six characters
                // 10 wide in a rectangle of 35 stop at i = 3, with 30. If not even the last
                // character fits, nothing is drawn and myFirstVisible keeps its value.
                if (measure.Width(i, length) < rect.w) {
                    font->DrawLine(target, text.substr(static_cast<std::size_t>(i)), x, y);
                    myFirstVisible = i;
                    break;
                }
            }
        }
        return Point(rect.x, y);
    }

    const int lineHeight = font->GetLineHeight();
    int used = 0;
    int start = 0;
    // Every pass either moves start forward or breaks, so the loop ends even when the line height
    // is zero.
    while (start < length && used < rect.h) {
        const int n = BreakLines(font, text, rect, start);
        if (n <= 0) {
            SkipRemainingLines(y, used, rect.h, lineHeight);
            break;
        }
        font->DrawLine(target, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n)), x, y);
        y += lineHeight;
        used += lineHeight;
        start += n;
    }
    return Point(rect.x, y);
}

// Gives a new first visible character, moving from the old one in steps of four until the caret
// fits. Going left from 10 to a caret at 4 passes 6 and stops at 2, leaving two characters visible
// before the caret. Going right from 0 to a caret at 7, with characters 10 wide and a rectangle of
// 50, stops at 4, where 30 fits.
int CFontAlignLeft::ScrollToCursor(CFont* font, const std::string& text, const CRect<int>& rect)
{
    const int length = static_cast<int>(text.size());
    // An empty text would make the upper limit of the clamps below -1, which is no valid index.
    if (!font || length == 0) return 0;
    const CTextMeasure measure(*font, text);
    int p = Clamp(myFirstVisible, 0, length - 1);
    const int k = Clamp(myCursor, 0, length - 1);
    const int step = k < p ? -4 : 4;
    while (p >= 0 && p < length) {
        if (k < p) {
            // Stepping right past the caret would hide it: it becomes the
            // first visible character.
            if (step > 0) {
                p = k;
                break;
            }
            p += step;
            continue;
        }
        if (measure.Width(p, k) < rect.w) break;
        // Stepping further left only widens what must fit.
        if (step < 0) {
            p = k;
            break;
        }
        p += step;
    }
    // A step to the left can pass the start of the text, as from 2 to -2 for a caret at 1; this
    // brings it back to 0.
    return Clamp(p, 0, length - 1);
}

IFontAlign::Point CFontAlignLeft::GetCursorPosition(CFont* font, const std::string& text, const CRect<int>& rect)
{
    if (!font) return Point(rect.x, rect.y);
    const int length = static_cast<int>(text.size());
    const CTextMeasure measure(*font, text);
    if (IsSingleLine(text)) {
        const int s = Clamp(myFirstVisible, 0, length);
        // A caret left of the visible part is held at the left edge. The upper limit is length,
        // since a caret may stand behind the last character.
        const int k = Clamp(myCursor, s, length);
        return Point(rect.x + measure.Width(s, k), rect.y);
    }

    const int k = Clamp(myCursor, 0, length);
    const int lineHeight = font->GetLineHeight();
    int y = rect.y;
    int used = 0;
    int start = 0;
    while (start < length && used < rect.h) {
        const int n = BreakLines(font, text, rect, start);
        if (n <= 0) break;
        // After a newline the caret stands at the start of the next line.
        const int last = EndsWithNewline(text, start, n) ? start + n - 1 : start + n;
        // At a wrap, the index between two lines satisfies both; the earlier line is tested first,
        // so the caret stands at its end.
        if (start <= k && k <= last) return Point(rect.x + measure.Width(start, k), y);
        y += lineHeight;
        used += lineHeight;
        start += n;
    }
    // Also reached for a caret after a final newline, where y is already that of the empty line
    // below.
    return Point(rect.x, y);
}

int CFontAlignLeft::GetCharIndexAt(const Point& point, CFont* font, const std::string& text, const CRect<int>& rect)
{
    if (!font) return 0;
    // Points on the right and bottom edges still count as inside.
    if (point.x < rect.x || point.y < rect.y || point.x > rect.x + rect.w || point.y > rect.y + rect.h) return 0;
    const int length = static_cast<int>(text.size());
    const CTextMeasure measure(*font, text);

    // The caret index on the nearer side of the character under x, searching
    // the characters from first to last (exclusive); -1 when none holds x.
    const auto search = [&](int lineStart, int from, int last) -> int {
        for (int i = from; i < last; ++i) {
            const int left = rect.x + measure.Width(lineStart, i);
            const int right = rect.x + measure.Width(lineStart, i + 1);
            // The middle goes to the right-hand side: for a character from 20 to 30, x = 24 gives
            // i and x = 25 gives i + 1. Both edges are measured from the start of the line, as in
            // GetCursorPosition, so clicks and caret agree in rounding.
            if (point.x >= left && point.x <= right) return point.x - left < right - point.x ? i : i + 1;
        }
        return -1;
    };

    if (IsSingleLine(text)) {
        // The max keeps the range valid for an empty text, which then returns 0 through the next
        // line.
        const int s = Clamp(myFirstVisible, 0, std::max(0, length - 1));
        if (s + 1 >= length) return length;
        const int found = search(s, s, length - 1);
        return found >= 0 ? found : length;
    }

    const int lineHeight = font->GetLineHeight();
    int y = rect.y;
    int used = 0;
    int start = 0;
    while (start < length && used < rect.h) {
        const int n = BreakLines(font, text, rect, start);
        if (n <= 0) break;
        // The lower edge is excluded, so a y on the border of two lines belongs only to the lower
        // one.
        if (point.y >= y && point.y < y + lineHeight) {
            const int last = EndsWithNewline(text, start, n) ? start + n - 1 : start + n;
            const int found = search(start, start, last);
            return found >= 0 ? found : last;
        }
        y += lineHeight;
        used += lineHeight;
        start += n;
    }
    // Below the last line the caret goes to the end of the text.
    return length;
}

// --- centre, right, justify ----------------------------------------------------

IFontAlign::Point CFontAlignCenter::LayoutText(CFont* font, IPixel* target, const std::string& text,
                                               const CRect<int>& rect)
{
    return LayoutLines(*this, font, target, ExpandTabs(text), rect,
                       [&rect](int lineWidth) { return rect.x + (rect.w - lineWidth - 1) / 2; });
}

IFontAlign::Point CFontAlignRight::LayoutText(CFont* font, IPixel* target, const std::string& text,
                                              const CRect<int>& rect)
{
    return LayoutLines(*this, font, target, ExpandTabs(text), rect,
                       [&rect](int lineWidth) { return rect.x + rect.w - lineWidth; });
}

IFontAlign::Point CFontAlignJustify::LayoutText(CFont* font, IPixel* target, const std::string& original,
                                                const CRect<int>& rect)
{
    float pen = static_cast<float>(rect.x);
    float gap = 0.0f;
    int y = rect.y;
    const std::string text = ExpandTabs(original);
    if (font && !text.empty()) {
        const int length = static_cast<int>(text.size());
        const int lineHeight = font->GetLineHeight();
        const int space = font->GetSpaceWidth();
        int used = 0;
        int start = 0;
        while (used < rect.h) {
            const int n = BreakLines(font, text, rect, start);
            if (n <= 0) {
                SkipRemainingLines(y, used, rect.h, lineHeight);
                break;
            }
            std::string line = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n));
            if (GetLineEnded()) {
                // The last line of a paragraph stays as it is.
                font->DrawLine(target, line, rect.x, y);
            } else {
                int lineWidth = GetLineWidth();
                // The space at the wrap would otherwise count as a gap and keep the last word off
                // the right edge. For "ab cd " of width 50 with spaces of 5 the width becomes 45;
                // in a rectangle of 50 the one gap gets 5 extra, so "cd" starts at 20 + 5 + 5 = 30
                // and ends at 50.
                if (line.back() == ' ') {
                    line.pop_back();
                    lineWidth -= space;
                }
                // The size test matters for a line that was a single space and is now empty, where
                // begin() + 1 would lie past the end.
                const int spaces = line.size() > 1 ? static_cast<int>(std::count(line.begin() + 1, line.end(), ' ')) : 0;
                if (spaces > 0) gap = static_cast<float>(rect.w - lineWidth) / static_cast<float>(spaces);
                pen = static_cast<float>(rect.x);
                // Word by word, each taken from the line with the space after it.
                std::string::size_type position = 0;
                while (position < line.size()) {
                    const std::string::size_type blank = line.find(' ', position);
                    const std::string word =
                        line.substr(position, blank == std::string::npos ? std::string::npos : blank - position);
                    // Two spaces in a row give an empty word. DrawLine returns (0, 0) for that,
                    // which would throw the pen back to the left, so only the space and gap are
                    // added.
                    if (!word.empty())
                        pen = static_cast<float>(font->DrawLine(target, word, static_cast<int>(pen + 0.5f), y).x);
                    pen += static_cast<float>(space) + gap;
                    if (blank == std::string::npos) break;
                    position = blank + 1;
                }
            }
            y += lineHeight;
            used += lineHeight;
            start += n;
            if (start >= length) break;
        }
    }
    // Lines that end a paragraph do not move the pen, so x comes from the latest spread line, or
    // is rect.x if there was none.
    return Point(static_cast<int>(pen + 0.5f), y);
}

} // namespace kest
