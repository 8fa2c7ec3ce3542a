// CAtlasPacker: places small rectangles (images) in pages of a fixed size, so
// that a renderer can keep many images in one texture and draw them in one
// batch. Pure bookkeeping: the renderer owns the page textures and uploads
// the pixels; the packer only says where.
//
// A page is cut into shelves (rows) as it fills, each as high as the first
// rectangle put on it; a rectangle goes on a shelf about its own height, so
// little is wasted when images of one size are many. A freed place is taken
// by the next rectangle that fits it; a page whose last place is freed is
// reported empty and starts over. Main thread only.
#ifndef KEST_GFX_ATLAS_ATLASPACKER_H
#define KEST_GFX_ATLAS_ATLASPACKER_H

#include <vector>

namespace kest {

// Where a rectangle stands: page -1 when it stands nowhere.
struct CAtlasPlace
{
    int page = -1;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool IsPlaced() const { return page >= 0; }
};

class CAtlasPacker
{
public:
    CAtlasPacker(int pageWidth, int pageHeight);

    // A free place of w x h, on a new page when none has room; an unplaced
    // place when the rectangle is empty or larger than a page.
    CAtlasPlace Place(int w, int h);
    // Gives the place back; true when its page is empty afterwards. A place
    // that is not (or no longer) held changes nothing.
    bool Free(const CAtlasPlace& place);
    // Forgets every page and place.
    void Clear();

    int GetPageWidth() const { return myPageWidth; }
    int GetPageHeight() const { return myPageHeight; }
    // Pages opened so far (empty ones included: their numbers are reused).
    int GetPageCount() const { return static_cast<int>(myPages.size()); }
    // Places held on the page.
    int CountPlaces(int page) const;

private:
    struct CSpan
    {
        int x;
        int w;
    };
    struct CShelf
    {
        int y;
        int h;
        int end;                   // columns from here on were never given out
        std::vector<CSpan> spans;  // freed columns before end, in order
    };
    struct CPage
    {
        std::vector<CShelf> shelves;  // top down
        int bottom = 0;               // rows from here on hold no shelf
        int places = 0;
    };

    // The column of a w wide place on the shelf, or -1.
    int TakeColumn(CShelf& shelf, int w) const;
    bool PlaceOnPage(int page, int w, int h, bool tight, CAtlasPlace& place);

    int myPageWidth;
    int myPageHeight;
    std::vector<CPage> myPages;
};

} // namespace kest

#endif
