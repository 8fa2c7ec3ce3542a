/*
 * Keeps a group of sprites arranged around one position and passes operations on to them. An entry
 * gets its offset from AddSprite, which measures where the sprite stands, or from Serialize, which
 * reads it from XML; MoveTo later places the members from these offsets. An entry may hold no
 * sprite, so the forwarding loops check before they call.
 */
#include "kest/gfx/sprites/collection/spritecollection.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/xml/xmlserialize.h"

#include <cmath>

namespace kest {

namespace {

CSprite* CreateSpriteCollection() { return new CSpriteCollection(); }

// Places the member's centre on the point. For a member without a centre
// record the base rounds half a pixel off (its SetCenterPosition lands one
// pixel up and left of where the member came from), so members would creep
// as the collection moves: such a member is placed by its middle, rounded.
void PlaceCentre(CSprite* member, const CVector2<float>& point)
{
    if (member->GetCenterPoint()) {
        member->SetCenterPosition(point);
        return;
    }
    const CRect<int> rect = member->GetRect();
    // Adding 0.5 before floor rounds to the nearest pixel, and floor does so in the same direction
    // for negative positions, where a plain cast would not. A centre at 14.5 with width 15 gives
    // floor(7.5) = 7.
    member->MoveTo(static_cast<int>(std::floor(point.x - rect.w * 0.5f + 0.5f)),
                   static_cast<int>(std::floor(point.y - rect.h * 0.5f + 0.5f)));
}

} // namespace

CSpriteCollection::CSpriteCollection() {}

CSpriteCollection::~CSpriteCollection() { myEntries.clear(); }

int CSpriteCollection::GetSpriteType() const { return SPRITE_TYPE_COLLECTION; }

bool CSpriteCollection::IsEmpty() const { return myEntries.empty(); }

// Handles the type and the entries; the collection's own position and alpha are neither written
// nor read here. Reading replaces the current entries.
void CSpriteCollection::Serialize(CXmlSerializeContext& context)
{
    CXmlNode* node = context.GetCurrentNode();
    if (!node) return;
    if (context.IsWriting()) {
        context.AddAttribute("type", CAnyContainer(SpriteTypeToName(GetSpriteType())));
        for (const Entry& entry : myEntries) {
            context.BeginChild("SpriteEntry");
            // An empty entry is written with just its offset and reads back as an empty entry, so
            // the entry count survives.
            if (entry.sprite.Get()) {
                context.BeginChild("Sprite");
                entry.sprite->Serialize(context);
                context.EndChild("Sprite");
            }
            XmlWriteChild(context, entry.centerOffset, "CenterPos");
            context.EndChild("SpriteEntry");
        }
        return;
    }
    if (!context.IsReading()) return;

    myEntries.clear();
    CSpriteFactory* factory = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const CXmlNode* entryNode = node->GetChild(i);
        if (!entryNode || entryNode->GetName() != "SpriteEntry") continue;
        Entry entry;
        // Children are taken in document order, so the last Sprite or SpriteFile decides the
        // member, even when it yields no sprite.
        for (int j = 0; j < entryNode->GetChildCount(); ++j) {
            CXmlNode* child = entryNode->GetChild(j);
            if (!child) continue;
            if (child->GetName() == "Sprite") {
                entry.sprite = factory->CreateOwnedFromXml(child);
            } else if (child->GetName() == "SpriteFile") {
                std::string file;
                XmlNodeToValue(child, file);
                entry.sprite = factory->LoadOwnedSprite(file);
            } else if (child->GetName() == "CenterPos") {
                XmlNodeToValue(child, entry.centerOffset);
            }
        }
        // Added even without a sprite. The offset is not applied yet: a member stays where its own
        // XML put it until MoveTo changes the collection's position.
        myEntries.push_back(entry);
    }
}

void CSpriteCollection::SetVisible(bool visible)
{
    for (Entry& entry : myEntries)
        if (entry.sprite.Get()) entry.sprite->SetVisible(visible);
}

// Ignored: members keep their own sizes.
void CSpriteCollection::SetSize(int w, int h)
{
    (void)w;
    (void)h;
}

void CSpriteCollection::SetRotation(float degrees) { (void)degrees; }

void CSpriteCollection::SetAngle(float radians)
{
    for (Entry& entry : myEntries)
        if (entry.sprite.Get()) entry.sprite->SetAngle(radians);
    // Stored in degrees running the opposite way: 1 radian gives 360 - 57.29578 = 302.70422, and 0
    // gives 360.
    myRotation = 360.0f - radians * 57.29578f;
}

void CSpriteCollection::SetAlpha(int alpha)
{
    for (Entry& entry : myEntries)
        if (entry.sprite.Get()) entry.sprite->SetAlpha(alpha);
}

void CSpriteCollection::MoveTo(int x, int y)
{
    // A member moved on its own is not pulled back by a move to the current position.
    if (x == myRect.x && y == myRect.y) return;
    // Each place is worked out from the stored offset and not from the distance moved, so rounding
    // doesn't add up over many moves.
    for (Entry& entry : myEntries)
        if (entry.sprite.Get())
            PlaceCentre(entry.sprite.Get(), CVector2<float>(static_cast<float>(x) + entry.centerOffset.x,
                                                            static_cast<float>(y) + entry.centerOffset.y));
    myRect.x = x;
    myRect.y = y;
}

void CSpriteCollection::PlayAnimation(const std::string& name)
{
    for (Entry& entry : myEntries)
        if (entry.sprite.Get()) entry.sprite->PlayAnimation(name);
}

void CSpriteCollection::SetUseCamera(bool useCamera)
{
    for (Entry& entry : myEntries)
        if (entry.sprite.Get()) entry.sprite->SetUseCamera(useCamera);
}

void CSpriteCollection::AddSprite(const CSpritePtr& sprite)
{
    if (!sprite.Get()) return;
    Entry entry;
    entry.sprite = sprite;
    // A centre at 110 with the collection at 50 gives 60.
    entry.centerOffset = sprite->GetCenterPosition() -
                         CVector2<float>(static_cast<float>(GetX()), static_cast<float>(GetY()));
    myEntries.push_back(entry);
}

void CSpriteCollection::RemoveSprite(const CSpritePtr& sprite)
{
    for (std::size_t i = 0; i < myEntries.size();) {
        // The index stays put after a removal because the entry moved in from the end is still
        // unchecked. For {a, b, a, c}, removing a gives {c, b, a} and then {c, b}. A null argument
        // matches the empty entries.
        if (myEntries[i].sprite.Get() == sprite.Get()) {
            myEntries[i] = myEntries.back();
            myEntries.pop_back();
        } else {
            ++i;
        }
    }
}

bool RegisterSpriteCollectionMaker()
{
    CSpriteFactory* factory = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();
    // Without a factory there is nothing to register with, and the caller learns it from the
    // result.
    if (!factory) return false;
    factory->RegisterMaker(SPRITE_NAME_COLLECTION, &CreateSpriteCollection);
    return factory->HasMaker(SPRITE_NAME_COLLECTION);
}

} // namespace kest
