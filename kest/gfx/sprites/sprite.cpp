/*
 * Keeps a rectangle, a layer number and an image, and draws the image onto another sprite's
 * surface. Setters call SetDirty, which tells the parent layer once; Redraw later saves what lies
 * beneath, draws and clears the flag. Resized, turned and faded pictures are made from a master
 * image, and myImage is either that master or such a copy, which decides what may be freed. Parent
 * and hidden parent are plain pointers, kept valid by SetParent, SetVisible, the destructor and a
 * list of live sprites that layers can be struck from.
 */
#include "kest/gfx/sprites/sprite.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"

#include <algorithm>
#include <cmath>

namespace kest {

namespace {

// The index is the sprite type's number, so the order has to match the SPRITE_TYPE values. A name
// put in the wrong place would be written to files under another type.
const char* const kSpriteTypeNames[] = {SPRITE_NAME_BASE,   SPRITE_NAME_LAYER,  SPRITE_NAME_SCREENLAYER,
                                        SPRITE_NAME_TEXT,   SPRITE_NAME_ANIMATED, SPRITE_NAME_SLIDER,
                                        SPRITE_NAME_COLLECTION};
const int kSpriteTypeCount = static_cast<int>(sizeof(kSpriteTypeNames) / sizeof(kSpriteTypeNames[0]));

const float kDegreesPerRadian = 57.29578f;

// A pixel position from a float: a far-off one (wild drawing data in a
// level) is held where an int, and the difference of two, still holds it;
// one that is not a number is 0.
int ToPixel(float value)
{
    // Two positions at opposite limits differ by 2000000000, still below the int maximum of
    // 2147483647.
    const float limit = 1e9f;
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::max(-limit, std::min(limit, value)));
}

SpriteDestroyedHook gDestroyedHook = nullptr;
// Head of the list of live sprites; a plain pointer, so sprites freed by
// static destructors still find it.
CSprite* gFirstLive = nullptr;
int gLiveCount = 0;

// Strict: rectangles that only touch do not overlap.
bool Overlaps(const CRect<int>& a, const CRect<int>& b)
{
    // With a at 0 and 10 wide and b starting at 10, the first test is 10 - 10 < 0, which fails, so
    // touching edges do not count.
    return b.x - a.w < a.x && a.x < b.x + b.w && b.y - a.h < a.y && a.y < b.y + b.h;
}

// Cuts the destination to the clip rectangle and the source with it.
void CutToClip(const CRect<int>& clip, CRect<int>& destination, CRect<int>& source)
{
    // With the clip at 10 and a destination at 4 that is 20 wide, d is 6: the destination becomes
    // 10 with width 14 and the source starts 6 further in. The far edges are cut afterwards, from
    // the position already moved. Without any overlap a width or height can come out negative,
    // which Blit refuses.
    if (destination.x < clip.x) {
        const int d = clip.x - destination.x;
        source.x += d;
        destination.w -= d;
        source.w -= d;
        destination.x = clip.x;
    }
    if (destination.y < clip.y) {
        const int d = clip.y - destination.y;
        source.y += d;
        destination.h -= d;
        source.h -= d;
        destination.y = clip.y;
    }
    if (destination.x + destination.w > clip.x + clip.w) {
        destination.w = clip.x + clip.w - destination.x;
        source.w = destination.w;
    }
    if (destination.y + destination.h > clip.y + clip.h) {
        destination.h = clip.y + clip.h - destination.y;
        source.h = destination.h;
    }
}

} // namespace

std::string SpriteTypeToName(int type)
{
    // A number outside the table gives an empty name instead of a read past its end.
    if (type < 0 || type >= kSpriteTypeCount) return std::string();
    return kSpriteTypeNames[type];
}

// A name not in the table counts as the base type, so a caller cannot tell it from the base name
// itself.
int SpriteNameToType(const std::string& name)
{
    for (int i = 0; i < kSpriteTypeCount; ++i)
        if (name == kSpriteTypeNames[i]) return i;
    return SPRITE_TYPE_BASE;
}

CColor<unsigned char> GetDefaultSpriteColor() { return CColor<unsigned char>(255, 0, 255, 255); }

void SetSpriteDestroyedHook(SpriteDestroyedHook hook) { gDestroyedHook = hook; }
SpriteDestroyedHook GetSpriteDestroyedHook() { return gDestroyedHook; }

// Starts on the null pixel, which MayRelease never lets go, so the image pointer can be handled
// like a real one. The rectangle stays empty.
CSprite::CSprite()
    : myParent(nullptr), myHiddenParent(nullptr), myImage(GetNullPixel()), myMasterImage(myImage),
      myBackground(nullptr), myKeepBackground(false), myRect(), myClipRect(nullptr), myLayer(100),
      myScaleX(1.0f), myScaleY(1.0f), myAlpha(255), myRotation(0.0f), myEraseState(0),
      myLastDrawnRect(), myDirty(false), myUseCamera(true), myCenter(nullptr), myOwnsImage(true),
      myPrevLive(nullptr), myNextLive(nullptr)
{
    LinkLive();
}

// Image and master begin as the same surface, and the sprite takes the image's rectangle. A null
// image gives an empty sprite, which most operations refuse.
CSprite::CSprite(IPixel* image)
    : myParent(nullptr), myHiddenParent(nullptr), myImage(image), myMasterImage(image),
      myBackground(nullptr), myKeepBackground(false), myRect(), myClipRect(nullptr), myLayer(100),
      myScaleX(1.0f), myScaleY(1.0f), myAlpha(255), myRotation(0.0f), myEraseState(0),
      myLastDrawnRect(), myDirty(false), myUseCamera(true), myCenter(nullptr), myOwnsImage(true),
      myPrevLive(nullptr), myNextLive(nullptr)
{
    if (myImage) myRect = myImage->GetRect();
    LinkLive();
}

CSprite::~CSprite()
{
    // Comes first, while parent, listeners and images are still in place. The parts of a derived
    // class are already gone, so virtual calls from here on reach CSprite's own versions.
    if (gDestroyedHook) gDestroyedHook(this);

    if (myParent) {
        CSpriteLayer* parent = myParent;
        // Cleared before the layer is called, so that a call back into this sprite finds no parent
        // to leave a second time.
        myParent = nullptr;
        parent->RemoveChild(this);
    }
    // A hidden sprite is still listed by the layer it left; an entry left
    // there would name freed memory.
    if (myHiddenParent) {
        CSpriteLayer* hidden = myHiddenParent;
        myHiddenParent = nullptr;
        hidden->DetachChild(this);
    }

    // Listeners may unregister while being told.
    const std::vector<ISpriteListener*> listeners = myListeners;
    // The loop runs over a copy, so a listener that another one unregisters meanwhile is still
    // told.
    for (ISpriteListener* listener : listeners)
        if (listener) listener->OnSpriteDestroyed(this);

    // While the image is the screen surface nothing is freed. Otherwise the master is released
    // only when it differs from the image, since the same surface would be freed twice.
    if (!myImage || myImage != ScreenSurface) {
        if (myMasterImage != myImage) ReleaseSurface(myMasterImage);
        ReleaseSurface(myImage);
        if (myBackground && myBackground != ScreenSurface) Gfx::FreeImage(myBackground);
    }
    myMasterImage = nullptr;
    myImage = nullptr;
    myBackground = nullptr;

    delete myClipRect;
    myClipRect = nullptr;
    delete myCenter;
    myCenter = nullptr;

    UnlinkLive();
}

// Puts the sprite at the head of the list, which needs no memory and no search.
void CSprite::LinkLive()
{
    myPrevLive = nullptr;
    myNextLive = gFirstLive;
    if (gFirstLive) gFirstLive->myPrevLive = this;
    gFirstLive = this;
    ++gLiveCount;
}

// A sprite without a predecessor is the head, so the head moves on to the next one.
void CSprite::UnlinkLive()
{
    if (myPrevLive)
        myPrevLive->myNextLive = myNextLive;
    else if (gFirstLive == this)
        gFirstLive = myNextLive;
    if (myNextLive) myNextLive->myPrevLive = myPrevLive;
    myPrevLive = nullptr;
    myNextLive = nullptr;
    --gLiveCount;
}

// Clears the pointers without calling the layer, so it can be used for a layer that is going away.
void CSprite::ForgetLayer(const CSpriteLayer* layer)
{
    if (!layer) return;
    if (myParent == layer) myParent = nullptr;
    if (myHiddenParent == layer) myHiddenParent = nullptr;
}

// Visits every live sprite, because one that names the layer need not be in that layer's own
// lists.
void CSprite::ForgetLayerEverywhere(const CSpriteLayer* layer)
{
    if (!layer) return;
    for (CSprite* s = gFirstLive; s; s = s->myNextLive) s->ForgetLayer(layer);
}

int CSprite::GetLiveCount() { return gLiveCount; }

// The one place that decides whether a surface may be freed: not null, owned by this sprite, and
// neither the screen nor the null pixel.
bool CSprite::MayRelease(const IPixel* surface) const
{
    return surface && myOwnsImage && surface != ScreenSurface && surface != GetNullPixel();
}

void CSprite::ReleaseSurface(IPixel* surface) const
{
    if (MayRelease(surface)) Gfx::FreeImage(surface);
}

int CSprite::GetSpriteType() const { return SPRITE_TYPE_BASE; }

bool CSprite::IsEmpty() const { return myImage == nullptr; }

void CSprite::AddListener(ISpriteListener* listener) { myListeners.push_back(listener); }

void CSprite::RemoveListener(ISpriteListener* listener)
{
    // The last entry fills the gap and the index stays, so that the moved entry is checked too.
    // Listeners added twice go completely, and the order of the others may change.
    for (std::size_t i = 0; i < myListeners.size();) {
        if (myListeners[i] == listener) {
            myListeners[i] = myListeners.back();
            myListeners.pop_back();
        } else {
            ++i;
        }
    }
}

// In the XML, ScrollRect is the clip rectangle on screen (myClipRect), while ClipRect is the part
// of the image that is shown. Reading follows a fixed order, since later steps build on the
// rectangle set by earlier ones.
void CSprite::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        context.AddAttribute("type", CAnyContainer(SpriteTypeToName(GetSpriteType())));
        if (myImage) {
            // The master's name is taken first, as the image may be a resized, turned or faded
            // copy.
            std::string file = myMasterImage ? myMasterImage->GetFileName() : myImage->GetFileName();
            XmlWriteChild(context, file, "ImageFilename");
        }
        if (myClipRect) XmlWriteChild(context, *myClipRect, "ScrollRect");
        if (myCenter) XmlWriteChild(context, CVector2<float>(myCenter->centerX, myCenter->centerY), "CenterPoint");
        XmlWriteChild(context, myRect, "ImageRect");
        if (myImage) {
            const CRect<int> source = myImage->GetRect();
            // Left out when the image part is as large as the sprite's rectangle.
            if (source.w != myRect.w || source.h != myRect.h) XmlWriteChild(context, source, "ClipRect");
        }
        int layer = myLayer;
        XmlWriteChild(context, layer, "Z");
        int alpha = myAlpha;
        XmlWriteChild(context, alpha, "Alpha");
        return;
    }
    if (!context.IsReading()) return;

    std::string file;
    XmlReadChild(context, file, "ImageFilename");
    // The surfaces replaced are ours; the rectangle stays as it is.
    if (myMasterImage != myImage) ReleaseSurface(myMasterImage);
    // When both pointers named one surface, the check before has skipped the master, so it is
    // released once, here.
    ReleaseSurface(myImage);
    myImage = Gfx::LoadImage(file, GetDefaultSpriteColor());
    myMasterImage = myImage;

    bool backgroundUsage = false;
    XmlReadChild(context, backgroundUsage, "BackgroundUsage");

    CRect<int> scroll;
    XmlReadChild(context, scroll, "ScrollRect");
    // A size of 0 by 0 counts as no clip rectangle.
    if (scroll.w != 0 || scroll.h != 0) {
        if (!myClipRect) myClipRect = new CRect<int>();
        *myClipRect = scroll;
    }

    CVector2<float> center(0.0f, 0.0f);
    // Looked up here but applied last, because SetCenterPoint copies the rectangle's position into
    // the anchor and ImageRect has not been read yet.
    const CXmlNode* centerNode = context.NextChild("CenterPoint");
    if (centerNode) XmlNodeToValue(centerNode, center);

    XmlReadChild(context, myRect, "ImageRect");

    // Has to follow ImageRect: a changed image part puts its own width and height into myRect and
    // leaves the position.
    if (const CXmlNode* clipNode = context.NextChild("ClipRect")) {
        CRect<int> clip;
        XmlNodeToValue(clipNode, clip);
        SetImageRect(clip);
    }

    // Goes straight into the field, without the sorting and the notices to the parent that
    // SetLayer gives.
    XmlReadChild(context, myLayer, "Z");

    // Read as an int so that a number such as 300 can be clamped to 255 before it is narrowed.
    int alpha = myAlpha;
    XmlReadChild(context, alpha, "Alpha");
    SetAlpha(std::max(0, std::min(255, alpha)));

    if (centerNode) {
        SetCenterPoint(static_cast<int>(center.x), static_cast<int>(center.y));
        // The int version of SetCenterPoint set up the anchor and the angle but dropped the
        // fraction. A centre of 7.5 went in as 7 and is put back here.
        myCenter->centerX = center.x;
        myCenter->centerY = center.y;
    }
}

std::string CSprite::GetName() const { return myName; }
void CSprite::SetName(const std::string& name) { myName = name; }

// SetX and SetY go through MoveTo, so a class that overrides it also decides what they do.
void CSprite::SetX(int x) { MoveTo(x, myRect.y); }
void CSprite::SetY(int y) { MoveTo(myRect.x, y); }

void CSprite::SetLayer(int layer)
{
    if (layer == myLayer) return;
    // The larger of the old and new numbers: going from 20 to 5 or from 5 to 20 gives 20 both
    // times. The parent hears it before and after the change.
    const int greater = std::max(myLayer, layer);
    if (!myParent) {
        myLayer = layer;
        return;
    }
    SetDirty();
    myParent->OnChildLayerChanged(greater);
    myLayer = layer;
    // The parent may have gone while being told (a layer deleting itself).
    if (myParent) myParent->SortChildren();
    if (myParent) myParent->OnChildLayerChanged(greater);
}

// Changes the rectangle alone and does not resize the image. The parent is told first, while the
// old rectangle still stands.
void CSprite::SetRect(const CRect<int>& rect)
{
    if (rect == myRect) return;
    SetDirty();
    myRect = rect;
}

int CSprite::GetX() const { return myRect.x; }
int CSprite::GetY() const { return myRect.y; }
int CSprite::GetLayer() const { return myLayer; }
CRect<int> CSprite::GetRect() const { return myRect; }

// The sprite takes the width and height of the new image part but keeps its position.
void CSprite::SetImageRect(const CRect<int>& rect)
{
    if (!myImage) return;
    if (rect == myImage->GetRect()) return;
    SetDirty();
    myImage->SetRect(rect);
    myRect.w = myImage->GetWidth();
    myRect.h = myImage->GetHeight();
}

CRect<int> CSprite::GetImageRect() const { return myImage ? myImage->GetRect() : CRect<int>(); }

// No clip rectangle means no clipping, whereas an empty one leaves nothing to draw.
void CSprite::SetClipRect(const CRect<int>& rect)
{
    if (!myClipRect) myClipRect = new CRect<int>();
    if (*myClipRect == rect) return;
    SetDirty();
    *myClipRect = rect;
}

CRect<int> CSprite::GetClipRect() const { return myClipRect ? *myClipRect : CRect<int>(); }

void CSprite::ComputePlacement(const CRect<int>& rect, CSprite* target, bool withClip,
                               CRect<int>& destination, CRect<int>& source) const
{
    const CRect<int> t = target ? target->GetRect() : CRect<int>();
    // The destination is relative to the target and the source starts at 0: a rectangle at (30,
    // 40) on a target at (10, 10) goes to (20, 30).
    destination = CRect<int>(rect.x - t.x, rect.y - t.y, rect.w, rect.h);
    source = CRect<int>(0, 0, rect.w, rect.h);
    if (!withClip || !myClipRect) return;
    if (!Overlaps(rect, *myClipRect)) {
        // A zero size makes Blit skip the sprite.
        destination.w = 0;
        destination.h = 0;
        source = CRect<int>(0, 0, 0, 0);
        return;
    }
    CutToClip(*myClipRect, destination, source);
}

bool CSprite::Blit(CSprite* target, const CRect<int>& source, const CRect<int>& destination)
{
    IPixel* targetImage = GetTargetSurface(target);
    if (!myImage || !targetImage) return false;
    // Nothing left after clipping: no blit at all.
    if (destination.w <= 0 || destination.h <= 0) return false;
    // The centre is handed over as an absolute position, not relative to the rectangle.
    if (myCenter) return myImage->BlitTo(targetImage, source, destination, GetCenterPosition());
    return myImage->BlitTo(targetImage, source, destination);
}

bool CSprite::Draw(CSprite* target)
{
    if (IsEmpty() || !target) return false;
    SetDrawAlpha(myAlpha);
    CRect<int> destination;
    CRect<int> source;
    ComputePlacement(myRect, target, true, destination, source);
    const bool result = Blit(target, source, destination);
    SetDrawAlpha(255);
    return result;
}

// Draws the part of the sprite that lies within the area. With the sprite at x 40, 20 wide, and an
// area from 50 on, the part starts at 50, is 10 wide and is taken from 10 pixels into the image.
bool CSprite::Draw(CSprite* target, const CRect<int>& area)
{
    if (IsEmpty() || !target) return false;
    SetDrawAlpha(myAlpha);

    // Stays empty when area and sprite do not meet, and Blit then draws nothing.
    CRect<int> a;
    if (Overlaps(area, myRect)) {
        a.x = std::max(area.x, myRect.x);
        a.y = std::max(area.y, myRect.y);
        a.w = std::min(area.x + area.w, myRect.x + myRect.w) - a.x;
        a.h = std::min(area.y + area.h, myRect.y + myRect.h) - a.y;
    }

    CRect<int> destination;
    CRect<int> source;
    // Placed without clipping, because the sizes are overwritten with those of the common part
    // below. The clip is cut afterwards.
    ComputePlacement(myRect, target, false, destination, source);
    destination.x += a.x - myRect.x;
    source.x += a.x - myRect.x;
    destination.y += a.y - myRect.y;
    source.y += a.y - myRect.y;
    destination.w = source.w = a.w;
    destination.h = source.h = a.h;
    if (myClipRect) CutToClip(*myClipRect, destination, source);

    const bool result = Blit(target, source, destination);
    SetDrawAlpha(255);
    return result;
}

bool CSprite::RestoreBackground(CSprite* target)
{
    if (IsEmpty() || !myBackground || !target) return false;
    IPixel* targetImage = GetTargetSurface(target);
    if (!targetImage) return false;
    CRect<int> destination;
    CRect<int> source;
    // Uses the rectangle that was saved, not the current one, since the sprite may have moved
    // since then.
    ComputePlacement(myLastDrawnRect, target, true, destination, source);
    return myBackground->BlitTo(targetImage, source, destination);
}

bool CSprite::SaveBackground(CSprite* target)
{
    if (!target || IsEmpty() || !myKeepBackground) return false;
    // Kept even when the sprite lies off the target, as GetDirtyState compares the current
    // rectangle with it.
    myLastDrawnRect = myRect;
    if (!Overlaps(myRect, target->GetRect())) return false;
    CRect<int> destination;
    CRect<int> source;
    ComputePlacement(myLastDrawnRect, target, true, destination, source);
    const CRect<int>& last = myLastDrawnRect;
    // The buffer is used again while it is large enough and at most 20 pixels too large each way.
    // For 100 by 50 that allows up to 120 by 70, so small changes of size do not allocate each
    // time.
    if (!myBackground || myBackground->GetWidth() < last.w || myBackground->GetHeight() < last.h ||
        myBackground->GetWidth() > last.w + 20 || myBackground->GetHeight() > last.h + 20) {
        if (myBackground) Gfx::FreeImage(myBackground);
        myBackground = Gfx::NewBuffer(last.w, last.h, GetDefaultSpriteColor());
    }
    IPixel* targetImage = GetTargetSurface(target);
    if (!targetImage || !myBackground) return false;
    // The two rectangles swap roles here, since the pixels go from the target into the buffer.
    return targetImage->BlitTo(myBackground, destination, source);
}

bool CSprite::Erase(CSprite* target)
{
    // State 2 means erased and waiting to be drawn, 0 means drawn. A second Erase before the next
    // Redraw therefore does nothing.
    if (myEraseState == 2) return true;
    if (IsEmpty()) return false;
    myEraseState = 2;
    return RestoreBackground(target);
}

bool CSprite::Redraw(CSprite* target)
{
    if (!target || IsEmpty() || myEraseState == 0) return false;
    // The background must be saved before drawing, or the buffer would hold the sprite itself.
    // Clearing myDirty afterwards lets the next change reach the parent again.
    SaveBackground(target);
    Draw(target);
    myEraseState = 0;
    myDirty = false;
    return true;
}

void CSprite::SetVisible(bool visible)
{
    if (visible) {
        SetDirty();
        if (myHiddenParent) {
            CSpriteLayer* layer = myHiddenParent;
            myHiddenParent = nullptr;
            layer->ShowChild(this);
            myParent = layer;
            // The first call did nothing, because a hidden sprite has no parent to tell. Now it
            // has one.
            SetDirty();
        }
        return;
    }
    if (!myParent) return;
    SetDirty();
    CSpriteLayer* layer = myParent;
    // The layer is called while myParent still names it, and then the pointer moves to
    // myHiddenParent so that showing the sprite finds its way back.
    layer->HideChild(this);
    myHiddenParent = layer;
    myParent = nullptr;
}

void CSprite::SetSize(int w, int h)
{
    if (IsEmpty()) return;
    // The size shown is the image's times the scale: a sprite shrunk and then
    // given its image's size again must take the scale back to 1.
    if (w == static_cast<int>(std::lround(myRect.w * myScaleX)) &&
        h == static_cast<int>(std::lround(myRect.h * myScaleY)))
        return;
    // A negative size (a typo in a sprite file) would mirror the image.
    if (w < 0 || h < 0) {
        CLog::GetSingletonPtr()->Warning() << "CSprite::SetSize() - negative size refused: " << w << " x " << h
                                           << " for " << myName << std::endl;
        return;
    }
    SetDirty();
    if (myMasterImage) {
        // The old copy is released and the new one made from the master, so resizing twice does
        // not work on an already resized picture. If Resize gives nothing, the master itself is
        // shown.
        if (myImage != myMasterImage) ReleaseSurface(myImage);
        myImage = myMasterImage->Resize(w, h);
        if (!myImage) myImage = myMasterImage;
    }
    if (myKeepBackground) {
        if (myBackground) Gfx::FreeImage(myBackground);
        myBackground = Gfx::NewBuffer(myImage->GetWidth(), myImage->GetHeight(), GetDefaultSpriteColor());
    }
    const int width = myImage->GetWidth();
    const int height = myImage->GetHeight();
    // myRect holds the image's own size and the scale holds the rest: asked for 50 with an image
    // that reports 100, the scale is 0.5. A zero width or height leaves the old scale and avoids
    // dividing by zero.
    if (width > 0) myScaleX = static_cast<float>(w) / static_cast<float>(width);
    if (height > 0) myScaleY = static_cast<float>(h) / static_cast<float>(height);
    myRect.w = width;
    myRect.h = height;
}

void CSprite::SetScale(float sx, float sy)
{
    if (!myImage) return;
    const int tw = myImage->GetTextureWidth();
    const int th = myImage->GetTextureHeight();
    // Taken before the resize and set again after it, so that the sprite grows or shrinks about
    // its centre.
    const CVector2<float> centre = GetCenterPosition();
    // The texture size times the factor, cut to whole pixels: 15 by 0.5 asks for 7.
    SetSize(static_cast<int>(static_cast<float>(tw) * sx), static_cast<int>(static_cast<float>(th) * sy));
    SetCenterPosition(centre);
}

// The angle is absolute, not added to the last one, as the picture is turned from the master each
// time. The rectangle is left alone.
void CSprite::SetRotation(float degrees)
{
    if (IsEmpty()) return;
    if (std::fabs(myRotation - degrees) <= 0.00001f) return;
    SetDirty();
    if (myMasterImage) {
        if (myImage != myMasterImage) ReleaseSurface(myImage);
        myImage = myMasterImage->Rotate(degrees);
        if (!myImage) myImage = myMasterImage;
    }
    if (myKeepBackground) {
        if (myBackground) Gfx::FreeImage(myBackground);
        myBackground = Gfx::NewBuffer(myImage->GetWidth(), myImage->GetHeight(), GetDefaultSpriteColor());
    }
    myRotation = degrees;
}

// Turns the sprite about its centre point, which stays where it is on screen, while the rectangle
// moves around it. Without a centre point the middle is used, rounded to a whole pixel: 8 for a
// width of 15.
void CSprite::SetAngle(float radians)
{
    if (IsEmpty()) return;
    if (!myCenter)
        SetCenterPoint(static_cast<int>(myRect.w * 0.5f + 0.5f), static_cast<int>(myRect.h * 0.5f + 0.5f));
    if (std::fabs(myCenter->angle - radians) <= 0.000075f) return;

    SetDirty();
    float cx = myCenter->centerX + static_cast<float>(myRect.x);
    float cy = myCenter->centerY + static_cast<float>(myRect.y);
    const float halfW = myRect.w * 0.5f;
    const float halfH = myRect.h * 0.5f;
    // The middle of the picture, taken from the anchor, which is the position before rounding.
    // Using myRect would let rounding errors pile up over many small turns.
    const float qx = myCenter->anchorX + halfW;
    const float qy = myCenter->anchorY + halfH;
    const float turn = radians - myCenter->angle;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    // Turns the middle about the centre. For a 20 by 10 sprite at (100, 100) with centre point (0,
    // 5) and a quarter turn, the middle goes from (110, 105) to (100, 115) and the corner to (90,
    // 110).
    const float rx = cx + c * (qx - cx) - s * (qy - cy);
    const float ry = cy + c * (qy - cy) + s * (qx - cx);

    SetRotation(360.0f - radians * kDegreesPerRadian);
    myCenter->angle = radians;

    myCenter->anchorX = rx - halfW;
    myCenter->anchorY = ry - halfH;
    MoveTo(ToPixel(myCenter->anchorX + 0.5f), ToPixel(myCenter->anchorY + 0.5f));
    // Related to the new position so that the centre stays put on screen: in the example it
    // becomes (10, -5), still (100, 105) in all.
    myCenter->centerX = cx - static_cast<float>(myRect.x);
    myCenter->centerY = cy - static_cast<float>(myRect.y);
}

// An empty sprite keeps its old alpha. Otherwise the shown image is made anew from the master, so
// fading does not build on an earlier fade.
void CSprite::SetAlpha(int alpha)
{
    alpha = std::max(0, std::min(255, alpha));
    if (IsEmpty()) return;
    if (alpha == myAlpha) return;
    SetDirty();
    myAlpha = static_cast<unsigned char>(alpha);
    if (myMasterImage) {
        if (myImage != myMasterImage) ReleaseSurface(myImage);
        myImage = myMasterImage->SetAlpha(alpha);
        if (!myImage) myImage = myMasterImage;
    }
}

unsigned char CSprite::GetAlpha() const { return myAlpha; }

std::vector<float> CSprite::GetColorValues() const
{
    if (!myImage) return std::vector<float>();
    return myImage->GetColorValues();
}

void CSprite::SetColorValues(const std::vector<float>& values)
{
    if (!myImage) return;
    SetDirty();
    myImage->SetColorValues(values);
}

// Leaves the anchor alone, so SetAngle and SetCenterPosition adjust it themselves around this
// call.
void CSprite::MoveTo(int x, int y)
{
    if (x == myRect.x && y == myRect.y) return;
    SetDirty();
    myRect.x = x;
    myRect.y = y;
}

void CSprite::SetCenterPosition(const CVector2<float>& point)
{
    if (!myCenter) {
        MoveTo(ToPixel(point.x - (myRect.w * 0.5f + 0.5f)), ToPixel(point.y - (myRect.h * 0.5f + 0.5f)));
        return;
    }
    const int nx = ToPixel(point.x - myCenter->centerX + 0.5f);
    const int ny = ToPixel(point.y - myCenter->centerY + 0.5f);
    // The anchor moves by the same whole pixels as the rectangle and so keeps its fraction: from
    // 90 to 93, an anchor of 90.25 becomes 93.25.
    myCenter->anchorX += static_cast<float>(nx - myRect.x);
    myCenter->anchorY += static_cast<float>(ny - myRect.y);
    MoveTo(nx, ny);
}

void CSprite::SetCenterPosition(int x, int y)
{
    SetCenterPosition(CVector2<float>(static_cast<float>(x), static_cast<float>(y)));
}

// The point counts from the rectangle's corner, and setting it moves nothing. The anchor restarts
// at the whole pixel position.
void CSprite::SetCenterPoint(float cx, float cy)
{
    if (!myCenter) myCenter = new CSpriteCenter();
    myCenter->centerX = cx;
    myCenter->centerY = cy;
    myCenter->anchorX = static_cast<float>(myRect.x);
    myCenter->anchorY = static_cast<float>(myRect.y);
    // Undoes the conversion in SetAngle: a rotation of 270 degrees gives 90 / 57.29578, about
    // 1.571. An unturned sprite starts at a full turn, about 6.283, not at 0.
    myCenter->angle = (360.0f - myRotation) / kDegreesPerRadian;
}

void CSprite::SetCenterPoint(int cx, int cy) { SetCenterPoint(static_cast<float>(cx), static_cast<float>(cy)); }

// Null until a centre point is set. The sprite owns the object and deletes it in its destructor.
CSpriteCenter* CSprite::GetCenterPoint() { return myCenter; }

void CSprite::PlayAnimation(const std::string& name) { (void)name; }
void CSprite::SetText(const std::string& text) { (void)text; }
std::string CSprite::GetText() const { return std::string(); }

void CSprite::SetUseCamera(bool useCamera)
{
    if (useCamera != myUseCamera) SetDirty();
    myUseCamera = useCamera;
    // Set on the present image even when the flag is unchanged, so a repeated call passes it to an
    // image that was swapped in meanwhile.
    if (myImage) myImage->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(useCamera));
}

bool CSprite::GetUseCamera() const { return myUseCamera; }

void CSprite::Update() {}

void CSprite::SetParent(CSpriteLayer* layer)
{
    // A layer inside itself would draw and notify itself without end, and
    // would be left naming itself once deleted.
    for (CSprite* up = layer; up; up = up->myParent) {
        // Checked before anything changes, so a refused sprite stays in the layer it was in.
        if (up == this) {
            CLog::GetSingletonPtr()->Error()
                << "CSprite::SetParent() - a layer cannot be placed inside itself: " << myName << std::endl;
            return;
        }
    }
    // Entering a layer ends any stay in the hidden list of another.
    if (layer && myHiddenParent) {
        // Done only when entering a layer. SetParent(nullptr) on a hidden sprite keeps the hidden
        // entry, and SetVisible(true) can still bring it back.
        CSpriteLayer* hidden = myHiddenParent;
        myHiddenParent = nullptr;
        hidden->DetachChild(this);
    }
    // Leaving for no layer still takes the sprite off the old list, which
    // would otherwise keep naming it after its destruction.
    if (myParent) {
        CSpriteLayer* old = myParent;
        myParent = nullptr;
        old->RemoveChild(this);
    }
    myParent = layer;
    // Marks the sprite as not drawn, since Redraw skips one in state 0.
    myEraseState = 2;
    if (layer) layer->AddChild(this);
}

void CSprite::SetKeepBackground(bool keep) { myKeepBackground = keep; }

void CSprite::SetDirty()
{
    // The parent is told once, and further changes stay quiet until Redraw clears the flag.
    // Without a parent the flag stays unset, so the first change after joining a layer is still
    // reported.
    if (myParent && !myDirty) {
        myParent->OnChildDirty(this);
        myDirty = true;
    }
}

void CSprite::SetImage(IPixel* image)
{
    if (image == myImage) return;
    SetDirty();
    // Going back to the master drops the derived copy alone, and the rectangle keeps its size.
    if (image && image == myMasterImage) {
        ReleaseSurface(myImage);
        myImage = image;
        return;
    }
    // The screen surface is not released, and neither is a master held beside it.
    const bool onScreen = myImage && myImage == ScreenSurface;
    if (!onScreen) {
        if (myMasterImage != myImage) ReleaseSurface(myMasterImage);
        ReleaseSurface(myImage);
    }
    if (myKeepBackground) {
        if (myBackground) Gfx::FreeImage(myBackground);
        myBackground = nullptr;
        // On the screen surface itself no background is kept from now on. For another image a
        // buffer of its size replaces the old one.
        if (image && image == ScreenSurface) {
            myKeepBackground = false;
        } else if (image) {
            myBackground = Gfx::NewBuffer(image->GetWidth(), image->GetHeight(), GetDefaultSpriteColor());
        }
    }
    myImage = image;
    myMasterImage = image;
    myRect.w = image ? image->GetWidth() : 0;
    myRect.h = image ? image->GetHeight() : 0;
}

// 0 means unchanged, 1 changed within the rectangle last drawn, and 2 that the rectangle differs
// too, so the old place needs attention as well.
int CSprite::GetDirtyState() const
{
    if (!myDirty) return 0;
    return myLastDrawnRect == myRect ? 1 : 2;
}

CRect<int> CSprite::GetRect(int kind) const { return kind == 1 ? myLastDrawnRect : myRect; }

IPixel* CSprite::GetTargetSurface(CSprite* target) const { return target ? target->myImage : nullptr; }

void CSprite::SetDrawAlpha(int alpha) { (void)alpha; }

// An absolute position. Without a centre point it is the exact middle, so a sprite at x 10 and 15
// wide gives 17.5.
CVector2<float> CSprite::GetCenterPosition() const
{
    CVector2<float> centre = myCenter ? CVector2<float>(myCenter->centerX, myCenter->centerY)
                                      : CVector2<float>(myRect.w * 0.5f, myRect.h * 0.5f);
    return centre + CVector2<float>(static_cast<float>(myRect.x), static_cast<float>(myRect.y));
}

float CSprite::GetAngle() const
{
    if (myCenter) return myCenter->angle;
    if (myRotation == 0.0f) return 0.0f;
    // The same conversion as in SetCenterPoint: a rotation of 270 gives a quarter turn. Zero is
    // handled above, as it would come out as a full turn here.
    return (360.0f - myRotation) * static_cast<float>(3.14159265358979323846 / 180.0);
}

} // namespace kest
