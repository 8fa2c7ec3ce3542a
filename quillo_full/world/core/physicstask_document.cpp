// The level world and its document: the contents record the document reads
// and writes, the front's load and save operations, the level handed to the change
// listener after every change and the level drawn as one drawing.
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/world/core/levelchanges.h"

namespace quillo {

// The level is saved, loaded and drawn through one record of pointers and callbacks, which
// GetContents fills from the world's own members. Serialize passes that record to WriteLevel or
// ReadLevel, and GetLevelDrawing passes it to DrawLevel. The record owns nothing: its pointers and
// its lambdas, which capture this, hold only while the world object and its parts live, so it is
// built anew for each use. Loads end with RecheckBallPosition, and UpdateUndoState sends the saved
// tree to the change listener.
CLevelContents CPhysicsTask::CPhysicsTaskImpl::GetContents()
{
    CLevelContents contents;
    contents.metaData = &myMetaData;
    contents.events = &myScriptedEvents;
    contents.background = myBackground.get();
    contents.collectables = &myCollectables;
    contents.wallPins = &myWallPins;
    contents.forceObjects = &myForceObjects;
    contents.userPins = myUserPins.get();
    contents.objects = this;
    contents.bridgeFactory = &myBridgeFactory;
    // The pieces already exist as bodies here and only get linked and skinned, whereas makeRope
    // below builds the whole rope from points.
    contents.finishRope = [this](const std::vector<b2Body*>& pieces, const kest::CColor<unsigned char>& color,
                                 const std::string& id) {
        LinkRopePieces(pieces);
        SkinRope(pieces, color, RopeIdFromFile(id));
    };
    contents.makeRope = [this](const std::vector<CVector2<float> >& points, const kest::CColor<unsigned char>& color,
                               const std::string& id) {
        CreateRope(CVector2<float>(0, 0), 0, points, color, RopeIdFromFile(id));
    };
    contents.makeSimpleBody = [this](const CVector2<float>& position, float angle, const CVector2<float>& size,
                                     int kind, CQuilloGraphicsBridge* bridge, bool isStatic) {
        // Kind 1 makes a circle and every other value a box, so an unknown kind from a file still
        // gives a body.
        return CreateSimpleBody(position, angle, size, kind == 1 ? CShapeDef::CIRCLE : CShapeDef::BOX, bridge,
                                isStatic, false);
    };
    contents.makePolygonBody = [this](const CVector2<float>& position, float angle,
                                      const std::vector<CVector2<float> >& corners, CQuilloGraphicsBridge* bridge,
                                      bool isStatic) {
        return CreatePolygonBody(position, angle, corners, -1, bridge, isStatic, false);
    };
    contents.newRopeId = [this](bool removeable) { return NextRopeId(removeable); };
    return contents;
}

CLevelContents CPhysicsTask::GetLevelContents() { return myImpl->GetContents(); }

void CPhysicsTask::CPhysicsTaskImpl::Serialize(kest::CXmlSerializeContext& context)
{
    // Writing returns here, before the Clear below, so saving never empties the level.
    if (context.IsWriting()) {
        WriteLevel(context, GetContents());
        return;
    }
    // The old level goes before the new one is read, so a refused level leaves an empty world and
    // not the previous one.
    Clear();
    if (!ReadLevel(context, GetContents())) {
        // A refused level leaves nothing half made.
        Clear();
        return;
    }
    // Reset positions are stored before the pins are rebuilt, because rebuilding can turn a body
    // static.
    if (myResetAfterLoad) {
        myOwner->StoreResetPositions();
        myOwner->RebuildPins();
    }
}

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
    // When no tree comes back from the file, Serialize and its Clear are not reached and the
    // current level stays.
    if (level) kest::XmlNodeToValue(level, *myImpl);
    kest::CXmlNode::FreeNode(level);
    RecheckBallPosition();
}

void CPhysicsTask::UpdateUndoState()
{
    // The check comes first because SaveToXml writes out the whole level, which is wasted work
    // when nobody listens.
    if (!myUndoHistory || !myUndoHistory->WantsLevelChanges()) return;
    const unsigned start = kest::GetGlobalTime();
    myUndoHistory->OnLevelChanged(SaveToXml());
    // Unsigned subtraction stays right when the timer wraps: with 32 bits, a start of 4294967290
    // and an end of 4 give 10.
    const unsigned elapsed = kest::GetGlobalTime() - start;
    if (elapsed > 500) kest::CLog::GetSingletonPtr()->Debug() << "ERROR PROFILER TAKES WAY TOO LONG" << std::endl;
    kest::CLog::GetSingletonPtr()->Debug() << "Profiler UpdateUndoState(): " << elapsed << std::endl;
}

kest::CSmartPtr<CQuilloDrawingData> CPhysicsTask::GetLevelDrawing() { return DrawLevel(myImpl->GetContents()); }

} // namespace quillo
