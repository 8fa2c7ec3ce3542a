// Animated sprites: a sprite whose image shows one rectangle of a sprite
// sheet at a time, changed by named animations of frames (frame.h). Owners
// switch animations by name ("mouse_over", "mouse_out", ...) through
// PlayAnimation. A playing sprite is in the schedule of the animation
// updater (animationupdator.h), which advances its clock and updates it
// whenever its next update time has come; it does not run by itself.
//
// Ownership: the sprite owns its animations, each animation its frames. The
// sprite leaves the schedule when it stops and when it is destroyed. Hold it
// through CSmartPtr<CSprite> only, like every sprite.
//
// The sprite factory makes "sprite_animated" sprites through the maker that
// RegisterAnimatedSpriteMaker installs; the registrar object library
// (kest_animation_registrar) calls it during static initialisation.
//
// Main thread only.
#ifndef KEST_GFX_ANIMATION_ANIMATEDSPRITE_H
#define KEST_GFX_ANIMATION_ANIMATEDSPRITE_H

#include "kest/gfx/animation/frame.h"
#include "kest/gfx/sprites/sprite.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class IPixel;

// One named animation: frames played in order, looping or not. Keeps its
// own place and times between plays.
class CAnimation
{
public:
    CAnimation();
    CAnimation(const std::string& name, bool loop);
    // Deletes the frames.
    ~CAnimation();

    // Shows the frame at index on the sprite when its update has come and
    // gives the index of the frame to show next. An index past the last
    // frame is taken as the last frame.
    unsigned int Update(CSprite* sprite, unsigned int index, unsigned int time);
    unsigned int GetNextUpdateTime() const;
    void Serialize(CXmlSerializeContext& context);

    // Takes ownership; null is ignored.
    void AddFrame(IFrame* frame);
    std::size_t GetFrameCount() const { return myFrames.size(); }
    // Null outside the list.
    IFrame* GetFrame(std::size_t index) const;

    const std::string& GetName() const { return myName; }
    void SetName(const std::string& name) { myName = name; }
    bool GetLoop() const { return myLoop; }
    void SetLoop(bool loop) { myLoop = loop; }
    unsigned int GetCurrentIndex() const { return myCurrentIndex; }

private:
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    std::string myName;
    std::vector<IFrame*> myFrames;
    unsigned int myCurrentIndex;
    unsigned int myFrameStart;
    unsigned int myLastUpdate;
    bool myLoop;
};

class CAnimatedSprite : public CSprite
{
public:
    CAnimatedSprite();
    // Takes ownership of the surface, as CSprite does.
    explicit CAnimatedSprite(IPixel* image);
    // Leaves the schedule and deletes the animations.
    ~CAnimatedSprite() override;

    int GetSpriteType() const override { return SPRITE_TYPE_ANIMATED; }
    void Serialize(CXmlSerializeContext& context) override;
    void SetSize(int w, int h) override;
    void SetRotation(float degrees) override;
    // Switches to the first animation of that name and plays it from its
    // first frame; the animation already playing goes on undisturbed. An
    // unknown name while playing restarts the current animation.
    void PlayAnimation(const std::string& name) override;
    // A playing sprite with a current animation moves on by its frames.
    void Update() override;

    // Takes ownership (null is ignored); the first one becomes current.
    void AddAnimation(CAnimation* animation);
    void Play();
    void Stop();
    // Stops and goes back to frame 0 with the clock not started; 0.
    unsigned int Reset();

    // Called by the animation updater before Update; null is ignored.
    void AdvanceClock(const unsigned int* now);
    unsigned int GetNextUpdateTime() const;

    // 0 without a current animation.
    unsigned int GetFrameCount() const;
    unsigned int GetCurrentFrame() const { return myFrameIndex; }
    // Clamped to the last frame of the current animation.
    void SetCurrentFrame(unsigned int index);
    std::string GetCurrentAnimationName() const;
    // Time multiply = 1 / divisor; a divisor that is not a positive number
    // is refused.
    void SetTimeDivisor(float divisor);
    float GetTimeMultiply() const { return myTimeMultiply; }
    bool IsPlaying() const { return myPlaying; }
    unsigned int GetClock() const { return myClock; }
    unsigned int GetMinimumUpdateTime() const { return myMinimumUpdateTime; }
    void SetMinimumUpdateTime(unsigned int ms) { myMinimumUpdateTime = ms; }
    const std::list<CAnimation*>& GetAnimations() const { return myAnimations; }
    CAnimation* GetCurrentAnimation() const { return myCurrentAnimation; }

    // Expires when the sprite is destroyed: lets code that runs a frame find
    // out whether the frame destroyed the sprite.
    std::weak_ptr<void> GetLifeToken() const { return myLifeToken; }

private:
    CAnimatedSprite(const CAnimatedSprite&) = delete;
    CAnimatedSprite& operator=(const CAnimatedSprite&) = delete;

    std::list<CAnimation*> myAnimations;
    CAnimation* myCurrentAnimation = nullptr;
    unsigned int myFrameIndex = 0;
    unsigned int myClock = 0;  // 0: not started
    unsigned int myLastClock = 0;
    unsigned int myMinimumUpdateTime = 250;
    bool myPlaying = false;
    float myTimeMultiply = 1.0f;
    std::shared_ptr<void> myLifeToken = std::make_shared<char>(0);
};

// A new animated sprite (pool operator new); the caller owns it.
CSprite* CreateAnimatedSprite();
// Gives the sprite factory its "sprite_animated" maker; true once it has one.
bool RegisterAnimatedSpriteMaker();

} // namespace kest

#endif
