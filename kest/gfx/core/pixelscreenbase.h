// CPixelScreenBase<TPixel>: what the renderers' screen surfaces share. The
// screen is the back buffer a backend's texture surfaces (TPixel) draw into:
// it is never empty, keeps no pixels of its own to change, copy or save, and
// counts whether a frame was begun. Each of those calls on it writes
// "<class>::<call>() : not implemented!" as an error line, with the class
// name the backend gives.
//
// Main thread only.
#ifndef KEST_GFX_CORE_PIXELSCREENBASE_H
#define KEST_GFX_CORE_PIXELSCREENBASE_H

#include "kest/gfx/core/pixel.h"
#include "kest/utils/log/log.h"

#include <string>

namespace kest {

template <typename TPixel>
class CPixelScreenBase : public TPixel
{
public:
    using TPixel::BlitTo;
    using TPixel::GetPixelData;
    using Color = IPixel::Color;

    explicit CPixelScreenBase(const char* className) : myClassName(className), myFrameBegun(new unsigned char(0)) {}
    ~CPixelScreenBase() override { delete myFrameBegun; }

    bool IsEmpty() const override { return false; }
    bool IsScreen() const override { return true; }
    void SetAttribute(unsigned int, const CAnyContainer&) override {}
    std::string GetFileName() const override { return this->myName; }

    void PutPixel(int, int, Color) override { NotImplemented("PutPixel"); }
    Color GetPixel(int, int) override
    {
        NotImplemented("GetPixel");
        return Color(0, 0, 0, 0);
    }
    void Clean(const CRect<int>&) override { NotImplemented("Clean"); }
    IPixel* Resize(int, int) override { return NotImplemented("Resize"); }
    IPixel* Rotate(float) override { return NotImplemented("Rotate"); }
    IPixel* SetAlpha(int) override { return NotImplemented("SetAlpha"); }
    IPixel* Clone() override { return NotImplemented("Clone"); }
    bool BlitTo(IPixel*, const CRect<int>&, const CRect<int>&) override
    {
        NotImplemented("BlitTo");
        return true;
    }
    bool BlitTo(IPixel*) override
    {
        NotImplemented("BlitTo");
        return true;
    }
    bool SaveTo(const std::string&) override
    {
        NotImplemented("SaveTo");
        return false;
    }

    bool IsFrameBegun() const { return *myFrameBegun != 0; }

protected:
    // 0: no frame; what else it holds is the backend's.
    unsigned char& FrameState() const { return *myFrameBegun; }

private:
    CPixelScreenBase(const CPixelScreenBase&) = delete;
    CPixelScreenBase& operator=(const CPixelScreenBase&) = delete;

    IPixel* NotImplemented(const char* call)
    {
        CLog::GetSingletonPtr()->Error() << myClassName << "::" << call << "() : not implemented!" << std::endl;
        return this;
    }

    const char* myClassName;
    unsigned char* myFrameBegun;
};

} // namespace kest

#endif
