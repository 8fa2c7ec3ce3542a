// The level document: the level world written into one element tree (root
// "Level") and rebuilt from one. Children are written in a fixed order and
// read by name, so a reader takes them in any order; what a document leaves
// out keeps the value the clearing gave it.
#include "quillo_full/world/document/leveldocument.h"

#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/model/levelmetadata.h"
#include "quillo_full/world/objects/collectable.h"
#include "quillo_full/world/objects/objectworld.h"
#include "quillo_full/world/objects/ropes.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include "kest/physics/additions.h"
#include "kest/utils/log/log.h"
#include "kest/utils/quitrequest/quitrequest.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingxml.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/colorxml.h"
#include "quillo_full/world/objects/forceobject.h"
#include "quillo_full/world/document/levellimits.h"
#include "quillo_full/world/document/physicsserializer.h"
#include "quillo_full/world/model/xmltext.h"

#include <cmath>
#include <set>

namespace quillo {

namespace {

kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }

// Versions are compared as texts, character by character: "1.10.0" comes
// before "1.3.0". Only versions that compare right are ever written.
const char* const FIRST_CURRENT_VERSION = "1.3.0";

// The scripted events' children of "Events".
struct CEventsElement
{
    CScriptedEvents* events;
    void Serialize(kest::CXmlSerializeContext& context) { events->SerializeEvents(context); }
};

using namespace levellimits;

// "Collectables": the stars in list order; their ids are their places.
struct CCollectablesElement
{
    const CLevelContents* level;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        std::vector<CCollectable>& stars = *level->collectables;
        if (context.IsWriting()) {
            for (const CCollectable& star : stars) kest::XmlWriteChild(context, star, "Collectable");
            return;
        }
        stars.clear();
        ForEachChildUpTo(
            context, "Collectable", MAX_STARS,
            [&stars](const kest::CXmlNode* child) {
                CCollectable star;
                kest::XmlNodeToValue(child, star);
                if (!IsInLevel(star.position)) return LogOutside("star", star.position);
                star.id = static_cast<int>(stars.size());
                stars.push_back(star);
                return true;
            });
    }
};

// "WallPins": every pin the level had goes; new ones are read.
struct CWallPinsElement
{
    const CLevelContents* level;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        std::vector<std::unique_ptr<CWallPin> >& pins = *level->wallPins;
        if (context.IsWriting()) {
            for (const auto& pin : pins) kest::XmlWriteChild(context, *pin, "WallPin");
            return;
        }
        pins.clear();
        ForEachChildUpTo(
            context, "WallPin", MAX_WALL_PINS,
            [&pins](const kest::CXmlNode* child) {
                std::unique_ptr<CWallPin> pin(new CWallPin);
                kest::XmlNodeToValue(child, *pin);
                if (!IsInLevel(pin->position)) return LogOutside("wall pin", pin->position);
                pins.push_back(std::move(pin));
                return true;
            });
    }
};

// "ForceObjects": every force object the level had goes; new ones are read.
struct CForceObjectsElement
{
    const CLevelContents* level;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        auto& forces = *level->forceObjects;
        if (context.IsWriting()) {
            for (const auto& force : forces)
                if (const CForceObject* object = dynamic_cast<const CForceObject*>(force.get()))
                    kest::XmlWriteChild(context, *object, "ForceObject");
            return;
        }
        forces.clear();
        ForEachChildUpTo(
            context, "ForceObject", MAX_FORCE_OBJECTS,
            [&forces](const kest::CXmlNode* child) {
                std::unique_ptr<CForceObject> force(new CForceObject);
                kest::XmlNodeToValue(child, *force);
                if (!IsInLevel(force->GetPosition())) return LogOutside("force object", force->GetPosition());
                forces.push_back(std::move(force));
                return true;
            });
    }
};

// "UserPins": appended to the level's list, which the clearing emptied. The
// pins the wall pins' rebuild placed are left out: each load makes them.
struct CUserPinsElement
{
    const CLevelContents* level;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        if (!level->userPins) return;
        CUserPins& pins = *level->userPins;
        if (context.IsWriting()) {
            for (const auto& pin : pins.GetPins())
                if (!pin->fromWallPin) kest::XmlWriteChild(context, *pin, "UserPin");
            return;
        }
        ForEachChildUpTo(
            context, "UserPin", MAX_USER_PINS,
            [this, &pins](const kest::CXmlNode* child) {
                std::unique_ptr<CUserPin> pin(new CUserPin(level->objects));
                kest::XmlNodeToValue(child, *pin);
                if (!IsInLevel(pin->position)) return LogOutside("user pin", pin->position);
                pins.AddPin(pin.release());
                return true;
            });
    }
};

void ApplyBallRestitution(b2World& world)
{
    const float restitution = CGlobalOptions::GetSingletonPtr()->myGameplay->quilloBallRestitution;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        const CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge || bridge->myName != "da_ball") continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            if (fixture->GetRestitution() == 0) fixture->SetRestitution(restitution);
    }
}

// The contacts the bodies read so far would make at the first step: a level
// whose bodies overlap in more pairs than the world takes (the overload rule
// would freeze it at once) is refused, and once the budget is spent no more
// bodies are made, so that thousands of copies of one box cost no more than
// the first hundred.
struct COverlapBudget
{
    int pairs = 0;
    int bodies = 0;
    bool spent = false;

    bool Full() const { return bodies >= MAX_BODIES; }
    // A body placed beyond the level's reach is not made.
    static bool Placed(const CPhysicsSerializer::CBodyRecord& record)
    {
        const b2Vec2& p = record.myBodyDef.position;
        if (IsInLevel(p.x, p.y)) return true;
        LogOutside("body", CVector2<float>(p.x, p.y));
        return false;
    }

    void Admit(const b2World& world, const b2Body* body)
    {
        if (spent || !body) return;
        if (++bodies == MAX_BODIES)
            Log().Warning() << "Level: " << MAX_BODIES << " bodies, no more are read" << std::endl;
        pairs += kest::physics::CountOverlappingPairs(world, body, kest::physics::MAX_PAIRS - pairs);
        if (pairs < kest::physics::MAX_PAIRS) return;
        spent = true;
        Log().Error() << "Level refused: its bodies overlap in " << kest::physics::MAX_PAIRS
                      << " or more pairs, more contacts than the physics world takes" << std::endl;
    }

    // Spent, or a quit was asked for: thousands of bodies hold the main loop,
    // and a program that ends needs no whole level.
    bool Stopped()
    {
        if (!spent && kest::IsQuitRequested()) {
            spent = true;
            Log().Warning() << "Level load abandoned: the program is quitting" << std::endl;
        }
        return spent;
    }
};

// "World": one "Bodies" with the bodies of the world that are saved with it,
// in the order of the world's body list. Box2D puts a new body at the head
// of that list, so they are made from the last one up: the list, and the
// next save, come out in the same order.
struct CWorldElement
{
    const CLevelContents* level;
    COverlapBudget* budget;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        b2World* world = level->objects ? level->objects->GetWorld() : nullptr;
        if (!world) return;
        if (context.IsWriting()) {
            CPhysicsSerializer::CBodies bodies(world);
            bodies.Serialize(context);
            return;
        }
        const kest::CXmlNode* node = context.NextChild("Bodies");
        for (int i = node ? node->GetChildCount() - 1 : -1; i >= 0 && !budget->Stopped() && !budget->Full(); --i) {
            const kest::CXmlNode* child = node->GetChild(i);
            if (child->GetName() != "Body") continue;
            CPhysicsSerializer::CBodyRecord record(level->bridgeFactory, 0);
            kest::XmlNodeToValue(child, record);
            if (COverlapBudget::Placed(record)) budget->Admit(*world, record.CreateBody(world));
        }
    }
};

// "RopeBodies": one rope, its pieces in chain order as "RBody" records
// numbered from 1, without their pictures' data.
struct CRopeBodiesElement
{
    const CLevelContents* level;
    CRopeBodies rope;
    COverlapBudget* budget = nullptr;  // reading only
    bool freshId = false;              // reading: a new id instead of the file's
    std::vector<b2Body*> made{};       // reading: the pieces made
    void Serialize(kest::CXmlSerializeContext& context)
    {
        kest::XmlSerializeAttribute(context, rope.id, "game_specific");
        kest::XmlSerialize(context, rope.color, "Color");
        if (context.IsWriting()) {
            for (size_t i = 0; i < rope.pieces.size(); ++i) {
                CPhysicsSerializer::CBodyRecord record(rope.pieces[i], static_cast<int>(i + 1));
                record.myWithGfx = false;
                kest::XmlWriteChild(context, record, "RBody");
            }
            return;
        }
        if (freshId) rope.id = level->newRopeId ? level->newRopeId(rope.id.find("removeable") != std::string::npos) : "";
        std::vector<b2Body*>& pieces = made;
        pieces.clear();
        ForEachChild(context, "RBody", [this, &pieces](const kest::CXmlNode* child) {
            if (budget && (budget->Stopped() || budget->Full())) return;
            CPhysicsSerializer::CBodyRecord record(level->bridgeFactory, 0);
            kest::XmlNodeToValue(child, record);
            if (!COverlapBudget::Placed(record)) return;
            if (b2Body* body = record.CreateBody(level->objects->GetWorld())) {
                pieces.push_back(body);
                if (budget) budget->Admit(*level->objects->GetWorld(), body);
            }
        });
        if (pieces.empty()) return;
        if (level->finishRope) level->finishRope(pieces, rope.color, rope.id);
    }
};

// "RopeBody", the older form: the rope's points; the rope is made anew.
struct COldRopeElement
{
    const CLevelContents* level;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        std::string id;
        kest::CColor<unsigned char> color(0, 0, 0, 255);
        kest::XmlSerializeAttribute(context, id, "game_specific");
        kest::XmlReadChild(context, color, "Color");
        const kest::CXmlNode* data = context.NextChild("RopeData");
        if (!data) return;
        const kest::CXmlNode* vertices = kest::XmlFindChild(data, "Vertices");
        std::vector<CVector2<float> > points;
        AppendCompactTextPoints((vertices ? vertices : data)->GetContent(), points);
        if (points.size() >= 2 && level->makeRope) level->makeRope(points, color, id);
    }
};

// "Ropes": one "RopeBodies" for each rope, in the order the world's body
// list first reaches a piece of it, then an empty one for every other body
// (the ground body included). Ropes are made from the last one up, so the
// next save writes them in the same order (the empty ones say nothing).
struct CRopesElement
{
    const CLevelContents* level;
    COverlapBudget* budget;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        b2World* world = level->objects ? level->objects->GetWorld() : nullptr;
        if (!world) return;
        if (context.IsWriting()) {
            std::set<const b2Body*> written;
            int others = 0;
            for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
                if (written.count(body)) continue;
                CQuilloGraphicsBridge* bridge = GetBridge(body);
                // A body of the level that only bears a rope's name is kept
                // with the bodies: written here too, it would come back twice.
                if (!bridge || bridge->myName.find("da_rope") == std::string::npos || bridge->IsSerializable()) {
                    ++others;
                    continue;
                }
                CRopeBodiesElement element{level, CRopeBodies(body)};
                written.insert(element.rope.pieces.begin(), element.rope.pieces.end());
                written.insert(body);
                kest::XmlWriteChild(context, element, "RopeBodies");
            }
            for (int i = 0; i < others; ++i) {
                CRopeBodiesElement empty{level, CRopeBodies()};
                kest::XmlWriteChild(context, empty, "RopeBodies");
            }
            return;
        }
        const kest::CXmlNode* node = context.GetCurrentNode();
        for (int i = node ? node->GetChildCount() - 1 : -1; i >= 0 && !budget->Stopped() && !budget->Full(); --i) {
            const kest::CXmlNode* child = node->GetChild(i);
            if (child->GetName() == "RopeBodies") {
                CRopeBodiesElement element{level, CRopeBodies(), budget};
                kest::XmlNodeToValue(child, element);
            } else if (child->GetName() == "RopeBody") {
                COldRopeElement element{level};
                kest::XmlNodeToValue(child, element);
            }
        }
    }
};

// The children of "Level" over one contents record.
struct CLevelElements
{
    explicit CLevelElements(const CLevelContents& contents)
        : events{contents.events}, stars{&contents}, wallPins{&contents}, userPins{&contents},
          forces{&contents}, world{&contents, &overlaps}, ropes{&contents, &overlaps}
    {
    }
    COverlapBudget overlaps;
    CEventsElement events;
    CCollectablesElement stars;
    CWallPinsElement wallPins;
    CUserPinsElement userPins;
    CForceObjectsElement forces;
    CWorldElement world;
    CRopesElement ropes;
};

} // namespace

const char* const LEVEL_DOCUMENT_VERSION = "1.8.0";

void WriteBodyElement(kest::CXmlSerializeContext& context, b2Body* body)
{
    if (!body) return;
    CPhysicsSerializer::CBodyRecord record(body, 0);
    kest::XmlWriteChild(context, record, "Body");
}

b2Body* ReadBodyElement(kest::CXmlSerializeContext& context, const CLevelContents& contents)
{
    const kest::CXmlNode* node = context.GetCurrentNode();
    const kest::CXmlNode* child = node ? kest::XmlFindChild(node, "Body") : nullptr;
    b2World* world = contents.objects ? contents.objects->GetWorld() : nullptr;
    if (!child || !world) return nullptr;
    CPhysicsSerializer::CBodyRecord record(contents.bridgeFactory, 0);
    kest::XmlNodeToValue(child, record);
    return record.CreateBody(world);
}

void WriteRopeElement(kest::CXmlSerializeContext& context, const CLevelContents& contents, b2Body* piece)
{
    if (!piece) return;
    CRopeBodiesElement element{&contents, CRopeBodies(piece)};
    kest::XmlWriteChild(context, element, "RopeBodies");
}

std::vector<b2Body*> ReadRopeElement(kest::CXmlSerializeContext& context, const CLevelContents& contents)
{
    const kest::CXmlNode* node = context.GetCurrentNode();
    const kest::CXmlNode* child = node ? kest::XmlFindChild(node, "RopeBodies") : nullptr;
    if (!child || !contents.objects) return std::vector<b2Body*>();
    CRopeBodiesElement element{&contents, CRopeBodies()};
    element.freshId = true;
    kest::XmlNodeToValue(child, element);
    return element.made;
}

void CLevelMetaData::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, is_editable, "is_editable");
    SerializeText(context, UID, "UID");
    SerializeText(context, Author, "Author");
    SerializeText(context, DateCreated, "DateCreated");
    SerializeText(context, GameVersion, "GameVersion");
    SerializeText(context, LevelName, "LevelName");
    SerializeText(context, LevelDescription, "LevelDescription");
}

void WriteLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents)
{
    CLevelElements e(contents);
    context.AddAttribute("version", kest::CAnyContainer(std::string(LEVEL_DOCUMENT_VERSION)));
    kest::XmlWriteChild(context, *contents.metaData, "MetaData");
    kest::XmlWriteChild(context, e.events, "Events");
    if (contents.background) kest::XmlWriteChild(context, *contents.background, "Background");
    kest::XmlWriteChild(context, e.stars, "Collectables");
    kest::XmlWriteChild(context, e.wallPins, "WallPins");
    kest::XmlWriteChild(context, e.forces, "ForceObjects");
    kest::XmlWriteChild(context, e.userPins, "UserPins");
    kest::XmlWriteChild(context, e.world, "World");
    kest::XmlWriteChild(context, e.ropes, "Ropes");
}

bool ReadLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents)
{
    CLevelElements e(contents);
    std::string version = LEVEL_DOCUMENT_VERSION;
    kest::XmlReadAttribute(context.GetCurrentNode(), "version", version);
    if (version < FIRST_CURRENT_VERSION) {
        Log().Warning() << "The current file is in older version of the game" << std::endl;
        Log().Warning() << "This might cause some problems." << std::endl;
        ReadOldLevel(context, contents, version, [&e](kest::CXmlSerializeContext& level) {
            kest::XmlReadChild(level, e.stars, "Collectables");
            kest::XmlReadChild(level, e.wallPins, "WallPins");
            kest::XmlReadChild(level, e.userPins, "UserPins");
        });
        return true;
    }
    kest::XmlReadChild(context, *contents.metaData, "MetaData");
    kest::XmlReadChild(context, e.events, "Events");
    if (contents.background) kest::XmlReadChild(context, *contents.background, "Background");
    kest::XmlReadChild(context, e.stars, "Collectables");
    kest::XmlReadChild(context, e.wallPins, "WallPins");
    kest::XmlReadChild(context, e.forces, "ForceObjects");
    kest::XmlReadChild(context, e.userPins, "UserPins");
    kest::XmlReadChild(context, e.world, "World");
    kest::XmlReadChild(context, e.ropes, "Ropes");
    if (e.overlaps.spent) return false;

    if (b2World* bodies = contents.objects ? contents.objects->GetWorld() : nullptr) ApplyBallRestitution(*bodies);
    return true;
}

} // namespace quillo
