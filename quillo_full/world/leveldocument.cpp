// The level document: the level world written into one element tree (root
// "Level") and rebuilt from one. Children are written in a fixed order and
// read by name, so a reader takes them in any order; what a document leaves
// out keeps the value the clearing gave it.
#include "quillo_full/world/physicstaskimpl.h"

#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/options/globaloptions.h"
#include "quillo_full/world/xmltext.h"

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

} // namespace

const char* const CPhysicsTask::CPhysicsTaskImpl::LEVEL_VERSION = "1.8.0";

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

void CPhysicsTask::CPhysicsTaskImpl::Serialize(kest::CXmlSerializeContext& context)
{
    CEventsElement events{&myScriptedEvents};
    if (context.IsWriting()) {
        context.AddAttribute("version", kest::CAnyContainer(std::string(LEVEL_VERSION)));
        kest::XmlWriteChild(context, myMetaData, "MetaData");
        kest::XmlWriteChild(context, events, "Events");
        return;
    }

    Clear();
    std::string version = LEVEL_VERSION;
    kest::XmlReadAttribute(context.GetCurrentNode(), "version", version);
    if (version < FIRST_CURRENT_VERSION) {
        Log().Warning() << "The current file is in older version of the game" << std::endl;
        Log().Warning() << "This might cause some problems." << std::endl;
        return;
    }
    kest::XmlReadChild(context, myMetaData, "MetaData");
    kest::XmlReadChild(context, events, "Events");

    if (myWorld) ApplyBallRestitution(*myWorld);
    if (myResetAfterLoad) myOwner->StoreResetPositions();
}

// --- the front's document operations ---------------------------------------------------

kest::CXmlNode* CPhysicsTask::SaveToXml() { return kest::XmlValueToNode(*myImpl, "Level"); }

void CPhysicsTask::LoadFromXml(const kest::CXmlNode* level)
{
    kest::XmlNodeToValue(level, *myImpl);
    RecheckBallPosition();
}

bool CPhysicsTask::SaveLevel(const std::string& fileName)
{
    kest::CXmlNode* level = SaveToXml();
    const bool written = kest::WriteXmlFile(level, fileName);
    kest::CXmlNode::FreeNode(level);
    return written;
}

void CPhysicsTask::LoadLevel(const std::string& fileName)
{
    kest::CXmlNode* level = kest::XmlReadFile(fileName);
    if (level) kest::XmlNodeToValue(level, *myImpl);
    kest::CXmlNode::FreeNode(level);
    RecheckBallPosition();
}

} // namespace quillo
