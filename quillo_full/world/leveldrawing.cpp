// Two services that look at the level as a whole: the undo snapshot after
// every change, and the level drawn as one drawing (for level pictures and
// the level map's images).
#include "quillo_full/world/physicstask.h"

#include "quillo_full/drawing/drawingdata.h"
#include "quillo_full/undo/undoqueue.h"
#include "quillo_full/world/graphicsbridge.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"

#include <memory>

namespace quillo {

namespace {

// A template moved so that its minimum point lands on the sprite's corner;
// a copy of it goes into the result.
void AddAt(CQuilloDrawingDataCollection& result, CQuilloDrawingDataCollection& drawing, const kest::CSprite& sprite)
{
    if (drawing.IsEmpty()) return;
    const CVector2<float> min = drawing.GetMinPoint();
    drawing.MoveBy(CVector2<float>(sprite.GetX() - min.x, sprite.GetY() - min.y));
    result.AddDrawingData(CloneDrawingData(&drawing));
}

} // namespace

void LoadDrawingCollection(CQuilloDrawingDataCollection& collection, const std::string& file)
{
    kest::CXmlNode* root = kest::XmlReadFile(file);
    if (!root) return;
    kest::XmlNodeToValue(root, collection);
    kest::CXmlNode::FreeNode(root);
}

void CPhysicsTask::UpdateUndoState()
{
    if (!myUndoHistory || !myUndoHistory->myEnabled) return;
    const unsigned start = kest::GetGlobalTime();
    myUndoHistory->Push(types::CXmlNodePtr(SaveToXml()));
    const unsigned elapsed = kest::GetGlobalTime() - start;
    if (elapsed > 500) kest::CLog::GetSingletonPtr()->Debug() << "ERROR PROFILER TAKES WAY TOO LONG" << std::endl;
    kest::CLog::GetSingletonPtr()->Debug() << "Profiler UpdateUndoState(): " << elapsed << std::endl;
}

kest::CSmartPtr<CQuilloDrawingData> CPhysicsTask::GetLevelDrawing()
{
    CQuilloDrawingDataCollection* result = new CQuilloDrawingDataCollection;
    CQuilloDrawingDataCollection star, ball;
    LoadDrawingCollection(star, "data/gfx/drawing_thestar.xml");
    LoadDrawingCollection(ball, "data/gfx/drawing_theball.xml");

    CPhysicsTaskImpl& impl = *myImpl;
    if (b2World* world = impl.GetWorld()) {
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
            CQuilloGraphicsBridge* bridge = GetBridge(body);
            if (!bridge) continue;
            if (CQuilloDrawingDataCollection* placed = bridge->GetPlacedDrawingData()) result->AddDrawingData(placed);
            const kest::CSprite* sprite = bridge->GetMainSprite().Get();
            if (bridge->myName == "da_ball" && sprite && !sprite->IsEmpty()) AddAt(*result, ball, *sprite);
        }
    }
    for (const CCollectable& collectable : impl.myCollectables)
        if (const kest::CSprite* sprite = collectable.sprite.Get()) AddAt(*result, star, *sprite);

    // The drawing always spans the whole screen.
    result->AddDrawingData(CreateMarkerDrawing(CVector2<int>(0, 0)));
    result->AddDrawingData(CreateMarkerDrawing(CVector2<int>(1024, 768)));
    return kest::CSmartPtr<CQuilloDrawingData>(result);
}

} // namespace quillo
