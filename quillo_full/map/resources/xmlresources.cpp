/*
 * Keeps two layers of cached map data, the parsed trees and the drawings built from them, and
 * saves them in the opposite direction to reading. A first request for a drawing goes down to the
 * tree cache, which reads the file, and both layers then store an entry under the lower-cased
 * name. On saving, each changed drawing is turned back into its tree, and the tree layer then
 * writes the file. The changed flags carry this work from layer to layer, so the drawings have to
 * be handed down before the trees are written. Image surfaces are held in a third map, which takes
 * no part in saving.
 */
#include "quillo_full/map/resources/xmlresources.h"

#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlwriter.h"

namespace quillo {

const char* const SEA_DRAWING_FILE = "data/map/sea_drawing.xml";

CXmlResourceManager::~CXmlResourceManager()
{
    // When this runs for a drawing cache, the derived part is already gone, so this pass writes
    // only trees, among them those whose write has just failed.
    CXmlResourceManager::SaveChanged();
    CXmlResourceManager::Clear();
}

void CXmlResourceManager::Clear() { myResources.clear(); }

std::string CXmlResourceManager::MakeKey(const std::string& fileName) { return ToLowerAscii(fileName); }

void CXmlResourceManager::SaveChanged()
{
    for (auto& entry : myResources) {
        CXmlResource& resource = *entry.second;
        if (!resource.changed) continue;
        const std::string path = kest::GetUserDataPath(resource.fileName);
        // An entry with an empty path or an empty node cannot be written either; it keeps its flag
        // and is met again at the next save.
        if (!path.empty() && resource.node.Get() && kest::WriteXmlFile(resource.node.Get(), path)) {
            resource.changed = false;
            continue;
        }
        kest::CLog::GetSingletonPtr()->Warning()
            << "CXmlResourceManager::SaveChanged() - could not write " << resource.fileName
            << " to the per-user folder; kept to be written again" << std::endl;
    }
}

CXmlResource* CXmlResourceManager::GetResource(const std::string& fileName, bool create)
{
    const std::string key = MakeKey(fileName);
    const auto found = myResources.find(key);
    if (found != myResources.end()) return found->second.get();
    if (!create) return nullptr;

    std::string path = kest::FindUserFile(key);
    if (!kest::PathExists(path) && key != fileName) path = kest::FindUserFile(fileName);
    std::unique_ptr<CXmlResource> resource(new CXmlResource);
    resource->node = ReadMapFile(path);
    resource->fileName = key;
    // The plain pointer is taken before the move empties the unique_ptr. It stays valid as the map
    // grows, until Clear.
    CXmlResource* stored = resource.get();
    myResources[key] = std::move(resource);
    return stored;
}

CQuilloDrawingResourceManager::~CQuilloDrawingResourceManager()
{
    CQuilloDrawingResourceManager::SaveChanged();
    CQuilloDrawingResourceManager::Clear();
}

// Pointers from GetDrawingResource end here. The next request builds the drawing again from the
// cached tree, so strokes that SaveChanged has not yet handed down are lost.
void CQuilloDrawingResourceManager::Clear()
{
    myDrawings.clear();
    LetImagesGo();
}

void CQuilloDrawingResourceManager::KeepImage(const std::string& fileName)
{
    const std::string version = kest::GetFileVersion(fileName);
    const auto found = myImages.find(fileName);
    if (found != myImages.end()) {
        // A held version is never empty, so an empty one now always differs: the old surface is
        // freed and nothing new is held.
        if (found->second.version == version) return;
        kest::Gfx::FreeImage(found->second.image);
        myImages.erase(found);
    }
    if (version.empty()) return;
    kest::IPixel* image = kest::Gfx::LoadImage(fileName, kest::GetDefaultSpriteColor());
    if (!image || image->IsNull()) return;
    myImages[fileName] = SKeptImage{image, version};
}

void CQuilloDrawingResourceManager::LetImagesGo()
{
    for (auto& entry : myImages) kest::Gfx::FreeImage(entry.second.image);
    myImages.clear();
}

void CQuilloDrawingResourceManager::SaveChanged()
{
    for (auto& entry : myDrawings) {
        CDrawingResource& resource = *entry.second;
        if (!resource.changed) continue;
        // The flag moves down with the data: cleared here, set on the tree entry, and set here
        // again below if the tree entry is still changed after the write.
        resource.changed = false;
        CXmlResource* xml = GetResource(resource.fileName, true);
        xml->node = kest::XmlValueToNode<CQuilloDrawingDataCollection>(*resource.drawing, "DrawingData");
        xml->changed = true;
    }
    CXmlResourceManager::SaveChanged();
    // What could not be written stays changed in both layers.
    for (auto& entry : myDrawings) {
        const CXmlResource* xml = GetResource(entry.first, false);
        if (xml && xml->changed) entry.second->changed = true;
    }
}

CDrawingResource* CQuilloDrawingResourceManager::GetDrawingResource(const std::string& fileName, bool create)
{
    const std::string key = MakeKey(fileName);
    const auto found = myDrawings.find(key);
    if (found != myDrawings.end()) return found->second.get();
    if (!create) return nullptr;
    std::unique_ptr<CDrawingResource> resource(new CDrawingResource);
    // The name as given: the XML layer falls back to it when the key is no file.
    resource->drawing = LoadDrawing(fileName);
    resource->fileName = key;
    CDrawingResource* stored = resource.get();
    myDrawings[key] = std::move(resource);
    return stored;
}

CQuilloDrawingDataCollection* CQuilloDrawingResourceManager::LoadDrawing(const std::string& fileName)
{
    CQuilloDrawingDataCollection* collection = new CQuilloDrawingDataCollection();
    // Without a tree the value is left as constructed, so the caller gets an empty collection, not
    // null.
    ReadValue(*collection, fileName, "DrawingData");
    return collection;
}

std::string GetIslandDrawingFileName(int island)
{
    return "data/map/island0" + std::to_string(island) + "_drawing.xml";
}

kest::CSpritePtr CreateIslandDrawingSprite(CQuilloDrawingResourceManager& cache, int island)
{
    // With create set the result is never null, so it is used without a check.
    CDrawingResource* resource = cache.GetDrawingResource(GetIslandDrawingFileName(island), true);
    return CreateDrawing(resource->drawing.Get(), 0, 1.0f);
}

} // namespace quillo
