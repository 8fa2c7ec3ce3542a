// Sprite collections: a sprite without a picture of its own, a group of
// other sprites each kept at a fixed offset of its centre from the
// collection's position. Moving, showing, hiding, fading, turning or
// animating the collection does the same to every member; the members are
// ordinary sprites in their own layers, which draw them.
//
// Sprite XML (type "sprite_collection"):
//   <Sprite type="sprite_collection">
//     <SpriteEntry>
//       <Sprite type="sprite_base">...</Sprite>    a member described inline
//       <CenterPos x="60" y="60"/>                 its centre's offset
//     </SpriteEntry>
//     <SpriteEntry>
//       <SpriteFile>data/gfx/star.xml</SpriteFile> or a member's sprite file
//     </SpriteEntry>
//   </Sprite>
//
// RegisterSpriteCollectionMaker gives the sprite factory its maker; the
// OBJECT library kest_spritecollection_registrar calls it before main. The
// collection holds one reference to each member. Main thread only.
#ifndef KEST_GFX_SPRITES_COLLECTION_SPRITECOLLECTION_H
#define KEST_GFX_SPRITES_COLLECTION_SPRITECOLLECTION_H

#include "kest/gfx/sprites/sprite.h"

#include <string>
#include <vector>

namespace kest {

class CSpriteCollection : public CSprite
{
public:
    struct Entry
    {
        Entry() : centerOffset(0.0f, 0.0f) {}
        CSpritePtr sprite;
        CVector2<float> centerOffset;
    };

    CSpriteCollection();
    ~CSpriteCollection() override;

    using CSprite::GetRect;

    int GetSpriteType() const override;
    // No members: nothing to draw, whatever image the collection has.
    bool IsEmpty() const override;
    void Serialize(CXmlSerializeContext& context) override;
    void SetVisible(bool visible) override;
    void SetSize(int w, int h) override;
    void SetRotation(float degrees) override;
    // Every member turns about its own centre; the collection only keeps the
    // angle.
    void SetAngle(float radians) override;
    // The members fade; the collection's own alpha stays.
    void SetAlpha(int alpha) override;
    void MoveTo(int x, int y) override;
    void PlayAnimation(const std::string& name) override;
    void SetUseCamera(bool useCamera) override;

    // The member stays where it is: its offset is taken from where it is.
    void AddSprite(const CSpritePtr& sprite);
    // Every entry of that sprite; the last entry takes a removed one's place.
    void RemoveSprite(const CSpritePtr& sprite);
    const std::vector<Entry>& GetEntries() const { return myEntries; }

private:
    std::vector<Entry> myEntries;
};

// True once the factory knows "sprite_collection".
bool RegisterSpriteCollectionMaker();

} // namespace kest

#endif
