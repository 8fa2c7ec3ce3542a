// Levels kept as PNG pictures: the picture shows the level in small and its
// text chunks carry the level document, its checksum and version texts; the
// online services later add the level's web information. Only the file side
// lives here; the level world hands in its document text and its picture
// (quillo_full/world/core/levelsave.h).
// Every read is capped (file size, and pictures above 4096 x 4096 pixels are
// refused before decoding) and every write goes through a temporary file, so
// a broken or hostile picture loads nothing and a failed save loses nothing.
// Reading the level text or the web id reads the text chunks only.
#ifndef QUILLO_WORLD_DOCUMENT_LEVELPICTURE_LEVELPICTURE_H
#define QUILLO_WORLD_DOCUMENT_LEVELPICTURE_LEVELPICTURE_H

#include <cstddef>
#include <string>

namespace kest {
class CPixelBuffer;
class CXmlNode;
}

namespace quillo {

// Size of a level picture, and of its web thumbnail.
const int LEVEL_PICTURE_WIDTH = 256;
const int LEVEL_PICTURE_HEIGHT = 192;
const int LEVEL_THUMBNAIL_WIDTH = 128;
const int LEVEL_THUMBNAIL_HEIGHT = 96;
// Newest game version whose levels this game reads without complaint.
extern const char* const LEVEL_PICTURE_GAME_VERSION;
// Larger files are no level pictures of ours.
const std::size_t LEVEL_PICTURE_MAX_BYTES = 32u << 20;

// The picture of a level: width x height pixels of a surface's buffer,
// sampled to the file's size at whole-pixel steps.
struct CLevelImage
{
    const kest::CPixelBuffer* buffer = nullptr;
    int width = 0;
    int height = 0;
};

// Writes a 256 x 192 level picture of image carrying levelText (the level
// document written compact). False, with an error line, when the image has
// no pixels or the file cannot be written; an old file is then kept.
bool WriteLevelPicture(const std::string& path, const std::string& levelText,
                       const CLevelImage& image);
// A w x h picture of image without level text.
bool WriteSnapshotPicture(const std::string& path, const CLevelImage& image, int w, int h);

// The level text of a level picture; empty, with an error line, when the
// file is no PNG, is damaged or fails its checksum. A text chunk damaged so
// that it lacks its terminator is cut out of the raw bytes instead.
std::string ReadLevelFile(const std::string& path);
// The same of the file's bytes, read already (path names it in the lines).
std::string ReadLevelFileBytes(const std::string& path, const std::string& bytes);
// The first "<Level version=\"" .. "</Level>" of the file's bytes, or empty.
std::string ExtractLevelXml(const std::string& path);
// The level document of a level picture as a new tree owned by the caller,
// or null.
kest::CXmlNode* ParseLevelFile(const std::string& path);

// Whether the picture's text chunks, compressed ones too, carry a level
// text (its checksum is not looked at). bytes are the file's, read already.
bool HasLevelText(const std::string& path, const std::string& bytes);
// The first "WebId" text of a picture, or empty.
std::string ReadLevelWebId(const std::string& path);
// Rewrites the level picture with the web id, name and description (one of
// each, after the file's other texts) and writes a 128 x 96 thumbnail that
// carries only the web id. False, with an error line, when the level file
// cannot be read or a file cannot be written.
bool WriteLevelWebInfo(const std::string& levelPath, const std::string& webId,
                       const std::string& thumbnailPath, const std::string& name,
                       const std::string& description);

} // namespace quillo

#endif
