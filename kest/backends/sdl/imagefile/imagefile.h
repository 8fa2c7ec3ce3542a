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

} // namespace kest

#endif
