// The software device on its own: a device over a 64 x 48 back buffer,
// quads drawn as the backend draws them, results read back texel by texel.
#include "kest/backends/d3d/sw9/d3d9sw.h"
#include "kest/backends/d3d/sw9/raster.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace kest::d3d9sw;

// The tests' fixed pixel positions and rectangles count on this size, and Strip divides by it, so
// a change here means working the numbers in the tests out again.
const unsigned W = 64;
const unsigned H = 48;

// One vertex exactly as the device reads it from raw memory: position, colour, then one pair of
// texture coordinates. The order must match FVF_XYZ | FVF_DIFFUSE | FVF_TEX1, and sizeof(SVertex)
// is passed as the stride.
struct SVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// Gives each test a new device with its scene already begun, and helpers that draw through the
// public calls and read the back buffer directly. A test must release whatever it creates:
// textures, sprites and lines hold the device, so one left over makes the count in TearDown come
// out above 0.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myD3D = Direct3DCreate9(SDK_VERSION);
        ASSERT_NE(myD3D, nullptr);
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = W;
        parameters.BackBufferHeight = H;
        ASSERT_EQ(myD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, CREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                      &myDevice),
                  D3D_OK);
        // Drawing needs an open scene, so the tests draw without beginning one. A successful Reset
        // closes it again.
        ASSERT_EQ(myDevice->BeginScene(), D3D_OK);
    }

    void TearDown() override
    {
        // The device goes first because it holds a reference to myD3D, whose count could not reach
        // 0 before. The null checks matter when SetUp fails: googletest still runs TearDown then.
        if (myDevice) { EXPECT_EQ(myDevice->Release(), 0u); }
        if (myD3D) { EXPECT_EQ(myD3D->Release(), 0u); }
    }

    // Reads the image without a lock, so it also works while the device is lost. Callers keep x
    // below W and y below H.
    std::uint32_t At(unsigned x, unsigned y) const { return myDevice->GetBackBufferImage().Row(y)[x]; }

    // Makes a texture of one level in the default pool and fills it by calling texel(x, y) for
    // each texel. The caller owns the reference it gets, and has to give it back before a Reset
    // can succeed. The checks are EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    IDirect3DTexture9* Texture(unsigned w, unsigned h, std::uint32_t (*texel)(unsigned, unsigned))
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTexture(myDevice, w, h, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &texture),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Pitch counts bytes, so the row is found with char arithmetic before the pointer becomes
        // one to 32-bit texels.
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch)[x] = texel(x, y);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    // A quad over back-buffer pixels (x, y, w, h) turned by angle about its
    // middle, with the backend's half-texel shift and states.
    void Quad(IDirect3DTexture9* texture, float x, float y, float w, float h, std::uint32_t diffuse,
              bool linear = false, float angle = 0.0f, bool blend = true)
    {
        // Pixel centres lie on whole coordinates and texel centres on halves, so every coordinate
        // is moved by half a texel. With 8 texels over 8 pixels, the pixel k columns from the left
        // gets u = (k + 0.5) / 8, the centre of texel k. The right edge gets 8.5 / 8, beyond the
        // texture, which is why Strip sets clamping.
        const unsigned tw = texture->GetImage().width;
        const unsigned th = texture->GetImage().height;
        const float uL = 0.5f / tw, vT = 0.5f / th, uR = (tw + 0.5f) / tw, vB = (th + 0.5f) / th;
        // Strip order: bottom left, top left, bottom right, top right. The us and vs below follow
        // the same order.
        float px[4] = {x, x, x + w, x + w};
        float py[4] = {y + h, y, y + h, y};
        const float cx = x + w * 0.5f, cy = y + h * 0.5f;
        for (int i = 0; i < 4; ++i)
        {
            // Both offsets are taken before px[i] and py[i] are overwritten, so the two sums use
            // the unturned corner. As y grows downwards, a positive angle (in radians) turns the
            // quad clockwise on the screen.
            const float dx = px[i] - cx, dy = py[i] - cy;
            px[i] = cx + dx * std::cos(angle) - dy * std::sin(angle);
            py[i] = cy + dx * std::sin(angle) + dy * std::cos(angle);
        }
        const float us[4] = {uL, uL, uR, uR};
        const float vs[4] = {vB, vT, vB, vT};
        Strip(texture, px, py, us, vs, diffuse, linear, blend);
    }

    // Four corners in back-buffer pixels, in strip order; drawn as a strip
    // or, when myTriangleList is set, as its two triangles in a list.
    void Strip(IDirect3DTexture9* texture, const float (&px)[4], const float (&py)[4], const float (&us)[4],
               const float (&vs)[4], std::uint32_t diffuse, bool linear, bool blend)
    {
        // A strip needs four vertices, the list made from it six.
        SVertex v[6];
        // Turns pixels into the device's -1 to 1 range, with y flipped: pixel (0, 0) becomes (-1,
        // 1), (16, 12) becomes (-0.5, 0.5) and (64, 48) becomes (1, -1).
        for (int i = 0; i < 4; ++i)
            v[i] = {px[i] / W * 2 - 1, 1 - py[i] / H * 2, 1.0f, diffuse, us[i], vs[i]};
        // All the states a quad depends on are set on each call, so the result does not hang on
        // what was drawn before. The scissor test is left alone, so a test can set it around a
        // quad.
        myDevice->SetTexture(0, texture);
        myDevice->SetSamplerState(0, SAMPLER_MIN_FILTER, linear ? FILTER_LINEAR : FILTER_POINT);
        myDevice->SetSamplerState(0, SAMPLER_MAG_FILTER, linear ? FILTER_LINEAR : FILTER_POINT);
        myDevice->SetSamplerState(0, SAMPLER_ADDRESS_U, ADDRESS_CLAMP);
        myDevice->SetSamplerState(0, SAMPLER_ADDRESS_V, ADDRESS_CLAMP);
        myDevice->SetTextureStageState(0, STAGE_ALPHA_OP, OP_MODULATE);
        myDevice->SetRenderState(RS_ALPHA_BLEND, blend ? 1 : 0);
        myDevice->SetRenderState(RS_SOURCE_BLEND, BLEND_SOURCE_ALPHA);
        myDevice->SetRenderState(RS_DEST_BLEND, BLEND_INVERSE_SOURCE_ALPHA);
        myDevice->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
        if (myTriangleList)
        {
            // (0, 1, 2) and (1, 2, 3), as the strip makes them.
            v[5] = v[3];
            // The fourth corner must already be saved in v[5] when this overwrites v[3]. The list
            // then reads 0, 1, 2, 1, 2, 3.
            v[3] = v[1];
            v[4] = v[2];
            ASSERT_EQ(myDevice->DrawPrimitiveUP(PRIMITIVE_TRIANGLE_LIST, 2, v, sizeof(SVertex)), D3D_OK);
        }
        else
        {
            ASSERT_EQ(myDevice->DrawPrimitiveUP(PRIMITIVE_TRIANGLE_STRIP, 2, v, sizeof(SVertex)), D3D_OK);
        }
        // The device holds a reference to a bound texture. Without this the test's own Release
        // would not free it, and a later Reset would still find it held.
        myDevice->SetTexture(0, nullptr);
    }

    // A copy, so that it stays as it is when the next quad is drawn and two pictures can be
    // compared.
    std::vector<std::uint32_t> Picture() const
    {
        const std::vector<std::uint32_t>& texels = myDevice->GetBackBufferImage().texels;
        return std::vector<std::uint32_t>(texels.begin(), texels.end());
    }

    // Chooses in Strip between one strip and a list of two triangles. Only the comparison of the
    // two ways sets it.
    bool myTriangleList = false;
    IDirect3D9* myD3D = nullptr;
    IDirect3DDevice9* myDevice = nullptr;
};

std::uint32_t Red(unsigned, unsigned) { return 0xffff0000u; }
// Alpha 0x80 is 128, so over black one layer leaves blue 255 x 128 / 255 = 128. A second layer
// would bring it to about 192, which is how the tests below notice a pixel drawn twice.
std::uint32_t HalfBlue(unsigned, unsigned) { return 0x800000ffu; }
// Left half red, right half green (a 4 x 1 texture: red red green green).
std::uint32_t Halves(unsigned x, unsigned) { return x < 2 ? 0xffff0000u : 0xff00ff00u; }
// Each texel its own: x in red, y in green.
std::uint32_t Coordinates(unsigned x, unsigned y) { return 0xff000000u | (x << 16) | (y << 8); }

// Shift 0 gives blue, 8 green, 16 red and 24 alpha. The result is signed so that two channels can
// be subtracted.
int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xff); }

TEST_F(DeviceTest, ClearFillsTheViewportOrTheGivenRectanglesClippedToIt)
{
    EXPECT_EQ(myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102030u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(At(0, 0), 0xff102030u);
    EXPECT_EQ(At(W - 1, H - 1), 0xff102030u);

    // Right and bottom are left out and both rectangles reach past the viewport. The first is cut
    // to x 0-2, y 0-1, the second to x 60-63, y 40-47; the pixels read are the last ones inside
    // and their neighbours just outside.
    const RECT rects[2] = {{-5, -5, 3, 2}, {60, 40, 90, 90}};
    EXPECT_EQ(myDevice->Clear(2, rects, D3DCLEAR_TARGET, 0xffffffffu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(At(0, 0), 0xffffffffu);
    EXPECT_EQ(At(2, 1), 0xffffffffu);
    EXPECT_EQ(At(3, 1), 0xff102030u);
    EXPECT_EQ(At(2, 2), 0xff102030u);
    EXPECT_EQ(At(W - 1, H - 1), 0xffffffffu);
    EXPECT_EQ(At(59, 40), 0xff102030u);
    // A count without rectangles is refused.
    EXPECT_EQ(myDevice->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, TheScissorTestKeepsQuadsAndClearsInsideItsRectangleUntilItIsTurnedOff)
{
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    // The rectangle covers x 10-19 and y 8-15. Setting it does not switch the test on: that is a
    // render state of its own.
    const RECT scissor = {10, 8, 20, 16};
    ASSERT_EQ(myDevice->SetScissorRect(&scissor), D3D_OK);
    RECT read = {0, 0, 0, 0};
    ASSERT_EQ(myDevice->GetScissorRect(&read), D3D_OK);
    EXPECT_EQ(std::make_tuple(read.left, read.top, read.right, read.bottom), std::make_tuple(10L, 8L, 20L, 16L));
    EXPECT_EQ(myDevice->SetScissorRect(nullptr), D3DERR_INVALIDCALL);
    myDevice->SetRenderState(RS_SCISSOR_TEST, 1);
    // Blue shows whether a clear leaks out of the rectangle, since everything outside must still
    // be black. Inside, the red quad then covers it.
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ffu, 1.0f, 0);
    IDirect3DTexture9* red = Texture(4, 4, Red);
    Quad(red, 0, 0, W, H, 0xffffffffu);
    // Inside: the quad; outside: untouched black, also for the clear.
    EXPECT_EQ(At(10, 8), 0xffff0000u);
    EXPECT_EQ(At(19, 15), 0xffff0000u);
    // One pixel past the left, right, top and bottom edge in turn, and the far corner.
    for (const auto& outside : {std::make_pair(9u, 8u), std::make_pair(20u, 8u), std::make_pair(10u, 7u),
                                std::make_pair(10u, 16u), std::make_pair(0u, 0u)})
        EXPECT_EQ(At(outside.first, outside.second), 0xff000000u) << outside.first << ", " << outside.second;
    // Only the state is switched off; the rectangle stays set and must no longer have an effect.
    myDevice->SetRenderState(RS_SCISSOR_TEST, 0);
    Quad(red, 0, 0, W, H, 0xffffffffu);
    EXPECT_EQ(At(0, 0), 0xffff0000u);
    red->Release();
}

TEST_F(DeviceTest, AQuadCoversExactlyItsPixelsWithTheTexelsOneToOne)
{
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    IDirect3DTexture9* texture = Texture(8, 6, &Coordinates);
    // Linear filtering must give the same texels here: each pixel falls on a texel's centre, so
    // its neighbours get no weight.
    for (bool linear : {false, true})
    {
        SCOPED_TRACE(linear ? "linear" : "point");
        Quad(texture, 10, 20, 8, 6, 0xffffffffu, linear);
        for (unsigned y = 0; y < 6; ++y)
            for (unsigned x = 0; x < 8; ++x) ASSERT_EQ(At(10 + x, 20 + y), Coordinates(x, y)) << x << "," << y;
        EXPECT_EQ(At(9, 20), 0xff000000u);
        EXPECT_EQ(At(18, 20), 0xff000000u);
        EXPECT_EQ(At(10, 19), 0xff000000u);
        EXPECT_EQ(At(10, 26), 0xff000000u);
    }
    texture->Release();
}

TEST_F(DeviceTest, SamplingPointKeepsTexelsAndLinearMixesThemWhenStretched)
{
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    IDirect3DTexture9* texture = Texture(4, 1, &Halves);
    // Four texels over 32 pixels: 8 pixels per texel, and the half-texel
    // shift moves the texels 4 pixels to the left.
    Quad(texture, 0, 0, 32, 4, 0xffffffffu, false);
    Quad(texture, 0, 10, 32, 4, 0xffffffffu, true);
    // Pixel x samples at texel position 0.5 + x / 8. At 11 that is 1.875, still the second red
    // texel; at 12 it is exactly 2, the first green one.
    EXPECT_EQ(At(11, 1), 0xffff0000u);
    EXPECT_EQ(At(12, 1), 0xff00ff00u);
    // Linear: there the pixel lies halfway between a red and a green texel.
    const std::uint32_t middle = At(12, 11);
    // Counted from texel centres, position 2 is 1.5: half of texel 1 (red) and half of texel 2
    // (green).
    EXPECT_NEAR(Channel(middle, 16), 128, 20);
    EXPECT_NEAR(Channel(middle, 8), 128, 20);
    // Far from the border the texels show pure, clamped at the edges.
    EXPECT_EQ(At(1, 11), 0xffff0000u);
    // Pixel 31 lies at 4.375, so part of its weight goes to a texel past the end. Clamping repeats
    // the last green one; wrapping would mix in red from the other side.
    EXPECT_EQ(At(31, 11), 0xff00ff00u);
    texture->Release();
}

TEST_F(DeviceTest, TextureAlphaTimesDiffuseAlphaBlendsOverTheTarget)
{
    // Worked for the fourth case: the alpha is 128 x 128 / 255 = 64, so blue becomes 255 x 64 /
    // 255 = 64 and red keeps 255 x 191 / 255 = 191. In the last case the alpha stays 255, so the
    // target's red is replaced by texture red times diffuse red, which is 0.
    struct SCase
    {
        std::uint32_t (*texel)(unsigned, unsigned);
        std::uint32_t diffuse;
        int red, blue;  // over a red target
    } cases[] = {
        {&Red, 0xffffffffu, 255, 0},          // opaque replaces
        {&HalfBlue, 0xffffffffu, 127, 128},   // texture alpha 128
        {&Red, 0x80ffffffu, 255, 0},          // red over red stays red
        {&HalfBlue, 0x80ffffffu, 191, 64},    // 128 x 128 / 255 = 64
        {&HalfBlue, 0x00ffffffu, 255, 0},     // diffuse alpha 0 draws nothing
        {&Red, 0xff00ffffu, 0, 0},            // diffuse colour modulates: no red left
    };
    for (const SCase& c : cases)
    {
        // Cleared for every case, because a blended result depends on what lies below it.
        myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000u, 1.0f, 0);
        IDirect3DTexture9* texture = Texture(4, 4, c.texel);
        Quad(texture, 4, 4, 4, 4, c.diffuse);
        const std::uint32_t seen = At(5, 5);
        // One step of difference is allowed for the rounding of the blend.
        EXPECT_NEAR(Channel(seen, 16), c.red, 1) << std::hex << c.diffuse;
        EXPECT_NEAR(Channel(seen, 0), c.blue, 1) << std::hex << c.diffuse;
        texture->Release();
    }
}

// Texels of every colour and alpha, alpha 0 and 255 among them.
std::uint32_t Mixed(unsigned x, unsigned y)
{
    // Unsigned products wrap around, which is well defined, so the pattern is scattered but the
    // same on every run.
    const std::uint32_t h = (x * 73856093u) ^ (y * 19349663u);
    // The zero rule goes first: (0, 0) has alpha 0 although its product is 0 too, (1, 0) has 255,
    // (1, 4) has 0, and (1, 1) takes the top byte of the hash.
    const std::uint32_t alpha = (x + y) % 5 == 0 ? 0u : ((x * y) % 7 == 0 ? 255u : (h >> 24));
    return (alpha << 24) | (h & 0x00ffffffu);
}

TEST_F(DeviceTest, TurnedFilteredQuadsGiveTheSamePixelsOnEveryWidePathAsOneByOne)
{
    // The cases mix opaque, faded and tinted colours, blending on and off, quads reaching past the
    // back buffer, and a texture whose sides are not powers of two. Angles are in radians, and the
    // height is 0.9 of the size.
    struct SCase
    {
        std::uint32_t diffuse;
        bool blend;
        float angle;
        float x, y;
        float size;  // pixels over the texture: scaled up and down
        bool odd;    // the 37 x 23 texture, else the 16 x 16 one
    } cases[] = {
        {0xffffffffu, true, 0.3f, 9.3f, 2.6f, 40, false},  {0x80ffffffu, true, 1.1f, 9.3f, 2.6f, 40, false},
        {0xc0ff8040u, true, 2.0f, 9.3f, 2.6f, 24, false},  {0xffffffffu, false, 0.7f, 9.3f, 2.6f, 44, false},
        {0x60a0c0e0u, false, 4.0f, 9.3f, 2.6f, 12, false}, {0xff204080u, true, 5.5f, 9.3f, 2.6f, 46, false},
        {0xffffffffu, true, 0.05f, 3.7f, 1.2f, 37, true},  {0x80ffffffu, true, 2.6f, -20.5f, -9.1f, 90, true},
        {0xffffffffu, false, 0.9f, 30.2f, 20.8f, 60, true}, {0xff80ff40u, true, 1.6f, 12.0f, 8.0f, 8, true},
        // Near their size and turned a little, as the menu's drift shows
        // its scene: the texels of most groups lie side by side.
        {0xffffffffu, true, -0.01f, 2.4f, 1.7f, 38, true}, {0x80ffffffu, true, 0.02f, -5.5f, 3.1f, 16.5f, false},
        {0xffffffffu, false, 0.12f, 4.6f, -3.2f, 58, true}, {0xc0ff8040u, true, -0.2f, 20.3f, 14.9f, 30, false},
    };
    // As large as the back buffer, so it is drawn texel for pixel and each pixel's value before
    // the quad is known. Being opaque, it also wipes the last case's picture.
    IDirect3DTexture9* background = Texture(W, H, &Coordinates);
    IDirect3DTexture9* textures[2] = {Texture(16, 16, &Mixed), Texture(37, 23, &Mixed)};
    const auto draw = [&](const SCase& c, ESpanPath path) {
        // The path is chosen outside the device and stays chosen until the next call, so every
        // drawing sets its own.
        EXPECT_TRUE(SetSpanPath(path));
        Quad(background, 0, 0, W, H, 0xffffffffu);
        Quad(textures[c.odd], c.x, c.y, c.size, c.size * 0.9f, c.diffuse, true, c.angle, c.blend);
        const std::vector<std::uint32_t>& texels = myDevice->GetBackBufferImage().texels;
        return std::vector<std::uint32_t>(texels.begin(), texels.end());
    };
    int paths = 0;
    for (ESpanPath path : {ESpanPath::FOUR, ESpanPath::EIGHT})
    {
        if (!SetSpanPath(path)) continue;  // not on this processor
        ++paths;
        SCOPED_TRACE(path == ESpanPath::FOUR ? "four" : "eight");
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.angle));
            const std::vector<std::uint32_t> wide = draw(c, path);
            const std::vector<std::uint32_t> plain = draw(c, ESpanPath::PLAIN);
            int differing = 0;
            // Exact equality, with no tolerance: the wide paths must round just as the plain loop
            // does.
            for (std::size_t i = 0; i < plain.size(); ++i) differing += plain[i] != wide[i];
            EXPECT_EQ(differing, 0);
            // The quad drew over the background.
            int drawn = 0;
            // Guards against two equal pictures in which nothing was drawn. Even the smallest
            // quad, 8 by 7.2 pixels, has to change more than 30 pixels although some of its texels
            // have alpha 0.
            for (unsigned y = 0; y < H; ++y)
                for (unsigned x = 0; x < W; ++x) drawn += plain[y * W + x] != Coordinates(x, y);
            EXPECT_GT(drawn, 30);
        }
    }
    // Were neither wide path available, the loop would have compared nothing, so that counts as a
    // failure.
    EXPECT_GE(paths, 1);
    // The path outlives this test's device, so the default is put back for the tests that follow.
    SetSpanPath(GetWidestSpanPath());
    for (IDirect3DTexture9* texture : textures) texture->Release();
    background->Release();
}

TEST_F(DeviceTest, TrianglesOutsideOrAcrossTheViewportAreClippedAndNeighboursNeverOverlap)
{
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    IDirect3DTexture9* texture = Texture(4, 4, &HalfBlue);
    // Reaches from -20 to 180 both ways, so each pixel of the buffer is blended once and holds
    // blue 128. The two quads after it must leave that unchanged.
    Quad(texture, -20, -20, 200, 200, 0xffffffffu, true);  // over everything
    Quad(texture, 100, 100, 10, 10, 0xffffffffu);           // wholly outside
    // A turned quad: its two triangles meet on the diagonal without a pixel
    // blended twice, so every covered pixel shows alpha 128 once.
    Quad(texture, -40, -40, 400, 400, 0x00ffffffu, false, 0.3f);  // alpha 0: nothing
    // A pixel missed by the first quad would show 0, and one blended twice about 192.
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) ASSERT_EQ(Channel(At(x, y), 0), 128) << x << "," << y;
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    Quad(texture, 12, 8, 40, 30, 0xffffffffu, true, 0.7f);
    int covered = 0;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
        {
            const int blue = Channel(At(x, y), 0);
            // Only untouched or blended once is allowed. This is strictest along the diagonal,
            // where both triangles could claim a pixel.
            ASSERT_TRUE(blue == 0 || blue == 128) << x << "," << y << ": " << blue;
            covered += blue == 128;
        }
    // The area is 1200 pixels. A turned outline does not hold exactly as many pixel centres as its
    // area, and the topmost corner lies slightly above the buffer, hence the tolerance.
    EXPECT_NEAR(covered, 40 * 30, 40);
    texture->Release();
}

// A sprite's strip is drawn as one quad, row by row: the same pixels as its
// two triangles drawn one by one, the texture within a rounding step.
TEST_F(DeviceTest, ASpritesQuadCoversThePixelsOfItsTwoTriangles)
{
    // Whole and fractional positions, turns, quads cut by the buffer's edges and very small ones.
    // The last covers x from 30.5 to 31.5 and y from 20.5 to 21.5, so just the pixel (31, 21).
    struct SCase
    {
        float x, y, w, h, angle;
    } cases[] = {
        {10, 8, 20, 16, 0.0f},      {10.5f, 8.25f, 20, 16, 0.0f}, {12, 6, 30, 20, 0.3f},  {5.3f, 4.7f, 33, 27, 1.0f},
        {20, 10, 14, 31, 2.5f},     {-10, -8, 50, 40, 4.0f},      {40, 30, 50, 40, 5.9f}, {30, 20, 3, 2, 0.8f},
        {30.5f, 20.5f, 1, 1, 0.0f},
    };
    IDirect3DTexture9* red = Texture(4, 4, &Red);
    IDirect3DTexture9* gradient = Texture(8, 6, &Coordinates);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.angle));
        std::vector<std::uint32_t> covered[2];
        std::vector<std::uint32_t> mapped[2];
        // The flag is also the index: [0] holds the strip's pictures, [1] the list's.
        for (bool list : {false, true})
        {
            myTriangleList = list;
            myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
            // One flat colour shows which pixels are covered, whatever texel they sample. The
            // gradient drawn afterwards shows which texel each one got.
            Quad(red, c.x, c.y, c.w, c.h, 0xffffffffu, true, c.angle);
            covered[list] = Picture();
            myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
            Quad(gradient, c.x, c.y, c.w, c.h, 0xffffffffu, true, c.angle);
            mapped[list] = Picture();
        }
        myTriangleList = false;
        int pixels = 0;
        int differing = 0;
        int far = 0;
        for (std::size_t i = 0; i < covered[0].size(); ++i)
        {
            pixels += covered[0][i] == 0xffff0000u;
            differing += covered[0][i] != covered[1][i];
            // Coverage must agree exactly, but the colour may differ by one step per channel, as
            // the two ways may round the texture coordinates differently.
            for (int shift : {0, 8, 16})
                far += std::abs(Channel(mapped[0][i], shift) - Channel(mapped[1][i], shift)) > 1;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(far, 0);
        EXPECT_GT(pixels, 0);
    }
    red->Release();
    gradient->Release();
}

// Two turned quads that share an edge, as tiles do: each pixel along it
// is drawn by exactly one of them.
TEST_F(DeviceTest, TurnedQuadsSharingAnEdgeNeitherOverlapNorLeaveAGap)
{
    IDirect3DTexture9* texture = Texture(4, 4, &HalfBlue);
    // From the centre of the first texel to that of the last. The texture is one colour, so only
    // coverage can make a difference here.
    const float us[4] = {0.125f, 0.125f, 0.875f, 0.875f};
    const float vs[4] = {0.875f, 0.125f, 0.875f, 0.125f};
    for (float angle : {0.1f, 0.7f, 1.9f, 3.3f})
    {
        SCOPED_TRACE(std::to_string(angle));
        // A rectangle about (32, 24) cut in two across the middle of its width.
        const float c = std::cos(angle), s = std::sin(angle);
        // Turn an offset from the middle, (32.3, 24.1), into a back-buffer position.
        const auto x = [&](float dx, float dy) { return 32.3f + dx * c - dy * s; };
        const auto y = [&](float dx, float dy) { return 24.1f + dx * s + dy * c; };
        // Both halves use the same 1.7 for the shared side and go through the same sums, so their
        // corners there are equal to the last bit. Corners that differed by rounding could leave a
        // gap or an overlap.
        const float left[4] = {-17, -17, 1.7f, 1.7f};
        const float right[4] = {1.7f, 1.7f, 17, 17};
        const float down[4] = {13, -13, 13, -13};
        const auto draw = [&](const float (&across)[4]) {
            float px[4];
            float py[4];
            for (int i = 0; i < 4; ++i)
            {
                px[i] = x(across[i], down[i]);
                py[i] = y(across[i], down[i]);
            }
            Strip(texture, px, py, us, vs, 0xffffffffu, true, true);
        };
        myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        draw(left);
        draw(right);
        const std::vector<std::uint32_t> halves = Picture();
        myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        // The same rectangle in one piece is the measure. Along the cut, a gap in the halves would
        // show 0 against 128, and an overlap about 192.
        const float whole[4] = {-17, -17, 17, 17};
        draw(whole);
        const std::vector<std::uint32_t> once = Picture();
        int differing = 0;
        int covered = 0;
        for (std::size_t i = 0; i < once.size(); ++i)
        {
            differing += Channel(halves[i], 0) != Channel(once[i], 0);
            covered += Channel(once[i], 0) == 128;
        }
        EXPECT_EQ(differing, 0);
        // The whole rectangle is 34 x 26 = 884 pixels and lies inside the buffer at each of these
        // angles; the tolerance is for its turned outline.
        EXPECT_NEAR(covered, 34 * 26, 40);
    }
    texture->Release();
}

TEST_F(DeviceTest, LocksGiveRowsThroughThePitchAndRefuseWhatDoesNotFit)
{
    IDirect3DTexture9* texture = Texture(8, 4, &Coordinates);
    D3DLOCKED_RECT locked;
    // Three texels wide and two high. The pitch is still that of the whole texture, 8 texels x 4
    // bytes = 32, while pBits points at the area's first texel, (2, 1).
    const RECT area = {2, 1, 5, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &area, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 32);
    const std::uint32_t* first = static_cast<const std::uint32_t*>(locked.pBits);
    EXPECT_EQ(first[0], Coordinates(2, 1));
    // One pitch down and two texels along from (2, 1) is (4, 2), the last texel of the area.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(first) + locked.Pitch)[2],
              Coordinates(4, 2));
    // Locked already.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    // In turn: a negative left edge, a right edge of 9 in a width of 8, a bottom of 5 in a height
    // of 4, and an empty width. A refused lock must not leave the texture locked, or the full lock
    // further down would fail.
    const RECT refused[] = {{-1, 0, 2, 2}, {0, 0, 9, 2}, {0, 3, 2, 5}, {3, 0, 3, 2}};
    for (const RECT& r : refused) EXPECT_EQ(texture->LockRect(0, &locked, &r, 0), D3DERR_INVALIDCALL);
    // Texture() makes a single level, so level 1 does not exist.
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // A locked texture is not drawn from.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    SVertex v[4] = {};
    myDevice->SetTexture(0, texture);
    myDevice->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    EXPECT_EQ(myDevice->DrawPrimitiveUP(PRIMITIVE_TRIANGLE_STRIP, 2, v, sizeof(SVertex)), D3DERR_INVALIDCALL);
    myDevice->SetTexture(0, nullptr);
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(DeviceTest, StretchCopyScalesWithPointSamplingAndRefusesAreasOutside)
{
    IDirect3DTexture9* source = Texture(4, 1, &Halves);
    IDirect3DTexture9* target = Texture(16, 4, &Coordinates);
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    ASSERT_EQ(source->GetSurfaceLevel(0, &from), D3D_OK);
    ASSERT_EQ(target->GetSurfaceLevel(0, &to), D3D_OK);
    // Two texels spread over eight columns, four each: target columns 4-7 come from texel 1 (red)
    // and 8-11 from texel 2 (green).
    const RECT fromArea = {1, 0, 3, 1};  // red, green
    const RECT toArea = {4, 1, 12, 3};   // 8 x 2
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, &toArea, from, nullptr, &fromArea, 1, 0), D3D_OK);
    const CImage& out = target->GetImage();
    EXPECT_EQ(out.Row(1)[4], 0xffff0000u);
    EXPECT_EQ(out.Row(2)[7], 0xffff0000u);
    EXPECT_EQ(out.Row(1)[8], 0xff00ff00u);
    EXPECT_EQ(out.Row(2)[11], 0xff00ff00u);
    // The texels beside and above the area must keep their old values.
    EXPECT_EQ(out.Row(1)[3], Coordinates(3, 1));
    EXPECT_EQ(out.Row(0)[4], Coordinates(4, 0));
    EXPECT_EQ(out.Row(1)[12], Coordinates(12, 1));
    // The right edge of 20 lies beyond the target's width of 16. Such an area is refused and not
    // clipped, unlike the rectangles of Clear.
    const RECT outside = {10, 0, 20, 2};
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, &outside, from, nullptr, nullptr, 1, 0), D3DERR_INVALIDCALL);
    // A surface holds its texture: releasing the texture first leaves it alive.
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(from->Release(), 0u);
    to->Release();
    target->Release();
}

TEST_F(DeviceTest, ObjectsCountTheirReferencesAndHoldTheDevice)
{
    IDirect3DTexture9* texture = Texture(2, 2, &Red);
    // One reference is the test's own, the other the texture's.
    EXPECT_EQ(myDevice->GetReferences(), 2u);
    EXPECT_EQ(texture->AddRef(), 2u);
    // Binding adds a third reference, so the Release below still leaves two: the test's and the
    // device's. Unbinding gives back the device's.
    EXPECT_EQ(myDevice->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->Release(), 2u);
    EXPECT_EQ(myDevice->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(myDevice->GetReferences(), 1u);

    ID3DXSprite* sprite = nullptr;
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateSprite(myDevice, &sprite), D3D_OK);
    ASSERT_EQ(D3DXCreateLine(myDevice, &line), D3D_OK);
    // The test's reference, the sprite's and the line's.
    EXPECT_EQ(myDevice->GetReferences(), 3u);
    EXPECT_EQ(sprite->Begin(0), D3D_OK);
    // Begin does not nest: a second one is refused until End.
    EXPECT_EQ(sprite->Begin(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3D_OK);
    EXPECT_EQ(sprite->Release(), 0u);
    EXPECT_EQ(line->Release(), 0u);
    // The device holds its Direct3D object.
    EXPECT_EQ(myD3D->GetReferences(), 2u);
    // Any object at all would be wrong here: a version the library does not accept gives null.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(DeviceTest, LostAndNotResetCyclesNeedEveryDefaultPoolObjectReleased)
{
    // This texture and the sprite below both count as default pool objects, and each alone is
    // enough to block a Reset.
    IDirect3DTexture9* texture = Texture(2, 2, &Red);
    ID3DXSprite* sprite = nullptr;
    D3DXCreateSprite(myDevice, &sprite);
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = W;
    parameters.BackBufferHeight = H;

    // A software device is not lost by itself, so the state is forced through a hook.
    myDevice->ForceDeviceState(D3DERR_DEVICELOST);
    EXPECT_EQ(myDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(myDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Lost and not yet resettable: a reset fails, drawing does nothing.
    EXPECT_EQ(myDevice->Reset(&parameters), D3DERR_DEVICELOST);
    // Clear reports success although nothing is written, so a caller learns of the loss from
    // Present or TestCooperativeLevel.
    EXPECT_EQ(myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffffu, 1.0f, 0), D3D_OK);
    EXPECT_NE(At(0, 0), 0xffffffffu);

    myDevice->ForceDeviceState(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(myDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Objects of the default pool still held.
    EXPECT_EQ(myDevice->GetDefaultPoolResources(), 2);
    EXPECT_EQ(myDevice->Reset(&parameters), D3DERR_INVALIDCALL);
    // With the texture gone the sprite still blocks the reset; only after its release does the
    // same call succeed.
    texture->Release();
    EXPECT_EQ(myDevice->Reset(&parameters), D3DERR_INVALIDCALL);
    sprite->Release();
    EXPECT_EQ(myDevice->Reset(&parameters), D3D_OK);
    EXPECT_EQ(myDevice->TestCooperativeLevel(), D3D_OK);
    // A reset leaves the scene and the states at their defaults.
    EXPECT_EQ(myDevice->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(myDevice->GetRenderState(RS_ALPHA_BLEND), 0u);

    // The hook can make resets fail: the device then waits for another.
    myDevice->ForceDeviceState(D3DERR_DEVICENOTRESET, 1);
    // The hook's second argument asked for one failing reset. Nothing is held any more, so this
    // refusal comes from the hook alone, and the next call succeeds.
    EXPECT_EQ(myDevice->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(myDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(myDevice->Reset(&parameters), D3D_OK);
    // The reset closed the scene; this brings the device back to the state SetUp leaves it in.
    myDevice->BeginScene();
}

// A reset of a ready device (a resized window) that is refused, because an
// object of the default pool is still held or the parameters are unusable,
// leaves the device waiting for a reset that succeeds: it reports the
// failure until then and presents nothing.
TEST_F(DeviceTest, ARefusedResetOfAReadyDeviceReportsTheFailureUntilAResetSucceeds)
{
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = W;
    parameters.BackBufferHeight = H;
    D3DPRESENT_PARAMETERS unusable;
    // A width of 2^30 pixels, which the device has to refuse.
    unusable.BackBufferWidth = 1u << 30;
    unusable.BackBufferHeight = H;
    // Each round has one reason to fail: first unusable parameters with nothing held, then good
    // parameters with a texture held.
    for (int held = 0; held < 2; ++held)
    {
        SCOPED_TRACE(held ? "a texture held" : "unusable parameters");
        ASSERT_EQ(myDevice->TestCooperativeLevel(), D3D_OK);
        const unsigned frames = myDevice->GetFrameCount();
        IDirect3DTexture9* texture = held ? Texture(2, 2, &Red) : nullptr;
        EXPECT_TRUE(Failed(myDevice->Reset(held ? &parameters : &unusable)));
        EXPECT_EQ(myDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
        // The two calls name the state differently: TestCooperativeLevel says a reset is due,
        // while Present reports the device as lost. The refused frame is not counted.
        EXPECT_EQ(myDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
        EXPECT_EQ(myDevice->GetFrameCount(), frames);
        // Must come before the next Reset, which the held texture would block again.
        if (texture) texture->Release();
        EXPECT_EQ(myDevice->Reset(&parameters), D3D_OK);
        EXPECT_EQ(myDevice->TestCooperativeLevel(), D3D_OK);
        EXPECT_EQ(myDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
}

TEST_F(DeviceTest, LinesBlendByTheirAlphaAndLeaveTheEndPointOut)
{
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateLine(myDevice, &line), D3D_OK);
    ASSERT_EQ(line->Begin(), D3D_OK);
    // Two joined segments. The first stops at (9, 2) as its end is left out, and (10, 2) belongs
    // to the second as its start. Nothing follows the second, so (10, 30) stays black.
    const D3DXVECTOR2 strip[3] = {{2, 2}, {10, 2}, {10, 30}};
    EXPECT_EQ(line->Draw(strip, 3, 0xffffffffu), D3D_OK);
    // Alpha 128 over black leaves red at 255 x 128 / 255 = 128, and green stays 0.
    const D3DXVECTOR2 faint[2] = {{2, 40}, {20, 40}};
    EXPECT_EQ(line->Draw(faint, 2, 0x80ff0000u), D3D_OK);
    EXPECT_EQ(line->End(), D3D_OK);
    EXPECT_EQ(At(2, 2), 0xffffffffu);
    EXPECT_EQ(At(9, 2), 0xffffffffu);
    EXPECT_EQ(At(10, 15), 0xffffffffu);
    EXPECT_EQ(At(10, 30), 0xff000000u);
    EXPECT_NEAR(Channel(At(5, 40), 16), 128, 1);
    EXPECT_EQ(Channel(At(5, 40), 8), 0);
    line->Release();
}

TEST(D3DXImage, FilesLoadAsArgbTexturesOfTheirSizeAndMissingOnesFail)
{
    IDirect3D9* d3d = Direct3DCreate9(SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = 16;
    parameters.BackBufferHeight = 16;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3D_OK);
    const std::string file = std::string(KEST_D3D9SW_TEST_DATA) + "/quadrants.png";
    D3DXIMAGE_INFO info;
    // The information is read from the header, without decoding the image.
    const unsigned decodes = GetImageDecodeCount();
    // The count of decoded images must not move here, and goes up by exactly one when the texture
    // is made below.
    ASSERT_EQ(D3DXGetImageInfoFromFileA(file.c_str(), &info), D3D_OK);
    EXPECT_EQ(GetImageDecodeCount(), decodes);
    EXPECT_EQ(info.Width, 128u);
    EXPECT_EQ(info.Height, 96u);
    IDirect3DTexture9* texture = nullptr;
    // The size comes from the information just read, so the image is loaded unscaled.
    // D3DFMT_UNKNOWN leaves the choice of format to the loader.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file.c_str(), info.Width, info.Height, 1, D3DUSAGE_DYNAMIC,
                                           D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                           nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(GetImageDecodeCount(), decodes + 1);
    ASSERT_EQ(texture->GetImage().width, 128u);
    // The quadrants are opaque red, green, blue and yellow: each comes back
    // as A8R8G8B8.
    const std::uint32_t corners[4] = {texture->GetImage().Row(10)[10], texture->GetImage().Row(10)[100],
                                      texture->GetImage().Row(80)[10], texture->GetImage().Row(80)[100]};
    // The four points lie well inside their quadrants, which meet at (64, 48).
    for (std::uint32_t c : corners) EXPECT_EQ(c >> 24, 0xffu);
    EXPECT_EQ(corners[0], 0xffff0000u);
    texture->Release();
    EXPECT_EQ(D3DXGetImageInfoFromFileA("no such file.png", &info), D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromFileExA(device, "no such file.png", 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                                           0, 0, 0, nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA);
    // The variable still held the address of the texture released above, so null shows that a
    // failed load clears its result.
    EXPECT_EQ(texture, nullptr);
    device->Release();
    d3d->Release();
}

TEST(D3DPresent, TheBackBufferIsScaledIntoTheSoftwareWindow)
{
    // Has to be set before SDL_Init, which picks the video driver. The dummy one needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // Half the back buffer's size both ways, so window pixel (x, y) shows the texels around (2x,
    // 2y).
    SDL_Surface* screen = SDL_SetVideoMode(32, 24, 32, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 48;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, GetActiveWindow(), 0, &parameters, &device), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ffu, 1.0f, 0);
    const RECT rightHalf = {32, 0, 64, 48};
    device->Clear(1, &rightHalf, D3DCLEAR_TARGET, 0xffff8000u, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->GetFrameCount(), 1u);
    SDL_LockSurface(screen);
    Uint8 r, g, b;
    const Uint32* pixels = static_cast<const Uint32*>(screen->pixels);
    // The pitch is in bytes, hence the division by 4 for 32-bit pixels. Window pixel (3, 5) falls
    // in the blue left half, and (20, 20) below, near (40, 40), in the orange right half.
    SDL_GetRGB(pixels[5 * screen->pitch / 4 + 3], screen->format, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(0, 0, 255));
    SDL_GetRGB(pixels[20 * screen->pitch / 4 + 20], screen->format, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(255, 128, 0));
    SDL_UnlockSurface(screen);
    // Presenting to a window other than the device's own is refused.
    EXPECT_EQ(device->Present(nullptr, nullptr, screen, nullptr), D3DERR_INVALIDCALL);

    // A dirty region copies only its rectangles (scaled as the whole is).
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00u, 1.0f, 0);
    // Scaled by half, the part covers window columns 0-7 and rows 0-5. The whole back buffer is
    // green by now, so a pixel still blue was not copied.
    const RECT part = {0, 0, 16, 12};
    const D3DDIRTYRECTS region = {&part, 1};
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, &region), D3D_OK);
    // A partial present counts as a frame too.
    EXPECT_EQ(device->GetFrameCount(), 2u);
    SDL_LockSurface(screen);
    SDL_GetRGB(pixels[5 * screen->pitch / 4 + 3], screen->format, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(0, 255, 0));
    SDL_GetRGB(pixels[5 * screen->pitch / 4 + 7], screen->format, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(0, 255, 0)) << "last column of the part";
    SDL_GetRGB(pixels[5 * screen->pitch / 4 + 8], screen->format, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(0, 0, 255)) << "first column past it";
    SDL_GetRGB(pixels[6 * screen->pitch / 4 + 3], screen->format, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(0, 0, 255)) << "first row past it";
    SDL_UnlockSurface(screen);
    // A count of two without any rectangles is refused, as in Clear.
    const D3DDIRTYRECTS broken = {nullptr, 2};
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, &broken), D3DERR_INVALIDCALL);
    // The window surface belongs to SDL and goes with SDL_Quit, so the device that presents into
    // it is released first.
    device->Release();
    d3d->Release();
    SDL_Quit();
}

} // namespace
