/*
 * Finds room for rectangles and takes it back, working on page, shelf and span records alone.
 * Place offers the rectangle to the open pages through PlaceOnPage, which chooses a shelf and lets
 * TakeColumn choose the columns; Free undoes this, joining freed columns and shrinking shelf and
 * page. Both rely on a shelf's spans being sorted, apart from each other and short of its end, and
 * on shelves being stacked without gaps from row 0 to bottom.
 */
#include "kest/gfx/atlas/atlaspacker.h"

#include <cstddef>

namespace kest {

CAtlasPacker::CAtlasPacker(int pageWidth, int pageHeight) : myPageWidth(pageWidth), myPageHeight(pageHeight) {}

CAtlasPlace CAtlasPacker::Place(int w, int h)
{
    CAtlasPlace place;
    if (w <= 0 || h <= 0 || w > myPageWidth || h > myPageHeight) return place;
    const int pages = GetPageCount();
    // A shelf near the rectangle's height first, then a new shelf, and only
    // then a taller shelf that wastes rows: pages of one image size stay full.
    for (int page = 0; page < pages; ++page)
        if (PlaceOnPage(page, w, h, true, place)) return place;
    for (int page = 0; page < pages; ++page) {
        CPage& p = myPages[static_cast<std::size_t>(page)];
        if (p.bottom + h > myPageHeight) continue;
        p.shelves.push_back(CShelf{p.bottom, h, 0, {}});
        p.bottom += h;
        if (PlaceOnPage(page, w, h, true, place)) return place;
    }
    for (int page = 0; page < pages; ++page)
        if (PlaceOnPage(page, w, h, false, place)) return place;
    myPages.emplace_back();
    CPage& fresh = myPages.back();
    fresh.shelves.push_back(CShelf{0, h, 0, {}});
    fresh.bottom = h;
    // Cannot fail: the rectangle was checked against the page size, and the new shelf is empty and
    // exactly h high.
    PlaceOnPage(pages, w, h, true, place);
    return place;
}

// The first freed span that is wide enough is cut from its left, which keeps the spans sorted.
// Taking 30 columns from a span of 32 at x 32 returns 32 and leaves 2 columns at 62.
int CAtlasPacker::TakeColumn(CShelf& shelf, int w) const
{
    for (std::size_t i = 0; i < shelf.spans.size(); ++i) {
        CSpan& span = shelf.spans[i];
        if (span.w < w) continue;
        const int x = span.x;
        span.x += w;
        span.w -= w;
        if (span.w == 0) shelf.spans.erase(shelf.spans.begin() + static_cast<long>(i));
        return x;
    }
    if (shelf.end + w > myPageWidth) return -1;
    const int x = shelf.end;
    shelf.end += w;
    return x;
}

bool CAtlasPacker::PlaceOnPage(int page, int w, int h, bool tight, CAtlasPlace& place)
{
    CPage& p = myPages[static_cast<std::size_t>(page)];
    for (CShelf& shelf : p.shelves) {
        // With tight set, a rectangle 20 high accepts shelves of 20 to 20 + 5 + 2 = 27 rows.
        if (shelf.h < h || (tight && shelf.h > h + h / 4 + 2)) continue;
        const int x = TakeColumn(shelf, w);
        if (x < 0) continue;
        ++p.places;
        place.page = page;
        place.x = x;
        place.y = shelf.y;
        place.w = w;
        place.h = h;
        return true;
    }
    return false;
}

bool CAtlasPacker::Free(const CAtlasPlace& place)
{
    if (place.page < 0 || place.page >= GetPageCount() || place.w <= 0) return false;
    CPage& p = myPages[static_cast<std::size_t>(place.page)];
    std::size_t s = 0;
    while (s < p.shelves.size() && p.shelves[s].y != place.y) ++s;
    if (s == p.shelves.size()) return false;
    CShelf& shelf = p.shelves[s];
    const int left = place.x;
    const int right = place.x + place.w;
    if (left < 0 || right > shelf.end || place.h > shelf.h) return false;
    std::size_t i = 0;
    while (i < shelf.spans.size() && shelf.spans[i].x + shelf.spans[i].w <= left) ++i;
    // Columns already free: not held.
    if (i < shelf.spans.size() && shelf.spans[i].x < right) return false;

    shelf.spans.insert(shelf.spans.begin() + static_cast<long>(i), CSpan{left, place.w});
    // The right neighbour is joined before the left one, so that index i still names the new span
    // in both steps.
    if (i + 1 < shelf.spans.size() && shelf.spans[i + 1].x == right) {
        shelf.spans[i].w += shelf.spans[i + 1].w;
        shelf.spans.erase(shelf.spans.begin() + static_cast<long>(i + 1));
    }
    if (i > 0 && shelf.spans[i - 1].x + shelf.spans[i - 1].w == left) {
        shelf.spans[i - 1].w += shelf.spans[i].w;
        shelf.spans.erase(shelf.spans.begin() + static_cast<long>(i));
        --i;
    }
    // Joined spans never touch, so at most one can reach the end and a single pop is enough.
    if (shelf.spans.back().x + shelf.spans.back().w == shelf.end) {
        shelf.end = shelf.spans.back().x;
        shelf.spans.pop_back();
    }
    // Empty shelves at the bottom give their rows back to the page.
    while (!p.shelves.empty() && p.shelves.back().end == 0) {
        // Only trailing shelves go: an empty shelf above a used one keeps its rows and height.
        p.bottom = p.shelves.back().y;
        p.shelves.pop_back();
    }
    if (--p.places > 0) return false;
    p.shelves.clear();
    p.bottom = 0;
    return true;
}

void CAtlasPacker::Clear()
{
    myPages.clear();
}

int CAtlasPacker::CountPlaces(int page) const
{
    if (page < 0 || page >= GetPageCount()) return 0;
    return myPages[static_cast<std::size_t>(page)].places;
}

} // namespace kest
