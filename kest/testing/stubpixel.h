// A surface for graphics tests (needs kest_gfx_core): it draws nothing and
// answers every IPixel call neutrally, keeping its rectangle, texture size,
// alpha and file name, so that a test double overrides only the calls it
// records. Like any surface it is owned by whoever made it; main thread only.
#ifndef KEST_TESTING_STUBPIXEL_H
#define KEST_TESTING_STUBPIXEL_H

#include "kest/gfx/core/pixel.h"

#include <string>

namespace kest_test {

class CStubPixel : public kest::IPixel
{
public:
    // Renderer type of the test surfaces: no real renderer has it.
    static constexpr int RENDERER_TYPE = 99;

    CStubPixel(int w, int h, const std::string& fileName = std::string())
        : myRect(0, 0, w, h), myTextureW(w), myTextureH(h), myFileName(fileName)
    {
    }

    int GetRendererType() const override { return RENDERER_TYPE; }
    bool IsEmpty() const override { return false; }
    void PutPixel(int, int, Color) override {}
    Color GetPixel(int, int) override { return Color(); }
    void Clean(const kest::CRect<int>&) override {}
    int GetWidth() const override { return myRect.w; }
    int GetHeight() const override { return myRect.h; }
    IPixel* Resize(int, int) override { return this; }
    IPixel* Rotate(float) override { return this; }
    IPixel* SetAlpha(int alpha) override
    {
        myAlpha = alpha;
        return this;
    }
    IPixel* Clone() override { return nullptr; }
    PixelData GetPixelData() override { return PixelData(); }
    using IPixel::BlitTo;
    bool BlitTo(IPixel*, const kest::CRect<int>&, const kest::CRect<int>&) override { return true; }
    bool BlitTo(IPixel*) override { return true; }
    kest::IBrushBlittingInterface* GetBrushBlittingInterface() override { return nullptr; }
    void SetRect(const kest::CRect<int>& rect) override { myRect = rect; }
    kest::CRect<int> GetRect() const override { return myRect; }
    bool IsSubRect() const override { return false; }
    int GetTextureWidth() const override { return myTextureW; }
    int GetTextureHeight() const override { return myTextureH; }
    int GetX() const override { return myRect.x; }
    int GetY() const override { return myRect.y; }
    std::string GetFileName() const override { return myFileName; }

    kest::CRect<int> myRect;
    int myTextureW;
    int myTextureH;
    std::string myFileName;
    int myAlpha = 255;
};

} // namespace kest_test

#endif
