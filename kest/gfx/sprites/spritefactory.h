// The sprite factory: file name in, ready sprite out. A name whose last three
// characters are "xml" is a sprite described in XML, made by its "type" and
// then read from the file; any other name is an image shown by a base sprite.
// Every sprite made is named after its file and attached to the root screen
// layer, except sliders and collections (whose own sprites are attached).
//
// Kinds built outside this folder (text, animated, slider, collection) join
// through RegisterMaker with their type name; until one is registered its
// type makes nothing, so its XML gives no sprite at all.
//
// The caller owns every sprite returned (put it into a CSmartPtr<CSprite>),
// except the root layer that a "sprite_screenlayer" file gives back. No cache.
// Main thread only.
#ifndef KEST_GFX_SPRITES_SPRITEFACTORY_H
#define KEST_GFX_SPRITES_SPRITEFACTORY_H

#include "kest/designpatterns/singleton.h"
#include "kest/gfx/sprites/sprite.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kest {

class CXmlNode;

// Makes a new sprite of one kind (pool operator new); the caller owns it.
typedef CSprite* (*SpriteMaker)();

class CSpriteFactory : public CStaticSingleton<CSpriteFactory>
{
public:
    CSpriteFactory();
    ~CSpriteFactory() override;

    CSprite* LoadSprite(const std::string& fileName);
    // Null, with an error line, for a file already being loaded further up
    // (a slider or collection that contains itself) or nested deeper than
    // MAX_NESTED_FILES.
    CSprite* LoadXmlSprite(const std::string& fileName);
    static constexpr std::size_t MAX_NESTED_FILES = 8;
    // Does not set the name. Null node: a base sprite with nothing read.
    CSprite* CreateFromXml(CXmlNode* node);
    // Null for a type nobody makes.
    CSprite* CreateSprite(int type);

    // LoadSprite and CreateFromXml for a sprite that another sprite will own
    // (a collection's entry, a slider's parts, a text's backdrop): the root
    // layer, which nothing owns, is refused with an error line, so that the
    // owner's release never deletes it.
    CSprite* LoadOwnedSprite(const std::string& fileName);
    CSprite* CreateOwnedFromXml(CXmlNode* node);

    // Makers of the kinds 3 to 6 by type name ("sprite_animated", ...). The
    // base, layer and screen-layer kinds cannot be replaced. A null maker
    // removes the entry. False when the name is not one of those kinds.
    bool RegisterMaker(const std::string& typeName, SpriteMaker maker);
    bool HasMaker(const std::string& typeName) const;

private:
    CSprite* ReadXmlSprite(const std::string& fileName);

    std::map<int, SpriteMaker> myMakers;
    // The files being read, outermost first.
    std::vector<std::string> myLoading;
};

// An image sprite attached to the root layer and named after the file.
CSprite* LoadImageSprite(const std::string& fileName);

// Registers a maker when constructed; one static object beside each kind
// (in an OBJECT library, so the linker keeps it).
class CSpriteMakerRegistrar
{
public:
    CSpriteMakerRegistrar(const std::string& typeName, SpriteMaker maker)
    {
        CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->RegisterMaker(typeName, maker);
    }
};

} // namespace kest

#endif
