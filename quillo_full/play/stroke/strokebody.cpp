/*
 * Turns a finished stroke into a body, a rope or a pin report. Preparation reads only the path and
 * the settings and gives a shape with a pin verdict; adding takes that shape and the flags and
 * makes one call on the world. A caller that wants the pin's centre runs the two steps itself, as
 * the combined call's result does not carry it.
 */
#include "quillo_full/play/stroke/strokebody.h"

#include "kest/utils/log/log.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/world/core/playfront.h"

namespace quillo {

CPreparedStroke PrepareStroke(const CMousePath& path, const CStrokeSettings& settings)
{
    CPreparedStroke prepared;
    const GameplayOptions& options = settings.gameplay;
    CRecognizedShape shape = CShapeRecognizer::Recognize(path, settings.camera);

    // Pin size is judged on the path's own bounds, not on the recognised shape.
    if (path.PathPoints.size() >= 3) {
        const CVector2<float> low = settings.ToPhysics(path.RectMin), high = settings.ToPhysics(path.RectMax);
        const float w = high.x - low.x, h = high.y - low.y;
        // Both limits are exclusive: with limits of 1 by 1 a stroke of 0.5 by 0.25 is pin-sized,
        // one exactly 1 wide is not.
        if (w >= 0 && h >= 0 && w < options.userPinMaxWidths.x && h < options.userPinMaxWidths.y) {
            prepared.pinSized = true;
            prepared.pinCentre = CVector2<float>((low.x + high.x) / 2, (low.y + high.y) / 2);
        }
    }

    // Polygons and lines enter the world by their outline, so a zero width and height says nothing
    // about them.
    if (shape.kind != CRecognizedShape::POLYGON && shape.kind != CRecognizedShape::LINE && shape.width == 0 &&
        shape.height == 0) {
        std::vector<CVector2<float> > points;
        for (const CVector2<float>& p : path.PathPoints) points.push_back(settings.ToPhysics(p));
        // Points dropped from the path still move its bounds, so both corners go in to make the
        // box cover the whole stroke.
        points.push_back(settings.ToPhysics(path.RectMin));
        points.push_back(settings.ToPhysics(path.RectMax));
        shape = GetBoundingBoxShape(points, settings.debug.runningDebug);
    } else if (shape.kind == CRecognizedShape::POLYGON && shape.outline.size() < 3) {
        shape = GetBoundingBoxShape(shape.outline, settings.debug.runningDebug);
    }
    prepared.shape = shape;
    return prepared;
}

CStrokeResult AddShapeToWorld(IPlayFront& world, const CRecognizedShape& shape, const CStrokeFlags& flags)
{
    CStrokeResult result;
    result.shape = shape;
    // The rope flag outranks the kind, but with fewer than two outline points the shape is added
    // as an ordinary body.
    if (flags.rope && shape.outline.size() >= 2) {
        result.rope = world.CreateRopePieces(shape.centre, shape.outline, -3);
        result.outcome = result.rope.empty() ? CStrokeResult::REFUSED : CStrokeResult::ROPE;
        if (result.rope.empty())
            kest::CLog::GetSingletonPtr()->Debug() << "AddStrokeToWorld() - no rope: the stroke is shorter than one piece"
                                                   << std::endl;
        return result;
    }
    switch (shape.kind) {
    case CRecognizedShape::POLYGON:
        result.body = world.AddPolygonObject(shape.centre, shape.angle, shape.outline, shape.kind, flags.isStatic,
                                            flags.removeable, flags.sprite);
        break;
    case CRecognizedShape::LINE:
        result.body = world.AddLineObject(shape.centre, shape.angle, shape.outline, shape.kind, flags.isStatic,
                                         flags.removeable, flags.sprite);
        break;
    default:
        result.body = world.AddObject(shape.centre, shape.angle, CVector2<float>(shape.width, shape.height), shape.kind,
                                     flags.isStatic, flags.removeable, shape.outline, flags.sprite);
        break;
    }
    result.outcome = result.body ? CStrokeResult::BODY : CStrokeResult::REFUSED;
    return result;
}

CStrokeResult AddStrokeToWorld(IPlayFront& world, const CMousePath& path, const CStrokeFlags& flags,
                               const CStrokeSettings& settings)
{
    const CPreparedStroke prepared = PrepareStroke(path, settings);
    // Tested before the flags are looked at, so a small rope stroke is reported as a pin too.
    if (prepared.pinSized) {
        CStrokeResult result;
        result.outcome = CStrokeResult::PIN;
        result.shape = prepared.shape;
        return result;
    }
    return AddShapeToWorld(world, prepared.shape, flags);
}

} // namespace quillo
