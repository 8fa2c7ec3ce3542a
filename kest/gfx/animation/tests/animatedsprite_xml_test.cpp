// Animated sprites in XML: a file of our own read through the sprite
// factory's "sprite_animated" maker, writing and reading back, and the
// limits on what a file can make the reader do.
#include "kest/gfx/animation/tests/animationfakes.h"

#include "kest/gfx/animation/animatedsprite.h"
#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/animation/frame.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/testing/files.h"
#include "kest/utils/smartptr/smartptr.h"
#include "kest/utils/xml/xmlserialize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using kest::CAnimatedSprite;
using kest::CAnimation;
using kest::CFrameRect;
using kest::CFrameSound;
using kest::CRect;
using kest::CSprite;
using kest::CSpriteFactory;
using kest::CXmlNode;
using kest::IFrame;
using namespace kest_test;

namespace {

// Set up during static initialisation, before main runs any test. WriteSpriteFile puts its files
// under it.
CTempHome* const gHome = TempHome();

// The parts of this text disagree on purpose: "Play" is 0 and "CurrentFrame" is 3, yet an
// animation is named as current, and only three of that animation's four frames are kept, so index
// 3 would be past the end. The wrapped rectangle gives x alone, to show what the missing
// attributes become.
const char* const SPRITE_XML =
    "<Sprite type=\"sprite_animated\">\n"
    "  <ImageFilename>data/gfx/button.png</ImageFilename>\n"
    "  <ImageRect x=\"5\" y=\"6\" w=\"8\" h=\"8\"/>\n"
    "  <Z>40</Z>\n"
    "  <CurrentAnimation>mouse_over</CurrentAnimation>\n"
    "  <CurrentFrame>3</CurrentFrame>\n"
    "  <MiniumUpdateTime>100</MiniumUpdateTime>\n"
    "  <Play>0</Play>\n"
    "  <TimeMultiply>0.5</TimeMultiply>\n"
    "  <Animation name=\"mouse_out\" loop=\"1\">\n"
    "    <Frame type=\"frame_rect\"><Rect x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
    "<FrameLength>100</FrameLength></Frame>\n"
    "  </Animation>\n"
    "  <Animation name=\"mouse_over\" loop=\"0\">\n"
    "    <Frame type=\"frame_rect\"><Rect x=\"8\" y=\"0\" w=\"8\" h=\"8\"/><FrameLength>50</FrameLength>"
    "<Wrapped type=\"frame_rect\"><Rect x=\"99\"/><FrameLength>70</FrameLength></Wrapped></Frame>\n"
    "    <Frame><Rect x=\"1\"/></Frame>\n"
    "    <Frame type=\"strange\"><Rect x=\"16\" y=\"0\" w=\"8\" h=\"8\"/><FrameLength>60</FrameLength></Frame>\n"
    "    <Frame type=\"frame_sound\" sound_file=\"data/sfx/over.wav\"/>\n"
    "  </Animation>\n"
    "</Sprite>\n";

// The base fixture installs a graphics factory that answers any non-empty image name with a 256 x
// 256 recording surface and never opens the file. Sprites held by locals in a test are gone before
// TearDown drops the updater and that factory.
class AnimatedSpriteXmlTest : public CAnimationTest
{
protected:
    // Returns the full path, which the caller needs twice: to load the sprite and to check its
    // name, since a loaded sprite is named after its file.
    std::string WriteSpriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = gHome->Path(name);
        WriteText(path, text);
        return path;
    }
};

TEST_F(AnimatedSpriteXmlTest, FactoryReadsAnAnimatedSprite)
{
    // Registered before main by the registrar library.
    ASSERT_TRUE(CSpriteFactory::GetSingletonPtr()->HasMaker("sprite_animated"));

    const std::string path = WriteSpriteFile("button.xml", SPRITE_XML);
    kest::CSmartPtr<CSprite> handle(CSpriteFactory::GetSingletonPtr()->LoadSprite(path));
    ASSERT_TRUE(handle.Get());
    ASSERT_EQ(handle->GetSpriteType(), kest::SPRITE_TYPE_ANIMATED);
    CAnimatedSprite* sprite = dynamic_cast<CAnimatedSprite*>(handle.Get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetName(), path);
    EXPECT_EQ(sprite->GetLayer(), 40);

    // The named animation plays from frame 0, whatever "Play" and
    // "CurrentFrame" said.
    EXPECT_EQ(sprite->GetCurrentAnimationName(), "mouse_over");
    EXPECT_TRUE(sprite->IsPlaying());
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    EXPECT_TRUE(Updator()->HasSprite(sprite));
    EXPECT_FLOAT_EQ(sprite->GetTimeMultiply(), 0.5f);
    // The element is spelled "MiniumUpdateTime" in the file. A sprite that sets no value waits
    // 250, as animation_test.cpp shows, so 100 can only have come from that element.
    EXPECT_EQ(sprite->GetMinimumUpdateTime(), 100u);

    ASSERT_EQ(sprite->GetAnimations().size(), 2u);
    // Animations keep the order of the file, so the front one is "mouse_out" with loop="1".
    EXPECT_TRUE(sprite->GetAnimations().front()->GetLoop());
    CAnimation* over = sprite->GetCurrentAnimation();
    EXPECT_FALSE(over->GetLoop());
    // The frame without "type" is skipped; an unknown type is a rect frame.
    ASSERT_EQ(over->GetFrameCount(), 3u);
    CFrameRect* first = dynamic_cast<CFrameRect*>(over->GetFrame(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRect(), CRect<int>(8, 0, 8, 8));
    ASSERT_NE(first->GetWrapped(), nullptr);
    EXPECT_EQ(first->GetLength(), 70u);  // the wrapped frame's
    // Skipping the untyped frame closes the gap: the "strange" frame, third in the file, is at
    // index 1 and the sound frame at index 2.
    CFrameRect* second = dynamic_cast<CFrameRect*>(over->GetFrame(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetOwnLength(), 60u);
    CFrameSound* sound = dynamic_cast<CFrameSound*>(over->GetFrame(2));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundFile(), "data/sfx/over.wav");

    // It runs: the first update applies the first frame, whose wrapped
    // frame sets its own rectangle last.
    Updator()->Update(1000);
    // The outer frame's (8, 0, 8, 8) is overwritten by the wrapped one. Its Rect has only x="99",
    // and the attributes left out read as 0.
    EXPECT_EQ(sprite->GetImageRect(), CRect<int>(99, 0, 0, 0));
    // The index is already one ahead of what is shown: the update applied frame 0 and then moved
    // on.
    EXPECT_EQ(sprite->GetCurrentFrame(), 1u);
}

TEST_F(AnimatedSpriteXmlTest, WrittenSpriteReadsBackTheSame)
{
    std::unique_ptr<CAnimatedSprite> sprite(MakeSprite());
    CAnimation* animation = new CAnimation("highlight", false);
    CFrameRect* wrapping = new CFrameRect(CRect<int>(1, 2, 3, 4), 80);
    wrapping->SetWrapped(new CFrameRect(CRect<int>(0, 0, 1, 1), 30));
    animation->AddFrame(wrapping);
    animation->AddFrame(new CFrameSound("data/sfx/ping.wav"));
    // The first animation added becomes the current one, so "highlight" is written as current
    // although this sprite is never played.
    sprite->AddAnimation(animation);
    sprite->SetMinimumUpdateTime(77);

    CXmlNode* node = kest::XmlValueToNode(*sprite, "Sprite");
    ASSERT_NE(node, nullptr);
    // The sound frame's element says what it is.
    bool soundTyped = false;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        CXmlNode* child = node->GetChild(i);
        if (child->GetName() != "Animation") continue;
        // Name and loop are attributes, so the two frames are the only children. Stopping here on
        // another count keeps GetChild(1) below in range.
        ASSERT_EQ(child->GetChildCount(), 2);
        CXmlNode* frame = child->GetChild(1);
        EXPECT_EQ(frame->GetName(), "Frame");
        soundTyped = kest::CAnyContainerCast<std::string>(frame->GetAttributeValue("type")) == "frame_sound";
    }
    // Still false if no "Animation" child was written at all, so that case fails too.
    EXPECT_TRUE(soundTyped);

    CSprite* made = CSpriteFactory::GetSingletonPtr()->CreateFromXml(node);
    // Freed before the copy is examined, so the checks below also show that the copy keeps nothing
    // from the node.
    CXmlNode::FreeNode(node);
    kest::CSmartPtr<CSprite> handle(made);
    CAnimatedSprite* copy = dynamic_cast<CAnimatedSprite*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMinimumUpdateTime(), 77u);
    EXPECT_TRUE(copy->IsPlaying());  // it named "highlight" as current
    ASSERT_EQ(copy->GetAnimations().size(), 1u);
    CAnimation* read = copy->GetAnimations().front();
    EXPECT_EQ(read->GetName(), "highlight");
    EXPECT_FALSE(read->GetLoop());
    ASSERT_EQ(read->GetFrameCount(), 2u);
    EXPECT_EQ(read->GetFrame(0)->GetFrameType(), IFrame::FRAME_RECT);
    // 30 is the wrapped frame's length; 80, the outer frame's own, would mean that the wrapped
    // frame was lost.
    EXPECT_EQ(read->GetFrame(0)->GetLength(), 30u);
    EXPECT_EQ(dynamic_cast<CFrameRect*>(read->GetFrame(0))->GetRect(), CRect<int>(1, 2, 3, 4));
    ASSERT_EQ(read->GetFrame(1)->GetFrameType(), IFrame::FRAME_SOUND);
    EXPECT_EQ(dynamic_cast<CFrameSound*>(read->GetFrame(1))->GetSoundFile(), "data/sfx/ping.wav");
}

TEST_F(AnimatedSpriteXmlTest, ReaderLimits)
{
    // Frames wrapped without end: the reader stops at a fixed depth.
    std::string nested = "<Frame type=\"frame_rect\">";
    // With the outer frame this asks for a chain of 201.
    for (int i = 0; i < 200; ++i) nested += "<Wrapped type=\"frame_rect\">";
    for (int i = 0; i < 200; ++i) nested += "</Wrapped>";
    nested += "</Frame>";
    CXmlNode* node = kest::XmlReadString(nested);
    ASSERT_NE(node, nullptr);
    std::unique_ptr<IFrame> frame(kest::CreateFrameFromXml(node));
    CXmlNode::FreeNode(node);
    ASSERT_NE(frame, nullptr);
    int depth = 0;
    // Counts the outermost frame as well, so the limit of 33 means at most 32 wrapped ones. The
    // cast holds for each link because every element in the text is a "frame_rect".
    for (IFrame* link = frame.get(); link; link = dynamic_cast<CFrameRect*>(link)->GetWrapped()) ++depth;
    EXPECT_LE(depth, 33);
    EXPECT_GE(depth, 2);

    // A bad "TimeMultiply" is refused; a stale "CurrentFrame" is clamped
    // once an animation arrives.
    CXmlNode* bad = kest::XmlReadString(
        "<Sprite type=\"sprite_animated\"><ImageFilename>a.png</ImageFilename>"
        "<TimeMultiply>-3</TimeMultiply>"
        "<CurrentFrame>4000000000</CurrentFrame></Sprite>");
    ASSERT_NE(bad, nullptr);
    kest::CSmartPtr<CSprite> handle(CSpriteFactory::GetSingletonPtr()->CreateFromXml(bad));
    CXmlNode::FreeNode(bad);
    CAnimatedSprite* sprite = dynamic_cast<CAnimatedSprite*>(handle.Get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->GetTimeMultiply(), 1.0f);
    // Kept as read while there is no animation to clamp against, unlike SetCurrentFrame, which
    // gives 0 in that state. The value is above the signed 32-bit maximum, so it must be read as
    // unsigned.
    EXPECT_EQ(sprite->GetCurrentFrame(), 4000000000u);
    sprite->AddAnimation(MakeAnimation("a", true, {100, 100}));
    // Play keeps the index; PlayAnimation would start a stopped sprite from frame 0 and hide the
    // clamping.
    sprite->Play();
    Updator()->Update(1000);
    EXPECT_EQ(sprite->GetImageRect().x, 10);  // the last frame, shown
    // Index 4000000000 was clamped to 1, the last of two frames, whose x is 10. The animation
    // loops, so the next index is 0; without looping it would stay at 1.
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
}

} // namespace
