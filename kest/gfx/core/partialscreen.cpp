/*
 * Turns blit corners and changed areas into a short list of rectangles to redraw. NoteDrawn unites
 * the rectangles handed to it until TakeDrawnBounds returns the result and starts afresh, while
 * CDirtyRegion::Add cuts each area to the bounds and merges it with what it already holds. A
 * rectangle without width or height counts as empty and adds nothing. The switch for partial
 * frames is set during static initialization and is only stored here, not consulted by the other
 * functions.
 */
#include "kest/gfx/core/partialscreen.h"

#include "kest/gfx/core/surfacetools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kest {

namespace {

// Just the exact text "1" turns partial frames off; an unset variable or another value, such as
// "0" or "true", leaves them on.
bool ReadAllowedFromEnvironment()
{
    const char* value = std::getenv("KEST_WHOLE_FRAMES");
    return !(value && std::strcmp(value, "1") == 0);
}

bool thePartialFramesAllowed = ReadAllowedFromEnvironment();

long long AreaOf(const CRect<int>& r)
{
    return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0;
}

// Two areas are drawn as one when their union wastes little: each area
// drawn costs a pass over the sprites that meet it.
bool WorthMerging(const CRect<int>& a, const CRect<int>& b)
{
    // The union may exceed the two areas by a quarter plus 4096 pixels. Two 10 x 10 areas give a
    // limit of 250 + 4096 = 4346: 400 pixels apart in x their union is 410 x 10 = 4100 and they
    // merge, 500 apart it is 5100 and they stay separate.
    const long long together = AreaOf(UniteRects(a, b));
    return together <= (AreaOf(a) + AreaOf(b)) * 5 / 4 + 4096;
}

} // namespace

void SetPartialFramesAllowed(bool allowed) { thePartialFramesAllowed = allowed; }
bool GetPartialFramesAllowed() { return thePartialFramesAllowed; }

CRect<int> BoundsOfPoints(const float* xs, const float* ys, int count)
{
    if (count <= 0) return CRect<int>();
    float left = xs[0], right = xs[0], top = ys[0], bottom = ys[0];
    for (int i = 1; i < count; ++i) {
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    // Far outside any screen: kept finite and inside int.
    const float limit = 1.0e8f;
    // The tests are negated so that a NaN, which fails every ordered comparison, also enters here.
    // Clamping leaves a NaN as it is, and the check after it then gives an empty rectangle, as it
    // does for points lying wholly beyond the limit.
    if (!(left > -limit) || !(top > -limit) || !(right < limit) || !(bottom < limit)) {
        left = std::max(left, -limit);
        top = std::max(top, -limit);
        right = std::min(right, limit);
        bottom = std::min(bottom, limit);
        if (!(left <= right) || !(top <= bottom)) return CRect<int>();
    }
    // Points from 2.3 to 5.5 give x0 = 2 - 1 = 1 and x1 = 6 + 1 = 7, a width of 6; x1 is the
    // exclusive right edge.
    const int x0 = static_cast<int>(std::floor(left)) - 1;
    const int y0 = static_cast<int>(std::floor(top)) - 1;
    const int x1 = static_cast<int>(std::ceil(right)) + 1;
    const int y1 = static_cast<int>(std::ceil(bottom)) + 1;
    return CRect<int>(x0, y0, x1 - x0, y1 - y0);
}

CRect<int> UniteRects(const CRect<int>& a, const CRect<int>& b)
{
    // Without these returns the position of an empty rectangle, (0, 0) for instance, would stretch
    // the union towards it.
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w);
    const int y1 = std::max(a.y + a.h, b.y + b.h);
    return CRect<int>(x0, y0, x1 - x0, y1 - y0);
}

CRect<int> CPartialScreenBase::TakeDrawnBounds()
{
    const CRect<int> bounds = myDrawnBounds;
    myDrawnBounds = CRect<int>();
    return bounds;
}

void CPartialScreenBase::NoteDrawn(const CRect<int>& bounds) { myDrawnBounds = UniteRects(myDrawnBounds, bounds); }

void CDirtyRegion::Add(const CRect<int>& area)
{
    CRect<int> r = area;
    if (myBounds.w > 0 && myBounds.h > 0) r = IntersectRects(r, myBounds);
    if (r.w <= 0 || r.h <= 0) return;
    for (std::size_t i = 0; i < myRects.size(); ++i) {
        if (WorthMerging(myRects[i], r)) {
            // The grown rectangle may now be worth merging with others, so MergeAround follows.
            // That keeps the rule that no two rectangles in the list are worth merging.
            myRects[i] = UniteRects(myRects[i], r);
            MergeAround(i);
            return;
        }
    }
    myRects.push_back(r);
    if (static_cast<int>(myRects.size()) <= std::max(myMaxRects, 1)) return;
    // Too many: the pair whose union adds the fewest pixels becomes one.
    std::size_t bestA = 0, bestB = 1;
    // A value of -1 can mark "none yet" because pairs still separate at this point failed
    // WorthMerging, so their waste is positive.
    long long bestWaste = -1;
    for (std::size_t a = 0; a < myRects.size(); ++a) {
        for (std::size_t b = a + 1; b < myRects.size(); ++b) {
            const long long waste = AreaOf(UniteRects(myRects[a], myRects[b])) - AreaOf(myRects[a]) - AreaOf(myRects[b]);
            if (bestWaste < 0 || waste < bestWaste) {
                bestWaste = waste;
                bestA = a;
                bestB = b;
            }
        }
    }
    myRects[bestA] = UniteRects(myRects[bestA], myRects[bestB]);
    // bestB is greater than bestA, as b starts at a + 1, so this erase does not move the rectangle
    // at bestA.
    myRects.erase(myRects.begin() + static_cast<std::ptrdiff_t>(bestB));
    MergeAround(bestA);
}

void CDirtyRegion::MergeAround(std::size_t index)
{
    bool merged = true;
    while (merged) {
        merged = false;
        // The scan starts again after each merge, since a larger rectangle may reach ones passed
        // over before. It ends because each merge removes a rectangle.
        for (std::size_t i = 0; i < myRects.size(); ++i) {
            if (i == index || !WorthMerging(myRects[index], myRects[i])) continue;
            myRects[index] = UniteRects(myRects[index], myRects[i]);
            myRects.erase(myRects.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing an earlier element moves the kept rectangle down one place.
            if (i < index) --index;
            merged = true;
            break;
        }
    }
}

long long CDirtyRegion::GetArea() const
{
    long long area = 0;
    for (const CRect<int>& r : myRects) area += AreaOf(r);
    return area;
}

} // namespace kest
