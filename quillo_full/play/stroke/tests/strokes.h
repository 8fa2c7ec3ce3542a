// Synthetic strokes for the stroke tests: mouse paths fed point by point as a
// hand would, along polylines, circles and scribbles (screen pixels).
#ifndef QUILLO_STROKE_TESTS_STROKES_H
#define QUILLO_STROKE_TESTS_STROKES_H

#include "quillo_full/play/stroke/mousepath.h"

#include <cmath>
#include <vector>

namespace quillo_test {

typedef std::vector<CVector2<float> > Pixels;

// Moves along the corners in steps of about step pixels, with the pixel of
// shake of a hand (a fixed pattern, so every run draws the same).
inline quillo::CMousePath Drawn(const Pixels& corners, float step = 3, bool shake = true)
{
    static const float pattern[] = {0, 0.6f, 1.2f, 0.4f, -0.5f, 0.9f, -0.8f, 0.2f, 1.1f, -0.3f, 0.7f};
    quillo::CMousePath path;
    if (corners.empty()) return path;
    path.AddPoint(corners[0]);
    int n = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        const CVector2<float> d = corners[i] - corners[i - 1];
        const int steps = std::max(1, static_cast<int>(d.Length() / step));
        for (int s = 1; s <= steps; ++s, ++n) {
            const CVector2<float> jitter = shake && s < steps ? CVector2<float>(pattern[n % 11], pattern[(n + 4) % 11])
                                                              : CVector2<float>(0, 0);
            path.AddPoint(corners[i - 1] + (static_cast<float>(s) / steps) * d + jitter);
        }
    }
    return path;
}

// A square of side a from its top left corner, drawn clockwise on screen
// (or the other way), closed.
inline Pixels Square(CVector2<float> topLeft, float a, bool clockwise = true)
{
    Pixels p = {topLeft, topLeft + CVector2<float>(a, 0), topLeft + CVector2<float>(a, a),
                topLeft + CVector2<float>(0, a), topLeft};
    if (!clockwise) p = {p[0], p[3], p[2], p[1], p[0]};
    return p;
}

// n points on a circle, closed (the first point repeated).
inline Pixels Circle(CVector2<float> centre, float radius, int n = 72)
{
    Pixels p;
    for (int i = 0; i <= n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back(centre + CVector2<float>(radius * std::cos(a), radius * std::sin(a)));
    }
    return p;
}

} // namespace quillo_test

#endif
