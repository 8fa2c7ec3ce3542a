#include "kest/backends/sdl/imagefile/imagefile.h"

#include "kest/utils/filesystem/filesystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kest {

namespace {

// A missing file is the caller's to tell; SDL's error text says why.
bool ReadForSdl(const std::string& fileName, std::string& bytes)
{
    if (ReadFileLimited(fileName, bytes, FILE_READ_MAX_BYTES, false)) return true;
    SDL_SetError("Couldn't read %s", fileName.c_str());
    return false;
}

const Uint32 RED_FIRST[4] = {0x000000ffu, 0x0000ff00u, 0x00ff0000u, 0xff000000u};
const Uint32 BLUE_FIRST[4] = {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u};

const Uint32* Masks(EPixelOrder order) { return order == PIXELS_RGBA ? RED_FIRST : BLUE_FIRST; }

bool IsByteMask(Uint32 mask) { return mask == 0xffu || mask == 0xff00u || mask == 0xff0000u || mask == 0xff000000u; }

// Pixels of 24 or 32 bits with a byte a channel and no colour key: SDL's
// blit of these takes its slowest path, a loop of our own is exact.
bool HasByteChannels(const SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    return SDL_BYTEORDER == SDL_LIL_ENDIAN && (f->BytesPerPixel == 3 || f->BytesPerPixel == 4) &&
           !(surface->flags & SDL_SRCCOLORKEY) &&
           IsByteMask(f->Rmask) && IsByteMask(f->Gmask) && IsByteMask(f->Bmask) &&
           (f->Amask == 0 || (f->BytesPerPixel == 4 && IsByteMask(f->Amask)));
}

bool IsInOrder(const SDL_Surface* surface, EPixelOrder order)
{
    const SDL_PixelFormat* f = surface->format;
    const Uint32* masks = Masks(order);
    return f->BytesPerPixel == 4 && f->Rmask == masks[0] && f->Gmask == masks[1] && f->Bmask == masks[2] &&
           f->Amask == masks[3] && !(surface->flags & SDL_SRCCOLORKEY);
}

// Row y of the surface.
const Uint8* SourceRow(const SDL_Surface* from, int y)
{
    return static_cast<const Uint8*>(from->pixels) + static_cast<std::size_t>(y) * from->pitch;
}

// The row of `to` that takes row y of the source, whose first row in `to` is first.
Uint32* TargetRow(SDL_Surface* to, int y, int first)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + static_cast<std::size_t>(y - first) * to->pitch);
}

// The copies below take the source's rows first .. first + to->h - 1.

// Red and blue change places, green and alpha stay (RGBA to BGRA and back).
void SwapRedAndBlue(const SDL_Surface* from, SDL_Surface* to, int first)
{
    for (int y = first; y < first + to->h; ++y) {
        const Uint32* in = reinterpret_cast<const Uint32*>(SourceRow(from, y));
        Uint32* out = TargetRow(to, y, first);
        for (int x = 0; x < from->w; ++x) {
            const Uint32 v = in[x];
            out[x] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
        }
    }
}

// Each channel read as its byte (on a little-endian machine a channel's
// shift over 8 is its byte in memory): a row loop the compiler keeps tight.
template <int BYTES> void CopyByteChannels(const SDL_Surface* from, SDL_Surface* to, int first)
{
    const SDL_PixelFormat* f = from->format;
    const unsigned r = f->Rshift / 8, g = f->Gshift / 8, b = f->Bshift / 8, a = f->Ashift / 8;
    const bool alpha = f->Amask != 0;
    const SDL_PixelFormat* t = to->format;
    const unsigned tr = t->Rshift, tg = t->Gshift, tb = t->Bshift, ta = t->Ashift;
    for (int y = first; y < first + to->h; ++y) {
        const Uint8* in = SourceRow(from, y);
        Uint32* out = TargetRow(to, y, first);
        for (int x = 0; x < from->w; ++x, in += BYTES) {
            const Uint32 va = alpha ? in[a] : 0xffu;
            out[x] = (Uint32(in[r]) << tr) | (Uint32(in[g]) << tg) | (Uint32(in[b]) << tb) | (va << ta);
        }
    }
}

// A palette of bytes and no colour key (the paper's few colours): each
// entry made once, each pixel looked up.
bool HasPlainPalette(const SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    return f->BytesPerPixel == 1 && f->palette && !(surface->flags & SDL_SRCCOLORKEY);
}

void CopyPaletteEntries(const SDL_Surface* from, SDL_Surface* to, int first)
{
    const SDL_Palette* palette = from->format->palette;
    const SDL_PixelFormat* t = to->format;
    Uint32 table[256];
    for (int i = 0; i < 256; ++i) {
        // Outside the palette: black, as SDL's blit gives.
        const SDL_Color c = i < palette->ncolors ? palette->colors[i] : SDL_Color{0, 0, 0, 0};
        table[i] = (Uint32(c.r) << t->Rshift) | (Uint32(c.g) << t->Gshift) | (Uint32(c.b) << t->Bshift) |
                   (0xffu << t->Ashift);
    }
    for (int y = first; y < first + to->h; ++y) {
        const Uint8* in = SourceRow(from, y);
        Uint32* out = TargetRow(to, y, first);
        for (int x = 0; x < from->w; ++x) out[x] = table[in[x]];
    }
}

} // namespace

bool ConvertInto32(SDL_Surface* surface, EPixelOrder order, void* pixels, int pitch)
{
    return surface && ConvertRowsInto32(surface, order, 0, surface->h, pixels, pitch);
}

bool ConvertRowsInto32(SDL_Surface* surface, EPixelOrder order, int first, int count, void* pixels, int pitch)
{
    if (!surface || !pixels || first < 0 || count <= 0 || first + count > surface->h) return false;
    const Uint32* masks = Masks(order);
    SDL_Surface* image =
        SDL_CreateRGBSurfaceFrom(pixels, surface->w, count, 32, pitch, masks[0], masks[1], masks[2], masks[3]);
    if (!image) return false;
    if (HasPlainPalette(surface)) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        CopyPaletteEntries(surface, image, first);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else if (HasByteChannels(surface)) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        if (IsInOrder(surface, order == PIXELS_RGBA ? PIXELS_BGRA : PIXELS_RGBA))
            SwapRedAndBlue(surface, image, first);
        else if (surface->format->BytesPerPixel == 3)
            CopyByteChannels<3>(surface, image, first);
        else
            CopyByteChannels<4>(surface, image, first);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        const Uint32 savedFlags = surface->flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
        const Uint8 savedAlpha = surface->format->alpha;
        if (savedFlags & SDL_SRCALPHA) SDL_SetAlpha(surface, 0, 0);
        SDL_Rect rows = {0, static_cast<Sint16>(first), static_cast<Uint16>(surface->w), static_cast<Uint16>(count)};
        SDL_UpperBlit(surface, &rows, image, nullptr);
        if (savedFlags & SDL_SRCALPHA) SDL_SetAlpha(surface, savedFlags, savedAlpha);
    }
    SDL_FreeSurface(image);
    return true;
}

SDL_Surface* ConvertTo32(SDL_Surface* surface, EPixelOrder order)
{
    if (!surface) return nullptr;
    const Uint32* masks = Masks(order);
    // Made clear.
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SRCALPHA | SDL_SWSURFACE, surface->w, surface->h, 32, masks[0],
                                              masks[1], masks[2], masks[3]);
    if (image && !ConvertInto32(surface, order, image->pixels, image->pitch)) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    return image;
}

bool ConvertsOpaque(const SDL_Surface* surface)
{
    return surface && (HasPlainPalette(surface) || (HasByteChannels(surface) && surface->format->Amask == 0));
}

bool IsInPixelOrder(const SDL_Surface* surface, EPixelOrder order) { return surface && IsInOrder(surface, order); }

SDL_Surface* LoadImageFile32(const std::string& fileName, EPixelOrder order)
{
    SDL_Surface* surface = LoadImageFile(fileName);
    if (!surface || IsInOrder(surface, order)) return surface;
    SDL_Surface* image = ConvertTo32(surface, order);
    SDL_FreeSurface(surface);
    return image;
}

SDL_Surface* LoadImageFile(const std::string& fileName)
{
    std::string bytes;
    if (!ReadForSdl(fileName, bytes)) return nullptr;
    const std::string::size_type dot = fileName.rfind('.');
    std::vector<char> type;
    if (dot != std::string::npos) type.assign(fileName.begin() + static_cast<long>(dot) + 1, fileName.end());
    type.push_back('\0');
    // The loader frees the source.
    return IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, type.data());
}

SDL_Surface* LoadBmpFile(const std::string& fileName)
{
    std::string bytes;
    if (!ReadForSdl(fileName, bytes)) return nullptr;
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

} // namespace kest
