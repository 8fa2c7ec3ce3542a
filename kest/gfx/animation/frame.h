// Frames of animated sprites. A frame either shows one rectangle of the
// sprite's sheet for a number of milliseconds (CFrameRect, "frame_rect") or
// plays a sound effect through the main console and hands over at once
// (CFrameSound, "frame_sound"). An animation (animatedsprite.h) owns its
// frames; a rect frame owns the frame it wraps.
//
// Frames are made by type through the frame factory, CFrameFactory; both
// types are always registered in it (its constructor registers them, and so
// do the registrars of frame.cpp during static initialisation).
//
// Main thread only.
#ifndef KEST_GFX_ANIMATION_FRAME_H
#define KEST_GFX_ANIMATION_FRAME_H

#include "kest/gfx/animation/singletonfactory.h"
#include "kest/utils/math/rect.h"

#include <string>

namespace kest {

class CSprite;
class CXmlNode;
class CXmlSerializeContext;

// Frame type names in sprite XML ("type" attribute of "Frame").
constexpr const char* FRAME_NAME_RECT = "frame_rect";
constexpr const char* FRAME_NAME_SOUND = "frame_sound";

class IFrame
{
public:
    enum frame_type : int
    {
        FRAME_RECT = 0,
        FRAME_SOUND = 1
    };

    virtual ~IFrame() {}
    virtual frame_type GetFrameType() const = 0;
    // Shows the frame on the sprite (may be null); true when the frame is done
    // after elapsed milliseconds since the animation's last update.
    virtual bool Apply(CSprite* sprite, unsigned int elapsed) = 0;
    // Milliseconds from the last update to the next one.
    virtual unsigned int GetNextUpdateDelay() const = 0;
    virtual unsigned int GetLength() const = 0;
    virtual void Serialize(CXmlSerializeContext& context) = 0;
};

// The empty text for a number that is no frame type.
std::string FrameTypeToName(int type);
// FRAME_SOUND for exactly "frame_sound", FRAME_RECT for every other text.
IFrame::frame_type FrameNameToType(const std::string& name);

typedef CSingletonFactory<IFrame::frame_type, IFrame> CFrameFactory;

// Registers both frame types; makes the frame factory code part of every
// program that makes frames, so no linker can drop the registration.
template <>
CFrameFactory::CSingletonFactory();

// A new frame of the type from the frame factory (the caller owns it), or
// null when no maker is registered for it.
IFrame* CreateFrame(IFrame::frame_type type);
// A frame made from the element's "type" and read from it (the caller owns
// it); null, with nothing read, for an element without "type".
IFrame* CreateFrameFromXml(CXmlNode* node);

class CFrameRect : public IFrame
{
public:
    CFrameRect();
    CFrameRect(const CRect<int>& rect, unsigned int length);
    ~CFrameRect() override;

    frame_type GetFrameType() const override { return FRAME_RECT; }
    // Sets the sprite's image rectangle; done when the wrapped frame says so,
    // without one when elapsed reaches the length.
    bool Apply(CSprite* sprite, unsigned int elapsed) override;
    unsigned int GetNextUpdateDelay() const override;
    unsigned int GetLength() const override;
    void Serialize(CXmlSerializeContext& context) override;

    const CRect<int>& GetRect() const { return myRect; }
    void SetRect(const CRect<int>& rect) { myRect = rect; }
    unsigned int GetOwnLength() const { return myLength; }
    void SetLength(unsigned int length) { myLength = length; }
    IFrame* GetWrapped() const { return myWrapped; }
    // Takes ownership and deletes the frame wrapped before. Refused, the
    // frame staying the caller's, when its chain leads back to this frame.
    bool SetWrapped(IFrame* frame);

private:
    CFrameRect(const CFrameRect&) = delete;
    CFrameRect& operator=(const CFrameRect&) = delete;

    CRect<int> myRect;
    unsigned int myLength;
    IFrame* myWrapped;
};

class CFrameSound : public IFrame
{
public:
    CFrameSound();
    explicit CFrameSound(const std::string& soundFile);
    ~CFrameSound() override;

    frame_type GetFrameType() const override { return FRAME_SOUND; }
    // Runs "Audio::PlayEffect( "file" );" on the main console (nothing for an
    // empty or unsafe file name); always done.
    bool Apply(CSprite* sprite, unsigned int elapsed) override;
    unsigned int GetNextUpdateDelay() const override;
    unsigned int GetLength() const override;
    void Serialize(CXmlSerializeContext& context) override;

    const std::string& GetSoundFile() const { return mySoundFile; }
    void SetSoundFile(const std::string& soundFile) { mySoundFile = soundFile; }
    // The console line for the file, or the empty text when the name is
    // empty or could break out of its quotes.
    static std::string MakeConsoleLine(const std::string& soundFile);

private:
    CFrameSound(const CFrameSound&) = delete;
    CFrameSound& operator=(const CFrameSound&) = delete;

    std::string mySoundFile;
    IFrame* myWrapped;  // never set; kept for the frame's documented layout
};

} // namespace kest

#endif
