// Frames, animations and the animated sprite on the updater's schedule:
// timing with and without looping, switching by name, clamped indexes, the
// time multiply, schedule order, sound frames and sprites deleted during an
// update. The updater is driven with made-up times; no renderer is used.
#include "kest/gfx/animation/tests/animationfakes.h"

#include "kest/gfx/animation/animatedsprite.h"
#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/animation/frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kest::CAnimatedSprite;
using kest::CAnimation;
using kest::CFrameRect;
using kest::CFrameSound;
using kest::CRect;
using kest::IFrame;
using namespace kest_test;

namespace {

CTempHome* const gHome = TempHome();

class AnimationTest : public CAnimationTest
{
protected:
    // The x of the image rectangle shown, after an update at each time.
    std::vector<int> Run(CAnimatedSprite* sprite, const std::vector<unsigned int>& times)
    {
        std::vector<int> shown;
        for (unsigned int t : times) {
            Updator()->Update(t);
            shown.push_back(sprite->GetImageRect().x);
        }
        return shown;
    }
};

TEST_F(AnimationTest, FrameTypesAndNames)
{
    EXPECT_EQ(kest::FrameTypeToName(0), "frame_rect");
    EXPECT_EQ(kest::FrameTypeToName(1), "frame_sound");
    EXPECT_EQ(kest::FrameTypeToName(2), "");
    EXPECT_EQ(kest::FrameNameToType("frame_sound"), IFrame::FRAME_SOUND);
    for (const char* name : {"frame_rect", "Frame_Sound", "", "whatever"})
        EXPECT_EQ(kest::FrameNameToType(name), IFrame::FRAME_RECT) << name;

    CFrameRect rect(CRect<int>(0, 0, 4, 4), 120);
    EXPECT_EQ(rect.GetLength(), 120u);
    EXPECT_EQ(rect.GetNextUpdateDelay(), 120u);
    EXPECT_FALSE(rect.Apply(nullptr, 119));
    EXPECT_TRUE(rect.Apply(nullptr, 120));
    // A wrapped frame decides length, delay and the end.
    ASSERT_TRUE(rect.SetWrapped(new CFrameRect(CRect<int>(), 40)));
    EXPECT_EQ(rect.GetLength(), 40u);
    EXPECT_TRUE(rect.Apply(nullptr, 40));
    // A chain back to itself is refused.
    EXPECT_FALSE(rect.SetWrapped(&rect));

    CFrameSound sound;
    EXPECT_EQ(sound.GetLength(), 0u);
    EXPECT_EQ(sound.GetNextUpdateDelay(), 0u);
    EXPECT_TRUE(sound.Apply(nullptr, 0));  // empty name: nothing, done
}

TEST_F(AnimationTest, LoopingAnimationShowsOneFramePerLength)
{
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    sprite->AddAnimation(MakeAnimation("walk", true, {100, 100, 100}));
    sprite->PlayAnimation("walk");
    ASSERT_TRUE(Updator()->HasSprite(sprite.get()));

    EXPECT_EQ(Run(sprite.get(), {1000, 1050, 1099, 1100, 1200, 1300, 1400}),
              (std::vector<int>{0, 0, 0, 10, 20, 0, 10}));
    EXPECT_TRUE(sprite->IsPlaying());
    EXPECT_EQ(sprite->GetCurrentFrame(), 2u);
    EXPECT_EQ(sprite->GetNextUpdateTime(), 1500u);
}

TEST_F(AnimationTest, AnimationWithoutLoopStopsOnItsLastFrame)
{
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    sprite->AddAnimation(MakeAnimation("once", false, {100, 100, 100}));
    sprite->PlayAnimation("once");

    EXPECT_EQ(Run(sprite.get(), {1000, 1100, 1200, 1300, 1400}), (std::vector<int>{0, 10, 20, 20, 20}));
    EXPECT_FALSE(sprite->IsPlaying());
    EXPECT_FALSE(Updator()->HasSprite(sprite.get()));
    EXPECT_EQ(sprite->GetCurrentFrame(), 2u);
}

TEST_F(AnimationTest, UnequalLengthsAndZeroLengthFrames)
{
    // Each rectangle stays for the length of the frame after it.
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    sprite->AddAnimation(MakeAnimation("a", true, {100, 300}));
    sprite->PlayAnimation("a");
    EXPECT_EQ(Run(sprite.get(), {1000, 1299, 1300, 1399, 1400, 1699, 1700}),
              (std::vector<int>{0, 0, 10, 10, 0, 0, 10}));

    // Frames of length 0 move on at every update.
    std::unique_ptr<CAnimatedSprite> fast(MakeSprite());
    fast->AddAnimation(MakeAnimation("z", true, {0, 0, 0}));
    fast->PlayAnimation("z");
    EXPECT_EQ(Run(fast.get(), {2000, 2001, 2002, 2003}), (std::vector<int>{0, 10, 20, 0}));
}

TEST_F(AnimationTest, PlayAnimationSwitchesByName)
{
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    sprite->AddAnimation(MakeAnimation("mouse_out", true, {100, 100, 100}));
    CAnimation* over = MakeAnimation("mouse_over", true, {100, 100});
    sprite->AddAnimation(over);
    EXPECT_EQ(sprite->GetCurrentAnimationName(), "mouse_out");  // the first added
    EXPECT_FALSE(sprite->IsPlaying());

    sprite->PlayAnimation("mouse_out");
    Run(sprite.get(), {1000, 1100});
    EXPECT_EQ(sprite->GetCurrentFrame(), 2u);

    // The animation already playing goes on.
    sprite->PlayAnimation("mouse_out");
    EXPECT_EQ(sprite->GetCurrentFrame(), 2u);

    // An unknown name while playing restarts the current animation.
    sprite->PlayAnimation("no_such");
    EXPECT_EQ(sprite->GetCurrentAnimationName(), "mouse_out");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    EXPECT_EQ(sprite->GetClock(), 0u);

    // Another name switches and plays from its first frame; owners reach it
    // through the base sprite.
    static_cast<kest::CSprite*>(sprite.get())->PlayAnimation("mouse_over");
    EXPECT_EQ(sprite->GetCurrentAnimation(), over);
    EXPECT_EQ(sprite->GetFrameCount(), 2u);
    Run(sprite.get(), {2000});
    EXPECT_EQ(sprite->GetCurrentFrame(), 1u);

    // After Stop the same name restarts from frame 0.
    sprite->Stop();
    EXPECT_FALSE(Updator()->HasSprite(sprite.get()));
    sprite->PlayAnimation("mouse_over");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    EXPECT_TRUE(Updator()->HasSprite(sprite.get()));

    EXPECT_EQ(sprite->Reset(), 0u);
    EXPECT_FALSE(sprite->IsPlaying());
    EXPECT_FALSE(Updator()->HasSprite(sprite.get()));
}

TEST_F(AnimationTest, SpriteWithoutAnimationIsDueAfterTheMinimumTime)
{
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    sprite->Play();
    Updator()->Update(1000);
    EXPECT_EQ(sprite->GetClock(), 1000u);
    EXPECT_EQ(sprite->GetNextUpdateTime(), 1250u);
    const CRect<int> before = sprite->GetImageRect();
    Updator()->Update(1249);
    EXPECT_EQ(sprite->GetClock(), 1000u);  // not due: not touched
    Updator()->Update(1250);
    EXPECT_EQ(sprite->GetClock(), 1250u);
    EXPECT_EQ(sprite->GetImageRect(), before);

    // A current animation without frames is timed the same way.
    sprite->AddAnimation(new CAnimation("empty", true));
    EXPECT_EQ(sprite->GetNextUpdateTime(), 1500u);
    Updator()->Update(1500);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
}

TEST_F(AnimationTest, FrameIndexesOutOfRangeAreClamped)
{
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    sprite->SetCurrentFrame(7);  // no animation yet
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    sprite->AddAnimation(MakeAnimation("a", false, {100, 100, 100}));
    sprite->SetCurrentFrame(99);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2u);

    // An index the animation never had goes to its last frame.
    CAnimation* animation = sprite->GetCurrentAnimation();
    EXPECT_EQ(animation->Update(sprite.get(), 1000, 500), 2u);
    EXPECT_EQ(sprite->GetImageRect().x, 20);
    EXPECT_EQ(animation->GetFrame(3), nullptr);
}

TEST_F(AnimationTest, TimeMultiplyMakesTheClockTrail)
{
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    sprite->SetTimeDivisor(2.0f);
    EXPECT_FLOAT_EQ(sprite->GetTimeMultiply(), 0.5f);
    const unsigned int t0 = 1000;
    sprite->AdvanceClock(&t0);
    EXPECT_EQ(sprite->GetClock(), 1000u);
    for (unsigned int now : {1100u, 1100u, 1100u}) sprite->AdvanceClock(&now);
    EXPECT_EQ(sprite->GetClock(), 1087u);  // +50, +25, +12: trails and catches up

    // Refused divisors leave the multiply alone.
    for (float bad : {0.0f, -1.0f}) sprite->SetTimeDivisor(bad);
    EXPECT_FLOAT_EQ(sprite->GetTimeMultiply(), 0.5f);

    // Above 1 the clock leads and waits for the time given; it never wraps.
    sprite->SetTimeDivisor(0.5f);
    unsigned int now = 1187;
    sprite->AdvanceClock(&now);
    EXPECT_EQ(sprite->GetClock(), 1287u);
    now = 1200;
    sprite->AdvanceClock(&now);
    EXPECT_EQ(sprite->GetClock(), 1287u);
    sprite->AdvanceClock(nullptr);
    EXPECT_EQ(sprite->GetClock(), 1287u);
}

TEST_F(AnimationTest, ScheduleOrderAndAnEndingSpriteStopsThePass)
{
    std::unique_ptr<CAnimatedSprite> first(MakeSprite());
    std::unique_ptr<CAnimatedSprite> second(MakeSprite());
    std::unique_ptr<CAnimatedSprite> third(MakeSprite());
    first->AddAnimation(MakeAnimation("a", true, {100, 100}));
    second->AddAnimation(MakeAnimation("once", false, {100}));
    third->AddAnimation(MakeAnimation("a", true, {100, 100}));
    first->PlayAnimation("a");
    second->PlayAnimation("once");
    third->PlayAnimation("a");

    // All due at once: the first is updated, the second ends and leaves the
    // schedule, which ends the pass before the third.
    Updator()->Update(1000);
    EXPECT_EQ(first->GetClock(), 1000u);
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_EQ(third->GetClock(), 0u);
    Updator()->Update(1001);
    EXPECT_EQ(third->GetClock(), 1001u);
    EXPECT_EQ(Updator()->GetSpriteCount(), 2u);

    // Playing an entry again re-enters it behind those due no later.
    first->Play();
    EXPECT_EQ(Updator()->GetSpriteCount(), 2u);
}

TEST_F(AnimationTest, SoundFrameRunsItsLineOnTheMainConsole)
{
    CFakeAudioTask::EnsureStarted();
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    CAnimation* animation = new CAnimation("click", false);
    animation->AddFrame(new CFrameSound("data/sfx/click.wav"));
    animation->AddFrame(new CFrameRect(CRect<int>(30, 0, 8, 8), 100));
    sprite->AddAnimation(animation);
    sprite->PlayAnimation("click");

    Updator()->Update(1000);
    ASSERT_EQ(CFakeAudioTask::Lines().size(), 1u);
    EXPECT_NE(CFakeAudioTask::Lines()[0].find("PlayEffect( \"data/sfx/click.wav\" )"), std::string::npos)
        << CFakeAudioTask::Lines()[0];
    // The sound is done at once: the rect frame after it is current and
    // timed by its own length.
    EXPECT_EQ(sprite->GetNextUpdateTime(), 1100u);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1u);

    // A name that would end the quoted argument is never run.
    EXPECT_EQ(CFrameSound::MakeConsoleLine("a.wav\" ); Game::Quit( \""), "");
    EXPECT_EQ(CFrameSound::MakeConsoleLine("a.wav\nQuit()"), "");
    EXPECT_EQ(CFrameSound::MakeConsoleLine("a.wav"), "Audio::PlayEffect( \"a.wav\" );");
    CFrameSound unsafe("x\" ); Other::Run( \"");
    EXPECT_TRUE(unsafe.Apply(sprite.get(), 0));
    EXPECT_EQ(CFakeAudioTask::Lines().size(), 1u);
}

// Sprites deleted from inside an update: by their own sound frame, and a
// sprite further back in the schedule. Run under AddressSanitizer.
TEST_F(AnimationTest, SpritesDeletedDuringAnUpdateAreSkipped)
{
    CFakeAudioTask::EnsureStarted();
    auto makeSounding = [](const std::string& file) {
        CAnimatedSprite* sprite = MakeSprite();
        CAnimation* animation = new CAnimation("a", true);
        animation->AddFrame(new CFrameSound(file));
        animation->AddFrame(new CFrameRect(CRect<int>(), 100));
        sprite->AddAnimation(animation);
        sprite->PlayAnimation("a");
        return sprite;
    };
    CAnimatedSprite* self = makeSounding("self.wav");
    CAnimatedSprite* killer = makeSounding("other.wav");
    CAnimatedSprite* victim = MakeSprite();
    victim->AddAnimation(MakeAnimation("a", true, {100}));
    victim->PlayAnimation("a");
    // The victim also has an animator, which must go with it.
    new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(victim, 0), 1000);
    ASSERT_EQ(Updator()->GetSpriteCount(), 3u);
    ASSERT_EQ(Updator()->GetAnimatorCount(), 1u);

    CFakeAudioTask::Action() = [&](const std::string& line) {
        if (line.find("self.wav") != std::string::npos) {
            delete self;
            self = nullptr;
        } else if (line.find("other.wav") != std::string::npos && victim) {
            delete victim;
            victim = nullptr;
        }
    };
    // The first sprite deletes itself: the pass stops there.
    Updator()->Update(1000);
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(Updator()->GetSpriteCount(), 2u);
    // The next pass reaches the killer, which deletes the victim behind it.
    Updator()->Update(1001);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(Updator()->GetSpriteCount(), 1u);
    EXPECT_EQ(Updator()->GetAnimatorCount(), 0u);
    Updator()->Update(1200);
    Updator()->Update(1201);
    EXPECT_EQ(CFakeAudioTask::Lines().size(), 3u);
    delete killer;
    EXPECT_EQ(Updator()->GetSpriteCount(), 0u);
}

} // namespace
