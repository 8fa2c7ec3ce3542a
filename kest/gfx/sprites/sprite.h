// Sprites: the engine's unit of drawing. A CSprite is an IPixel image placed
// at an integer rectangle of the internal 1024 x 768 screen, with a drawing
// layer (default 100; lower numbers are drawn in front), alpha, rotation
// (degrees; SetAngle takes radians about a centre point), an optional clip
// rectangle, a name and a parent layer. A sprite draws nothing by itself: the
// layer it belongs to (in practice the root screen layer, spritelayer.h)
// draws it, in each frame after something changed.
//
// Ownership: a sprite owns its image, master image, background buffer, clip
// rectangle and centre record; it never frees the screen surface. Sprites
// come from the sprite pool (operator new of CMemoryPoolObject); the game
// holds them through CSmartPtr<CSprite> only (one registry per type: never
// through a handle of a derived type). Layers list sprites without owning
// them; destroying a sprite takes it out of its layers, destroying a layer
// makes every sprite forget it.
//
// Main thread only.
#ifndef KEST_GFX_SPRITES_SPRITE_H
#define KEST_GFX_SPRITES_SPRITE_H

#include "kest/utils/color/color.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/memorypool/memorypool.h"
#include "kest/utils/smartptr/smartptr.h"

#include <string>
#include <vector>

namespace kest {

class IPixel;
class CSprite;
class CSpriteLayer;
class CXmlSerializeContext;

// Sprite kinds as CSprite::GetSpriteType gives them.
enum ESpriteType : int
{
    SPRITE_TYPE_BASE = 0,
    SPRITE_TYPE_LAYER = 1,
    SPRITE_TYPE_SCREENLAYER = 2,
    SPRITE_TYPE_TEXT = 3,
    SPRITE_TYPE_ANIMATED = 4,
    SPRITE_TYPE_SLIDER = 5,
    SPRITE_TYPE_COLLECTION = 6
};

// Their names in sprite XML ("type" attribute).
constexpr const char* SPRITE_NAME_BASE = "sprite_base";
constexpr const char* SPRITE_NAME_LAYER = "sprite_layer";
constexpr const char* SPRITE_NAME_SCREENLAYER = "sprite_screenlayer";
constexpr const char* SPRITE_NAME_TEXT = "sprite_text";
constexpr const char* SPRITE_NAME_ANIMATED = "sprite_animated";
constexpr const char* SPRITE_NAME_SLIDER = "sprite_slider";
constexpr const char* SPRITE_NAME_COLLECTION = "sprite_collection";

// The empty text for a number outside 0..6.
std::string SpriteTypeToName(int type);
// 0 (base) for any text that is not exactly one of the names.
int SpriteNameToType(const std::string& name);

// (255, 0, 255, 255): the colour given to Gfx::LoadImage and Gfx::NewBuffer.
CColor<unsigned char> GetDefaultSpriteColor();

typedef CSmartPtr<CSprite> CSpritePtr;

// Told when a sprite it listens to is destroyed; not owned by the sprite.
class ISpriteListener
{
public:
    virtual ~ISpriteListener() {}
    virtual void OnSpriteDestroyed(CSprite* sprite) = 0;
};

// The centre record: rotation centre relative to the sprite position, the
// angle in radians and an anchor that moves with the sprite.
struct CSpriteCenter
{
    CSpriteCenter() : angle(0), centerX(100), centerY(100), anchorX(120), anchorY(120) {}
    float angle;
    float centerX;
    float centerY;
    float anchorX;
    float anchorY;
};

// Called first by every sprite destructor (the animation updater drops the
// animators of the sprite there). One hook; null clears it.
typedef void (*SpriteDestroyedHook)(CSprite* sprite);
void SetSpriteDestroyedHook(SpriteDestroyedHook hook);
SpriteDestroyedHook GetSpriteDestroyedHook();

class CSprite : public CMemoryPoolObject<CSprite, 150>
{
public:
    typedef CColor<unsigned char> Color;

    // Image and master image are the null surface.
    CSprite();
    // Takes ownership of the surface (null allowed: no image); the rectangle
    // becomes the surface's source rectangle.
    explicit CSprite(IPixel* image);
    ~CSprite() override;

    // Virtual operations in their slot order. Derived kinds that override one
    // overload of Draw, SetCenterPosition, SetCenterPoint or GetRect bring the
    // others in with a using-declaration.
    virtual int GetSpriteType() const;
    // No image at all (the null surface counts as an image).
    virtual bool IsEmpty() const;
    virtual void AddListener(ISpriteListener* listener);
    // Every occurrence; the order of the others may change.
    virtual void RemoveListener(ISpriteListener* listener);
    virtual void Serialize(CXmlSerializeContext& context);
    virtual std::string GetName() const;
    virtual void SetName(const std::string& name);
    virtual void SetX(int x);
    virtual void SetY(int y);
    virtual void SetLayer(int layer);
    virtual void SetRect(const CRect<int>& rect);
    virtual int GetX() const;
    virtual int GetY() const;
    virtual int GetLayer() const;
    virtual CRect<int> GetRect() const;
    // Source rectangle within the image; the sprite takes its size.
    virtual void SetImageRect(const CRect<int>& rect);
    virtual CRect<int> GetImageRect() const;
    // In the coordinates of the target drawn into.
    virtual void SetClipRect(const CRect<int>& rect);
    virtual CRect<int> GetClipRect() const;
    // The part inside the area (target coordinates) into the target's image.
    virtual bool Draw(CSprite* target, const CRect<int>& area);
    virtual bool Draw(CSprite* target);
    // Dirty-rectangle protocol of layers that redraw only what changed.
    virtual bool RestoreBackground(CSprite* target);
    virtual bool SaveBackground(CSprite* target);
    virtual bool Erase(CSprite* target);
    virtual bool Redraw(CSprite* target);
    virtual void SetVisible(bool visible);
    // Negative sizes are refused.
    virtual void SetSize(int w, int h);
    virtual void SetScale(float sx, float sy);
    virtual void SetRotation(float degrees);
    // Radians, about the centre point (the middle when none was set).
    virtual void SetAngle(float radians);
    // Clamped to 0..255.
    virtual void SetAlpha(int alpha);
    virtual unsigned char GetAlpha() const;
    virtual std::vector<float> GetColorValues() const;
    virtual void SetColorValues(const std::vector<float>& values);
    virtual void MoveTo(int x, int y);
    virtual void SetCenterPosition(const CVector2<float>& point);
    virtual void SetCenterPosition(int x, int y);
    virtual void SetCenterPoint(float cx, float cy);
    virtual void SetCenterPoint(int cx, int cy);
    // Null when none was set; owned by the sprite.
    virtual CSpriteCenter* GetCenterPoint();
    // Nothing in the base ("mouse_over", "mouse_out" and own names elsewhere).
    virtual void PlayAnimation(const std::string& name);
    virtual void SetText(const std::string& text);
    virtual std::string GetText() const;
    virtual void SetUseCamera(bool useCamera);
    virtual bool GetUseCamera() const;
    // Per-frame work; nothing in the base.
    virtual void Update();
    // Leaves the old parent layer and joins the new one; null leaves it.
    // A layer cannot become its own parent or the parent of an ancestor.
    virtual void SetParent(CSpriteLayer* layer);
    virtual void SetKeepBackground(bool keep);
    // Tells the parent layer once until the sprite is redrawn.
    virtual void SetDirty();
    // Takes ownership of the surface (null: no image).
    virtual void SetImage(IPixel* image);
    // 0 clean; 1 dirty in place; 2 dirty and moved or resized.
    virtual int GetDirtyState() const;
    // Kind 1: the last drawn rectangle; any other: the rectangle.
    virtual CRect<int> GetRect(int kind) const;
    virtual IPixel* GetTargetSurface(CSprite* target) const;
    // Hook called with the alpha before drawing and with 255 after.
    virtual void SetDrawAlpha(int alpha);
    // True while its picture changes from frame to frame without it being
    // marked dirty (a wobbling text): layers that redraw only what changed
    // draw it every frame.
    virtual bool ChangesByItself() const { return false; }

    // Non-virtual readers.
    CVector2<float> GetCenterPosition() const;
    float GetAngle() const;
    float GetRotation() const { return myRotation; }
    CVector2<float> GetScale() const { return CVector2<float>(myScaleX, myScaleY); }
    bool HasClipRect() const { return myClipRect != nullptr; }
    CSpriteLayer* GetParent() const { return myParent; }
    CSpriteLayer* GetHiddenParent() const { return myHiddenParent; }
    // Not owned by the caller.
    IPixel* GetImage() const { return myImage; }
    IPixel* GetMasterImage() const { return myMasterImage; }
    IPixel* GetBackgroundBuffer() const { return myBackground; }
    bool GetKeepBackground() const { return myKeepBackground; }
    int GetEraseState() const { return myEraseState; }
    bool IsDirty() const { return myDirty; }
    // The sprite was drawn as it is now: its next change tells its layer.
    void ClearDirty() { myDirty = false; }
    const std::vector<ISpriteListener*>& GetListeners() const { return myListeners; }

    // False for a sprite that shows a surface it does not own (the screen
    // sprite of the root layer's strategy): it then never frees its image or
    // master image, whatever becomes of the screen surface.
    void SetOwnsImage(bool owns) { myOwnsImage = owns; }
    bool GetOwnsImage() const { return myOwnsImage; }

    // Called by layers only: forget the layer as parent and as hidden parent,
    // without telling it (it is being destroyed or has dropped the sprite).
    void ForgetLayer(const CSpriteLayer* layer);
    // Every live sprite forgets the layer; a layer's destructor calls it.
    static void ForgetLayerEverywhere(const CSpriteLayer* layer);
    // Number of live sprites (for tests and leak checks).
    static int GetLiveCount();

protected:
    // Frees a surface unless it is null, the screen surface or not ours.
    void ReleaseSurface(IPixel* surface) const;
    // True when the surface may be freed by this sprite.
    bool MayRelease(const IPixel* surface) const;
    // Destination and source of a draw of rectangle rect into the target,
    // cut by the clip rectangle when withClip is set.
    void ComputePlacement(const CRect<int>& rect, CSprite* target, bool withClip,
                          CRect<int>& destination, CRect<int>& source) const;
    bool Blit(CSprite* target, const CRect<int>& source, const CRect<int>& destination);

    // Fields in their documented order.
    std::vector<ISpriteListener*> myListeners;
    CSpriteLayer* myParent;
    CSpriteLayer* myHiddenParent;
    IPixel* myImage;
    IPixel* myMasterImage;
    IPixel* myBackground;
    bool myKeepBackground;
    CRect<int> myRect;
    CRect<int>* myClipRect;
    int myLayer;
    float myScaleX;
    float myScaleY;
    unsigned char myAlpha;
    float myRotation;
    int myEraseState;
    CRect<int> myLastDrawnRect;
    bool myDirty;
    std::string myName;
    bool myUseCamera;
    CSpriteCenter* myCenter;

private:
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void LinkLive();
    void UnlinkLive();

    bool myOwnsImage;
    // The process-wide list of live sprites, for ForgetLayerEverywhere.
    CSprite* myPrevLive;
    CSprite* myNextLive;
};

} // namespace kest

#endif
