// Drawings: the stored form of everything drawn with the game's brush (the
// player's strokes, the ball's and stars' pictures, background decorations,
// sketches on the level map). CQuilloDrawingData is one stroke: control
// points in pixels, the brush stamps once the stroke has been erased, colour,
// brush and position. CQuilloDrawingDataCollection is an ordered group of
// strokes that owns its members and is itself a drawing.
//
// The erase, move, scale and rotate operations change the drawing in place;
// only UpdateBounds refreshes the cached box (MoveBy keeps it valid). The XML
// form of both is in drawingxml.cpp (Serialize). The drawing renderer learns
// of a drawing's end through the destroy watcher, so that no gradual drawer
// keeps drawing a drawing that is gone.
//
// Main thread only.
#ifndef QUILLO_DRAWING_DRAWINGDATA_H
#define QUILLO_DRAWING_DRAWINGDATA_H

#include "kest/gfx/brush/brush.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CQuilloDrawingData;

// Placement of a drawing's body: maps a world point into the drawing's own
// coordinates (offset added first, then turned about the centre).
struct DrawingTransform
{
    float angle = 0.0f;
    CVector2<float> centre;
    CVector2<float> offset;
};

// Told when a drawing is destroyed (the drawing renderer finishes its gradual
// drawers of it). One watcher at a time; null removes it. Not owned.
class IDrawingDestroyWatcher
{
public:
    virtual ~IDrawingDestroyWatcher() {}
    virtual void OnDrawingDestroyed(const CQuilloDrawingData* drawing) = 0;
};
void SetDrawingDestroyWatcher(IDrawingDestroyWatcher* watcher);

class CQuilloDrawingData
{
public:
    enum EDrawingType
    {
        TYPE_SINGLE = 1,
        TYPE_COLLECTION = 2
    };

    static const char* const DEFAULT_BRUSH_FILE;  // "data/gfx/quillo_brush.xml"

    CQuilloDrawingData();
    // The points are copied and the bounds computed; the brush is loaded when
    // first needed.
    CQuilloDrawingData(const std::vector<CVector2<float> >& points,
                       const kest::CColor<unsigned char>& color, const CVector2<int>& position);
    // Everything but the transform; the brush images are shared.
    CQuilloDrawingData(const CQuilloDrawingData& other);
    virtual ~CQuilloDrawingData();

    virtual int GetDrawingType() const { return TYPE_SINGLE; }
    // No points (the stamps are not looked at).
    virtual bool IsEmpty() const { return myPoints.empty(); }
    virtual void Serialize(kest::CXmlSerializeContext& context);
    virtual void MoveBy(const CVector2<float>& delta);
    virtual void UpdateBounds();
    virtual CVector2<float> GetMinPoint() const;
    virtual void ScaleAround(const CVector2<float>& scale, const CVector2<float>& centre);
    virtual void RotateAround(float angle, const CVector2<float>& centre);
    // Removes the stamps within radius of the point (world coordinates when a
    // transform is set); a drawing with no stamp left is emptied.
    virtual void EraseAt(const CVector2<float>& point, float radius);

    // Takes ownership; the old transform is freed. Null clears it.
    void SetTransform(DrawingTransform* transform);
    const DrawingTransform* GetTransform() const { return myTransform; }
    // Reads the brush from myBrushFile when it has no images yet.
    void LoadBrushIfNeeded();

    std::vector<CVector2<float> > myPoints;
    std::vector<CVector2<float> > myStamps;
    bool myIsErasable;
    kest::CColor<unsigned char> myColor;
    CVector2<int> myPosition;
    kest::CBrush myBrush;
    std::string myBrushFile;
    CVector2<float> myMin;
    CVector2<float> myMax;

protected:
    DrawingTransform* myTransform;

private:
    CQuilloDrawingData& operator=(const CQuilloDrawingData&) = delete;
};

class CQuilloDrawingDataCollection : public CQuilloDrawingData
{
public:
    CQuilloDrawingDataCollection();
    // Members are copied deeply.
    CQuilloDrawingDataCollection(const CQuilloDrawingDataCollection& other);
    ~CQuilloDrawingDataCollection() override;

    int GetDrawingType() const override { return TYPE_COLLECTION; }
    bool IsEmpty() const override { return myDrawings.empty(); }
    void Serialize(kest::CXmlSerializeContext& context) override;
    void MoveBy(const CVector2<float>& delta) override;
    void UpdateBounds() override;
    CVector2<float> GetMinPoint() const override;
    void ScaleAround(const CVector2<float>& scale, const CVector2<float>& centre) override;
    void RotateAround(float angle, const CVector2<float>& centre) override;
    void EraseAt(const CVector2<float>& point, float radius) override;

    // Takes ownership. Single drawings are added when they have points that
    // lie in a sane range; collections are flattened into this one. What is
    // not added is destroyed.
    void AddDrawingData(CQuilloDrawingData* drawing);
    // Destroys every member.
    void Clear();

    std::vector<CQuilloDrawingData*> myDrawings;
    CVector2<int> myMoveBy;

private:
    CQuilloDrawingDataCollection& operator=(const CQuilloDrawingDataCollection&) = delete;
};

// A new copy of the same type; null for null or an unknown type. The caller
// owns it.
CQuilloDrawingData* CloneDrawingData(const CQuilloDrawingData* drawing);
// Destroys the members that may be erased, keeping the others in order.
void RemoveErasableDrawings(CQuilloDrawingDataCollection* collection);
// EraseAt every spacing along the polyline.
void EraseDrawingAlongPath(CQuilloDrawingData* drawing, const std::vector<CVector2<float> >& path,
                           float radius, float spacing);
// Random noise of up to amount on every point; the stamps wander by a walk.
void JitterDrawing(CQuilloDrawingData* drawing, float amount);
void ReverseDrawingPoints(CQuilloDrawingData* drawing);
// An invisible one-point drawing that stretches a collection's bounds. The
// caller owns it.
CQuilloDrawingData* CreateMarkerDrawing(const CVector2<int>& point);
// min.x <= x < max.x and min.y <= y < max.y.
bool PointInRect(const CVector2<float>& point, const CVector2<float>& min, const CVector2<float>& max);

} // namespace quillo

#endif
