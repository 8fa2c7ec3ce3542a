// The level world side of level pictures: its drawing rendered and sampled,
// its document written compact into the text chunks.
#include "quillo_full/world/core/levelsave.h"

#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/world/core/physicstask.h"

#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlwriter.h"

namespace quillo {

namespace {

// The level's drawing as a sprite, scaled about the origin first.
kest::CSpritePtr RenderLevel(CPhysicsTask& physics, float scale)
{
    // The drawing comes through a smart pointer and may be empty, which yields an empty sprite
    // that ImageOf then turns into a false return.
    kest::CSmartPtr<CQuilloDrawingData> drawing = physics.GetLevelDrawing();
    if (!drawing.Get()) return kest::CSpritePtr();
    // The origin is the screen's corner, so it stays put: at 0.5 the drawing's span of 1024 x 768
    // becomes 512 x 384.
    if (scale != 1) drawing->ScaleAround(CVector2<float>(scale, scale), CVector2<float>(0, 0));
    return CreateDrawing(drawing.Get(), 0, 1);
}

// On false the buffer is null and the size is left unset, so callers test the result before using
// the image. They also keep the sprite in a local for as long as they use the image.
bool ImageOf(const kest::CSpritePtr& sprite, CLevelImage& image)
{
    kest::IPixel* surface = sprite.Get() ? sprite->GetImage() : nullptr;
    image.buffer = surface ? surface->GetPixelBuffer(false) : nullptr;
    if (!image.buffer) return false;
    const kest::CRect<int> rect = sprite->GetRect();
    image.width = rect.w;
    image.height = rect.h;
    return true;
}

} // namespace

bool SaveLevelPng(CPhysicsTask& physics, const std::string& path)
{
    const kest::CSpritePtr sprite = RenderLevel(physics, 0.5f);
    CLevelImage image;
    // Checked before the document is built, so a level without a picture costs no tree and writes
    // no file.
    if (!ImageOf(sprite, image)) {
        kest::CLog::GetSingletonPtr()->Error() << "SaveLevelPng() - the level drew no picture: " << path << std::endl;
        return false;
    }
    // The tree is the caller's to free, and it is needed only until its text exists.
    kest::CXmlNode* level = physics.SaveToXml();
    const std::string text = kest::XmlNodeToString(level, true);
    kest::CXmlNode::FreeNode(level);
    return WriteLevelPicture(path, text, image);
}

bool SaveLevelSnapshotPng(CPhysicsTask& physics, const std::string& path, float w, float h)
{
    const kest::CSpritePtr sprite = RenderLevel(physics, 1);
    CLevelImage image;
    if (!ImageOf(sprite, image)) {
        kest::CLog::GetSingletonPtr()->Error() << "SaveLevelSnapshotPng() - the level drew no picture: " << path
                                               << std::endl;
        return false;
    }
    // The casts drop the fraction: 300.7 becomes 300.
    return WriteSnapshotPicture(path, image, static_cast<int>(w), static_cast<int>(h));
}

kest::CSmartPtr<CQuilloDrawingData> DrawLevelFile(const std::string& levelFile)
{
    // The returned drawing is built before this local world is destroyed.
    CPhysicsTask physics;
    physics.LoadLevel(levelFile);
    return physics.GetLevelDrawing();
}

} // namespace quillo
