/*
 * Turns a text into blits from the glyph sheet to the target. DrawText passes the work to the
 * aligner or to DrawTextAt, which walks the bytes and adds up the advances that DrawChar gives;
 * GetTextWidth and GetRawCharWidth serve measuring. Two scales are at work, myScale and the
 * sheet's own, and SetScale sets both, so it belongs after SetImage. The cursor index and the
 * single-line flag are kept here as well as in the aligner, so that a new aligner or a clone can
 * start with them.
 */
#include "kest/gfx/font/font.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/font/fontalign.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/utils/random/random.h"
#include "kest/utils/timer/timer.h"

namespace kest {

namespace {

const int WOBBLE_SEED_MIN = 1000;
const int WOBBLE_SEED_MAX = 100000;

// A surface showing the same sheet as the given one. Surfaces of image files
// are loaded again (the texture is shared); anything else gets what the
// factory's NewBuffer gives for it.
IPixel* CopySheet(IPixel* image)
{
    const std::string file = image->GetFileName();
    if (!file.empty()) {
        IPixel* copy = Gfx::LoadImage(file, CColor<unsigned char>(255, 0, 255, 255));
        if (copy && !copy->IsNull()) {
            copy->SetRect(image->GetRect());
            const CVector2<float> scale = image->GetScale();
            copy->SetScale(scale.x, scale.y);
            copy->SetColorValues(image->GetColorValues());
            return copy;
        }
        // What a failed load gave is released before NewBuffer takes over; a good copy has already
        // been returned.
        Gfx::FreeImage(copy);
    }
    return Gfx::NewBuffer(image);
}

} // namespace

int WobbleHash(long long a, long long b, int low, int high)
{
    // 64-bit arithmetic: the same results as 32-bit for every input that
    // fits, and no overflow for those near the limits.
    if (b == 0) b = 65;
    const long long t = static_cast<long long>(static_cast<double>(b) / -7.0);
    // b is not zero here, so neither is the modulus. With a = 1000, b = 100, low = -2 and high =
    // 2: t is -14, a ^ b is 908, 922 % 300 is 22, 22 % 5 is 2, and the result is 0. The remainder
    // takes the sign of its left side, which is how negative inputs get below low.
    const long long v = ((a ^ b) - t) % (3 * b);
    const long long range = static_cast<long long>(high) - low + 1;
    if (range <= 0) return low;
    return static_cast<int>(low + v % range);
}

CFont::CFont()
    : myImage(nullptr), myGlyphs(GLYPH_COUNT), myAlign(nullptr), myLineHeight(0), myLetterSpacing(0),
      mySpaceWidth(0), myScale(1.0f), myWobble(false), myWobbleSeed(Random(WOBBLE_SEED_MIN, WOBBLE_SEED_MAX)),
      myWobbleTime(0), myWobblePeriod(DEFAULT_WOBBLE_PERIOD), myCursorIndex(-1), mySingleLine(false)
{
}

CFont::~CFont()
{
    Gfx::FreeImage(myImage);
    delete myAlign;
}

CFont* CFont::Clone() const
{
    CFont* copy = new CFont;
    if (myImage) {
        if (myFileName == SYSTEM_FONT_FILE_NAME) {
            // The built-in sheet is drawn again rather than copied.
            CSystemFontLoader loader(copy, myFileName);
            if (IPixel* sheet = copy->GetImage()) {
                const CVector2<float> scale = myImage->GetScale();
                sheet->SetScale(scale.x, scale.y);
            }
        } else {
            copy->SetImage(CopySheet(myImage));
        }
    }
    // Plain assignments instead of setters: SetScale would overwrite the sheet scale just copied
    // with half of myScale. They come after the system loader, so these values win over any it
    // stored in the copy.
    copy->myGlyphs = myGlyphs;
    copy->myLineHeight = myLineHeight;
    copy->myLetterSpacing = myLetterSpacing;
    copy->mySpaceWidth = mySpaceWidth;
    copy->myScale = myScale;
    copy->myWobble = myWobble;
    copy->myWobblePeriod = myWobblePeriod;
    copy->mySingleLine = mySingleLine;
    copy->myCursorIndex = myCursorIndex;
    copy->myFileName = myFileName;
    // Must follow the assignments above, because SetAlign hands mySingleLine and myCursorIndex to
    // the aligner it creates.
    if (myAlign) copy->SetAlign(myAlign->GetAlignType());
    return copy;
}

CFont::Point CFont::DrawText(IPixel* target, const std::string& text, const CRect<int>& rect, const Point& start)
{
    if (myAlign) return myAlign->LayoutText(this, target, text, rect);
    return DrawTextAt(target, text, start.x, start.y);
}

CFont::Point CFont::DrawText(IPixel* target, const std::string& text, const CRect<int>& rect)
{
    return DrawText(target, text, rect, Point(rect.x, rect.y));
}

CFont::Point CFont::DrawTextAt(IPixel* target, const std::string& text, int x, int y)
{
    if (text.empty()) return Point(0, 0);
    const int space = static_cast<int>(static_cast<float>(mySpaceWidth) * myScale);
    const int tab = static_cast<int>(static_cast<float>(mySpaceWidth) * myScale * 4.0f);
    const int lineStep = static_cast<int>(static_cast<float>(myLineHeight) * myScale);
    // The pen is relative to x, so a newline only has to zero it. "a\nb" at (10, 5) with a line
    // step of 20 and advances of 8 draws b at (10, 25) and returns (18, 25).
    int pen = 0;
    for (char c : text) {
        const unsigned char ch = static_cast<unsigned char>(c);
        switch (ch) {
        case '\t':
            pen += tab;
            break;
        case '\n':
            pen = 0;
            y += lineStep;
            break;
        case ' ':
            pen += space;
            break;
        default:
            pen += DrawChar(target, ch, x + pen, y);
            break;
        }
    }
    return Point(x + pen, y);
}

CFont::Point CFont::DrawTextAt(IPixel* target, const std::string& text)
{
    return DrawTextAt(target, text, 0, 0);
}

void CFont::SetAlign(int kind)
{
    // Pointers obtained from GetAlign earlier are invalid from here on.
    delete myAlign;
    myAlign = CreateFontAlign(kind);
    // A replaced aligner keeps serving the text input that set these.
    if (myAlign) {
        myAlign->SetSingleLine(mySingleLine);
        myAlign->SetCursor(myCursorIndex);
    }
}

IFontAlign* CFont::GetAlign() const { return myAlign; }

int CFont::DrawChar(IPixel* target, unsigned char ch, int x, int y)
{
    const CRect<int>& glyph = myGlyphs[ch];
    if (glyph.w == 0 && glyph.h == 0) return 0;

    // Pushes short glyphs down so that their bottoms share one line: line height 20, glyph height
    // 14 and scale 1 give y + 6.
    CRect<int> destination(x, y + static_cast<int>(static_cast<float>(myLineHeight - glyph.h) * myScale),
                           static_cast<int>(static_cast<float>(glyph.w) * myScale),
                           static_cast<int>(static_cast<float>(glyph.h) * myScale));
    // Glyphs taller than the line start at the line's top.
    if (destination.y < y) destination.y = y;

    float angle = 0.0f;
    if (myWobble) {
        const unsigned int now = CSingleton<CGlobalAppTimer>::GetSingletonPtr()->GetTime();
        // The unsigned difference stays right when the timer value wraps. Glyphs drawn within one
        // period share the seed, so the same character at the same place keeps its offset until
        // the next seed.
        if (now - myWobbleTime > myWobblePeriod) {
            myWobbleTime = now;
            myWobbleSeed = Random(WOBBLE_SEED_MIN, WOBBLE_SEED_MAX);
        }
        const long long lx = x;
        const long long ly = y;
        const long long lc = ch;
        // Only the destination moves. The advance is worked out from the glyph's width, so
        // wobbling does not shift the characters that follow.
        destination.x += WobbleHash(myWobbleSeed, lx + lc, -2, 2);
        destination.y += WobbleHash(static_cast<long long>(myWobbleSeed) + 33, lc + ly + 57, -2, 2);
        angle = static_cast<float>(WobbleHash(static_cast<long long>(myWobbleSeed) + 731, lx + lc + ly + 413, -15, 15));
        if (myImage) myImage->Rotate(angle);
    }

    if (myImage && !myImage->IsEmpty() && target) myImage->BlitTo(target, glyph, destination);
    // The angle is absolute: back to upright, so that a glyph drawn after the
    // wobble stops is not left turned.
    if (myImage) myImage->Rotate(0.0f);

    // Spacing and width are each truncated before the sheet scale is applied. Spacing 1, width 10,
    // myScale 1.5 and sheet scale 0.75 give 1 + 15 = 16, then 12.
    const float advance = static_cast<float>(static_cast<int>(static_cast<float>(myLetterSpacing) * myScale) +
                                             static_cast<int>(static_cast<float>(glyph.w) * myScale));
    return static_cast<int>(advance * GetImageScaleX() + 0.5f);
}

int CFont::GetRawCharWidth(unsigned char ch) const
{
    // Answered before the glyph lookup, so a space has its width even when the sheet holds no
    // glyph for it.
    if (ch == ' ') return static_cast<int>(static_cast<float>(mySpaceWidth) * myScale);
    const CRect<int>& glyph = myGlyphs[ch];
    if (glyph.w == 0 && glyph.h == 0) return 0;
    return static_cast<int>(static_cast<float>(glyph.w) * myScale + static_cast<float>(myLetterSpacing));
}

float CFont::GetImageScaleX() const { return myImage ? myImage->GetScale().x : 1.0f; }

int CFont::GetTextWidth(const std::string& text) const
{
    // The sum is scaled and rounded once, so the widths of parts need not add up to the whole: at
    // sheet scale 0.5, two characters 5 wide measure 3 each but 5 together.
    long long w = 0;
    for (char c : text) w += GetRawCharWidth(static_cast<unsigned char>(c));
    return static_cast<int>(static_cast<float>(w) * GetImageScaleX() + 0.5f);
}

void CFont::SetImage(IPixel* image)
{
    // Without this test, setting the current sheet again would free it and then keep the dead
    // pointer.
    if (image == myImage) return;
    Gfx::FreeImage(myImage);
    myImage = image;
}

CRect<int> CFont::GetGlyphRect(int code) const
{
    if (code < 0 || code >= GLYPH_COUNT) return CRect<int>();
    return myGlyphs[static_cast<std::size_t>(code)];
}

void CFont::SetGlyphRect(int code, const CRect<int>& rect)
{
    if (code < 0 || code >= GLYPH_COUNT) return;
    myGlyphs[static_cast<std::size_t>(code)] = rect;
}

bool CFont::HasGlyph(unsigned char ch) const
{
    const CRect<int>& glyph = myGlyphs[ch];
    return glyph.w != 0 || glyph.h != 0;
}

int CFont::GetLineHeight() const
{
    // Follows the sheet's scale, not myScale: a stored height of 40 gives 20 after SetScale(1).
    const float scale = myImage ? myImage->GetScale().y : 1.0f;
    return static_cast<int>(static_cast<float>(myLineHeight) * scale + 0.5f);
}

void CFont::SetScale(float scale)
{
    myScale = scale;
    // Reaches only the sheet held now; one set later keeps its own scale until the next call.
    if (myImage) myImage->SetScale(scale * 0.5f, scale * 0.5f);
}

void CFont::SetSingleLine(bool singleLine)
{
    mySingleLine = singleLine;
    if (myAlign) myAlign->SetSingleLine(singleLine);
}

void CFont::SetCursorIndex(int index)
{
    if (myAlign) myAlign->SetCursor(index);
    myCursorIndex = index;
}

CFont::Point CFont::GetCharPosition(int index, const std::string& text, const CRect<int>& rect)
{
    if (!myAlign) return Point(0, 0);
    // Asking for a position also moves the stored cursor, and the aligner keeps that index for
    // later layouts.
    if (index != myCursorIndex) SetCursorIndex(index);
    return myAlign->GetCursorPosition(this, text, rect);
}

int CFont::GetCharIndexAt(const Point& point, const std::string& text, const CRect<int>& rect)
{
    if (!myAlign) return 0;
    return myAlign->GetCharIndexAt(point, this, text, rect);
}

} // namespace kest
