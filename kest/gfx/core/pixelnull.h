// CPixelNull: the surface that stands for "no image". It holds no state,
// never fails and never logs. Reach the one instance through GetNullPixel().
#ifndef KEST_GFX_CORE_PIXELNULL_H
#define KEST_GFX_CORE_PIXELNULL_H

#include "kest/gfx/core/pixel.h"

namespace kest {

// Gives each IPixel call a fixed answer, so code can go on using a surface whose image is absent
// without testing the pointer. The operations that return a surface return this same object, so a
// clone is not a separate surface and chained calls keep working. Drawing and saving report false,
// and setters drop their arguments.
class CPixelNull : public IPixel
{
public:
    using IPixel::GetPixelData;

    bool IsNull() const override { return true; }
    int GetRendererType() const override { return PIXEL_RENDERER_NULL; }
    bool IsEmpty() const override { return true; }

    void PutPixel(int, int, Color) override {}
    // Opaque magenta whatever the position, even though the surface is 0 x 0.
    Color GetPixel(int, int) override { return Color(255, 0, 255, 255); }
    void Clean(const CRect<int>&) override {}

    // Code that divides by a surface's width or height has to rule out zero first.
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }

    IPixel* Resize(int, int) override { return this; }
    void SetScale(float, float) override {}
    CVector2<float> GetScale() const override { return CVector2<float>(1.0f, 1.0f); }
    IPixel* Rotate(float) override { return this; }
    IPixel* SetAlpha(int) override { return this; }
    // No new object is made. A caller may still hand the result to Gfx::FreeImage, which skips the
    // null surface.
    IPixel* Clone() override { return this; }

    PixelData GetPixelData() override { return PixelData(); }
    CPixelBuffer* GetPixelBuffer(bool) override { return nullptr; }
    void SetPixelData(const CPixelBuffer*) override {}

    bool BlitTo(IPixel*, const CRect<int>&, const CRect<int>&, const CVector2<float>&) override
    {
        return false;
    }
    bool BlitTo(IPixel*, const CRect<int>&, const CRect<int>&) override { return false; }
    bool BlitTo(IPixel*) override { return false; }

    // Unlike the surface itself, this is a real null pointer, so test it before stamping.
    IBrushBlittingInterface* GetBrushBlittingInterface() override { return nullptr; }

    void SetRect(const CRect<int>&) override {}
    CRect<int> GetRect() const override { return CRect<int>(0, 0, 0, 0); }
    bool IsSubRect() const override { return false; }
    int GetTextureWidth() const override { return 0; }
    int GetTextureHeight() const override { return 0; }
    int GetX() const override { return 0; }
    int GetY() const override { return 0; }

    void SetAttribute(unsigned int, const CAnyContainer&) override {}
    bool SaveTo(const std::string&) override { return false; }
    std::string GetFileName() const override { return std::string(); }
    // Empty, so a caller must check the size before it reads a multiplier by index.
    std::vector<float> GetColorValues() const override { return std::vector<float>(); }
    void SetColorValues(const std::vector<float>&) override {}
    void Flip() override {}
    void UpdateRect(const CRect<int>&) override {}
};

} // namespace kest

#endif
