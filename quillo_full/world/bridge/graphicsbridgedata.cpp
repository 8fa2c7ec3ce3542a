// The bridge's stored form, the body's "Gfx" element: attributes "shape"
// (object type), "reset_phys_pos" and "type" ("file", "drawing" or
// "drawing_collection"); children "GameSpecificData" (the name),
// "SpriteColor", "CollisionListener", "InitialRotation", "CenterPoint" (the
// main sprite's rotation centre as fractions of its size), "GfxFilename" or
// "DrawingData". File names from the element pass the rule for names taken
// from level data; a refused one shows the missing-picture image.
#include "quillo_full/world/bridge/graphicsbridge.h"

#include "quillo_full/world/model/collisionlistener.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/colorxml.h"
#include "quillo_full/base/utils/filenames.h"

#include <cmath>

namespace quillo {

using kest::CXmlSerializeContext;

const char* const MISSING_PICTURE_FILE = "data/gfx/missing_picture.png";

namespace {

const char TYPE_FILE[] = "file";
const char TYPE_DRAWING[] = "drawing";
const char TYPE_COLLECTION[] = "drawing_collection";
constexpr float CENTER_ABSENT = -10000.0f;
// Fractions beyond this would put the centre outside any screen.
constexpr float MAX_CENTER_FRACTION = 100.0f;

// Listeners read in this program run, for their unique numbers.
int theListenerCount = 0;

bool IsOpaqueWhite(const kest::CColor<unsigned char>& c)
{
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// (centre - low) / (high - low), or the middle when that is no number.
float Fraction(float centre, float low, float high)
{
    const float extent = high - low;
    const float fraction = (centre - low) / extent;
    return extent != 0.0f && std::isfinite(fraction) ? fraction : 0.5f;
}

// The sprite's rotation centre from its top-left corner as it stands
// unturned, which is how a load sets it: a turned sprite's rectangle is its
// turned middle, so its centre is turned back about that middle (and kept in
// whole pixels, as a load gives it).
CVector2<float> UnturnedPivot(kest::CSprite& sprite)
{
    const CVector2<float> corner(static_cast<float>(sprite.GetX()), static_cast<float>(sprite.GetY()));
    const kest::CSpriteCenter* centre = sprite.GetCenterPoint();
    if (!centre || centre->angle == 0.0f) return sprite.GetCenterPosition() - corner;
    const kest::CRect<int> rect = sprite.GetRect();
    const CVector2<float> half(rect.w * 0.5f, rect.h * 0.5f);
    const CVector2<float> off = sprite.GetCenterPosition() - CVector2<float>(centre->anchorX, centre->anchorY) - half;
    const float c = std::cos(centre->angle), s = std::sin(centre->angle);
    return CVector2<float>(std::round(c * off.x + s * off.y + half.x), std::round(c * off.y - s * off.x + half.y));
}

// The listener as the element's "type" and its own data.
class CListenerRef
{
public:
    explicit CListenerRef(ICollisionListener* listener) : myListener(listener) {}
    void Serialize(CXmlSerializeContext& context)
    {
        context.AddAttribute("type", kest::CAnyContainer(myListener->GetName()));
        myListener->Serialize(context);
    }

private:
    ICollisionListener* myListener;
};

} // namespace

void CQuilloGraphicsBridge::Serialize(CXmlSerializeContext& context)
{
    const bool debug = CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug;
    kest::XmlSerializeAttribute(context, myObjectType, "shape");
    kest::XmlSerialize(context, myName, "GameSpecificData");

    if (context.IsWriting()) {
        if (!IsOpaqueWhite(mySpriteColor)) kest::XmlWriteChild(context, mySpriteColor, "SpriteColor");
        if (myCollisionListener) {
            CListenerRef listener(myCollisionListener.get());
            kest::XmlWriteChild(context, listener, "CollisionListener");
        }
        if (myResetState || myName == "da_ball") context.AddAttribute("reset_phys_pos", kest::CAnyContainer(true));
        const SpritePtr main = GetMainSprite();
        // Drawings that draw nothing (a collection holding only its move)
        // are kept all the same, so the next load finds the same.
        if (main.IsNull() && !myDrawingData) return;

        const std::string type = myDrawingData ? TYPE_COLLECTION : TYPE_FILE;
        context.AddAttribute("type", kest::CAnyContainer(type));
        kest::XmlWriteChild(context, myInitialAngles[0], "InitialRotation");

        if (main.IsNull()) {
            kest::XmlWriteChild(context, *myDrawingData, "DrawingData");
            return;
        }
        CVector2<float> fraction;
        if (myDrawingData) {
            // The centre within the drawing's bounds as it was drawn: moved
            // with the body, both would move alike, but the sums in floats
            // drift a little further each time a moved body is saved.
            myDrawingData->UpdateBounds();
            const CVector2<float> low = myDrawingData->myMin, high = myDrawingData->myMax;
            fraction = CVector2<float>(Fraction(myReferenceCenter.x, low.x, high.x),
                                       Fraction(myReferenceCenter.y, low.y, high.y));
        } else {
            const kest::CRect<int> rect = main->GetRect();
            const CVector2<float> pivot = UnturnedPivot(*main);
            fraction = CVector2<float>(Fraction(pivot.x, 0, static_cast<float>(rect.w)),
                                       Fraction(pivot.y, 0, static_cast<float>(rect.h)));
        }
        kest::XmlWriteChild(context, fraction, "CenterPoint");

        if (myDrawingData)
            kest::XmlWriteChild(context, *myDrawingData, "DrawingData");
        else
            kest::XmlWriteChild(context, main->GetName(), "GfxFilename");
        return;
    }

    mySprites.assign(1, SpritePtr());
    myInitialAngles.resize(1);
    bool reset = false;
    kest::XmlReadAttribute(context.GetCurrentNode(), "reset_phys_pos", reset);
    if (reset || myName == "da_ball") SetResetState(new CResetState);
    kest::XmlReadChild(context, mySpriteColor, "SpriteColor");

    ICollisionListener* listener = nullptr;
    if (kest::CXmlNode* element = context.NextChild("CollisionListener")) {
        std::string kind;
        kest::XmlReadAttribute(element, "type", kind);
        listener = ICollisionListener::CreateNew(kind);
        if (listener) {
            CXmlSerializeContext inner(element, CXmlSerializeContext::READ);
            listener->Serialize(inner);
        }
    }
    SetCollisionListener(listener);

    std::string type;
    kest::XmlReadAttribute(context.GetCurrentNode(), "type", type);
    float initial = myInitialAngles[0];
    kest::XmlReadChild(context, initial, "InitialRotation");
    if (std::isfinite(initial)) myInitialAngles[0] = initial;
    CVector2<float> centrePoint(CENTER_ABSENT, CENTER_ABSENT);
    kest::XmlReadChild(context, centrePoint, "CenterPoint");

    if (type == TYPE_FILE) {
        if (debug) kest::CLog::GetSingletonPtr()->Debug() << "Found the gfx_file" << std::endl;
        std::string name;
        kest::XmlReadChild(context, name, "GfxFilename");
        if (debug) kest::CLog::GetSingletonPtr()->Debug() << "gfx_file: " << name << std::endl;
        if (!name.empty()) {
            const std::string checked =
                DataFileNameOr(name, MISSING_PICTURE_FILE, "CQuilloGraphicsBridge::Serialize()");
            mySprites[0] = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(checked);
        }
    } else if (type == TYPE_DRAWING || type == TYPE_COLLECTION) {
        if (debug)
            kest::CLog::GetSingletonPtr()->Debug()
                << (type == TYPE_DRAWING ? "Found the drawing" : "Found the drawing collection") << std::endl;
        myDrawingData.reset(new CQuilloDrawingDataCollection);
        if (type == TYPE_DRAWING) {
            CQuilloDrawingData* drawing = new CQuilloDrawingData;
            kest::XmlReadChild(context, *drawing, "DrawingData");
            myDrawingData->AddDrawingData(drawing);
        } else {
            kest::XmlReadChild(context, *myDrawingData, "DrawingData");
        }
        MakeMainSpriteFromDrawings();
    }

    const SpritePtr main = GetMainSprite();
    if (main.IsValid()) {
        myReferenceCenter = main->GetCenterPosition();
        if (centrePoint.x > CENTER_ABSENT && centrePoint.y > CENTER_ABSENT &&
            std::fabs(centrePoint.x) <= MAX_CENTER_FRACTION && std::fabs(centrePoint.y) <= MAX_CENTER_FRACTION) {
            // Written as fractions of the drawings' bounds, which the brush's
            // margin makes smaller than the sprite: read back the same way.
            CVector2<float> low(static_cast<float>(main->GetX()), static_cast<float>(main->GetY()));
            CVector2<float> extent(static_cast<float>(main->GetRect().w), static_cast<float>(main->GetRect().h));
            if (myDrawingData) {
                myDrawingData->UpdateBounds();
                low = myDrawingData->myMin;
                extent = myDrawingData->myMax - myDrawingData->myMin;
            }
            main->SetCenterPoint(
                static_cast<int>(std::lround(low.x + centrePoint.x * extent.x - static_cast<float>(main->GetX()))),
                static_cast<int>(std::lround(low.y + centrePoint.y * extent.y - static_cast<float>(main->GetY()))));
        }
    }
    if (!IsOpaqueWhite(mySpriteColor)) SetSpriteColor(mySpriteColor);

    if (myCollisionListener) {
        ++theListenerCount;
        myCollisionListener->SetNumber(theListenerCount);
        myName = ReplaceUidTags(myName, std::to_string(theListenerCount));
    }
}

void CQuilloGraphicsBridge::MakeMainSpriteFromDrawings()
{
    mySprites[0] = myDrawingData && !myDrawingData->IsEmpty() ? CreateDrawing(myDrawingData.get(), 0, 1.0f)
                                                              : SpritePtr();
}

} // namespace quillo
