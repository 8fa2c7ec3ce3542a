// Pixel surfaces: everything the engine draws is an IPixel. A surface is a
// texture surface (a source rectangle of a renderer texture, drawn as a quad
// with its own scale, angle, alpha, tint and camera flag), a screen surface
// (the back buffer, presented once a frame by Flip) or the null surface
// (GetNullPixel), which stands for "no image" and answers everything
// harmlessly.
//
// Surfaces are made and freed only through the current graphics factory, via
// the Gfx:: functions (gfxfactory.h); whoever asked for a surface owns it and
// gives it back with Gfx::FreeImage. The null surface is never deleted.
// Only one renderer exists at a time, so BlitTo may assume that a non-null
// target is a surface of its own renderer.
//
// Main thread only.
#ifndef KEST_GFX_CORE_PIXEL_H
#define KEST_GFX_CORE_PIXEL_H

#include "kest/utils/color/color.h"
#include "kest/utils/containers/array2d.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"

#include <string>
#include <vector>

namespace kest {

class CAnyContainer;
class CPixelBuffer;
class IBrushBlittingInterface;

// Renderer types answered by IPixel::GetRendererType.
enum EPixelRendererType : int
{
    PIXEL_RENDERER_NULL = 0,
    PIXEL_RENDERER_D3D = 2,
    PIXEL_RENDERER_OPENGL = 3
};

// Attribute ids of IPixel::SetAttribute.
enum EPixelAttribute : unsigned int
{
    PIXEL_ATTRIBUTE_USE_CAMERA = 128,  // bool
    PIXEL_ATTRIBUTE_TINT = 129,        // CColor<unsigned char>, alpha untouched
    PIXEL_ATTRIBUTE_PAIR_FIRST = 130,  // int, kept but unused by drawing
    PIXEL_ATTRIBUTE_PAIR_SECOND = 131,
    // bool: whoever paints the texture marks the sprite that shows it dirty,
    // so an upload of its pixels asks for no full redraw.
    PIXEL_ATTRIBUTE_CHANGES_TOLD = 132
};

class IPixel
{
public:
    typedef CColor<unsigned char> Color;
    typedef CArray2D<CColor<unsigned char> > PixelData;

    virtual ~IPixel() {}

    virtual bool IsNull() const { return false; }
    virtual int GetRendererType() const = 0;
    // Nothing to draw: no texture, or a texture without a renderer object.
    virtual bool IsEmpty() const = 0;

    virtual void PutPixel(int x, int y, Color color) = 0;
    virtual Color GetPixel(int x, int y) = 0;
    // Rectangle relative to the source rectangle, clipped to it; becomes
    // transparent black.
    virtual void Clean(const CRect<int>& rect) = 0;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    // The "return the surface to use" operations: renderer surfaces return
    // themselves.
    virtual IPixel* Resize(int w, int h) = 0;
    virtual void SetScale(float sx, float sy) { (void)sx; (void)sy; }
    virtual CVector2<float> GetScale() const { return CVector2<float>(1.0f, 1.0f); }
    // Absolute angle in degrees; kept as (360 - degrees) in radians.
    virtual IPixel* Rotate(float degrees) = 0;
    // 0..255, low byte used.
    virtual IPixel* SetAlpha(int alpha) = 0;
    virtual IPixel* Clone() = 0;

    // The texture's pixels, an image of the texture's full size.
    virtual PixelData GetPixelData() = 0;
    // The same into an image of the caller's.
    void GetPixelData(PixelData& result) { result = GetPixelData(); }
    // The texture's drawing-helper buffer (made on first use where the
    // renderer can fill it with what the texture holds) or null; with true
    // the whole buffer is marked for upload first. Owned by the texture.
    virtual CPixelBuffer* GetPixelBuffer(bool markAllDirty) { (void)markAllDirty; return nullptr; }
    // Copies 32-bit pixels into the drawing helper; no reference is kept.
    virtual void SetPixelData(const CPixelBuffer* buffer) { (void)buffer; }

    // The centre is accepted and not used: rotation is about the middle of
    // the destination quad.
    virtual bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination,
                        const CVector2<float>& centre)
    {
        (void)centre;
        return BlitTo(target, source, destination);
    }
    virtual bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) = 0;
    // The whole source rectangle at (0, 0) with its own size.
    virtual bool BlitTo(IPixel* target) = 0;

    // The renderer's one static brush stamper; not owned by the caller.
    virtual IBrushBlittingInterface* GetBrushBlittingInterface() = 0;

    // Source rectangle within the texture (not clipped).
    virtual void SetRect(const CRect<int>& rect) = 0;
    virtual CRect<int> GetRect() const = 0;
    virtual bool IsSubRect() const = 0;
    virtual int GetTextureWidth() const = 0;
    virtual int GetTextureHeight() const = 0;
    virtual int GetX() const = 0;
    virtual int GetY() const = 0;

    // See EPixelAttribute; other ids change nothing that drawing uses.
    virtual void SetAttribute(unsigned int id, const CAnyContainer& value) { (void)id; (void)value; }
    virtual bool SaveTo(const std::string& fileName) { (void)fileName; return false; }
    virtual std::string GetFileName() const { return std::string(); }
    // Red, green, blue, alpha multipliers.
    virtual std::vector<float> GetColorValues() const { return std::vector<float>(); }
    // Taken only with exactly as many values as the surface has.
    virtual void SetColorValues(const std::vector<float>& values) { (void)values; }
    // Screen surfaces finish and present the frame; others do nothing.
    virtual void Flip() {}
    // Told of a screen rectangle that was redrawn; every surface ignores it.
    virtual void UpdateRect(const CRect<int>& rect) { (void)rect; }
};

// The one null surface of the program, made on first use, never deleted by
// anyone (Gfx::FreeImage and the factories skip it).
IPixel* GetNullPixel();

} // namespace kest

#endif
