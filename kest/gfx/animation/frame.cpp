/*
 * Makes frames by type, reads and writes them as XML and applies them to a sprite. Reading is
 * mutually recursive: CreateFrameFromXml picks the class from the "type" attribute and calls its
 * Serialize, which for a rect frame calls CreateFrameFromXml again for a "Wrapped" child. A shared
 * depth counter bounds that recursion. Once built, a chain of rect frames passes Apply, length and
 * delay inwards, so the innermost frame decides the timing.
 */
#include "kest/gfx/animation/frame.h"

#include "kest/application/application.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"

#include <ostream>

namespace kest {

std::string FrameTypeToName(int type)
{
    switch (type) {
    case IFrame::FRAME_RECT: return FRAME_NAME_RECT;
    case IFrame::FRAME_SOUND: return FRAME_NAME_SOUND;
    default: return std::string();
    }
}

IFrame::frame_type FrameNameToType(const std::string& name)
{
    return name == FRAME_NAME_SOUND ? IFrame::FRAME_SOUND : IFrame::FRAME_RECT;
}

// Registering in the constructor means that whoever asks for the factory first, even during static
// initialisation, finds both makers, whether or not the registrars below have run.
template <>
CFrameFactory::CSingletonFactory()
{
    RegisterMaker<CFrameRect>(IFrame::FRAME_RECT);
    RegisterMaker<CFrameSound>(IFrame::FRAME_SOUND);
}

namespace {

const CSingletonFactoryRegistrar<IFrame::frame_type, IFrame, CFrameRect>
    theFrameRectRegistrar(IFrame::FRAME_RECT);
const CSingletonFactoryRegistrar<IFrame::frame_type, IFrame, CFrameSound>
    theFrameSoundRegistrar(IFrame::FRAME_SOUND);

// The outermost frame is read at depth 0, so a chain holds at most 32 frames. The 33rd call sees
// depth 32 and returns null, and the frame around it is kept without a wrapped one.
const int MAX_WRAPPED_DEPTH = 32;
int theWrappedDepth = 0;

} // namespace

IFrame* CreateFrame(IFrame::frame_type type)
{
    CFrameFactory* factory = CFrameFactory::GetSingletonPtr();
    return factory ? factory->Create(type) : nullptr;
}

IFrame* CreateFrameFromXml(CXmlNode* node)
{
    if (!node || !node->HasAttribute("type")) return nullptr;
    // "Wrapped" elements nest; a file nesting them without end must not
    // exhaust the stack here or in Apply.
    if (theWrappedDepth >= MAX_WRAPPED_DEPTH) {
        CLog::GetSingletonPtr()->Warning()
            << "CFrameRect::Serialize() - frames wrapped too deep, the rest ignored" << std::endl;
        return nullptr;
    }
    std::string typeName;
    XmlReadAttribute(node, "type", typeName);
    IFrame* frame = CreateFrame(FrameNameToType(typeName));
    // Returns before the counter is raised, so each increment keeps its matching decrement.
    if (!frame) return nullptr;
    ++theWrappedDepth;
    CXmlSerializeContext context(node, CXmlSerializeContext::READ);
    frame->Serialize(context);
    --theWrappedDepth;
    return frame;
}

// --- CFrameRect -------------------------------------------------------------

CFrameRect::CFrameRect() : myRect(), myLength(0), myWrapped(nullptr) {}

CFrameRect::CFrameRect(const CRect<int>& rect, unsigned int length)
    : myRect(rect), myLength(length), myWrapped(nullptr)
{
}

CFrameRect::~CFrameRect()
{
    delete myWrapped;
}

bool CFrameRect::SetWrapped(IFrame* frame)
{
    // A chain that comes back here would make Apply and the lengths recurse
    // for ever, and the destructor delete twice.
    for (IFrame* link = frame; link;) {
        CFrameRect* rect = dynamic_cast<CFrameRect*>(link);
        if (link == this) {
            CLog::GetSingletonPtr()->Error()
                << "CFrameRect::SetWrapped() - a frame cannot wrap itself" << std::endl;
            return false;
        }
        link = rect ? rect->myWrapped : nullptr;
    }
    delete myWrapped;
    myWrapped = frame;
    return true;
}

bool CFrameRect::Apply(CSprite* sprite, unsigned int elapsed)
{
    if (sprite) sprite->SetImageRect(myRect);
    // The wrapped frame is applied last, so when it is a rect frame its rectangle replaces the one
    // just set. Its result also overrides myLength: a rect of 100 ms around a sound frame is done
    // at once and reports length 0.
    if (myWrapped) return myWrapped->Apply(sprite, elapsed);
    return elapsed >= myLength;
}

unsigned int CFrameRect::GetLength() const
{
    return myWrapped ? myWrapped->GetLength() : myLength;
}

unsigned int CFrameRect::GetNextUpdateDelay() const
{
    return myWrapped ? myWrapped->GetNextUpdateDelay() : GetLength();
}

void CFrameRect::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        std::string typeName = FRAME_NAME_RECT;
        XmlSerializeAttribute(context, typeName, "type");
        XmlWriteChild(context, myRect, "Rect");
        XmlWriteChild(context, myLength, "FrameLength");
        if (myWrapped) {
            // The wrapped frame writes its own "type" inside this child, which is where
            // CreateFrameFromXml looks for it when reading.
            context.BeginChild("Wrapped");
            myWrapped->Serialize(context);
            context.EndChild("Wrapped");
        }
    } else if (context.IsReading()) {
        CXmlNode* node = context.GetCurrentNode();
        XmlNodeToValue(XmlFindChild(node, "Rect"), myRect);
        XmlNodeToValue(XmlFindChild(node, "FrameLength"), myLength);
        // A newly read frame cannot lead back to this one, so SetWrapped accepts it and ownership
        // passes on here.
        if (IFrame* wrapped = CreateFrameFromXml(XmlFindChild(node, "Wrapped"))) SetWrapped(wrapped);
    }
}

// --- CFrameSound ------------------------------------------------------------

CFrameSound::CFrameSound() : mySoundFile(), myWrapped(nullptr) {}

CFrameSound::CFrameSound(const std::string& soundFile) : mySoundFile(soundFile), myWrapped(nullptr)
{
}

CFrameSound::~CFrameSound()
{
    delete myWrapped;
}

std::string CFrameSound::MakeConsoleLine(const std::string& soundFile)
{
    if (soundFile.empty()) return std::string();
    // The name goes into a quoted console argument: a quote or a line break
    // in it would end the literal and let the sprite file run console lines.
    for (char c : soundFile) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
        // negative there and be refused as control characters.
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) {
            CLog::GetSingletonPtr()->Error()
                << "CFrameSound::Apply() - refused sound file name: " << soundFile << std::endl;
            return std::string();
        }
    }
    // For hit.wav the line is Audio::PlayEffect( "hit.wav" );
    return "Audio::PlayEffect( \"" + soundFile + "\" );";
}

bool CFrameSound::Apply(CSprite* sprite, unsigned int elapsed)
{
    (void)sprite;
    (void)elapsed;
    const std::string line = MakeConsoleLine(mySoundFile);
    // An unusable name still counts as done, so the animation is not held up by it. The line is
    // built anew on each call, so a refused name is logged each time.
    if (line.empty()) return true;
    CApplicationFactory* application = CApplicationFactory::GetSingletonPtr();
    CConsole* console = application ? application->GetConsole() : nullptr;
    if (console) console->Execute(line, false);
    return true;
}

unsigned int CFrameSound::GetLength() const
{
    // No code sets myWrapped, so the length and the delay are 0.
    return myWrapped ? myWrapped->GetLength() : 0;
}

unsigned int CFrameSound::GetNextUpdateDelay() const
{
    return myWrapped ? myWrapped->GetNextUpdateDelay() : GetLength();
}

void CFrameSound::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        std::string typeName = FRAME_NAME_SOUND;
        XmlSerializeAttribute(context, typeName, "type");
    }
    // Shared by both directions. The type is only written above, since on reading
    // CreateFrameFromXml has already used it to choose this class.
    XmlSerializeAttribute(context, mySoundFile, "sound_file");
}

} // namespace kest
