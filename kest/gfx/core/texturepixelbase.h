// CTexturePixelBase<TTexture, THelper>: what the renderers' texture surfaces
// share, whatever their device. A surface is a source rectangle of one
// backend texture (TTexture: width, height, fileName, changesTold and an
// owned drawing helper THelper with pixels and a dirty rectangle) drawn with
// its own scale, angle, tint, alpha and camera flag. The base keeps that
// state, answers the calls that only read or set it, clears and stamps into
// the drawing helper, and sends a blit to the backend's screen or texture
// copy. A backend adds what its device does differently: emptiness, texel
// access, the screen quad and the texture copy. Log lines name the
// backend's class.
//
// The texture pointer is the backend's to release; main thread only.
#ifndef KEST_GFX_CORE_TEXTUREPIXELBASE_H
#define KEST_GFX_CORE_TEXTUREPIXELBASE_H

#include "kest/gfx/core/brushblitting.h"
#include "kest/gfx/core/camera.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/core/surfacetools.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/containers/staticarray.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace kest {

template <typename TTexture, typename THelper>
class CTexturePixelBase : public IPixel
{
public:
    using IPixel::BlitTo;

    int GetWidth() const override { return myRect.w; }
    int GetHeight() const override { return myRect.h; }

    Color GetPixel(int, int) override
    {
        Err() << myClassName << "::GetPixel() : not implemented!" << std::endl;
        return Color(0, 0, 0, 0);
    }
    // Relative to the source rectangle, clipped to it and to the texture: in
    // the drawing helper when there is one, else in the texels.
    void Clean(const CRect<int>& rect) override
    {
        if (IsEmpty()) return;
        CRect<int> area = IntersectRects(CRect<int>(rect.x + myRect.x, rect.y + myRect.y, rect.w, rect.h), myRect);
        // The source rectangle is not clipped to the texture; the area must be.
        area = IntersectRects(area, myFullRect);
        if (area.w <= 0 || area.h <= 0) return;
        if (THelper* helper = myTexture->helper) {
            if (!helper->pixels.IsValid()) return;
            for (int y = area.y; y < area.y + area.h; ++y)
                std::memset(&helper->pixels.At(area.x, y), 0, static_cast<std::size_t>(area.w) * 4u);
            helper->AddDirtyRect(area);
            return;
        }
        CleanTexels(area);
    }

    IPixel* Resize(int w, int h) override
    {
        myScaleX = myFullRect.w ? static_cast<float>(w) / static_cast<float>(myFullRect.w) : 1.0f;
        myScaleY = myFullRect.h ? static_cast<float>(h) / static_cast<float>(myFullRect.h) : 1.0f;
        return this;
    }
    void SetScale(float sx, float sy) override
    {
        myScaleX = sx;
        myScaleY = sy;
    }
    CVector2<float> GetScale() const override { return CVector2<float>(myScaleX, myScaleY); }
    IPixel* Rotate(float degrees) override
    {
        myAngle = (360.0f - degrees) * DegreesToRadians;
        return this;
    }
    IPixel* SetAlpha(int alpha) override
    {
        myColorValues[3] = static_cast<float>(alpha & 0xff) / 255.0f;
        return this;
    }
    IPixel* Clone() override
    {
        Err() << myClassName << "::Clone() : not implemented!" << std::endl;
        return this;
    }

    void SetPixelData(const CPixelBuffer* buffer) override
    {
        if (!myTexture || !myTexture->helper || !buffer || !buffer->IsValid()) return;
        CPixelBuffer& pixels = myTexture->helper->pixels;
        if (!pixels.IsValid()) return;
        myTexture->helper->AddDirtyRect(0, 0, myTexture->width, myTexture->height);
        const int w = std::min(buffer->width, pixels.width);
        const int h = std::min(buffer->height, pixels.height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.At(x, y) = buffer->At(x, y);
    }

    // To the backend's screen (a quad) or into another of its textures.
    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) override
    {
        if (IsEmpty()) return false;
        if (!target || target->IsNull()) {
            Err() << myClassName << "::BlitTo() - failed because we tried to blit to a null surface." << std::endl;
            return false;
        }
        CTexturePixelBase* own = dynamic_cast<CTexturePixelBase*>(target);
        if (!own) {
            Err() << myClassName << "::BlitTo() - failed because the target is not " << mySurfaceKind << " surface."
                  << std::endl;
            return false;
        }
        if (own->IsScreen()) return DrawToScreen(own, source, destination);
        return CopyToTexture(own, source, destination);
    }
    bool BlitTo(IPixel* target) override
    {
        const CRect<int> whole(0, 0, myRect.w, myRect.h);
        return BlitTo(target, whole, whole);
    }

    IBrushBlittingInterface* GetBrushBlittingInterface() override
    {
        static CBrushStamper stamper;
        return &stamper;
    }

    void SetRect(const CRect<int>& rect) override { myRect = rect; }
    CRect<int> GetRect() const override { return myRect; }
    bool IsSubRect() const override { return myRect != myFullRect; }
    int GetTextureWidth() const override { return myFullRect.w; }
    int GetTextureHeight() const override { return myFullRect.h; }
    int GetX() const override { return myRect.x; }
    int GetY() const override { return myRect.y; }

    void SetAttribute(unsigned int id, const CAnyContainer& value) override
    {
        switch (id) {
        case PIXEL_ATTRIBUTE_USE_CAMERA:
            myUseCamera = CAnyContainerCast<bool>(value);
            break;
        case PIXEL_ATTRIBUTE_TINT: {
            const CColor<unsigned char> tint = CAnyContainerCast<CColor<unsigned char> >(value);
            myColorValues[0] = static_cast<float>(tint.r / 255.0);
            myColorValues[1] = static_cast<float>(tint.g / 255.0);
            myColorValues[2] = static_cast<float>(tint.b / 255.0);
            break;
        }
        case PIXEL_ATTRIBUTE_CHANGES_TOLD:
            if (myTexture) myTexture->changesTold = CAnyContainerCast<bool>(value);
            break;
        case PIXEL_ATTRIBUTE_PAIR_FIRST:
        case PIXEL_ATTRIBUTE_PAIR_SECOND:
            if (!myAttributePair) myAttributePair = new int[2]();
            myAttributePair[id - PIXEL_ATTRIBUTE_PAIR_FIRST] = CAnyContainerCast<int>(value);
            break;
        default:
            break;
        }
    }
    bool SaveTo(const std::string& fileName) override
    {
        if (fileName.size() < 3 || fileName.compare(fileName.size() - 3, 3, "png") != 0) return false;
        return SavePixelDataAsPng(GetPixelData(), fileName, myClassName);
    }
    std::string GetFileName() const override { return myTexture ? myTexture->fileName : myName; }
    std::vector<float> GetColorValues() const override
    {
        std::vector<float> values(4);
        for (int i = 0; i < 4; ++i) values[static_cast<std::size_t>(i)] = myColorValues[i];
        return values;
    }
    void SetColorValues(const std::vector<float>& values) override
    {
        if (values.size() != static_cast<std::size_t>(myColorValues.GetSize())) return;
        for (int i = 0; i < 4; ++i) myColorValues[i] = values[static_cast<std::size_t>(i)];
    }

    virtual bool IsScreen() const { return false; }
    // Offset by the source rectangle's position; width and height clipped to
    // its right and bottom edges (never below 0).
    virtual CRect<int> ToTextureRect(const CRect<int>& rect) const { return SourceToTextureRect(rect, myRect); }

    TTexture* GetTexture() const { return myTexture; }
    float GetAngle() const { return myAngle; }
    bool GetUseCamera() const { return myUseCamera; }

protected:
    // The class name leads the log lines; the kind ("an OpenGL") says what a
    // foreign target is not. Both are literals. Takes over the texture.
    CTexturePixelBase(const char* className, const char* surfaceKind, TTexture* texture = nullptr,
                      const std::string& name = std::string())
        : myTexture(texture), myName(name), myAngle(0), myScaleX(1.0f), myScaleY(1.0f), myUseCamera(true),
          myAttributePair(nullptr), myClassName(className), mySurfaceKind(surfaceKind)
    {
        for (int i = 0; i < 4; ++i) myColorValues[i] = 1.0f;
        if (texture) {
            myRect = CRect<int>(0, 0, texture->width, texture->height);
            myFullRect = myRect;
        }
    }
    ~CTexturePixelBase() override { delete[] myAttributePair; }

    // The corners of the destination quad on the screen: scaled, through the
    // camera when the surface uses it, turned about the quad's middle.
    struct CScreenQuad
    {
        CVector2<float> topLeft;
        CVector2<float> topRight;
        CVector2<float> bottomLeft;
        CVector2<float> bottomRight;
    };
    CScreenQuad PlaceOnScreen(const CRect<int>& destination) const
    {
        CRect<float> quad(static_cast<float>(destination.x), static_cast<float>(destination.y),
                          static_cast<float>(destination.w) * myScaleX, static_cast<float>(destination.h) * myScaleY);
        float angle = myAngle;
        if (myUseCamera) {
            const CRect<float> world = quad;
            GetCamera()->Transform(quad, angle, world, myAngle);
        }
        CScreenQuad corners{CVector2<float>(quad.x, quad.y), CVector2<float>(quad.x + quad.w, quad.y),
                            CVector2<float>(quad.x, quad.y + quad.h), CVector2<float>(quad.x + quad.w, quad.y + quad.h)};
        if (angle != 0.0f) {
            const CVector2<float> centre(quad.x + quad.w * 0.5f, quad.y + quad.h * 0.5f);
            corners.topLeft.RotateAround(centre, angle);
            corners.topRight.RotateAround(centre, angle);
            corners.bottomLeft.RotateAround(centre, angle);
            corners.bottomRight.RotateAround(centre, angle);
        }
        return corners;
    }

    // The source's texels as drawn: the texture's size (at least 1) and the
    // area's edges, its right and bottom cut at the texture's.
    struct CTexelArea
    {
        float textureW;
        float textureH;
        float left;
        float top;
        float right;
        float bottom;
    };
    CTexelArea TexelsOf(const CRect<int>& source) const
    {
        const CRect<int> t = ToTextureRect(source);
        return CTexelArea{static_cast<float>(myTexture->width > 0 ? myTexture->width : 1),
                          static_cast<float>(myTexture->height > 0 ? myTexture->height : 1),
                          static_cast<float>(t.x), static_cast<float>(t.y),
                          static_cast<float>(std::min(t.x + t.w, myTexture->width)),
                          static_cast<float>(std::min(t.y + t.h, myTexture->height))};
    }

    // The backend's own work. The area lies inside the texture; the target is
    // a surface of the same backend, its screen where IsScreen says so.
    virtual void CleanTexels(const CRect<int>& area) = 0;
    virtual bool DrawToScreen(CTexturePixelBase* screen, const CRect<int>& source, const CRect<int>& destination) = 0;
    virtual bool CopyToTexture(CTexturePixelBase* target, const CRect<int>& source,
                               const CRect<int>& destination) = 0;
    // The texture's helper, made when missing; null when it cannot be.
    virtual THelper* MakeDrawingHelper() = 0;

    CLog& Err() const { return CLog::GetSingletonPtr()->Error(); }

    TTexture* myTexture;
    CRect<int> myRect;
    CRect<int> myFullRect;
    std::string myName;
    float myAngle;
    float myScaleX;
    float myScaleY;
    bool myUseCamera;
    CStaticArray<float, 4> myColorValues;
    int* myAttributePair;

private:
    static constexpr float DegreesToRadians = 0.017453292f;

    // Stamps brush masks into the drawing helper of a texture surface.
    class CBrushStamper : public IBrushBlittingInterface
    {
    public:
        void Blit(IPixel* target, const CAlphaMap* mask, int x, int y, const CColor<unsigned char>& color,
                  IColorMixer* mixer, int maxAlpha) override
        {
            if (!target || target->IsNull() || !mask || !mixer) return;
            CTexturePixelBase* surface = dynamic_cast<CTexturePixelBase*>(target);
            // The screen has no texture to stamp into.
            if (!surface || !surface->GetTexture() || surface->IsEmpty()) return;
            const CStampArea area = PlaceAlphaMap(*mask, x, y, surface->GetWidth(), surface->GetHeight());
            THelper* helper = surface->MakeDrawingHelper();
            if (!helper || !helper->pixels.IsValid()) return;
            StampAlphaMap(helper->pixels, *mask, area, HelperPixelColor(color), *mixer, maxAlpha);
            helper->AddDirtyRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
        }
    };

    const char* myClassName;
    const char* mySurfaceKind;

    CTexturePixelBase(const CTexturePixelBase&) = delete;
    CTexturePixelBase& operator=(const CTexturePixelBase&) = delete;
};

} // namespace kest

#endif
