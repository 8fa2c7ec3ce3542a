/*
 * Reads and writes drawings as XML, with points and stamps packed into short "x,y;" text. A single
 * drawing stores its attributes, colour, brush file and centre, then passes its point list and
 * stamp list to one serializer each; a collection wraps its members in elements and calls the same
 * code for each. The version attribute decides on reading whether old files need their coordinates
 * shifted and whether a brush file or stamps are looked for. Order matters on reading: old brush,
 * transform and stamps are dropped before the new data goes in.
 */
#include "quillo_full/look/drawing/drawingxml.h"

#include "kest/utils/log/log.h"
#include "kest/utils/math/math_utils.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/base/utils/colorxml.h"
#include "quillo_full/base/utils/filenames.h"

#include <cmath>

namespace quillo {

// Stored in each single drawing. The reader compares versions as text, so a new value must not
// sort before the thresholds below, or fresh files would be shifted and lose their stamps.
const char* const DRAWING_VERSION = "1.3.1";

namespace {

// Older files: stamps came with 1.1.0, brush files with 1.2.0, and before
// 1.1.0 the play field sat 112, 84 pixels further up and left.
const std::string STAMPS_SINCE = "1.1.0";
const std::string BRUSH_FILE_SINCE = "1.2.0";
const CVector2<float> OLD_FIELD_OFFSET(112.0f, 84.0f);

// Serves two levels: the element around each member of a collection, and the element inside
// "Points" that holds the packed text. Changing it makes existing files unreadable at both.
const char MEMBER_NAME[] = "DrawData";

std::string PointText(const CVector2<float>& p)
{
    // Every point ends with its own semicolon, so texts can be joined without caring which point
    // is last.
    return kest::XmlValueToText(p.x) + "," + kest::XmlValueToText(p.y) + ";";
}

std::vector<std::string> SplitNonEmpty(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Empty pieces are left out, so "1,2;3,4;" gives "1,2" and "3,4" with nothing for the closing
    // semicolon. After the last piece, start is one past the size and the loop ends.
    while (start <= text.size())
    {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Pixels from the origin, either way: far beyond any screen or level (a
// level reaches 32000), and near enough that a stroke's bounds stay small.
constexpr float MAX_POINT_COORDINATE = 100000.0f;

// Points are kept within that reach: returns false for one that is not.
bool AddPoint(std::vector<CVector2<float> >& points, float x, float y)
{
    // The negated form also refuses NaN, which fails both comparisons.
    if (!(std::fabs(x) <= MAX_POINT_COORDINATE && std::fabs(y) <= MAX_POINT_COORDINATE)) return false;
    points.push_back(CVector2<float>(x, y));
    return true;
}

void LogDroppedPoints(int dropped)
{
    if (dropped > 0)
        kest::CLog::GetSingletonPtr()->Warning() << "Drawing: " << dropped << " points beyond "
                                                 << MAX_POINT_COORDINATE << " pixels are not read" << std::endl;
}

// The brush file named by a drawing, under the rule for names from level
// data; the default brush is ours and needs no check.
std::string CheckedBrushFile(const std::string& name)
{
    // An empty name is passed on as it is; the reader then loads no brush file.
    if (name.empty() || name == CQuilloDrawingData::DEFAULT_BRUSH_FILE) return name;
    return DataFileNameOr(name, CQuilloDrawingData::DEFAULT_BRUSH_FILE,
                          "CQuilloDrawingData::Serialize()");
}

// Points closer than one pixel to the last one written add nothing; the
// last one written starts at (0, 0).
std::vector<CVector2<float> > WrittenPoints(const std::vector<CVector2<float> >& points)
{
    std::vector<CVector2<float> > written;
    // Moves on only when a point is kept, so slow drift is not lost. At equal height, x values 10,
    // 10.4, 10.8 and 11.2 leave 10 and 11.2. Thinning a thinned list again changes nothing.
    CVector2<float> last(0.0f, 0.0f);
    for (const CVector2<float>& p : points)
    {
        if ((p - last).LengthSquared() < 1.0f) continue;
        written.push_back(p);
        last = p;
    }
    return written;
}

} // namespace

std::string PointsToCompactText(const std::vector<CVector2<float> >& points)
{
    std::string text;
    for (const CVector2<float>& p : points) text += PointText(p);
    return text;
}

void AppendCompactTextPoints(const std::string& text, std::vector<CVector2<float> >& points,
                             const CVector2<float>& offset)
{
    // Counted so that one text gives at most one warning, however many points are refused.
    int dropped = 0;
    for (const std::string& piece : SplitNonEmpty(text, ';'))
    {
        const std::vector<std::string> parts = SplitNonEmpty(piece, ',');
        // A piece with fewer than two numbers is skipped; anything after the second is ignored.
        if (parts.size() < 2) continue;
        // The offset goes in before the range check, so the limit applies to the final
        // coordinates.
        const float x = kest::CastFromString<float>(parts[0]) + offset.x;
        const float y = kest::CastFromString<float>(parts[1]) + offset.y;
        // Not a number is dropped without a word, as before.
        if (!AddPoint(points, x, y) && std::isfinite(x) && std::isfinite(y)) ++dropped;
    }
    LogDroppedPoints(dropped);
}

void CDrawingPointsSerializer::Serialize(kest::CXmlSerializeContext& context)
{
    std::vector<CVector2<float> >& points = myDrawing.myPoints;
    if (context.IsWriting())
    {
        kest::XmlWriteChild(context, PointsToCompactText(WrittenPoints(points)), MEMBER_NAME);
        return;
    }

    points.clear();
    const kest::CXmlNode* node = context.GetCurrentNode();
    // Walks all children in file order, so both forms may occur and several packed texts join into
    // one stroke.
    for (int i = 0; node && i < node->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() == MEMBER_NAME)
        {
            AppendCompactTextPoints(child->GetContent(), points, myOffset);
        }
        else if (child->GetName() == "P")
        {
            kest::CLog::GetSingletonPtr()->Warning()
                << "Old .xml file format in use, the newer one is faster and takes much less diskspace!"
                << std::endl;
            CVector2<float> p(0.0f, 0.0f);
            kest::XmlReadAttribute(child, "x", p.x);
            kest::XmlReadAttribute(child, "y", p.y);
            AddPoint(points, p.x + myOffset.x, p.y + myOffset.y);
        }
    }
    // Read as they would be written, so a drawing saved, loaded and saved
    // again is the same drawing.
    points = WrittenPoints(points);
    // The points were changed directly, which leaves the cached box stale, so it is computed again
    // once the list is final.
    myDrawing.UpdateBounds();
}

// Stamps are not thinned like points: only a stamp whose text equals the one just before it is
// left out. Their spacing shows where the stroke was erased.
void CVertexSerializer::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting())
    {
        std::string text;
        std::string previous;
        for (const CVector2<float>& p : myPoints)
        {
            const std::string piece = PointText(p);
            if (piece == previous) continue;
            text += piece;
            previous = piece;
        }
        kest::XmlWriteChild(context, text, "Vertices");
        return;
    }
    // Cleared first, so without a "Vertices" element the list ends up empty.
    myPoints.clear();
    if (const kest::CXmlNode* vertices = context.NextChild("Vertices"))
        AppendCompactTextPoints(vertices->GetContent(), myPoints);
}

//-----------------------------------------------------------------------------

void CQuilloDrawingData::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting())
    {
        context.AddAttribute("version", kest::CAnyContainer(std::string(DRAWING_VERSION)));
        context.AddAttribute("is_erasable", kest::CAnyContainer(myIsErasable));
        kest::XmlWriteChild(context, myColor, "Color");
        kest::XmlWriteChild(context, myBrushFile, "BrushFile");
        kest::XmlWriteChild(context, myPosition, "CenterPoint");
        CDrawingPointsSerializer points(*this);
        kest::XmlWriteChild(context, points, "Points");
        CVertexSerializer stamps(myStamps);
        kest::XmlWriteChild(context, stamps, "UncompressedPoints");
        return;
    }

    const kest::CXmlNode* node = context.GetCurrentNode();
    std::string version;
    kest::XmlReadAttribute(node, "version", version);
    kest::XmlReadAttribute(node, "is_erasable", myIsErasable);
    kest::XmlReadChild(context, myColor, "Color");
    // For older files, or when the element is absent, the drawing keeps the brush file it already
    // had.
    if (version >= BRUSH_FILE_SINCE && context.HasChild("BrushFile"))
    {
        std::string brushFile;
        kest::XmlReadChild(context, brushFile, "BrushFile");
        myBrushFile = CheckedBrushFile(brushFile);
    }

    // The transform is not stored, so a drawing that is read into starts without one.
    SetTransform(nullptr);
    if (!myBrushFile.empty())
    {
        // A fresh brush first, so nothing of the former one mixes with what the file gives.
        myBrush = kest::CBrush();
        kest::XmlFileToValue(myBrush, myBrushFile, "Brush");
    }
    // Has to come before the branch for old files, which returns without reading stamps and would
    // leave the former ones in place.
    myStamps.clear();

    if (version < STAMPS_SINCE)
    {
        // Centre and points get the same shift, so they keep their place relative to each other: a
        // stored point (10, 20) becomes (122, 104).
        const CVector2<int> offset(static_cast<int>(OLD_FIELD_OFFSET.x), static_cast<int>(OLD_FIELD_OFFSET.y));
        COffsetPointSerializer<int> centre(myPosition, offset);
        kest::XmlReadChild(context, centre, "CenterPoint");
        CDrawingPointsSerializer points(*this, OLD_FIELD_OFFSET);
        kest::XmlReadChild(context, points, "Points");
        return;
    }
    kest::XmlReadChild(context, myPosition, "CenterPoint");
    CDrawingPointsSerializer points(*this);
    kest::XmlReadChild(context, points, "Points");
    // Without this element the list stays empty, and the drawing is painted from its points.
    if (context.HasChild("UncompressedPoints"))
    {
        CVertexSerializer stamps(myStamps);
        kest::XmlReadChild(context, stamps, "UncompressedPoints");
    }
}

void CQuilloDrawingDataCollection::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting())
    {
        // The pending offset is saved as it is, not applied to the members; after loading, the
        // next build of the sprite applies it.
        kest::XmlWriteChild(context, myMoveBy, "MoveBy");
        for (CQuilloDrawingData* member : myDrawings)
        {
            if (member->IsEmpty()) continue;
            context.BeginChild(MEMBER_NAME);
            member->Serialize(context);
            context.EndChild(MEMBER_NAME);
        }
        return;
    }

    // Destroys the former members, so reading replaces the collection instead of adding to it.
    Clear();
    myMoveBy = CVector2<int>(0, 0);
    kest::XmlReadChild(context, myMoveBy, "MoveBy");
    const kest::CXmlNode* node = context.GetCurrentNode();
    for (int i = 0; node && i < node->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() != MEMBER_NAME) continue;
        // Every member is read as a single drawing, and the collection owns those it keeps.
        CQuilloDrawingData* member = new CQuilloDrawingData;
        kest::XmlNodeToValue(child, *member);
        // An empty member draws nothing and is never written.
        if (member->IsEmpty())
            delete member;
        else
            myDrawings.push_back(member);
    }
}

} // namespace quillo
