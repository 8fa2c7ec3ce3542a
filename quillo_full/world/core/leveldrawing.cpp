// The level drawn as one drawing (for level pictures and the level map's
// images), and drawings read from files.
#include "quillo_full/world/document/leveldocument.h"

#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/objects/collectable.h"
#include "quillo_full/world/objects/objectworld.h"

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

kest::CSmartPtr<CQuilloDrawingData> DrawLevel(const CLevelContents& contents)
{
    CQuilloDrawingDataCollection* result = new CQuilloDrawingDataCollection;
    CQuilloDrawingDataCollection star, ball;
    LoadDrawingCollection(star, "data/gfx/drawing_thestar.xml");
    LoadDrawingCollection(ball, "data/gfx/drawing_theball.xml");

    // The background's strokes first: they lie behind everything.
    if (contents.background && contents.background->myDrawing)
        result->AddDrawingData(CloneDrawingData(contents.background->myDrawing.get()));
    if (b2World* world = contents.objects ? contents.objects->GetWorld() : nullptr) {
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
            CQuilloGraphicsBridge* bridge = GetBridge(body);
            if (!bridge) continue;
            if (CQuilloDrawingDataCollection* placed = bridge->GetPlacedDrawingData()) result->AddDrawingData(placed);
            const kest::CSprite* sprite = bridge->GetMainSprite().Get();
            if (bridge->myName == "da_ball" && sprite && !sprite->IsEmpty()) AddAt(*result, ball, *sprite);
        }
    }
    if (contents.collectables)
        for (const CCollectable& collectable : *contents.collectables)
            if (const kest::CSprite* sprite = collectable.sprite.Get()) AddAt(*result, star, *sprite);

    // The drawing always spans the whole screen.
    result->AddDrawingData(CreateMarkerDrawing(CVector2<int>(0, 0)));
    result->AddDrawingData(CreateMarkerDrawing(CVector2<int>(1024, 768)));
    return kest::CSmartPtr<CQuilloDrawingData>(result);
}

} // namespace quillo
