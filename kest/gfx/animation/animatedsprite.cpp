/*
 * Plays named animations on a sprite. The updater calls AdvanceClock and then Update, which passes
 * the sprite's frame index and clock to CAnimation::Update; that applies one frame and returns the
 * index for the next call. Play and Stop change the playing flag and the place in the updater's
 * schedule together, so other code should not set the flag alone. Applying a frame can destroy the
 * sprite and its animations, so both Update methods check a life token before they touch a member
 * again.
 */
#include "kest/gfx/animation/animatedsprite.h"

#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlserialize.h"

#include <cmath>
#include <cstdint>
#include <ostream>

namespace kest {

// --- CAnimation -------------------------------------------------------------

CAnimation::CAnimation() : CAnimation(std::string(), true) {}

CAnimation::CAnimation(const std::string& name, bool loop)
    : myName(name), myFrames(), myCurrentIndex(0), myFrameStart(0), myLastUpdate(0), myLoop(loop)
{
}

CAnimation::~CAnimation()
{
    for (IFrame* frame : myFrames) delete frame;
}

void CAnimation::AddFrame(IFrame* frame)
{
    if (frame) myFrames.push_back(frame);
}

IFrame* CAnimation::GetFrame(std::size_t index) const
{
    return index < myFrames.size() ? myFrames[index] : nullptr;
}

unsigned int CAnimation::Update(CSprite* sprite, unsigned int index, unsigned int time)
{
    if (myFrames.empty()) return index;
    // The return for an empty list above keeps this subtraction from wrapping around.
    const unsigned int last = static_cast<unsigned int>(myFrames.size() - 1);
    if (index > last) index = last;
    // A different index means the sprite was moved from outside, for example by SetCurrentFrame or
    // PlayAnimation, so the frame's showing time starts anew.
    if (index != myCurrentIndex) {
        myFrameStart = time;
        myCurrentIndex = index;
    }

    // A frame may run console lines that destroy the sprite, and this
    // animation with it.
    CAnimatedSprite* animated = dynamic_cast<CAnimatedSprite*>(sprite);
    std::weak_ptr<void> life;
    if (animated) life = animated->GetLifeToken();

    // The frame is taken by the animation's own index, which equals the clamped argument from here
    // on.
    IFrame* frame = myFrames[myCurrentIndex];
    const bool done = frame->Apply(sprite, time - myLastUpdate);
    // Only locals may be used here, as this object may be gone too. CAnimatedSprite::Update makes
    // its own check and drops the returned index.
    if (animated && life.expired()) return index;

    // The frame stays until Apply reports it done or its length is over. Started at 1000 with
    // length 200, it stays at 1150 and gives way at 1200.
    if (!done && time - myFrameStart < frame->GetLength()) {
        myLastUpdate = time;
        return myCurrentIndex;
    }
    // One call moves on by one frame at most, however late it comes, and the new frame is not
    // applied before the next call.
    if (myCurrentIndex + 1 < myFrames.size()) {
        ++myCurrentIndex;
        myFrameStart = time;
        myLastUpdate = time;
        return myCurrentIndex;
    }
    myFrameStart = time;
    myLastUpdate = time;
    // A looping animation goes back to frame 0. Otherwise the sprite leaves the schedule and the
    // index stays on the last frame.
    if (myLoop) {
        myCurrentIndex = 0;
        return 0;
    }
    if (animated) animated->Stop();
    return myCurrentIndex;
}

unsigned int CAnimation::GetNextUpdateTime() const
{
    if (myFrames.empty()) return myLastUpdate;
    const std::size_t index = myCurrentIndex < myFrames.size() ? myCurrentIndex : myFrames.size() - 1;
    return myFrames[index]->GetNextUpdateDelay() + myLastUpdate;
}

void CAnimation::Serialize(CXmlSerializeContext& context)
{
    XmlSerializeAttribute(context, myName, "name");
    XmlSerializeAttribute(context, myLoop, "loop");
    if (context.IsWriting()) {
        for (IFrame* frame : myFrames) {
            context.BeginChild("Frame");
            frame->Serialize(context);
            context.EndChild("Frame");
        }
    } else if (context.IsReading()) {
        // Frames read are added behind those already in the list. A child for which
        // CreateFrameFromXml gives null is dropped by AddFrame.
        const CXmlNode* node = context.GetCurrentNode();
        if (!node) return;
        for (int i = 0; i < node->GetChildCount(); ++i) {
            CXmlNode* child = node->GetChild(i);
            if (child && child->GetName() == "Frame") AddFrame(CreateFrameFromXml(child));
        }
    }
}

// --- CAnimatedSprite --------------------------------------------------------

CAnimatedSprite::CAnimatedSprite() : CSprite() {}

CAnimatedSprite::CAnimatedSprite(IPixel* image) : CSprite(image) {}

CAnimatedSprite::~CAnimatedSprite()
{
    // The sprite leaves the schedule before its animations are deleted, so the updater keeps no
    // entry for a dying sprite. Exists is asked first so that the destructor also works without an
    // updater.
    myPlaying = false;
    if (CAnimationUpdator::Exists()) CAnimationUpdator::GetSingletonPtr()->RemoveSprite(this);
    myCurrentAnimation = nullptr;
    for (CAnimation* animation : myAnimations) delete animation;
    myAnimations.clear();
}

void CAnimatedSprite::SetSize(int w, int h)
{
    CSprite::SetSize(w, h);
}

void CAnimatedSprite::SetRotation(float degrees)
{
    CSprite::SetRotation(degrees);
}

void CAnimatedSprite::AddAnimation(CAnimation* animation)
{
    if (!animation) return;
    myAnimations.push_back(animation);
    if (!myCurrentAnimation) myCurrentAnimation = animation;
}

void CAnimatedSprite::PlayAnimation(const std::string& name)
{
    // Asking for the animation that is already playing skips the reset, so an owner may repeat the
    // call without making it start over. In the other cases the index and clock are reset even if
    // no animation has the name.
    if (!myCurrentAnimation || myCurrentAnimation->GetName() != name || !myPlaying) {
        for (CAnimation* animation : myAnimations) {
            if (animation->GetName() == name) {
                myCurrentAnimation = animation;
                break;
            }
        }
        myFrameIndex = 0;
        // Clock 0 makes the next AdvanceClock take over the given time instead of adding a step.
        myClock = 0;
    }
    Play();
}

void CAnimatedSprite::Play()
{
    myPlaying = true;
    if (CAnimationUpdator* updator = CAnimationUpdator::GetSingletonPtr()) updator->AddSprite(this);
}

void CAnimatedSprite::Stop()
{
    myPlaying = false;
    if (CAnimationUpdator::Exists()) CAnimationUpdator::GetSingletonPtr()->RemoveSprite(this);
}

unsigned int CAnimatedSprite::Reset()
{
    Stop();
    myFrameIndex = 0;
    myClock = 0;
    return 0;
}

void CAnimatedSprite::Update()
{
    if (!myPlaying || !myCurrentAnimation) return;
    // A local copy of the token, since the member goes away with the sprite. Without the check
    // after the call, the new index could be written into freed memory.
    std::weak_ptr<void> life = myLifeToken;
    const unsigned int index = myCurrentAnimation->Update(this, myFrameIndex, myClock);
    if (life.expired()) return;
    myFrameIndex = index;
}

void CAnimatedSprite::AdvanceClock(const unsigned int* now)
{
    if (!now) return;
    // The first call after a reset only adopts the time given, so a long pause does not count as
    // time played.
    if (myClock == 0) {
        myClock = *now;
        myLastClock = *now;
        return;
    }
    // Time passed is measured from the sprite's own clock. With a multiply of 2 and the clock at
    // 1000, a time of 1100 moves it to 1200; a time of 1150 then leaves it there.
    const std::int32_t passed = TimeDiff(*now, myLastClock);
    if (passed >= 0) {
        const std::int64_t step =
            static_cast<std::int64_t>(static_cast<double>(passed) * static_cast<double>(myTimeMultiply));
        myClock += static_cast<unsigned int>(step);
    } else if (myTimeMultiply <= 1.0f) {
        // The time given went back (a restarted graphics task): follow it.
        myClock = *now;
    }
    // Otherwise a multiply above 1 has put the clock ahead; it waits.
    myLastClock = myClock;
}

unsigned int CAnimatedSprite::GetNextUpdateTime() const
{
    if (myCurrentAnimation && myCurrentAnimation->GetFrameCount() > 0)
        return myCurrentAnimation->GetNextUpdateTime();
    // With no frames to ask, the sprite falls back on a fixed interval, 250 after its last clock
    // unless changed.
    return myMinimumUpdateTime + myLastClock;
}

unsigned int CAnimatedSprite::GetFrameCount() const
{
    return myCurrentAnimation ? static_cast<unsigned int>(myCurrentAnimation->GetFrameCount()) : 0;
}

void CAnimatedSprite::SetCurrentFrame(unsigned int index)
{
    const unsigned int count = GetFrameCount();
    // With 4 frames, index 9 becomes 3. The test for 0 keeps count - 1 from wrapping when there
    // are no frames.
    myFrameIndex = count == 0 ? 0 : (index < count ? index : count - 1);
}

std::string CAnimatedSprite::GetCurrentAnimationName() const
{
    return myCurrentAnimation ? myCurrentAnimation->GetName() : std::string();
}

void CAnimatedSprite::SetTimeDivisor(float divisor)
{
    // Zero, negative numbers, infinity and NaN leave the old multiply in place. A divisor of 2
    // gives 0.5, which halves each step of the clock.
    if (!std::isfinite(divisor) || divisor <= 0.0f) {
        CLog::GetSingletonPtr()->Warning()
            << "CAnimatedSprite::SetTimeDivisor() - refused divisor: " << divisor << std::endl;
        return;
    }
    myTimeMultiply = 1.0f / divisor;
}

void CAnimatedSprite::Serialize(CXmlSerializeContext& context)
{
    CSprite::Serialize(context);
    if (context.IsWriting()) {
        XmlWriteChild(context, GetCurrentAnimationName(), "CurrentAnimation");
        XmlWriteChild(context, myFrameIndex, "CurrentFrame");
        // The reading half looks for this exact spelling, so changing it in one place only would
        // lose the stored value.
        XmlWriteChild(context, myMinimumUpdateTime, "MiniumUpdateTime");
        XmlWriteChild(context, myPlaying, "Play");
        XmlWriteChild(context, myTimeMultiply, "TimeMultiply");
        for (CAnimation* animation : myAnimations) {
            context.BeginChild("Animation");
            animation->Serialize(context);
            context.EndChild("Animation");
        }
        return;
    }
    if (!context.IsReading()) return;

    const CXmlNode* node = context.GetCurrentNode();
    std::string current;
    XmlNodeToValue(XmlFindChild(node, "CurrentAnimation"), current);
    XmlNodeToValue(XmlFindChild(node, "CurrentFrame"), myFrameIndex);
    XmlNodeToValue(XmlFindChild(node, "MiniumUpdateTime"), myMinimumUpdateTime);
    if (const CXmlNode* play = XmlFindChild(node, "Play")) {
        bool playing = myPlaying;
        XmlNodeToValue(play, playing);
        // Through Play and Stop, so the flag and the schedule agree.
        if (playing)
            Play();
        else
            Stop();
    }
    float multiply = myTimeMultiply;
    XmlNodeToValue(XmlFindChild(node, "TimeMultiply"), multiply);
    // Zero is accepted here and stops the clock from stepping forward, since the time passed is
    // multiplied by it.
    if (std::isfinite(multiply) && multiply >= 0.0f) {
        myTimeMultiply = multiply;
    } else {
        CLog::GetSingletonPtr()->Warning()
            << "CAnimatedSprite::Serialize() - refused TimeMultiply: " << multiply << std::endl;
    }

    if (node) {
        for (int i = 0; i < node->GetChildCount(); ++i) {
            CXmlNode* child = node->GetChild(i);
            if (!child || child->GetName() != "Animation") continue;
            CAnimation* animation = new CAnimation;
            // Each animation reads through a context of its own, placed on its child node, so it
            // finds its own name, loop flag and frames there.
            CXmlSerializeContext animationContext(child, CXmlSerializeContext::READ);
            animation->Serialize(animationContext);
            // Added directly rather than through AddAnimation, which would make the first one
            // current; the stored name decides that below.
            myAnimations.push_back(animation);
        }
    }

    myCurrentAnimation = nullptr;
    if (!current.empty()) PlayAnimation(current);
}

// --- the factory's maker ----------------------------------------------------

CSprite* CreateAnimatedSprite()
{
    return new CAnimatedSprite;
}

bool RegisterAnimatedSpriteMaker()
{
    CSpriteFactory* factory = CSpriteFactory::GetSingletonPtr();
    if (!factory) return false;
    factory->RegisterMaker(SPRITE_NAME_ANIMATED, &CreateAnimatedSprite);
    // The factory is asked for the result, so true means that a maker is really there. Without a
    // factory nothing is registered and the answer is false.
    return factory->HasMaker(SPRITE_NAME_ANIMATED);
}

} // namespace kest
