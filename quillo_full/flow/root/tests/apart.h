// Two things on a saved frame held apart: the box round the pixels of one
// kind inside a part of the frame, and whether two boxes meet. A text's box
// is the box of its ink; a card's the box of its paper.
#ifndef QUILLO_FLOW_TESTS_APART_H
#define QUILLO_FLOW_TESTS_APART_H

#include "quillo_full/flow/root/tests/referenceframe.h"

#include <algorithm>
#include <ostream>

namespace quillo_test {

// x0, y0 inside, x1, y1 outside; empty when x1 <= x0 or y1 <= y0.
struct SBox
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

inline bool Meet(const SBox& a, const SBox& b)
{
    return !a.Empty() && !b.Empty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

inline std::ostream& operator<<(std::ostream& out, const SBox& box)
{
    return out << "(" << box.x0 << ", " << box.y0 << ") - (" << box.x1 << ", " << box.y1 << ")";
}

// The box round the pixels of within for which is(r, g, b) holds, and how
// many there are; empty when none.
template <class Predicate>
SBox BoxOf(const SPicture& picture, const SBox& within, Predicate is, int* count = nullptr)
{
    SBox box{1 << 20, 1 << 20, -1, -1};
    int n = 0;
    const int w = static_cast<int>(picture.width), h = static_cast<int>(picture.height);
    for (int y = std::max(0, within.y0); y < std::min(h, within.y1); ++y)
        for (int x = std::max(0, within.x0); x < std::min(w, within.x1); ++x)
        {
            const unsigned char* p = &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            if (!is(p[0], p[1], p[2])) continue;
            ++n;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    if (count) *count = n;
    return n ? box : SBox();
}

// Pencil and ink: dark grey on paper.
inline bool IsDarkInk(int r, int g, int b) { return (r + g + b) / 3 < 110; }

// The warm paper of the cards and boxes (welcome, tutorial pages, pop-ups).
inline bool IsCardPaper(int r, int g, int b) { return r > 235 && g > 215 && g < 240 && b > 175 && b < 210; }

// The box of the dark ink inside within.
inline SBox InkBox(const SPicture& picture, const SBox& within, int* count = nullptr)
{
    return BoxOf(picture, within, IsDarkInk, count);
}

} // namespace quillo_test

#endif
