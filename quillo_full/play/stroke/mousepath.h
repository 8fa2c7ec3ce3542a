// CMousePath: the points of one stroke while the player holds the button.
// Two thinned lists side by side: PathPoints (the detail the drawing is made
// from) and SimplifiedPathPoints (the coarse list the shape recognition
// builds physics shapes from), plus the extreme points and the bounding
// rectangle of every point captured. Screen pixels, y down, whole numbers
// stored as floats. The filters read their four thresholds from the gameplay
// options at every point: those the caller hands in, or the game's. Copyable as a whole; main thread only.
#ifndef QUILLO_STROKE_MOUSEPATH_H
#define QUILLO_STROKE_MOUSEPATH_H

#include "kest/utils/math/vector2.h"

#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CUserPin;
class GameplayOptions;

class CMousePath
{
public:
    typedef std::vector<CVector2<float> > PointList;

    // The most points a list read from a file keeps: more than a stroke
    // drawn in play gets through the filters (a stroke round the whole
    // 1024 x 768 screen keeps about 1,800 at 2 pixels apart), few enough for
    // the shape recognition, whose loop checks grow with the square of it.
    static const size_t MAX_FILE_POINTS = 2048;

    CMousePath();
    ~CMousePath();

    void Clear();
    // Truncates the position toward zero and captures it, thinned by the
    // filters of the options given (the game's own without).
    void AddPoint(const CVector2<float>& position, const GameplayOptions& options);
    void AddPoint(const CVector2<float>& position);

    PointList GetPathPoints() const { return PathPoints; }
    CVector2<float> GetRectMin() const { return RectMin; }
    CVector2<float> GetRectMax() const { return RectMax; }
    bool IsEmpty() const { return PathPoints.empty() || SimplifiedPathPoints.empty(); }

    // Both directions; reading appends to the lists and takes points as
    // they stand, bounds that fit them as read (missing, not finite or far
    // off: made from the points), but a list beyond MAX_FILE_POINTS is
    // thinned to it (with a warning). The rope anchor is not stored.
    void Serialize(kest::CXmlSerializeContext& context);
    static void SerializePoints(kest::CXmlSerializeContext& context, PointList& points, const std::string& name);
    // "x,y;" for every point, default float form.
    static std::string PointsToText(const PointList& points);
    // Pieces "x,y" split at ";"; pieces without two parts, or with a part
    // not finite or beyond a million pixels, are skipped.
    static void TextToPoints(const std::string& text, PointList& points);
    // A list longer than most keeps evenly spaced points, the first and the
    // last among them, most in all; true when it was thinned.
    static bool ThinPoints(PointList& points, size_t most);

    PointList PathPoints;
    PointList SimplifiedPathPoints;
    CVector2<float> PLeft, PRight, PTop, PBottom;
    CVector2<float> RectMin, RectMax;
    CUserPin* myRopeAnchor = nullptr;  // not owned
};

} // namespace quillo

#endif
