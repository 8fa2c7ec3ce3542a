// A level picture made by our own writer (of a blank 64 x 48 image) for the
// tests of the dropped-file road. Needs quillo_levelpicture and kest_gfx_core.
#ifndef QUILLO_FLOW_TESTS_LEVELPICTUREFILE_H
#define QUILLO_FLOW_TESTS_LEVELPICTUREFILE_H

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <lodepng.h>

#include <string>
#include <vector>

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

// The level as another writer may keep it: every text compressed (zTXt, so
// no level marker shows in the bytes) and the level's web id beside it.
// Needs kest::lodepng too.
inline bool WriteCompressedWebLevel(const std::string& path, const std::string& levelText, const std::string& webId)
{
    std::vector<unsigned char> pixels(16 * 12 * 4, 120);
    lodepng::State state;
    state.encoder.text_compression = 1;
    lodepng_add_text(&state.info_png, "QuilloLevel", levelText.c_str());
    lodepng_add_text(&state.info_png, "Checksum", kest::HashString(levelText, 32).c_str());
    lodepng_add_text(&state.info_png, "QuilloVersion", quillo::LEVEL_PICTURE_GAME_VERSION);
    lodepng_add_text(&state.info_png, "WebId", webId.c_str());
    std::vector<unsigned char> png;
    return lodepng::encode(png, pixels, 16, 12, state) == 0 && lodepng::save_file(png, path) == 0;
}

} // namespace quillo_test

#endif
