// Pictures reach SDL's loaders through the bounded read: a picture loads as
// before, and a pipe named as one is refused at once instead of blocking.
#include "kest/backends/sdl/imagefile/imagefile.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

TEST(ImageFile, PicturesLoadAndPipesAreRefusedWithoutWaiting)
{
    const std::string png = theHome->Path("two.png");
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    ASSERT_EQ(lodepng::encode(png, rgba, 2, 1), 0u);
    SDL_Surface* image = kest::LoadImageFile(png);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 2);
    EXPECT_EQ(image->h, 1);
    SDL_FreeSurface(image);

    const std::string bmp = theHome->Path("one.bmp");
    SDL_Surface* pixel = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 24, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(pixel, nullptr);
    ASSERT_EQ(SDL_SaveBMP(pixel, bmp.c_str()), 0);
    SDL_FreeSurface(pixel);
    SDL_Surface* icon = kest::LoadBmpFile(bmp);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 1);
    SDL_FreeSurface(icon);

    kest_test::CLogCapture log;
    const std::string pipe = theHome->Path("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    kest_test::CHangGuard guard;
    EXPECT_EQ(kest::LoadImageFile(pipe), nullptr);
    EXPECT_EQ(kest::LoadBmpFile(pipe), nullptr);
    EXPECT_EQ(log.Count(pipe + " is no regular file, not read"), 2);
    EXPECT_EQ(kest::LoadImageFile(theHome->Path("missing.png")), nullptr);
    EXPECT_EQ(log.Count("missing.png"), 0);  // the caller tells of a missing file
    unlink(pipe.c_str());
}

// SDL's own conversion to 32 bits, the one the fast paths must match: a
// blit with the per-surface alpha off (OpenGL) or SDL_ConvertSurface (the
// software Direct3D device).
SDL_Surface* SdlConversion(SDL_Surface* surface, kest::EPixelOrder order, bool convertSurface)
{
    const bool rgba = order == kest::PIXELS_RGBA;
    const Uint32 r = rgba ? 0xffu : 0xff0000u, b = rgba ? 0xff0000u : 0xffu;
    if (convertSurface) {
        SDL_PixelFormat format;
        std::memset(&format, 0, sizeof(format));
        format.BitsPerPixel = 32;
        format.BytesPerPixel = 4;
        format.Rmask = r;
        format.Gmask = 0xff00u;
        format.Bmask = b;
        format.Amask = 0xff000000u;
        format.Rshift = rgba ? 0 : 16;
        format.Gshift = 8;
        format.Bshift = rgba ? 16 : 0;
        format.Ashift = 24;
        format.alpha = 255;
        return SDL_ConvertSurface(surface, &format, SDL_SWSURFACE);
    }
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, surface->w, surface->h, 32, r, 0xff00u, b, 0xff000000u);
    const Uint32 flags = surface->flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
    const Uint8 alpha = surface->format->alpha;
    if (flags & SDL_SRCALPHA) SDL_SetAlpha(surface, 0, 0);
    SDL_UpperBlit(surface, nullptr, image, nullptr);
    if (flags & SDL_SRCALPHA) SDL_SetAlpha(surface, flags, alpha);
    return image;
}

std::vector<Uint32> Pixels(const SDL_Surface* image)
{
    std::vector<Uint32> pixels;
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) {
            Uint32 v = 0;
            std::memcpy(&v, static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4, 4);
            pixels.push_back(v);
        }
    return pixels;
}

// Every kind of PNG SDL_image makes a surface of: 32 and 24 bits (an odd
// width pads the rows), palettes (without a colour key), and grey and
// colour keys, which take SDL's own path. The 32-bit pixels come out as
// SDL's conversions make them.
TEST(ImageFile, ConvertedTo32BitsAsSdlConvertsEveryKindOfPng)
{
    struct
    {
        const char* name;
        LodePNGColorType type;
        bool key; // RGB with a transparent colour, or a palette with one transparent entry
    } kinds[] = {{"rgba", LCT_RGBA, false}, {"rgb", LCT_RGB, false},     {"grey", LCT_GREY, false},
                 {"grey_alpha", LCT_GREY_ALPHA, false}, {"rgb_key", LCT_RGB, true}, {"palette", LCT_PALETTE, false},
                 {"palette_key", LCT_PALETTE, true}};
    const unsigned w = 7, h = 5;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::vector<unsigned char> rgba;
        for (unsigned i = 0; i < w * h; ++i) {
            const bool grey = kind.type == LCT_GREY || kind.type == LCT_GREY_ALPHA;
            const unsigned char v = static_cast<unsigned char>(i * 37);
            // A palette holds few colours; its transparent entry is colour 0.
            const unsigned char c = kind.type == LCT_PALETTE ? static_cast<unsigned char>((i % 4) * 60) : v;
            // Palette entries of three different channels, so a channel out of place shows.
            const bool palette = kind.type == LCT_PALETTE;
            rgba.push_back(c);
            rgba.push_back(grey ? c : palette ? static_cast<unsigned char>(255 - c) : static_cast<unsigned char>(255 - v));
            rgba.push_back(grey ? c : palette ? static_cast<unsigned char>(c / 3) : static_cast<unsigned char>(i * 11));
            const bool alpha = kind.type == LCT_RGBA || kind.type == LCT_GREY_ALPHA;
            rgba.push_back(alpha ? static_cast<unsigned char>(i * 53) : (kind.key && c == 0 ? 0 : 255));
        }
        if (kind.key && kind.type == LCT_RGB) rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        lodepng::State state;
        state.encoder.auto_convert = 0;
        state.info_png.color.colortype = kind.type;
        state.info_png.color.bitdepth = 8;
        if (kind.type == LCT_PALETTE)
            for (int i = 0; i < 4; ++i) {
                const unsigned char c = static_cast<unsigned char>(i * 60);
                const unsigned char g = static_cast<unsigned char>(255 - c), b = static_cast<unsigned char>(c / 3);
                lodepng_palette_add(&state.info_png.color, c, g, b, kind.key && i == 0 ? 0 : 255);
                lodepng_palette_add(&state.info_raw, c, g, b, kind.key && i == 0 ? 0 : 255);
            }
        if (kind.key && kind.type == LCT_RGB) {
            state.info_png.color.key_defined = 1;
            state.info_png.color.key_r = state.info_png.color.key_g = state.info_png.color.key_b = 0;
        }
        std::vector<unsigned char> png;
        ASSERT_EQ(lodepng::encode(png, rgba, w, h, state), 0u);
        const std::string file = theHome->Path(std::string(kind.name) + ".png");
        ASSERT_EQ(lodepng::save_file(png, file), 0u);

        SDL_Surface* decoded = kest::LoadImageFile(file);
        ASSERT_NE(decoded, nullptr);
        for (kest::EPixelOrder order : {kest::PIXELS_RGBA, kest::PIXELS_BGRA}) {
            SDL_Surface* blit = SdlConversion(decoded, order, false);
            SDL_Surface* converted = SdlConversion(decoded, order, true);
            SDL_Surface* ours = kest::ConvertTo32(decoded, order);
            SDL_Surface* loaded = kest::LoadImageFile32(file, order);
            ASSERT_TRUE(blit && converted && ours && loaded);
            EXPECT_EQ(Pixels(ours), Pixels(blit)) << "order " << order;
            EXPECT_EQ(Pixels(ours), Pixels(converted)) << "order " << order;
            EXPECT_EQ(Pixels(loaded), Pixels(blit)) << "order " << order;
            EXPECT_EQ(loaded->pitch, static_cast<int>(w) * 4);
            // Into rows of another pitch; the bytes past a row stay.
            const int pitch = static_cast<int>(w) * 4 + 8;
            std::vector<Uint32> rows(static_cast<std::size_t>(pitch / 4) * h, 0);
            for (unsigned y = 0; y < h; ++y) rows[y * (pitch / 4) + w] = 0x5a5a5a5au;
            ASSERT_TRUE(kest::ConvertInto32(decoded, order, rows.data(), pitch));
            std::vector<Uint32> within;
            for (unsigned y = 0; y < h; ++y) {
                within.insert(within.end(), rows.begin() + y * (pitch / 4), rows.begin() + y * (pitch / 4) + w);
                EXPECT_EQ(rows[y * (pitch / 4) + w], 0x5a5a5a5au);
            }
            EXPECT_EQ(within, Pixels(blit)) << "order " << order;
            // Two rows at a time, the last band one row: the same pixels.
            std::vector<Uint32> banded(static_cast<std::size_t>(w) * h, 0);
            for (unsigned y = 0; y < h; y += 2)
                ASSERT_TRUE(kest::ConvertRowsInto32(decoded, order, static_cast<int>(y), std::min(2, static_cast<int>(h - y)),
                                                    banded.data() + y * w, static_cast<int>(w) * 4));
            EXPECT_EQ(banded, Pixels(blit)) << "order " << order;
            EXPECT_FALSE(kest::ConvertRowsInto32(decoded, order, 4, 2, banded.data(), static_cast<int>(w) * 4));
            // Told opaque without a look at the pixels: no alpha, no key.
            const bool opaqueKind = !kind.key && kind.type != LCT_RGBA && kind.type != LCT_GREY_ALPHA;
            EXPECT_EQ(kest::ConvertsOpaque(decoded), opaqueKind);
            const std::vector<Uint32> pixels = Pixels(ours);
            if (opaqueKind) {
                EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](Uint32 v) { return v >> 24 == 0xffu; }));
            }
            for (SDL_Surface* s : {blit, converted, ours, loaded}) SDL_FreeSurface(s);
        }
        SDL_FreeSurface(decoded);
    }
    EXPECT_EQ(kest::LoadImageFile32(theHome->Path("missing.png"), kest::PIXELS_RGBA), nullptr);
}

} // namespace
