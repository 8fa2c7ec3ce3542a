// Pictures for SDL's loaders, read through the one bounded read of files
// (kest::ReadFileLimited): a pipe or a device named as a picture (a sprite
// or level file may name any path) is refused with a log line instead of
// blocking the game, and a file above the cap is not read.
#ifndef KEST_BACKENDS_SDL_IMAGEFILE_IMAGEFILE_H
#define KEST_BACKENDS_SDL_IMAGEFILE_IMAGEFILE_H

#include <string>

struct SDL_Surface;

namespace kest {

// As IMG_Load: the type from the name's extension, else from the bytes.
// Null, with SDL's error text set, when the file cannot be read or decoded.
SDL_Surface* LoadImageFile(const std::string& fileName);
// A BMP file, as SDL_LoadBMP.
SDL_Surface* LoadBmpFile(const std::string& fileName);

// The byte order of 32-bit pixels in memory.
enum EPixelOrder
{
    PIXELS_RGBA, // OpenGL's GL_RGBA
    PIXELS_BGRA  // A8R8G8B8
};

// The surface's pixels as a new 32-bit surface in that order, as SDL's
// blit makes them with the surface's per-surface alpha off: its alpha
// copied, opaque without an alpha channel, colour-keyed pixels left
// transparent black. Null when it cannot be made. The surface is not changed.
SDL_Surface* ConvertTo32(SDL_Surface* surface, EPixelOrder order);
// The same into rows of the surface's size at pixels, pitch bytes apart,
// which must be clear (colour-keyed pixels are not written); false when it
// cannot be done.
bool ConvertInto32(SDL_Surface* surface, EPixelOrder order, void* pixels, int pitch);
// The same for the count rows from row first only (a band of a large
// picture, converted without a copy of the whole); false when the rows
// are not all in the surface or it cannot be done.
bool ConvertRowsInto32(SDL_Surface* surface, EPixelOrder order, int first, int count, void* pixels, int pitch);
// Whether ConvertTo32 makes every pixel of the surface opaque, whatever
// they are: a palette without a colour key, colour channels without alpha.
bool ConvertsOpaque(const SDL_Surface* surface);
// Whether the surface's pixels are 32-bit ones in that order already.
bool IsInPixelOrder(const SDL_Surface* surface, EPixelOrder order);
// The file's pixels as ConvertTo32 makes them (the decoded surface itself
// when it is in that order already); null when it cannot be read. Freed by
// the caller.
SDL_Surface* LoadImageFile32(const std::string& fileName, EPixelOrder order);

} // namespace kest

#endif
