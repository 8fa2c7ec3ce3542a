// The level background: elements shown and hidden by their modes with
// their fades (on a fake clock), the stored form with external elements, the
// editor's canvas, and file names a hostile level gives.
#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>
#include <lodepng.h>
#include <sys/stat.h>

#include <memory>

using quillo::CBackgroundDrawingDataImage;
using quillo::CLevelBackground;

namespace {

class BackgroundTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);
        theFolder = new kest_test::CTempFolder("quillo_background");
        ASSERT_TRUE(theFolder->Make());
        theWorking = new kest_test::CWorkingFolder(theFolder->GetPath());
        mkdir("data", 0755);
        mkdir("data/gfx", 0755);
        std::vector<unsigned char> rgba(30 * 20 * 4, 180);
        lodepng::encode("data/gfx/hill.png", rgba, 30, 20);
        kest_test::WriteText("data/gfx/cloud.xml",
                             "<BackgroundData type=\"show_always\"><BackgroundFile>data/gfx/hill.png</BackgroundFile>"
                             "</BackgroundData>");
    }
    static void TearDownTestSuite()
    {
        quillo::CGlobalOptions::Delete();
        delete theWorking;
        delete theFolder;
    }
    void SetUp() override
    {
        kest_test::CFakeClock::Install(10000);
        // Animators start at the updater's time of the frame.
        kest::CAnimationUpdator::GetSingletonPtr()->Update(kest_test::CFakeClock::Now());
        quillo::SetDrawingAnimation(false, 1000);
    }
    void TearDown() override
    {
        myBackground.reset();
        quillo::StopAllSlowDrawers();
        kest::RunFakeThreads(0);
    }

    // Reads a "Background" element of the text.
    void Read(const std::string& text)
    {
        kest::CXmlNode* node = kest::XmlReadString(text);
        ASSERT_TRUE(node) << text;
        myBackground.reset(new CLevelBackground);
        kest::XmlNodeToValue(node, *myBackground);
        kest::CXmlNode::FreeNode(node);
    }
    std::string Written()
    {
        kest::CXmlNode* node = kest::XmlValueToNode(*myBackground, "Background");
        const std::string text = kest::XmlNodeToString(node, true);
        kest::CXmlNode::FreeNode(node);
        return text;
    }
    CBackgroundDrawingDataImage* Element(size_t i)
    {
        return static_cast<CBackgroundDrawingDataImage*>(myBackground->GetHandler()->myElements.at(i).get());
    }
    // The clock moves on; animators and fake threads see it.
    static void Advance(unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 50) {
            kest_test::CFakeClock::Now() += 50;
            kest::CAnimationUpdator::GetSingletonPtr()->Update(kest_test::CFakeClock::Now());
            kest::RunFakeThreads(0);
        }
    }
    static std::string Strokes()
    {
        return "<BackgroundDrawingData><DrawData version=\"1.3.1\"><Points><DrawData>10,10;80,10;80,60;"
               "</DrawData></Points></DrawData></BackgroundDrawingData>";
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope{&myFactory};
    std::unique_ptr<CLevelBackground> myBackground;
    static kest_test::CTempFolder* theFolder;
    static kest_test::CWorkingFolder* theWorking;
};

kest_test::CTempFolder* BackgroundTest::theFolder = nullptr;
kest_test::CWorkingFolder* BackgroundTest::theWorking = nullptr;

// "show_after_userpin" waits for the first pin and fades its image in;
// "hide_after_userpin" is there from the start and fades out at the first
// pin, its sprites gone 1150 ms later; a second pin changes nothing.
TEST_F(BackgroundTest, ElementsFollowTheFirstUserPin)
{
    Read("<Background><BackgroundHandler>"
         "<BackgroundElement id=\"later\" type=\"show_after_userpin\"><BackgroundFile>data/gfx/hill.png"
         "</BackgroundFile></BackgroundElement>"
         "<BackgroundElement id=\"gone\" type=\"hide_after_userpin\">" +
         Strokes() + "<BackgroundFile>data/gfx/hill.png</BackgroundFile></BackgroundElement>"
                     "</BackgroundHandler></Background>");
    CBackgroundDrawingDataImage* later = Element(0);
    CBackgroundDrawingDataImage* gone = Element(1);
    EXPECT_TRUE(later->myHidden);
    EXPECT_TRUE(later->myFileSprite.IsNull());
    EXPECT_FALSE(gone->myHidden);
    ASSERT_TRUE(gone->myFileSprite.IsValid());
    ASSERT_TRUE(gone->myDrawingSprite.IsValid());
    kest::CSprite* goneImage = gone->myFileSprite.Get();
    const int live = kest::CSprite::GetLiveCount();

    myBackground->OnUserPinPlaced();
    ASSERT_TRUE(later->myFileSprite.IsValid());
    EXPECT_EQ(0, later->myFileSprite->GetAlpha());
    EXPECT_TRUE(gone->myFileSprite.IsNull());
    Advance(500);
    EXPECT_GT(later->myFileSprite->GetAlpha(), 60);
    EXPECT_LT(later->myFileSprite->GetAlpha(), 200);
    EXPECT_GT(goneImage->GetAlpha(), 60);
    EXPECT_LT(goneImage->GetAlpha(), 200);
    Advance(550);
    EXPECT_EQ(255, later->myFileSprite->GetAlpha());
    EXPECT_EQ(live + 1, kest::CSprite::GetLiveCount()) << "the faded sprites live until their kill time";
    Advance(200);
    EXPECT_EQ(live - 1, kest::CSprite::GetLiveCount()) << "image and strokes of the hidden element are gone";

    myBackground->OnUserPinPlaced();
    EXPECT_TRUE(gone->myHidden);
    EXPECT_EQ(255, later->myFileSprite->GetAlpha());

    // Shown again, the element brings back its image but not its strokes.
    myBackground->ShowElement("gone");
    EXPECT_TRUE(gone->myFileSprite.IsValid());
    EXPECT_TRUE(gone->myDrawingSprite.IsNull());
}

// Writing: modes by their texts (an unknown one reads as show_always), an
// element from its own file under the level's id written in full; hiding by
// id touches the first element of that id only.
TEST_F(BackgroundTest, StoredForm)
{
    Read("<Background>" + Strokes() +
         "<BackgroundFile>data/gfx/hill.png</BackgroundFile><BackgroundHandler>"
         "<BackgroundElement id=\"twin\" type=\"sometimes\"/>"
         "<ExternalBackgroundElement filename=\"data/gfx/cloud.xml\" id=\"twin\"/>"
         "</BackgroundHandler></Background>");
    ASSERT_TRUE(myBackground->myFileSprite.IsValid());
    EXPECT_EQ("data/gfx/hill.png", myBackground->myFileSprite->GetName());
    EXPECT_TRUE(myBackground->myDrawingSprite.IsValid());
    ASSERT_EQ(2u, myBackground->GetHandler()->myElements.size());
    EXPECT_EQ(quillo::show_always, Element(0)->myMode);
    EXPECT_TRUE(Element(1)->myFileSprite.IsValid()) << "the external element is shown as its file says";

    myBackground->HideElement("twin");
    EXPECT_TRUE(Element(0)->myHidden);
    EXPECT_FALSE(Element(1)->myHidden);

    const std::string text = Written();
    EXPECT_NE(std::string::npos, text.find("<BackgroundFile>data/gfx/hill.png</BackgroundFile>")) << text;
    EXPECT_NE(std::string::npos, text.find("id=\"twin\" type=\"show_always\"")) << text;
    EXPECT_EQ(std::string::npos, text.find("ExternalBackgroundElement")) << text;
    EXPECT_EQ(2u, [&] {
        size_t n = 0;
        for (size_t at = text.find("<BackgroundElement "); at != std::string::npos;
             at = text.find("<BackgroundElement ", at + 1))
            ++n;
        return n;
    }());
    EXPECT_NE(std::string::npos, text.find("<BackgroundFile>data/gfx/hill.png</BackgroundFile></BackgroundElement>"))
        << "the external element's file content is kept: " << text;

    EXPECT_EQ("", quillo::ShowModeToString(7));
}

// The editor's canvas is made by the first drawing without a sprite, then
// reused, and is never larger than 4096 pixels a side whatever the options
// say; drawings with a sprite keep their sprite.
TEST_F(BackgroundTest, EditorCanvas)
{
    quillo::GameplayOptions& options = *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay;
    const quillo::GameplayOptions saved = options;
    options.screenWidth = 100000;
    options.screenHeight = 300;
    myBackground.reset(new CLevelBackground);
    myBackground->AddDrawing(new quillo::CQuilloDrawingData, kest::CSpritePtr());
    ASSERT_TRUE(myBackground->myDrawingSprite.IsValid());
    kest::CSprite* canvas = myBackground->myDrawingSprite.Get();
    EXPECT_EQ(CLevelBackground::MAX_CANVAS_SIDE, canvas->GetRect().w);
    EXPECT_EQ(300, canvas->GetRect().h);
    EXPECT_EQ(CLevelBackground::CANVAS_LAYER, canvas->GetLayer());
    myBackground->AddDrawing(new quillo::CQuilloDrawingData, kest::CSpritePtr());
    EXPECT_EQ(canvas, myBackground->myDrawingSprite.Get());
    myBackground->AddDrawing(new quillo::CQuilloDrawingData, kest::CSpritePtr(new kest::CSprite));
    EXPECT_EQ(1u, myBackground->myExtraSprites.size());
    EXPECT_EQ(3u, myBackground->myDrawing->myDrawings.size());
    options = saved;
}

// A hostile level's file names load nothing and say so.
TEST_F(BackgroundTest, HostileFileNamesShowNothing)
{
    kest_test::CLogCapture log;
    Read("<Background><BackgroundFile>/dev/zero</BackgroundFile><BackgroundHandler>"
         "<ExternalBackgroundElement filename=\"../../../../dev/zero\" id=\"x\"/>"
         "<BackgroundElement id=\"y\"><BackgroundFile>data/../../etc/passwd</BackgroundFile></BackgroundElement>"
         "</BackgroundHandler></Background>");
    EXPECT_TRUE(myBackground->myFileSprite.IsNull());
    ASSERT_EQ(2u, myBackground->GetHandler()->myElements.size());
    EXPECT_TRUE(Element(0)->myHidden) << "an element whose file cannot be read is hidden and empty";
    EXPECT_TRUE(Element(1)->myFileSprite.IsNull());
    EXPECT_EQ(3, log.Count("refused file name", kest::LOG_WARNING));
}

} // namespace
