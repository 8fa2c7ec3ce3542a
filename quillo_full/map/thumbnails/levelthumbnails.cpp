/*
 * Renders level drawings into a big and a small PNG and saves the drawing data as XML, under
 * cache/. CreateLevelThumbnails walks the level list, WriteLevelThumbnails scales the drawing and
 * makes a sprite for each size, and SavePicture copies the sprite to a canvas that
 * SavePixelBufferAsPng encodes. PNG and XML both end in WriteCacheFile, whose fallback to the
 * per-user folder is why a reader should go through FindThumbnailFile and not use the cache name
 * directly. A file that fails does not stop the others.
 */
#include "quillo_full/map/thumbnails/levelthumbnails.h"

#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/world/core/levelsave.h"

#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "kest/utils/xml/xmlwriter.h"

#include <lodepng.h>

#include <memory>
#include <vector>

namespace quillo {

namespace {

// Only the bare file name goes in: data/levels/l1.xml with _dd.xml gives cache/l1_dd.xml. Levels
// of the same name in different folders would therefore share their files.
std::string CacheFile(const std::string& levelFile, const char* suffix)
{
    return "cache/" + kest::GetFileNameNoExtension(levelFile) + suffix;
}

// The working folder first; a read-only install sends the file to the
// per-user folder, where FindThumbnailFile looks next.
bool WriteCacheFile(const std::string& file, const std::string& bytes)
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    const std::string folder = kest::GetFolder(file);
    if (!folder.empty()) kest::CreateDirectories(folder);
    std::string reason;
    if (kest::WriteFileAtomically(file, bytes, &reason)) return true;
    const std::string user = kest::GetUserDataPath(file);
    if (!user.empty() && kest::WriteFileAtomically(user, bytes)) {
        log->Warning() << "Level thumbnails - the working folder cannot take " << file << " (" << reason
                       << "): written to " << user << std::endl;
        return true;
    }
    // The reason is that of the first attempt; the per-user write is not asked for one.
    log->Error() << "Level thumbnails - could not write " << file << ": " << reason << std::endl;
    return false;
}

// The sprite's pixels on a canvas of exactly w x h, where the sprite stands.
bool SavePicture(const kest::CSpritePtr& sprite, const std::string& file, int w, int h)
{
    // A null sprite, a sprite without an image and an image without valid pixels all end in the
    // warning below, with no file written.
    kest::IPixel* surface = sprite.Get() ? sprite->GetImage() : nullptr;
    const kest::CPixelBuffer* pixels = surface ? surface->GetPixelBuffer(false) : nullptr;
    if (!pixels || !pixels->IsValid()) {
        kest::CLog::GetSingletonPtr()->Warning() << "Level thumbnails - no picture drawn for " << file << std::endl;
        return false;
    }
    kest::CPixelBuffer canvas(w, h);
    if (!canvas.IsValid()) return false;
    const kest::CRect<int> rect = sprite->GetRect();
    // Pixels are copied one to one, not stretched, and the smaller extent keeps the reads inside
    // the buffer. What lies off the canvas is dropped: with rect.x = -5, pixels 0 to 4 go and
    // pixel 5 lands in column 0.
    const int columns = std::min(rect.w, pixels->width), rows = std::min(rect.h, pixels->height);
    for (int y = 0; y < rows; ++y) {
        const int cy = rect.y + y;
        if (cy < 0 || cy >= h) continue;
        for (int x = 0; x < columns; ++x) {
            const int cx = rect.x + x;
            if (cx >= 0 && cx < w) canvas.At(cx, cy) = pixels->At(x, y);
        }
    }
    return SavePixelBufferAsPng(canvas, file);
}

} // namespace

std::string GetLevelDrawingDataFile(const std::string& levelFile) { return CacheFile(levelFile, "_dd.xml"); }
std::string GetBigThumbnailFile(const std::string& levelFile) { return CacheFile(levelFile, "_big_thumb.png"); }
std::string GetSmallThumbnailFile(const std::string& levelFile) { return CacheFile(levelFile, "_small_thumb.png"); }

std::string GetLevelPictureFile(const std::string& levelFile)
{
    if (ToLowerAscii(kest::GetFileExtension(levelFile)) == "png") return levelFile;
    // A read-only install keeps its thumbnails in the per-user cache/.
    return FindThumbnailFile(GetBigThumbnailFile(levelFile));
}

std::string FindThumbnailFile(const std::string& file)
{
    if (kest::FileExists(file)) return file;
    return kest::FindUserFile(file);
}

bool SavePixelBufferAsPng(const kest::CPixelBuffer& buffer, const std::string& file)
{
    const int w = buffer.width, h = buffer.height;
    if (w <= 0 || h <= 0 || !buffer.IsValid()) return false;
    // Zeros are transparent black, which is what a pixel skipped below stays. The casts come first
    // so that the product is not worked out in int.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, 0);
    const long long limit = static_cast<long long>(w) * h;
    std::size_t k = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, k += 4) {
            const long long index = static_cast<long long>(buffer.pitch) * (y + buffer.yOffset) + buffer.xOffset + x;
            // Pitch and offsets can lead past the w x h pixels. With w = pitch = 4, h = 2 and
            // yOffset = 1, row 1 starts at index 8, the limit, and stays transparent.
            if (index < 0 || index >= limit) continue;
            // Alpha sits in the top byte: 0x80FF4020 becomes the bytes FF 40 20 80, the order
            // LCT_RGBA stands for.
            const std::uint32_t p = buffer.pixels[index];
            rgba[k] = static_cast<unsigned char>(p >> 16);
            rgba[k + 1] = static_cast<unsigned char>(p >> 8);
            rgba[k + 2] = static_cast<unsigned char>(p);
            rgba[k + 3] = static_cast<unsigned char>(p >> 24);
        }
    }
    lodepng::State state;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.encoder.zlibsettings.windowsize = 2048;
    std::vector<unsigned char> png;
    const unsigned error = lodepng::encode(png, rgba, static_cast<unsigned>(w), static_cast<unsigned>(h), state);
    if (error) {
        kest::CLog::GetSingletonPtr()->Error() << "Level thumbnails - " << file << ": " << lodepng_error_text(error)
                                               << std::endl;
        return false;
    }
    return WriteCacheFile(file, std::string(png.begin(), png.end()));
}

bool SaveDrawingDataFile(const CQuilloDrawingData* drawing, const std::string& file, const std::string& root)
{
    if (!drawing) return false;
    kest::CXmlNode* node = kest::XmlValueToNode<CQuilloDrawingData>(*drawing, root);
    const std::string text = kest::XmlNodeToString(node);
    // The node has to be freed here, and only once the text has been made from it.
    kest::CXmlNode::FreeNode(node);
    return WriteCacheFile(file, text);
}

// Saves the image as it stands, without the canvas of SavePicture or the fallback of
// WriteCacheFile. A null sprite or image gives false.
bool SaveSpriteSurface(const kest::CSpritePtr& sprite, const std::string& file)
{
    kest::IPixel* surface = sprite.Get() ? sprite->GetImage() : nullptr;
    return surface && surface->SaveTo(file);
}

void WriteLevelThumbnails(CQuilloDrawingData* drawing, const std::string& drawingDataFile,
                          const std::string& bigFile, const std::string& smallFile)
{
    if (!drawing) return;
    // Saved first, while the drawing still has the coordinates it came with: the scaling below
    // changes the caller's own object and leaves it at the small thumbnail's size.
    SaveDrawingDataFile(drawing, drawingDataFile, "DrawingData");
    const CVector2<float> origin(0, 0);
    // Brings 1024 x 768 down to 1 x 1, so that either thumbnail size can be applied next: (512,
    // 384) becomes (0.5, 0.5), the middle of both pictures. The clone has to be taken between the
    // two scalings.
    drawing->ScaleAround(CVector2<float>(1.0f / 1024, 1.0f / 768), origin);

    // Each picture from its own sprite: the copy makes the big one, the
    // drawing itself the small one.
    std::unique_ptr<CQuilloDrawingData> copy(CloneDrawingData(drawing));
    kest::CSpritePtr sprite;
    if (copy) {
        copy->ScaleAround(CVector2<float>(BIG_THUMBNAIL_WIDTH, BIG_THUMBNAIL_HEIGHT), origin);
        SetDrawingAnimation(false, 2000);
        sprite = CreateDrawing(copy.get(), 0, 1);
        SavePicture(sprite, bigFile, BIG_THUMBNAIL_WIDTH, BIG_THUMBNAIL_HEIGHT);
    }
    drawing->ScaleAround(CVector2<float>(SMALL_THUMBNAIL_WIDTH, SMALL_THUMBNAIL_HEIGHT), origin);
    SetDrawingAnimation(false, 2000);
    sprite = CreateDrawing(drawing, 0, 1);
    SavePicture(sprite, smallFile, SMALL_THUMBNAIL_WIDTH, SMALL_THUMBNAIL_HEIGHT);
    sprite = kest::CSpritePtr();
}

void CreateLevelThumbnail(const std::string& levelFile, const std::string& drawingDataFile,
                          const std::string& bigFile, const std::string& smallFile)
{
    if (!kest::FileExists(levelFile)) return;
    kest::CSmartPtr<CQuilloDrawingData> drawing = DrawLevelFile(levelFile);
    // A null drawing is turned away there before anything is written. The local smart pointer
    // holds the drawing during the call, which gets only a raw pointer.
    WriteLevelThumbnails(drawing.Get(), drawingDataFile, bigFile, smallFile);
}

void CreateLevelThumbnails()
{
    const CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    // Files already in the cache are made again without a check. An entry with no file name is
    // passed over.
    for (int i = 0; i < list->GetLevelCount(); ++i) {
        const std::string file = list->GetLevelFilename(i);
        if (file.empty()) continue;
        CreateLevelThumbnail(file, GetLevelDrawingDataFile(file), GetBigThumbnailFile(file),
                             GetSmallThumbnailFile(file));
    }
}

} // namespace quillo
