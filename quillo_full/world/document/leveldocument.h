// The level document (root "Level", written with version "1.8.0") and the
// level as one drawing. The document reads and writes what a level holds
// through one contents record that the level world fills with its parts:
// it owns none of them and never sees the world's implementation. Reading
// expects a level the world has just cleared; the world does what follows a
// load (reset positions, pins rebuilt).
//
// Also here: the bodies' XML form (physicsserializer.h), the level's meta
// data (levelmetadata.h), XML text helpers (xmltext.h) and the PNG picture
// a level is kept in (levelpicture/).
//
// Main thread only, never inside a Box2D callback or step.
#ifndef QUILLO_WORLD_DOCUMENT_LEVELDOCUMENT_H
#define QUILLO_WORLD_DOCUMENT_LEVELDOCUMENT_H

#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/smartptr/smartptr.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class b2Body;

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CLevelBackground;
struct CLevelMetaData;
class CScriptedEvents;
struct CCollectable;
class CWallPin;
class IForceArrow;
class CUserPins;
class IObjectWorld;
class CQuilloGraphicsBridge;
class CQuilloGraphicsBridgeFactory;
class CQuilloDrawingData;

// The version the document is written with.
extern const char* const LEVEL_DOCUMENT_VERSION;

// What a level holds, as the document reads and writes it (none owned).
struct CLevelContents
{
    CLevelMetaData* metaData = nullptr;
    CScriptedEvents* events = nullptr;
    // Null: no "Background" is read or written.
    CLevelBackground* background = nullptr;
    std::vector<CCollectable>* collectables = nullptr;
    std::vector<std::unique_ptr<CWallPin> >* wallPins = nullptr;
    std::vector<std::unique_ptr<IForceArrow> >* forceObjects = nullptr;
    // Null: no user pins are read or written.
    CUserPins* userPins = nullptr;
    // The world the bodies are read into (null: none), and the level of the
    // user pins read.
    IObjectWorld* objects = nullptr;
    CQuilloGraphicsBridgeFactory* bridgeFactory = nullptr;
    // Pieces read back become a rope: joined one to the next and dressed.
    std::function<void(const std::vector<b2Body*>&, const kest::CColor<unsigned char>&, const std::string&)>
        finishRope;
    // A rope of the older form, made anew along the points.
    std::function<void(const std::vector<CVector2<float> >&, const kest::CColor<unsigned char>&, const std::string&)>
        makeRope;
    // The old formats' bodies, made by the world's checked makers with its
    // default friction and restitution; the body takes the bridge (null:
    // nothing made, the bridge stays the caller's). kind 0 box (size the
    // full width and height), 1 circle (size.x the diameter).
    std::function<b2Body*(const CVector2<float>& position, float angle, const CVector2<float>& size, int kind,
                          CQuilloGraphicsBridge* bridge, bool isStatic)>
        makeSimpleBody;
    // A polygon from its corners in the body frame, split as a drawn stroke.
    std::function<b2Body*(const CVector2<float>& position, float angle, const std::vector<CVector2<float> >& corners,
                          CQuilloGraphicsBridge* bridge, bool isStatic)>
        makePolygonBody;
    // A rope id the world has not given yet ("da_rope_" and a number).
    std::function<std::string(bool removeable)> newRopeId;
};

// The children of "Level" and its version attribute.
void WriteLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents);
// A document older than "1.3.0" (versions compare as texts) is read by the
// old-format reader, with a warning. False, with an error line, for bodies that overlap in more
// pairs than the world takes contacts: reading stops there and the caller
// empties the world.
bool ReadLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents);
// The old formats: "1.1" (stars straight under "Level"), below "1.2.1"
// (background an image name) and up to "1.3.0" (the background element).
// readPinsAndStars reads "Collectables", "WallPins" and "UserPins" as the
// current reader does.
void ReadOldLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents, const std::string& version,
                  const std::function<void(kest::CXmlSerializeContext&)>& readPinsAndStars);

// Single objects in their level document elements, for the editor's object
// files, which are outside input like any level. A body: a "Body" child of
// the context's node, read through the same checks as a level's (null when
// nothing could be made). A rope: the "RopeBodies" child for the rope the
// piece belongs to (nothing for a null piece); read back, the rope gets a
// new id, so a rope imported twice is two ropes (empty when no piece could
// be made).
void WriteBodyElement(kest::CXmlSerializeContext& context, b2Body* body);
b2Body* ReadBodyElement(kest::CXmlSerializeContext& context, const CLevelContents& contents);
void WriteRopeElement(kest::CXmlSerializeContext& context, const CLevelContents& contents, b2Body* piece);
std::vector<b2Body*> ReadRopeElement(kest::CXmlSerializeContext& context, const CLevelContents& contents);

// The whole level as one drawing: the background's strokes, every body's
// drawing where the body is now, the ball and the stars drawn, stretched to span the 1024 x 768 screen.
kest::CSmartPtr<CQuilloDrawingData> DrawLevel(const CLevelContents& contents);

} // namespace quillo

#endif
