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
};

// The children of "Level" and its version attribute.
void WriteLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents);
// False, with a warning, for a document older than "1.3.0": then nothing
// is read. False too, with an error line, for bodies that overlap in more
// pairs than the world takes contacts: reading stops there and the caller
// empties the world.
bool ReadLevel(kest::CXmlSerializeContext& context, const CLevelContents& contents);

// The whole level as one drawing: the background's strokes, every body's
// drawing where the body is now, the ball and the stars drawn, stretched to span the 1024 x 768 screen.
kest::CSmartPtr<CQuilloDrawingData> DrawLevel(const CLevelContents& contents);

} // namespace quillo

#endif
