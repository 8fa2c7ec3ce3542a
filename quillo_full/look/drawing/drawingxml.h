// Helpers of the drawing XML form (the forms themselves are the drawings'
// Serialize): the compact point text "x,y;x,y;" and the binders of points
// with an offset, used where old files need their points moved on reading.
#ifndef QUILLO_DRAWING_DRAWINGXML_H
#define QUILLO_DRAWING_DRAWINGXML_H

#include "kest/utils/math/vector2.h"
#include "kest/utils/xml/xmlserialize.h"

#include <string>
#include <vector>

namespace quillo {

class CQuilloDrawingData;

// The version written with every drawing; older files are read by their own
// rules (versions compare as texts).
extern const char* const DRAWING_VERSION;  // "1.3.1"

// Each point as x "," y ";", numbers in the stream's default form.
std::string PointsToCompactText(const std::vector<CVector2<float> >& points);
// Appends the points of the text; pieces with fewer than two numbers, and
// points that are not finite, are skipped.
void AppendCompactTextPoints(const std::string& text, std::vector<CVector2<float> >& points,
                             const CVector2<float>& offset = CVector2<float>());

// One point as the attributes "x" and "y" of the current node; reading adds
// the offset to each coordinate that is present.
template <typename T>
class COffsetPointSerializer
{
public:
    COffsetPointSerializer(CVector2<T>& point, const CVector2<T>& offset = CVector2<T>())
        : myPoint(point), myOffset(offset)
    {
    }
    void Serialize(kest::CXmlSerializeContext& context)
    {
        if (context.IsWriting())
        {
            context.AddAttribute("x", kest::XmlValueToAttribute(myPoint.x));
            context.AddAttribute("y", kest::XmlValueToAttribute(myPoint.y));
            return;
        }
        T value = T();
        if (kest::XmlReadAttribute(context.GetCurrentNode(), "x", value)) myPoint.x = value + myOffset.x;
        if (kest::XmlReadAttribute(context.GetCurrentNode(), "y", value)) myPoint.y = value + myOffset.y;
    }

private:
    CVector2<T>& myPoint;
    CVector2<T> myOffset;
};

// A drawing's points as the "Points" element: one "DrawData" child with the
// compact text; reading also takes the old one-element-per-point "P"
// children (with a warning each), adds the offset and updates the bounds.
class CDrawingPointsSerializer
{
public:
    CDrawingPointsSerializer(CQuilloDrawingData& drawing, const CVector2<float>& offset = CVector2<float>())
        : myDrawing(drawing), myOffset(offset)
    {
    }
    void Serialize(kest::CXmlSerializeContext& context);

private:
    CQuilloDrawingData& myDrawing;
    CVector2<float> myOffset;
};

// A point list as an element whose child "Vertices" holds the compact text;
// runs of points with the same text are written once.
class CVertexSerializer
{
public:
    explicit CVertexSerializer(std::vector<CVector2<float> >& points) : myPoints(points) {}
    void Serialize(kest::CXmlSerializeContext& context);

private:
    std::vector<CVector2<float> >& myPoints;
};

} // namespace quillo

#endif
