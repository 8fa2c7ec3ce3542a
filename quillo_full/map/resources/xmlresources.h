// Caches of the level map's small XML files. CXmlResourceManager keeps each
// parsed tree by its lower-cased file name, so every file is parsed at most
// once however often the map opens; CQuilloDrawingResourceManager adds the
// drawings built from those trees (the player's sketches on the islands and
// the sea). The key is also the path: a read takes the per-user copy of it
// when there is one, else the file itself, else the name as it was given
// (shipped map files are lower case; a name in another case still finds
// its file). Changed entries are written to the per-user folder by
// SaveChanged; a write that fails keeps the entry changed and logs a
// warning, so the player's drawing is tried again, not lost without a word.
//
// Both caches belong to the level map facade and live while the game runs.
// Main thread only.
#ifndef QUILLO_MAP_RESOURCES_XMLRESOURCES_H
#define QUILLO_MAP_RESOURCES_XMLRESOURCES_H

#include "quillo_full/base/utils/xmlnodeptr.h"
#include "quillo_full/look/drawing/drawingdata.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/smartptr/smartptr.h"
#include "kest/utils/xml/xmlserialize.h"

#include <map>
#include <memory>

namespace kest {
class IPixel;
}
#include <string>

namespace quillo {

extern const char* const SEA_DRAWING_FILE;   // "data/map/sea_drawing.xml"

struct CXmlResource
{
    types::CXmlNodePtr node;   // empty for a missing or unreadable file
    std::string fileName;      // the key
    bool changed = false;      // the node was replaced and must be written
};

class CXmlResourceManager
{
public:
    CXmlResourceManager() = default;
    // SaveChanged, then Clear.
    virtual ~CXmlResourceManager();
    virtual void Clear();
    // Every changed entry, in key order, to GetUserDataPath(key).
    virtual void SaveChanged();

    // The cached entry; on first use, when create is set, the file is read
    // and the entry stored even when the file is missing (it is not tried
    // again). Null when not cached and create is false. Owned by the cache.
    CXmlResource* GetResource(const std::string& fileName, bool create);

    // The value read from the cached tree with XmlNodeToValue; unchanged
    // when the file has no tree.
    template <typename T>
    void ReadValue(T& value, const std::string& fileName, const std::string& rootName)
    {
        (void)rootName;
        CXmlResource* resource = GetResource(fileName, true);
        if (resource && resource->node.Get()) kest::XmlNodeToValue(resource->node.Get(), value);
    }

    static std::string MakeKey(const std::string& fileName);

private:
    CXmlResourceManager(const CXmlResourceManager&) = delete;
    CXmlResourceManager& operator=(const CXmlResourceManager&) = delete;

    std::map<std::string, std::unique_ptr<CXmlResource>> myResources;
};

struct CDrawingResource
{
    kest::CSmartPtr<CQuilloDrawingDataCollection> drawing;   // never empty
    std::string fileName;                                    // the key
    bool changed = false;   // set by the map view when the player drew or erased
};

class CQuilloDrawingResourceManager : public CXmlResourceManager
{
public:
    CQuilloDrawingResourceManager() = default;
    // Its own SaveChanged and Clear, then the base's.
    ~CQuilloDrawingResourceManager() override;
    // The drawings and the kept images; the XML layer stays.
    void Clear() override;
    // Every changed drawing becomes its XML entry ("DrawingData"), then the
    // XML layer writes what changed.
    void SaveChanged() override;

    // As GetResource, for the drawing built from the file.
    CDrawingResource* GetDrawingResource(const std::string& fileName, bool create);
    // A new collection from the cached tree (empty when the file has
    // none); the caller owns it.
    CQuilloDrawingDataCollection* LoadDrawing(const std::string& fileName);

    // Holds a surface of the image file, so that the renderer keeps the
    // file's texture between openings of the map and the next load of the
    // file finds it instead of decoding the file again (the level
    // thumbnails). A file written since is let go before it is held anew,
    // so that its next load reads it again. Clear lets every file go.
    void KeepImage(const std::string& fileName);
    bool IsImageKept(const std::string& fileName) const { return myImages.count(fileName) != 0; }

private:
    struct SKeptImage
    {
        kest::IPixel* image;
        std::string version;
    };
    void LetImagesGo();

    std::map<std::string, std::unique_ptr<CDrawingResource>> myDrawings;
    std::map<std::string, SKeptImage> myImages;
};

// "data/map/island0" + id + "_drawing.xml": island 3 is island03, 12 island012.
std::string GetIslandDrawingFileName(int island);
// The island's drawing as a sprite at scale 1; the caller holds the handle.
kest::CSpritePtr CreateIslandDrawingSprite(CQuilloDrawingResourceManager& cache, int island);

} // namespace quillo

#endif
