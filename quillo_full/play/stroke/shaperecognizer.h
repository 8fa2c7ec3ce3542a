// Stroke shape recognition: what the player meant by a finished stroke, a
// box at any angle, a circle, a free polygon or an open line. Five stages
// over the mouse path (whole pixels): measures (orientation, area,
// centroid), a kind hint from the turn angles, candidate shapes, scoring of
// each candidate by area and overlap on a raster grid, and a last check of an
// upright box against the stroke's points. The answer is in world units
// through the camera it is handed. Recognition never fails: a short or flat
// stroke is a line, a failed box check a polygon. Main thread only.
#ifndef QUILLO_STROKE_SHAPERECOGNIZER_H
#define QUILLO_STROKE_SHAPERECOGNIZER_H

#include "kest/utils/math/vector2.h"

#include <vector>

namespace quillo {

class CCamera;
class CMousePath;
class CRasterGrid;

struct CRecognizedShape
{
    enum EKind
    {
        BOX = 0,
        CIRCLE = 1,
        POLYGON = 2,
        LINE = 3
    };

    int kind = BOX;
    CVector2<float> centre = CVector2<float>(0, 0);  // world units
    float angle = 0;                                 // radians; boxes only
    float width = 0, height = 0;                     // a circle's are its diameter
    float score = 0;
    float weight = 0.91f;
    // World units, relative to the centre.
    std::vector<CVector2<float> > outline;
    CVector2<float> boundsMax = CVector2<float>(-10000, -10000);
    CVector2<float> boundsMin = CVector2<float>(10000, 10000);

    // A box candidate from pixels (each value truncated first).
    void SetBox(const CCamera& camera, float centreX, float centreY, float boxAngle, float boxWidth, float boxHeight);
    // The outline from pixel offsets to the centre; the bounds grow over it.
    void SetOutline(const CCamera& camera, const std::vector<CVector2<float> >& pixelOffsets);
};

struct CShapeHint
{
    enum EKind
    {
        BOX = 0,
        CIRCLE = 1,
        MESS = 50,
        LINE_BY_LENGTH = 51,
        OPEN = 52
    };

    int kind = BOX;
    float value = 0;
};

class CShapeRecognizer
{
public:
    // The whole recognition of one finished stroke, in the camera's units.
    static CRecognizedShape Recognize(const CMousePath& path, const CCamera& camera);

    // The camera outlives the recogniser.
    CShapeRecognizer(const CMousePath& path, const CCamera& camera);

    // Stages 1 to 4.
    CRecognizedShape Classify();
    CShapeHint GuessShapeKind() const;
    std::vector<CRecognizedShape> MakeBoxCandidates() const;
    CRecognizedShape MakePolygonCandidate() const;
    CRecognizedShape MakeCircleCandidate(const CRasterGrid& grid, float k) const;
    CRecognizedShape MakeLineCandidate() const;
    // The path points with a crossing tail cut off at the crossing.
    std::vector<CVector2<float> > CleanLoop() const;

    std::vector<CVector2<float> > myPathPoints;
    std::vector<CVector2<float> > mySimplifiedPoints;
    CVector2<float> PLeft, PRight, PTop, PBottom;
    CVector2<float> RectMin, RectMax;
    CVector2<float> myCentroid = CVector2<float>(0, 0);  // pixels

private:
    CRecognizedShape MakeOutlineCandidate(int kind) const;
    float Score(const CRecognizedShape& candidate, CRasterGrid& grid, float k, int strokeArea) const;

    const CCamera& myCamera;
};

// Half the shoelace sum of the closed list, absolute.
float PolygonArea(const std::vector<CVector2<float> >& points);
// The smallest squared distance from the point to the closed polygon's
// edges; FLT_MAX for an empty polygon.
float DistanceSquaredToPolygon(const CVector2<float>& point, const std::vector<CVector2<float> >& polygon);
// Where a1-a2 meets b1-b2, or (0, 0).
CVector2<float> SegmentIntersectionPoint(const CVector2<float>& a1, const CVector2<float>& a2,
                                         const CVector2<float>& b1, const CVector2<float>& b2);
// Fallback: a plain upright box around the points (world units), at least
// 0.05 on each side; with reportBoxing an error line says it was taken.
CRecognizedShape GetBoundingBoxShape(const std::vector<CVector2<float> >& points, bool reportBoxing);

} // namespace quillo

#endif
