// Axis-aligned rectangle of the engine: left and top corner, width and height
// (CRect<int> for sprite, image and clip rectangles). A plain value.
#ifndef KEST_UTILS_MATH_RECT_H
#define KEST_UTILS_MATH_RECT_H

namespace kest {

template <class T>
class CRect
{
public:
    CRect() : x(0), y(0), w(0), h(0) {}
    CRect(T x_, T y_, T w_, T h_) : x(x_), y(y_), w(w_), h(h_) {}

    bool operator==(const CRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    T x;
    T y;
    T w;
    T h;
};

} // namespace kest

#endif
