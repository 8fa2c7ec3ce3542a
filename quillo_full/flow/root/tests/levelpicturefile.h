// A level picture made by our own writer (of a blank 64 x 48 image) for the
// tests of the dropped-file road. Needs quillo_levelpicture and kest_gfx_core.
#ifndef QUILLO_FLOW_TESTS_LEVELPICTUREFILE_H
#define QUILLO_FLOW_TESTS_LEVELPICTUREFILE_H

#include "kest/gfx/core/pixelbuffer.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <string>

namespace quillo_test {

inline bool WriteLevelPictureFile(const std::string& path, const std::string& levelText)
{
    kest::CPixelBuffer pixels(64, 48);
    quillo::CLevelImage image;
    image.buffer = &pixels;
    image.width = pixels.width;
    image.height = pixels.height;
    return quillo::WriteLevelPicture(path, levelText, image);
}

} // namespace quillo_test

#endif
