// Level documents older than "1.3.0": every body one simple record (a box, a
// circle or a polygon with its size) in place of the body and shape elements,
// and in the oldest ones the background as an image name and the stars
// straight under "Level". They are outside input like any level: the
// records go through the level world's checked body makers, counts and
// places are bounded as in current files, corners are capped and must be
// finite, and file names pass the file-name rule.
#include "quillo_full/world/document/leveldocument.h"
#include "quillo_full/world/document/levellimits.h"

#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/objects/collectable.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"

#include "kest/physics/shapes.h"
#include "kest/utils/log/log.h"
#include "kest/utils/quitrequest/quitrequest.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/background/levelbackground.h"

#include <cmath>
#include <memory>

namespace quillo {

namespace {

kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }

// Corners of one old polygon beyond this are not read (the outline splitter
// takes no more).
constexpr size_t MAX_OLD_CORNERS = 64;

bool IsFinite(const CVector2<float>& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// As the shape checks take coordinates: the outline splitter would spread a
// far corner over shapes that each pass on their own.
bool IsUsableCorner(const CVector2<float>& v)
{
    return IsFinite(v) && std::fabs(v.x) <= kest::physics::MAX_COORDINATE &&
           std::fabs(v.y) <= kest::physics::MAX_COORDINATE;
}

// COldBodyData: one body record of the old world.
struct COldBodyData
{
    explicit COldBodyData(CQuilloGraphicsBridgeFactory* factory) : myFactory(factory) {}
    ~COldBodyData() { delete bridge; }
    COldBodyData(const COldBodyData&) = delete;
    COldBodyData& operator=(const COldBodyData&) = delete;

    void Serialize(kest::CXmlSerializeContext& context)
    {
        if (context.IsWriting()) return;
        const kest::CXmlNode* node = context.GetCurrentNode();
        int ignored = 0;
        kest::XmlReadAttribute(node, "id", ignored);
        kest::XmlReadAttribute(node, "shape", shape);
        kest::XmlReadAttribute(node, "is_static", isStatic);
        kest::XmlReadAttribute(node, "collisionGroup", ignored);
        kest::XmlNodeToValue(kest::XmlFindChild(node, "Position"), position);
        kest::XmlNodeToValue(kest::XmlFindChild(node, "Rotation"), rotation);
        kest::XmlNodeToValue(kest::XmlFindChild(node, "Radius"), size);
        kest::XmlNodeToValue(kest::XmlFindChild(node, "Friction"), friction);
        kest::XmlNodeToValue(kest::XmlFindChild(node, "Mass"), mass);
        kest::XmlNodeToValue(kest::XmlFindChild(node, "GameSpecificData"), gameId);

        bridge = myFactory ? myFactory->CreateBridge(nullptr) : nullptr;
        // A body that cannot be placed is refused later; no picture goes to
        // a point that is not a number.
        const bool placeable = IsFinite(position) && IsFinite(size) && std::isfinite(rotation);
        if (bridge && placeable) {
            if (const kest::CXmlNode* gfx = kest::XmlFindChild(node, "Gfx")) kest::XmlNodeToValue(gfx, *bridge);
            bridge->Update(position, rotation, size);
        }
        if (shape != 2) return;
        const kest::CXmlNode* list = kest::XmlFindChild(node, "PolygonVertices");
        for (int i = 0; list && i < list->GetChildCount() && corners.size() < MAX_OLD_CORNERS; ++i) {
            if (list->GetChild(i)->GetName() != "Vertex") continue;
            CVector2<float> corner;
            kest::XmlNodeToValue(list->GetChild(i), corner);
            corners.push_back(corner);
        }
    }

    int shape = 0;
    int isStatic = 0;
    CVector2<float> position;
    float rotation = 0;
    CVector2<float> size;
    float friction = 0.3f;
    float mass = 0;
    std::string gameId;
    std::vector<CVector2<float> > corners;
    CQuilloGraphicsBridge* bridge = nullptr;  // owned until a body takes it

private:
    CQuilloGraphicsBridgeFactory* myFactory;
};

// COldWorldData: "World" with its "Body" records; joints, forces and the
// collision group are passed over.
struct COldWorldData
{
    explicit COldWorldData(CQuilloGraphicsBridgeFactory* factory) : myFactory(factory) {}

    void Serialize(kest::CXmlSerializeContext& context)
    {
        if (context.IsWriting()) return;
        levellimits::ForEachChildUpTo(context, "Body", levellimits::MAX_BODIES, [this](const kest::CXmlNode* child) {
            // A program that ends needs no whole level.
            if (kest::IsQuitRequested()) return false;
            std::unique_ptr<COldBodyData> record(new COldBodyData(myFactory));
            kest::XmlNodeToValue(child, *record);
            if (!levellimits::IsInLevel(record->position)) return levellimits::LogOutside("body", record->position);
            bodies.push_back(std::move(record));
            return true;
        });
    }

    std::vector<std::unique_ptr<COldBodyData> > bodies;

private:
    CQuilloGraphicsBridgeFactory* myFactory;
};

// OldSerializerHelper::AddToWorld: the bodies of the records that have a
// bridge, in document order.
void AddToWorld(COldWorldData& old, const CLevelContents& contents)
{
    for (const auto& record : old.bodies) {
        if (!record->bridge) continue;
        b2Body* body = nullptr;
        const bool isStatic = record->isStatic != 0;
        if (record->shape == 0 || record->shape == 1) {
            if (contents.makeSimpleBody)
                body = contents.makeSimpleBody(record->position, record->rotation, record->size, record->shape,
                                               record->bridge, isStatic);
        } else if (record->shape == 2) {
            bool usable = true;
            for (const CVector2<float>& corner : record->corners) usable = usable && IsUsableCorner(corner);
            if (!usable)
                Log().Error() << "OldSerializerHelper::AddToWorld() - polygon corner out of range" << std::endl;
            else if (contents.makePolygonBody)
                body = contents.makePolygonBody(record->position, record->rotation, record->corners, record->bridge,
                                                isStatic);
        } else {
            Log().Error() << "OldSerializerHelper::AddToWorld() - unrecognized shape" << std::endl;
        }
        if (!body) continue;
        record->bridge->myName = record->gameId;
        record->bridge = nullptr;
    }
}

// The background of the oldest layouts: an image name.
void ReadBackgroundName(kest::CXmlSerializeContext& context, const CLevelContents& contents)
{
    std::string file;
    kest::XmlReadChild(context, file, "Background");
    if (!contents.background) return;
    // Read as the current element with that file, so the name meets the
    // same file-name rule.
    kest::CXmlNode* element = kest::CXmlNode::CreateNewNode();
    element->SetName("Background");
    element->AddChild(kest::XmlValueToNode(file, "BackgroundFile"));
    kest::XmlNodeToValue(element, *contents.background);
    kest::CXmlNode::FreeNode(element);
}

void ReadOldWorld(kest::CXmlSerializeContext& context, const CLevelContents& contents)
{
    COldWorldData old(contents.bridgeFactory);
    kest::XmlReadChild(context, old, "World");
    AddToWorld(old, contents);
}

// SerializeVersion11: the stars stand straight under "Level".
void ReadVersion11(kest::CXmlSerializeContext& context, const CLevelContents& contents)
{
    ReadBackgroundName(context, contents);
    if (contents.collectables) contents.collectables->clear();
    if (contents.wallPins) contents.wallPins->clear();
    if (contents.userPins) contents.userPins->Clear();
    if (std::vector<CCollectable>* stars = contents.collectables)
        levellimits::ForEachChildUpTo(context, "Collectable", levellimits::MAX_STARS,
                                      [stars](const kest::CXmlNode* child) {
                                          CCollectable star;
                                          kest::XmlNodeToValue(child, star);
                                          if (!levellimits::IsInLevel(star.position))
                                              return levellimits::LogOutside("star", star.position);
                                          star.id = static_cast<int>(stars->size());
                                          stars->push_back(star);
                                          return true;
                                      });
    ReadOldWorld(context, contents);
}

} // namespace

void ReadOldLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents, const std::string& version,
                  const std::function<void(kest::CXmlSerializeContext&)>& readPinsAndStars)
{
    if (contents.userPins) contents.userPins->Clear();
    if (version == "1.1") {
        Log().Warning() << "The current file is in older version of the game" << std::endl;
        Log().Warning() << "This might cause some problems." << std::endl;
        ReadVersion11(context, contents);
        return;
    }
    if (version < "1.2.1")
        ReadBackgroundName(context, contents);
    else if (contents.background)
        kest::XmlReadChild(context, *contents.background, "Background");
    readPinsAndStars(context);
    ReadOldWorld(context, contents);
}

} // namespace quillo
