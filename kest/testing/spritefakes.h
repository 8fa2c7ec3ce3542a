// Test doubles for sprite tests (needs kest_sprites): a surface that records
// every blit into a shared journal, a graphics factory that makes such
// surfaces and checks every free, and a fixture with a fresh graphics world.
// The log capture and the temporary HOME for the log file come from
// kest/testing.
#ifndef KEST_TESTING_SPRITEFAKES_H
#define KEST_TESTING_SPRITEFAKES_H

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/stubpixel.h"
#include "kest/testing/temphome.h"
#include "kest/utils/anycontainer/anycontainer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kest_test {

using kest::CRect;
using kest::IPixel;

struct CBlit
{
    std::string source;
    std::string target;
    CRect<int> src;
    CRect<int> dst;
    int alpha;
    float degrees;
};

class CFakePixel;

struct CFakeWorld
{
    std::vector<CBlit> blits;
    std::set<const IPixel*> live;
    int badFrees = 0;
    int frees = 0;

    static CFakeWorld& Get()
    {
        static CFakeWorld world;
        return world;
    }

    std::vector<std::string> BlitSources(const std::string& target = std::string()) const
    {
        std::vector<std::string> names;
        for (const CBlit& b : blits)
            if (target.empty() || b.target == target) names.push_back(b.source);
        return names;
    }
};

class CFakePixel : public CStubPixel
{
public:
    CFakePixel(const std::string& name, int w, int h, const std::string& fileName = std::string())
        : CStubPixel(w, h, fileName), myName(name)
    {
        CFakeWorld::Get().live.insert(this);
    }
    ~CFakePixel() override { CFakeWorld::Get().live.erase(this); }

    const std::string& GetName() const { return myName; }
    IPixel* Resize(int w, int h) override
    {
        myScaleX = myTextureW ? static_cast<float>(w) / myTextureW : 1.0f;
        myScaleY = myTextureH ? static_cast<float>(h) / myTextureH : 1.0f;
        return this;
    }
    IPixel* Rotate(float degrees) override
    {
        myDegrees = degrees;
        return this;
    }
    using IPixel::BlitTo;
    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) override
    {
        CFakePixel* t = dynamic_cast<CFakePixel*>(target);
        CFakeWorld::Get().blits.push_back(
            CBlit{myName, t ? t->myName : std::string("?"), source, destination, myAlpha, myDegrees});
        return true;
    }
    bool BlitTo(IPixel* target) override
    {
        return BlitTo(target, CRect<int>(0, 0, myRect.w, myRect.h), CRect<int>(0, 0, myRect.w, myRect.h));
    }
    void SetAttribute(unsigned int id, const kest::CAnyContainer& value) override
    {
        if (id == kest::PIXEL_ATTRIBUTE_USE_CAMERA) myUseCamera = kest::CAnyContainerCast<bool>(value);
    }

    // Kept as they are set (a real surface clamps them).
    std::vector<float> GetColorValues() const override { return myColorValues; }
    void SetColorValues(const std::vector<float>& values) override { myColorValues = values; }

    std::string myName;
    std::vector<float> myColorValues{1.0f, 1.0f, 1.0f, 1.0f};
    float myDegrees = 0.0f;
    float myScaleX = 1.0f;
    float myScaleY = 1.0f;
    bool myUseCamera = true;
};

// Known image files and their sizes; anything else fails to load.
class CFakeFactory : public kest::CGfxFactory
{
public:
    std::map<std::string, std::pair<int, int> > images;
    int buffersMade = 0;

    IPixel* NewBuffer(int w, int h, kest::CColor<unsigned char>) override { return NewBuffer(w, h); }
    IPixel* NewBuffer(int w, int h) override
    {
        ++buffersMade;
        return new CFakePixel("buffer", w, h);
    }
    IPixel* LoadImage(const std::string& fileName, kest::CColor<unsigned char>) override
    {
        auto i = images.find(fileName);
        if (i == images.end()) return kest::GetNullPixel();
        return new CFakePixel(fileName, i->second.first, i->second.second, fileName);
    }
    IPixel* NewSurface(IPixel*) override { return new CFakePixel("surface", 0, 0); }
    void FreeImage(IPixel* surface) override
    {
        if (!surface || surface == kest::GetNullPixel()) return;
        CFakeWorld& world = CFakeWorld::Get();
        ++world.frees;
        if (!world.live.count(surface)) {
            ++world.badFrees;  // freed twice, or never ours
            return;
        }
        delete surface;
    }
};

// A fresh graphics world per test: fake factory, a fake 1024 x 768 screen
// published as ScreenSurface, a new root layer, an empty journal.
class CSpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFakeWorld::Get() = CFakeWorld();
        kest::CStaticSingleton<kest::CScreenLayer>::Delete();
        myFactory = new CFakeFactory;
        myFactory->images["a.png"] = {32, 16};
        myFactory->images["b.png"] = {20, 10};
        kest::Gfx::SetGfxFactory(myFactory);
        myScreen = new CFakePixel("screen", 1024, 768);
        kest::ScreenSurface = myScreen;
    }

    void TearDown() override
    {
        kest::CStaticSingleton<kest::CScreenLayer>::Delete();
        kest::ScreenSurface = nullptr;
        delete myScreen;
        kest::Gfx::SetGfxFactory(nullptr);
        delete myFactory;
        EXPECT_EQ(CFakeWorld::Get().badFrees, 0);
    }

    // The root layer with the immediate-mode strategy installed.
    kest::CScreenLayer* Root()
    {
        kest::CScreenLayer* root = kest::CStaticSingleton<kest::CScreenLayer>::GetSingletonPtr();
        if (!dynamic_cast<kest::CScreenLayerImmediateMode*>(root->GetImplementation()))
            root->SetImplementation(new kest::CScreenLayerImmediateMode);
        return root;
    }

    // A base sprite showing a fresh fake surface of that size.
    static kest::CSprite* Make(const std::string& name, int w, int h, int layer = 100)
    {
        kest::CSprite* s = new kest::CSprite(new CFakePixel(name, w, h));
        s->SetName(name);
        s->SetLayer(layer);
        return s;
    }

    static std::vector<std::string> Names(const kest::CSpriteLayer::ChildList& list)
    {
        std::vector<std::string> names;
        for (kest::CSprite* s : list) names.push_back(s->GetName());
        return names;
    }

    CFakeFactory* myFactory = nullptr;
    CFakePixel* myScreen = nullptr;
};

} // namespace kest_test

#endif
