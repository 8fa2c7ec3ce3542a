/*
 * Stacks logged lines by pixel offset and paints a chosen slice of the stack into a sprite's
 * image. New text waits in a queue until a main-thread call such as Draw or GetTotalHeight appends
 * it with an estimated height. Draw finds the first line in the slice, draws down to the slice's
 * end and replaces each estimate with the height the font used. The sprite derives the slice from
 * its scroll fraction and the total height, and draws again while that height moves. Between
 * calls, a line's y is the sum of the heights above it and myTotalHeight the sum of all heights.
 */
#include "kest/ui/console/consolelog.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/font/font.h"
#include "kest/utils/anycontainer/anycontainer.h"

#include <algorithm>

namespace kest {

namespace {
CLogListenerForConsole* gInstance = nullptr;
const int MEASURE_HEIGHT = 200;
} // namespace

CLogListenerForConsole* CLogListenerForConsole::GetInstance() { return gInstance; }
void CLogListenerForConsole::SetInstance(CLogListenerForConsole* listener) { gInstance = listener; }

CLogListenerForConsole::CLogListenerForConsole()
    : myTotalHeight(0), myFont(nullptr), myDirty(true), myLinesLaidOut(0)
{
}

CLogListenerForConsole::~CLogListenerForConsole()
{
    // SetInstance may have put another listener in place; that one stays registered.
    if (gInstance == this) gInstance = nullptr;
}

void CLogListenerForConsole::Write(const std::string& text, int kind)
{
    if (kind < 0) return;
    std::lock_guard<std::mutex> lock(myQueueLock);
    myQueue.push_back(text);
}

void CLogListenerForConsole::SetFont(CFont* font)
{
    myFont = font;
    // Queued lines come in before Relayout, so that they get the new font's height along with the
    // rest.
    TakeQueued();
    Relayout();
}

int CLogListenerForConsole::Measure(const std::string& text)
{
    if (!myFont) return 1;
    ++myLinesLaidOut;
    // Without a surface and with the top at 0, the pen's y is itself the height. The text wraps at
    // the width of the last Draw.
    const CFont::Point pen = myFont->DrawText(nullptr, text, CRect<int>(0, 0, myView.w, MEASURE_HEIGHT));
    return Advance(pen.y, 0);
}

// The aligner leaves the pen on the line it drew when the text fits on one
// line, and below the last line otherwise: a line takes at least one height.
int CLogListenerForConsole::Advance(int penY, int top) const
{
    // With top 40 and a line height of 16, a pen left at 40 gives 0 and so 16, while a pen at 72
    // gives 32.
    const int height = penY - top;
    if (height > 0 || !myFont) return height;
    return myFont->GetLineHeight();
}

int CLogListenerForConsole::Estimate() const { return myFont ? std::max(myFont->GetLineHeight(), 1) : 1; }

void CLogListenerForConsole::TakeQueued()
{
    std::vector<std::string> queued;
    {
        // Held for the swap alone, so logging threads don't wait while the lines are added.
        std::lock_guard<std::mutex> lock(myQueueLock);
        queued.swap(myQueue);
    }
    for (std::string& text : queued)
    {
        // The line will start at myTotalHeight. After a view with y 100 and h 160, a line starting
        // at 260 asks for a redraw and one at 300 does not.
        if (myTotalHeight >= myView.y && myTotalHeight <= myView.y + myView.h) myDirty = true;
        SLine line;
        line.y = myTotalHeight;
        line.height = Estimate();
        // Without a font every line is one pixel high: nothing to lay out.
        line.laidOut = !myFont;
        line.text.swap(text);
        myTotalHeight += line.height;
        myLines.push_back(std::move(line));
    }
}

void CLogListenerForConsole::Relayout()
{
    const int height = Estimate();
    int y = 0;
    for (SLine& line : myLines)
    {
        line.y = y;
        line.height = height;
        line.laidOut = !myFont;
        y += height;
    }
    myTotalHeight = y;
    myDirty = true;
}

// Relies on line from - 1 being right already. With from equal to the line count no line moves and
// only the total is renewed.
void CLogListenerForConsole::Reflow(size_t from)
{
    int y = from == 0 ? 0 : myLines[from - 1].y + myLines[from - 1].height;
    for (size_t i = from; i < myLines.size(); ++i)
    {
        myLines[i].y = y;
        y += myLines[i].height;
    }
    myTotalHeight = y;
}

void CLogListenerForConsole::HeightChanged(size_t index, int height)
{
    SLine& line = myLines[index];
    if (line.height == height) return;
    // A line above the view counts too, since its new height shifts what is shown; one that starts
    // at or below the view's end moves nothing visible.
    if (line.y < myView.y + myView.h) myDirty = true;
    line.height = height;
    Reflow(index + 1);
}

void CLogListenerForConsole::LayOut(size_t index)
{
    if (index >= myLines.size() || myLines[index].laidOut) return;
    myLines[index].laidOut = true;
    HeightChanged(index, Measure(myLines[index].text));
}

int CLogListenerForConsole::GetTotalHeight()
{
    TakeQueued();
    return myTotalHeight;
}

int CLogListenerForConsole::GetLineCount()
{
    TakeQueued();
    return static_cast<int>(myLines.size());
}

CLogListenerForConsole::SLine CLogListenerForConsole::GetLine(int index)
{
    TakeQueued();
    if (index < 0 || index >= static_cast<int>(myLines.size())) return SLine{0, 0, std::string()};
    LayOut(static_cast<size_t>(index));
    return myLines[static_cast<size_t>(index)];
}

bool CLogListenerForConsole::Draw(IPixel* target, int x, int y, int w, int h, bool force)
{
    // Must precede the myDirty test below, because a new line inside the view sets that flag.
    TakeQueued();
    SView view;
    view.x = x;
    view.y = y;
    view.w = w;
    view.h = h;
    // Wrapping depends on the width alone; another x, y or h keeps the measured heights. Relayout
    // also sets myDirty, so the draw goes ahead.
    if (w != myView.w)
    {
        myView.w = w;
        Relayout();
    }
    if (!myDirty && view == myView && !force) return false;
    if (target) target->Clean(CRect<int>(0, 0, target->GetWidth(), target->GetHeight()));
    myView = view;

    // The first line whose span holds the view's top (the offsets rise).
    size_t first = static_cast<size_t>(
        std::upper_bound(myLines.begin(), myLines.end(), y,
                         [](int top, const SLine& line) { return top < line.y + line.height; }) -
        myLines.begin());
    if (first == myLines.size() && !myLines.empty() && y < myLines.front().y) first = 0;

    // Drawing lays a line out: when it takes another height than it was
    // given, the lines below move at once.
    bool changed = false;
    int bottom = first < myLines.size() ? myLines[first].y : 0;
    // Index-based: a line the font logs while drawing only joins the queue.
    for (size_t i = first; i < myLines.size() && bottom < y + h; ++i)
    {
        SLine& line = myLines[i];
        if (!myFont)
        {
            bottom = line.y + line.height;
            continue;
        }
        ++myLinesLaidOut;
        const CFont::Point pen =
            myFont->DrawText(target, line.text, CRect<int>(x, line.y - y, w, MEASURE_HEIGHT));
        // The pen is in surface coordinates, so y is added back: with y 100, a line at 120 is
        // drawn at 20, and a pen at 50 gives 150 - 120 = 30.
        const int drawn = Advance(pen.y + y, line.y);
        bottom = line.y + drawn;
        line.laidOut = true;
        if (drawn != line.height)
        {
            line.height = drawn;
            // Done before the next turn of the loop, which reads the following line's y to place
            // it.
            Reflow(i + 1);
            changed = true;
        }
    }
    // The text's height changed, and with it the view: drawn again.
    myDirty = changed;
    return true;
}

// --- text sprite --------------------------------------------------------------

CLotsATextSprite::CLotsATextSprite(int width, int height)
    : CSprite(Gfx::NewBuffer(width, height)), myDrawer(nullptr), myScroll(1.0f),
      myTextColor(255, 255, 255, 255)
{
    SetUpdateInterval(100);
    Start();
    SetUseCamera(false);
}

CLotsATextSprite::~CLotsATextSprite() {}

void CLotsATextSprite::GetView(int& x, int& y, int& w, int& h)
{
    x = 0;
    w = myRect.w;
    h = myRect.h;
    const int total = myDrawer ? myDrawer->GetTotalHeight() : 0;
    const int over = total - h;
    // Text shorter than the view sits at its bottom whatever the scroll: total 60 and h 160 give y
    // -100. With total 560 and scroll 0.5, y is 200.
    y = over <= 0 ? over : static_cast<int>(static_cast<float>(over) * myScroll);
}

void CLotsATextSprite::DrawNow(bool force)
{
    if (!myDrawer || !myImage) return;
    bool drew = false;
    // Lines laid out as they are drawn can change the text's height, and so
    // the view: draw again until it stands (a few passes at most).
    for (int pass = 0; pass < 4; ++pass)
    {
        int x, y, w, h;
        GetView(x, y, w, h);
        const int total = myDrawer->GetTotalHeight();
        if (!myDrawer->Draw(myImage, x, y, w, h, force || pass > 0)) break;
        drew = true;
        // If the last pass still changed a line's height, the listener's Draw has left myDirty set
        // and the next Step carries on.
        if (myDrawer->GetTotalHeight() == total) break;
    }
    if (drew || force) SetDirty();
}

void CLotsATextSprite::Step() { DrawNow(false); }

void CLotsATextSprite::SetTextColor(const CColor<unsigned char>& color)
{
    myTextColor = color;
    ApplyTextColor();
}

// The renderers tint the image as they draw it; the glyphs stay white in it.
void CLotsATextSprite::ApplyTextColor()
{
    if (myImage) myImage->SetAttribute(PIXEL_ATTRIBUTE_TINT, CAnyContainer(myTextColor));
}

void CLotsATextSprite::SetDrawer(ILotsATextDrawer* drawer) { myDrawer = drawer; }

void CLotsATextSprite::SetScroll(float fraction)
{
    if (fraction == myScroll) return;
    myScroll = fraction;
    DrawNow(true);
}

void CLotsATextSprite::SetSize(int w, int h)
{
    if (w == myRect.w && h == myRect.h) return;
    if (w <= 0 || h <= 0) return;
    SetDirty();
    IPixel* image = Gfx::NewBuffer(w, h);
    // The old surfaces are released only after this check, so a failed allocation leaves the
    // sprite as it was.
    if (!image) return;
    // Both pointers may name one surface, which must be released once.
    if (myMasterImage && myMasterImage != myImage) ReleaseSurface(myMasterImage);
    ReleaseSurface(myImage);
    myImage = image;
    myMasterImage = image;
    // The tint belongs to the image, so the new one needs it set again.
    ApplyTextColor();
    SetUseCamera(false);
    if (myKeepBackground)
    {
        if (myBackground) Gfx::FreeImage(myBackground);
        myBackground = Gfx::NewBuffer(w, h, GetDefaultSpriteColor());
    }
    myRect.w = image->GetWidth();
    myRect.h = image->GetHeight();
    myScaleX = 1.0f;
    myScaleY = 1.0f;
    DrawNow(true);
}

} // namespace kest
