/*
 * Makes sprites from file names and XML nodes. An XML file passes through a nesting guard, is
 * parsed into a node tree, and the tree's root gives a sprite that is created by type, filled from
 * the node, resized and attached to the root layer. Any other file becomes a base sprite around a
 * loaded image. Types that are not built in come from the table filled by RegisterMaker, so a
 * maker has to be registered before the first file of its type is read.
 */
#include "kest/gfx/sprites/spritefactory.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"

#include <algorithm>

namespace kest {

namespace {

// The sprite read from XML with the size its "Resize" element asks for.
struct CSpriteReadRecord
{
    CSprite* sprite;
    // Both sizes start at -1 in CreateFromXml, which stands for "not given".
    int sizeX;
    int sizeY;

    // The sprite goes first and "Resize" second, in both directions, so written XML is read back
    // in the same order.
    void Serialize(CXmlSerializeContext& context)
    {
        if (sprite) sprite->Serialize(context);
        if (context.IsWriting()) {
            context.BeginChild("Resize");
            context.AddAttribute("size_x", CAnyContainer(sizeX));
            context.AddAttribute("size_y", CAnyContainer(sizeY));
            context.EndChild("Resize");
            return;
        }
        // Without the element both sizes keep the values they had.
        if (const CXmlNode* resize = context.NextChild("Resize")) {
            XmlReadAttribute(resize, "size_x", sizeX);
            XmlReadAttribute(resize, "size_y", sizeY);
        }
    }
};

// Only the last three letters count, in lower case: "a.xml" and "axml" match, "a.XML" does not.
// The length test comes first because size() - 3 would wrap around for shorter names.
bool EndsWithXml(const std::string& fileName)
{
    return fileName.size() >= 3 && fileName.compare(fileName.size() - 3, 3, "xml") == 0;
}

} // namespace

CSpriteFactory::CSpriteFactory() {}
CSpriteFactory::~CSpriteFactory() {}

CSprite* CSpriteFactory::LoadSprite(const std::string& fileName)
{
    if (EndsWithXml(fileName)) return LoadXmlSprite(fileName);
    return LoadImageSprite(fileName);
}

namespace {

// Passes every sprite through unchanged, null included, except the root layer, which becomes null.
CSprite* RefuseRoot(CSprite* sprite, const std::string& what)
{
    if (!sprite || sprite != CStaticSingleton<CScreenLayer>::GetSingletonPtr()) return sprite;
    CLog::GetSingletonPtr()->Error() << "CSpriteFactory - the root layer cannot be part of another sprite, not loaded: "
                                     << what << std::endl;
    return nullptr;
}

} // namespace

CSprite* CSpriteFactory::LoadOwnedSprite(const std::string& fileName) { return RefuseRoot(LoadSprite(fileName), fileName); }

CSprite* CSpriteFactory::CreateOwnedFromXml(CXmlNode* node)
{
    return RefuseRoot(CreateFromXml(node), "an inline sprite");
}

CSprite* LoadImageSprite(const std::string& fileName)
{
    CSprite* sprite = new CSprite(Gfx::LoadImage(fileName, GetDefaultSpriteColor()));
    sprite->SetParent(CStaticSingleton<CScreenLayer>::GetSingletonPtr());
    sprite->SetName(fileName);
    return sprite;
}

// myLoading works as a stack of the files now being read. With eight names on it a ninth file is
// refused. Names are compared as text, so one file under two spellings counts as two.
CSprite* CSpriteFactory::LoadXmlSprite(const std::string& fileName)
{
    // Sliders, collections and backdrops load sprite files while being
    // read: a file among them that leads back to itself would never end.
    if (std::find(myLoading.begin(), myLoading.end(), fileName) != myLoading.end() ||
        myLoading.size() >= MAX_NESTED_FILES) {
        CLog::GetSingletonPtr()->Error() << "CSpriteFactory::LoadXmlSprite() - sprite file loads itself or nests too "
                                            "deep, not loaded: "
                                         << fileName << std::endl;
        return nullptr;
    }
    myLoading.push_back(fileName);
    CSprite* sprite = ReadXmlSprite(fileName);
    // Has to match the push above, or the same file would be refused on its next load.
    myLoading.pop_back();
    return sprite;
}

CSprite* CSpriteFactory::ReadXmlSprite(const std::string& fileName)
{
    CXmlParser parser;
    CXmlHandler handler;
    parser.ParseFile(fileName, &handler);
    CXmlNode* root = handler.GetRootNode();
    CSprite* sprite = CreateFromXml(root);
    // Set after the XML was read, so the file name replaces a name the XML gave.
    if (sprite) sprite->SetName(fileName);
    CXmlNode::FreeNode(root);
    return sprite;
}

// A missing "type" and an unknown one both give a base sprite.
CSprite* CSpriteFactory::CreateFromXml(CXmlNode* node)
{
    int type = SPRITE_TYPE_BASE;
    if (node && node->HasAttribute("type"))
        type = SpriteNameToType(CAnyContainerCast<std::string>(node->GetAttributeValue(std::string("type"))));

    CSpriteReadRecord record = {CreateSprite(type), -1, -1};
    if (!record.sprite) {
        CLog::GetSingletonPtr()->Warning() << "CSpriteFactory::CreateFromXml() - no maker for sprite type "
                                           << SpriteTypeToName(type) << std::endl;
        return nullptr;
    }
    if (node) {
        CXmlSerializeContext context(node, CXmlSerializeContext::READ);
        record.Serialize(context);
    }
    CSprite* sprite = record.sprite;
    // Both sizes are needed: size_x 200 without size_y changes nothing. This runs after reading,
    // so it overrides the size the sprite got from its own XML.
    if (record.sizeX != -1 && record.sizeY != -1) sprite->SetSize(record.sizeX, record.sizeY);

    // Asks the sprite itself, since a maker decides what it really returns.
    const int made = sprite->GetSpriteType();
    // The root layer is never put inside itself.
    if (made != SPRITE_TYPE_SLIDER && made != SPRITE_TYPE_COLLECTION && made != SPRITE_TYPE_SCREENLAYER)
        sprite->SetParent(CStaticSingleton<CScreenLayer>::GetSingletonPtr());
    return sprite;
}

CSprite* CSpriteFactory::CreateSprite(int type)
{
    switch (type) {
    case SPRITE_TYPE_BASE:
        return new CSprite();
    case SPRITE_TYPE_LAYER:
        return new CSpriteLayer();
    case SPRITE_TYPE_SCREENLAYER:
        return CStaticSingleton<CScreenLayer>::GetSingletonPtr();
    default:
        break;
    }
    // Uses find, not the index operator, which would add an empty entry for each unknown type.
    std::map<int, SpriteMaker>::const_iterator i = myMakers.find(type);
    if (i == myMakers.end() || !i->second) return nullptr;
    return i->second();
}

// An unknown name maps to 0 and so fails the range test. Registering a kind again replaces its
// maker.
bool CSpriteFactory::RegisterMaker(const std::string& typeName, SpriteMaker maker)
{
    const int type = SpriteNameToType(typeName);
    if (type < SPRITE_TYPE_TEXT || type > SPRITE_TYPE_COLLECTION) {
        CLog::GetSingletonPtr()->Error() << "CSpriteFactory::RegisterMaker() - not a kind that takes a maker: "
                                         << typeName << std::endl;
        return false;
    }
    if (maker)
        myMakers[type] = maker;
    else
        myMakers.erase(type);
    return true;
}

bool CSpriteFactory::HasMaker(const std::string& typeName) const
{
    const int type = SpriteNameToType(typeName);
    // Comparing the name again sorts out unknown text: "foo" maps to 0, whose name is
    // "sprite_base", so the answer is false.
    if (type <= SPRITE_TYPE_SCREENLAYER) return typeName == SpriteTypeToName(type);
    return myMakers.count(type) != 0;
}

} // namespace kest
