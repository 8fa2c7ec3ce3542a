// A fixture with the Direct3D renderer on the software device at 1024 x 768,
// installed as the graphics task installs it (needs kest_gfx_d3d): the
// device and its sprite device in the render globals, a screen surface that
// draws into the device, and the renderer's graphics factory current. The
// tear-down lets go of every texture and checks that nothing still holds
// the device. Main thread only.
#ifndef KEST_TESTING_SOFTWARED3D_H
#define KEST_TESTING_SOFTWARED3D_H

#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/surfaces/gfxfactoryd3d.h"
#include "kest/backends/d3d/surfaces/pixeld3d.h"
#include "kest/gfx/core/gfxfactory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kest_test {

class CSoftwareD3DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace kest::d3d9sw;
        myD3D = Direct3DCreate9(SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = 1024;
        parameters.BackBufferHeight = 768;
        ASSERT_EQ(myD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &myDevice), D3D_OK);
        ASSERT_EQ(D3DXCreateSprite(myDevice, &mySprite), D3D_OK);
        State()->device = myDevice;
        State()->useSpriteDevice = false;
        myScreen.SetDevice(myDevice, mySprite);
        kest::Gfx::SetGfxFactory(&myFactory);
    }

    void TearDown() override
    {
        kest::Gfx::SetGfxFactory(nullptr);
        kest::D3D_ShutDownTextureManager();
        kest::D3D_ReleaseAllTextures();
        State()->device = nullptr;
        State()->useSpriteDevice = true;
        kest::impl::CGlobalD3D::GetSingletonPtr()->GetDebugLines()->Clear();
        mySprite->Release();
        EXPECT_EQ(myDevice->Release(), 0u);
        myD3D->Release();
    }

    static kest::CRenderStateD3D* State() { return kest::impl::CGlobalD3D::GetSingletonPtr()->GetD3DRenderState(); }
    // The back buffer's texel (A8R8G8B8).
    std::uint32_t Screen(unsigned x, unsigned y) const { return myDevice->GetBackBufferImage().Row(y)[x]; }

    kest::d3d9sw::IDirect3D9* myD3D = nullptr;
    kest::d3d9sw::IDirect3DDevice9* myDevice = nullptr;
    kest::d3d9sw::ID3DXSprite* mySprite = nullptr;
    kest::CPixelScreenD3D myScreen;
    kest::CGfxFactoryD3D myFactory;
};

} // namespace kest_test

#endif
