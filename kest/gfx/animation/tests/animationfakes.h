// Test doubles for the animation tests: a surface that records the image
// rectangles it is given, a graphics factory that makes and frees such
// surfaces, an "Audio" task that receives the sound frames' console lines,
// and a fixture that starts every test with a fresh animation updater. The
// temporary HOME for the log comes from kest/testing.
#ifndef KEST_GFX_ANIMATION_TESTS_ANIMATIONFAKES_H
#define KEST_GFX_ANIMATION_TESTS_ANIMATIONFAKES_H

#include "kest/gfx/animation/animatedsprite.h"
#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/tasks/task.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/stubpixel.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kest_test {

using kest::CRect;
using kest::IPixel;

class CRecordingPixel : public CStubPixel
{
public:
    using CStubPixel::CStubPixel;

    void SetRect(const CRect<int>& rect) override
    {
        myRect = rect;
        myRects.push_back(rect);
    }

    std::vector<CRect<int> > myRects;  // every SetRect, in order
};

class CRecordingFactory : public kest::CGfxFactory
{
public:
    IPixel* NewBuffer(int w, int h, kest::CColor<unsigned char>) override { return NewBuffer(w, h); }
    IPixel* NewBuffer(int w, int h) override { return new CRecordingPixel(w, h); }
    IPixel* LoadImage(const std::string& fileName, kest::CColor<unsigned char>) override
    {
        if (fileName.empty()) return kest::GetNullPixel();
        return new CRecordingPixel(256, 256, fileName);
    }
    IPixel* NewSurface(IPixel*) override { return new CRecordingPixel(0, 0); }
    void FreeImage(IPixel* surface) override
    {
        if (surface && surface != kest::GetNullPixel()) delete surface;
    }
};

// Stands in for the audio task: instance "Audio", receives the lines of the
// "Audio::" namespace and runs an optional action for each.
class CFakeAudioTask : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Lines().push_back(line);
        if (Action()) Action()(line);
        return true;
    }

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::function<void(const std::string&)>& Action()
    {
        static std::function<void(const std::string&)> action;
        return action;
    }
    static void EnsureStarted()
    {
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        if (factory->FindTask("Audio")) return;
        factory->RegisterTaskType<CFakeAudioTask>("test_fake_audio");
        factory->StartTask("test_fake_audio", "Audio", 100);
    }
};

// A fresh updater and a recording graphics factory for every test.
class CAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kest::CAnimationUpdator::Delete();
        kest::Gfx::SetGfxFactory(&myFactory);
        CFakeAudioTask::Lines().clear();
        CFakeAudioTask::Action() = nullptr;
    }
    void TearDown() override
    {
        CFakeAudioTask::Action() = nullptr;
        kest::CAnimationUpdator::Delete();
        kest::Gfx::SetGfxFactory(nullptr);
    }

    kest::CAnimationUpdator* Updator() { return kest::CAnimationUpdator::GetSingletonPtr(); }

    // An animation of rect frames (x = 10 * index, 8 x 8) with the lengths.
    static kest::CAnimation* MakeAnimation(const std::string& name, bool loop,
                                           const std::vector<unsigned int>& lengths)
    {
        kest::CAnimation* animation = new kest::CAnimation(name, loop);
        for (std::size_t i = 0; i < lengths.size(); ++i)
            animation->AddFrame(
                new kest::CFrameRect(CRect<int>(10 * static_cast<int>(i), 0, 8, 8), lengths[i]));
        return animation;
    }

    // An animated sprite on a recording surface; the caller deletes it.
    static kest::CAnimatedSprite* MakeSprite(CRecordingPixel** pixel = nullptr)
    {
        CRecordingPixel* surface = new CRecordingPixel(64, 64);
        if (pixel) *pixel = surface;
        return new kest::CAnimatedSprite(surface);
    }

    CRecordingFactory myFactory;
};

} // namespace kest_test

#endif
