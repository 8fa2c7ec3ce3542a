// Pictures of levels for the level map and the solutions pop-up. A level
// kept as a PNG level file is its own picture; for the others the
// developer's DevCreateThumbnails draws each listed level ahead of time into
// "cache/" of the working folder: name_dd.xml (the level's drawing),
// name_big_thumb.png (512 x 384) and name_small_thumb.png (256 x 192), name
// being the file name without folders and extension. Each file is written
// whole through a temporary file. When the working folder cannot be written
// (a read-only install) the file goes to the same name under the per-user
// folder instead, with a log line, and the readers look there too
// (FindThumbnailFile). Main thread only.
#ifndef QUILLO_MAP_THUMBNAILS_LEVELTHUMBNAILS_H
#define QUILLO_MAP_THUMBNAILS_LEVELTHUMBNAILS_H

#include "kest/gfx/sprites/sprite.h"

#include <string>

namespace kest {
class CPixelBuffer;
}

namespace quillo {

class CQuilloDrawingData;

const int BIG_THUMBNAIL_WIDTH = 512;
const int BIG_THUMBNAIL_HEIGHT = 384;
const int SMALL_THUMBNAIL_WIDTH = 256;
const int SMALL_THUMBNAIL_HEIGHT = 192;

std::string GetLevelDrawingDataFile(const std::string& levelFile);
std::string GetBigThumbnailFile(const std::string& levelFile);
std::string GetSmallThumbnailFile(const std::string& levelFile);
// The level file itself when its extension is "png" in any case, else its
// big thumbnail where FindThumbnailFile finds it.
std::string GetLevelPictureFile(const std::string& levelFile);
// The file as named when it exists, else its per-user copy when that
// exists, else the name unchanged.
std::string FindThumbnailFile(const std::string& file);

// Writes the buffer's width x height pixels (0xAARRGGBB, read through its
// pitch and offsets; an index outside width x height gives transparent
// black) as an RGBA PNG. False when neither place could be written.
bool SavePixelBufferAsPng(const kest::CPixelBuffer& buffer, const std::string& file);
// The drawing as XML under root, written whole.
bool SaveDrawingDataFile(const CQuilloDrawingData* drawing, const std::string& file, const std::string& root);
// The sprite's surface saves itself; false without a sprite or surface.
bool SaveSpriteSurface(const kest::CSpritePtr& sprite, const std::string& file);

// The three files of a drawing already scaled to the 1024 x 768 play field:
// the drawing-data file, then each picture from a sprite of its own, drawn
// at once, on a canvas of its exact size. The drawing is scaled in place.
void WriteLevelThumbnails(CQuilloDrawingData* drawing, const std::string& drawingDataFile,
                          const std::string& bigFile, const std::string& smallFile);
// Nothing when the level file does not exist; otherwise a private level
// world loads it and WriteLevelThumbnails gets its drawing.
void CreateLevelThumbnail(const std::string& levelFile, const std::string& drawingDataFile,
                          const std::string& bigFile, const std::string& smallFile);
// CreateLevelThumbnail for every level of the level list, by index.
void CreateLevelThumbnails();

} // namespace quillo

#endif
