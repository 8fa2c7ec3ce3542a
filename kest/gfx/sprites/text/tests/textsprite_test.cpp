// Text sprites: read from sprite XML through the factory (font, alignment,
// backdrop, localised text), written back, drawn through the font into the
// target, and kept in step with their backdrop, their text and their size.
#include "kest/gfx/font/tests/fontfakes.h"

#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontalign.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/gfx/sprites/text/textsprite.h"
#include "kest/utils/localization/localization.h"
#include "kest/utils/xml/xmlserialize.h"

#include <fstream>
#include <memory>

using kest::CFont;
using kest::CRect;
using kest::CSprite;
using kest::CSpriteFactory;
using kest::CTextSprite;
using namespace kest_font_test;

namespace {

// Text sprites are loaded from XML through the factory, or built directly, and then checked
// through their getters and through the blits recorded by the test surfaces. A text sprite steers
// two further objects: a font, which draws one blit for each character, and an optional backdrop,
// a sprite of its own that copies position, size, alpha, visibility and camera use. The fixture
// supplies a translation, a backdrop image and a target surface. Tests that touch the global root
// layer or screen surface put them back before the fixture's surface goes away.
CFontTestEnvironment* const gEnvironment = FontTestEnvironment();

typedef CTextSprite::Point Point;

// The temporary stream is flushed and closed at the end of its statement, so the file is complete
// when the path is returned. Binary mode keeps the line ends as written.
std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = gEnvironment->GetRoot() + "/" + name;
    std::ofstream(path.c_str(), std::ios::binary) << text;
    return path;
}

// Every sprite made from this starts at (100, 50), 200 by 40, on layer 30. The numbers expected in
// the tests build on that.
std::string SpriteXml(const std::string& children)
{
    return "<Sprite type=\"sprite_text\">\n"
           "  <ImageRect x=\"100\" y=\"50\" w=\"200\" h=\"40\"/>\n"
           "  <Z>30</Z>\n" +
           children + "</Sprite>\n";
}

// Records the animations it is asked to play.
class CRecordingSprite : public CSprite
{
public:
    // Only records and does not call the base, so no real animation has to exist.
    void PlayAnimation(const std::string& name) override { played.push_back(name); }
    std::vector<std::string> played;
};

class TextSpriteTest : public CFactoryTest
{
protected:
    void SetUp() override
    {
        CFactoryTest::SetUp();
        // Must be in place before a sprite is loaded, because the text is translated while the XML
        // is read.
        kest::CLocalization::GetSingletonPtr()->AddText("MENU_PLAY", "Play");
        // A sheet for backdrops.
        std::vector<unsigned char> grey(16 * 16 * 4, 128);
        // Four bytes a pixel, 16 by 16. The backdrop scales expected below are the sprite's size
        // divided by 16.
        lodepng::encode(gEnvironment->GetRoot() + "/backdrop.png", grey, 16, 16);
    }

    // Hands the sprite to the caller, or returns null if the factory gave nothing or another kind,
    // which is then deleted here. EXPECT is used because gtest's ASSERT macros cannot be used in a
    // function that returns a value. Callers assert on the result themselves.
    std::unique_ptr<CTextSprite> Load(const std::string& name, const std::string& children)
    {
        CSprite* sprite = CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->LoadSprite(
            WriteFile(name, SpriteXml(children)));
        CTextSprite* text = dynamic_cast<CTextSprite*>(sprite);
        EXPECT_NE(text, nullptr) << name;
        if (!text) delete sprite;
        return std::unique_ptr<CTextSprite>(text);
    }

    // A class cannot import a namespace's template with a plain using declaration, so an alias
    // template shortens the name.
    template <typename T>
    using CStaticSingleton = kest::CStaticSingleton<T>;

    // Declared before the sprite that points to it: members are built in this order and destroyed
    // in reverse.
    CTestSurface screen{"screen", 1024, 768};
    CSprite screenSprite{&screen};

    // The surface is a member, not a heap object. Ownership is taken from the sprite before the
    // members are destroyed, or the sprite would delete it.
    ~TextSpriteTest() override { screenSprite.SetOwnsImage(false); }
};

TEST_F(TextSpriteTest, ReadFromXmlWithFontBackdropAndLocalisedText)
{
    ASSERT_TRUE(CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->HasMaker("sprite_text"));
    const std::string backdrop = gEnvironment->GetRoot() + "/backdrop.png";
    std::unique_ptr<CTextSprite> sprite = Load("play.xml",
        "  <FontStartPosition x=\"3\" y=\"4\"/>\n"
        "  <FontRect x=\"0\" y=\"5\" w=\"200\" h=\"30\"/>\n"
        "  <Text>MENU_PLAY</Text>\n"
        "  <HackAnimation>1</HackAnimation>\n"
        "  <BackdropFile>" + backdrop + "</BackdropFile>\n"
        "  <FontFile>fonts/test_font.ogf</FontFile>\n"
        "  <FontAlignment>center</FontAlignment>\n");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetSpriteType(), kest::SPRITE_TYPE_TEXT);
    EXPECT_EQ(sprite->GetName(), gEnvironment->GetRoot() + "/play.xml");
    EXPECT_EQ(sprite->GetText(), "Play");
    EXPECT_EQ(sprite->GetRect(), CRect<int>(100, 50, 200, 40));
    EXPECT_EQ(sprite->GetLayer(), 30);
    EXPECT_EQ(sprite->GetFontRect(), CRect<int>(0, 5, 200, 30));
    EXPECT_EQ(sprite->GetFontStartPosition(), Point(3, 4));
    EXPECT_EQ(sprite->GetAnimationMode(), 1);
    EXPECT_FALSE(sprite->IsEmpty());
    EXPECT_EQ(sprite->GetParent(), kest::CScreenLayer::GetSingletonPtr());

    CFont* font = sprite->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFileName(), "fonts/test_font.ogf");
    ASSERT_NE(font->GetAlign(), nullptr);
    EXPECT_EQ(font->GetAlign()->GetAlignType(), kest::FONT_ALIGN_CENTER);
    // Mode 1 wobbles only while the mouse is over the sprite, so a freshly loaded one is still.
    EXPECT_FALSE(font->GetWobble());

    // The backdrop is placed and sized to the sprite, on the root layer.
    CSprite* back = sprite->GetBackdrop();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), backdrop);
    EXPECT_EQ(back->GetRect().x, 100);
    EXPECT_EQ(back->GetRect().y, 50);
    // 200 / 16 = 12.5 across and 40 / 16 = 2.5 down.
    EXPECT_EQ(back->GetScale().x, 200.0f / 16.0f);
    EXPECT_EQ(back->GetScale().y, 40.0f / 16.0f);
    EXPECT_EQ(back->GetParent(), kest::CScreenLayer::GetSingletonPtr());

    // Drawn centred in the font rectangle moved to the sprite, at the
    // sprite's alpha; the sheet is opaque again afterwards.
    sprite->SetAlpha(128);
    EXPECT_TRUE(sprite->Draw(&screenSprite));
    // One blit for each letter of "Play". The backdrop is not among them: it is a child of the
    // root and is drawn by it.
    ASSERT_EQ(Blits().size(), 4u);
    const int width = font->GetTextWidth("Play");
    EXPECT_EQ(Blits()[0].target, "screen");
    EXPECT_EQ(Blits()[0].src, font->GetGlyphRect('P'));
    // Half of the room left over in the 200 wide font rectangle, added to the sprite's x. A text
    // 49 wide would start at 100 + 150 / 2 = 175.
    EXPECT_EQ(Blits()[0].dst.x, 100 + (200 - width - 1) / 2);
    // Sprite y 50 plus font rectangle y 5. The start position (3, 4) plays no part in this.
    EXPECT_EQ(Blits()[0].dst.y, 55);
    EXPECT_EQ(Blits()[0].alpha, 128);
    EXPECT_EQ(static_cast<CTestSurface*>(font->GetImage())->myAlpha, 255);
    EXPECT_EQ(sprite->GetTextEndPosition(), Point(100, 70));

    // Written back: the translated text, the font and the backdrop's files.
    kest::CXmlNode* node = kest::XmlValueToNode(*static_cast<CSprite*>(sprite.get()), "Sprite");
    auto child = [node](const std::string& name) {
        // A missing element gives "(none)", so the comparison fails with a readable value instead
        // of following a null pointer.
        const kest::CXmlNode* c = kest::XmlFindChild(node, name);
        return c ? c->GetContent() : std::string("(none)");
    };
    EXPECT_EQ(kest::CAnyContainerCast<std::string>(node->GetAttributeValue(std::string("type"))), "sprite_text");
    // The key MENU_PLAY is not kept. A file written from this sprite holds the translation and no
    // longer follows the localisation table.
    EXPECT_EQ(child("Text"), "Play");
    EXPECT_EQ(child("FontFile"), "fonts/test_font.ogf");
    EXPECT_EQ(child("FontAlignment"), "center");
    EXPECT_EQ(child("BackdropFile"), backdrop);
    EXPECT_EQ(child("HackAnimation"), "1");
    kest::CXmlNode::FreeNode(node);
}

TEST_F(TextSpriteTest, BackdropHidesAndShowsWithTheText)
{
    const std::string backdrop = gEnvironment->GetRoot() + "/backdrop.png";
    std::unique_ptr<CTextSprite> sprite =
        Load("hint.xml", "  <Text>MENU_PLAY</Text>\n  <BackdropFile>" + backdrop + "</BackdropFile>\n");
    ASSERT_TRUE(sprite);
    CSprite* back = sprite->GetBackdrop();
    ASSERT_NE(back, nullptr);
    kest::CSpriteLayer* root = kest::CScreenLayer::GetSingletonPtr();

    // Each state is also set twice in a row. A second hide must not lose the remembered parent,
    // and a second show must not disturb the current one.
    for (const bool visible : {false, false, true, true, false, true}) {
        sprite->SetVisible(visible);
        for (CSprite* s : {static_cast<CSprite*>(sprite.get()), back}) {
            // The root is either the parent or the hidden parent, never both, and the backdrop
            // must agree with the text at each step.
            EXPECT_EQ(s->GetParent(), visible ? root : nullptr) << s->GetName() << " visible " << visible;
            EXPECT_EQ(s->GetHiddenParent(), visible ? nullptr : root) << s->GetName() << " visible " << visible;
        }
    }
}

TEST_F(TextSpriteTest, BuiltInFontAndMissingFont)
{
    // "nothing" is the built-in font, without aligner whatever is asked.
    std::unique_ptr<CTextSprite> system = Load("system.xml",
        "  <Text>NO_SUCH_KEY</Text>\n  <FontFile>nothing</FontFile>\n  <FontAlignment>center</FontAlignment>\n");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->GetText(), "NO_SUCH_KEY");  // no entry: shown as it stands
    ASSERT_NE(system->GetFont(), nullptr);
    EXPECT_EQ(system->GetFont()->GetAlign(), nullptr);
    EXPECT_EQ(system->GetFont()->GetLineHeight(), 15);
    // Cells are 8 wide, start at x 6 and begin with character 33. 'N' is 78, so its cell is at 6 +
    // 8 * 45 = 366.
    EXPECT_EQ(system->GetFont()->GetGlyphRect('N'), CRect<int>(6 + 8 * ('N' - 33), 0, 8, 15));

    // Written and read again, it is the built-in font once more.
    kest::CXmlNode* node = kest::XmlValueToNode(*static_cast<CSprite*>(system.get()), "Sprite");
    ASSERT_NE(kest::XmlFindChild(node, "FontFile"), nullptr);
    EXPECT_EQ(kest::XmlFindChild(node, "FontFile")->GetContent(), "nothing");
    ASSERT_NE(kest::XmlFindChild(node, "FontAlignment"), nullptr);
    // The file asked for "center", but this font has no aligner, and that is written as "left".
    EXPECT_EQ(kest::XmlFindChild(node, "FontAlignment")->GetContent(), "left");
    CTextSprite again;
    kest::XmlNodeToValue(node, *static_cast<CSprite*>(&again));
    kest::CXmlNode::FreeNode(node);
    ASSERT_NE(again.GetFont(), nullptr);
    EXPECT_EQ(again.GetFont()->GetFileName(), kest::SYSTEM_FONT_FILE_NAME);
    EXPECT_EQ(again.GetText(), "NO_SUCH_KEY");

    // No font: the text stays, nothing is drawn, the sprite is empty.
    std::unique_ptr<CTextSprite> bare = Load("bare.xml", "  <Text>MENU_PLAY</Text>\n");
    ASSERT_TRUE(bare);
    // Without a "FontFile" element no font is made at all, unlike the name "nothing", which asks
    // for the built-in one.
    EXPECT_EQ(bare->GetFont(), nullptr);
    EXPECT_TRUE(bare->IsEmpty());
    EXPECT_EQ(bare->GetText(), "Play");
    Blits().clear();
    EXPECT_TRUE(bare->Draw(&screenSprite));
    EXPECT_TRUE(Blits().empty());
    // With no font to measure by, each position is the sprite's corner and each point maps to
    // index 0.
    EXPECT_EQ(bare->GetCharPosition(1), Point(100, 50));
    EXPECT_EQ(bare->GetCharIndexAt(Point(120, 60)), 0);

    // A name other than the four: left alignment.
    std::unique_ptr<CTextSprite> odd = Load("odd.xml",
        "  <FontFile>fonts/test_font.ogf</FontFile>\n  <FontAlignment>middle</FontAlignment>\n");
    ASSERT_TRUE(odd && odd->GetFont() && odd->GetFont()->GetAlign());
    EXPECT_EQ(odd->GetFont()->GetAlign()->GetAlignType(), kest::FONT_ALIGN_LEFT);

    // A font file that cannot be read leaves a font without sheet.
    std::unique_ptr<CTextSprite> broken = Load("broken.xml", "  <FontFile>fonts/none.ogf</FontFile>\n");
    ASSERT_TRUE(broken && broken->GetFont());
    // The font object exists even though loading failed. Code that draws must check the image, not
    // just the font.
    EXPECT_EQ(broken->GetFont()->GetImage(), nullptr);
    EXPECT_TRUE(broken->Draw(&screenSprite));
}

TEST_F(TextSpriteTest, WobbleModes)
{
    std::unique_ptr<CTextSprite> always =
        Load("always.xml", "  <HackAnimation>2</HackAnimation>\n  <FontFile>nothing</FontFile>\n");
    ASSERT_TRUE(always && always->GetFont());
    // Mode 2 wobbles from loading on, without any mouse event.
    EXPECT_TRUE(always->GetFont()->GetWobble());

    // Mode 0 never wobbles here and mode 1 does between the two events. The backdrop is told of
    // both events in either mode.
    for (int mode = 0; mode < 2; ++mode) {
        CTextSprite sprite(new CFont);
        sprite.SetAnimationMode(mode);
        CRecordingSprite* backdrop = new CRecordingSprite;
        // The sprite takes ownership, so the backdrop is not deleted here. The raw pointer stays
        // valid while the sprite lives.
        sprite.SetBackdrop(backdrop);
        sprite.PlayAnimation("mouse_over");
        EXPECT_EQ(sprite.GetFont()->GetWobble(), mode == 1) << mode;
        sprite.PlayAnimation("mouse_out");
        EXPECT_FALSE(sprite.GetFont()->GetWobble()) << mode;
        EXPECT_EQ(backdrop->played, (std::vector<std::string>{"mouse_over", "mouse_out"})) << mode;
    }
}

TEST_F(TextSpriteTest, TextEditingAndRedrawOnChange)
{
    CTextSprite sprite(new CFont);
    sprite.SetText("abc");
    sprite.InsertText(3, "d");    // at the length: appends
    sprite.InsertText(5, "x");    // past the end: ignored
    sprite.InsertText(-1, "x");
    sprite.InsertText(1, "");
    EXPECT_EQ(sprite.GetText(), "abcd");
    sprite.EraseText(4, 1);       // at the length: accepted, erases nothing
    sprite.EraseText(5, 1);       // ignored
    sprite.EraseText(1, 0);
    // From index 2 of "abcd" only two characters remain, so the count of 99 is cut to those and
    // "ab" is left.
    sprite.EraseText(2, 99);      // stops at the end
    EXPECT_EQ(sprite.GetText(), "ab");
    sprite.AppendText("");
    sprite.AppendText("z");
    sprite.EraseLastChar();
    sprite.EraseLastChar();
    EXPECT_EQ(std::string(sprite.GetTextChars()), "a");
    EXPECT_EQ(sprite.GetTextLength(), 1);
    sprite.EraseLastChar();
    // The text is already empty here, and erasing once more must leave the length at 0, not below.
    sprite.EraseLastChar();
    EXPECT_EQ(sprite.GetTextLength(), 0);

    // On the root layer, a new text is drawn at the next frame.
    kest::IPixel* before = kest::ScreenSurface;
    // The surface is set before the root gets its drawing strategy, and at the end the strategy
    // goes before the old surface comes back. The root outlives this test and must not keep
    // drawing into the fixture's surface.
    kest::ScreenSurface = &screen;
    kest::CScreenLayer* root = kest::CScreenLayer::GetSingletonPtr();
    root->SetImplementation(new kest::CScreenLayerImmediateMode);
    CFont* font = new CFont;
    // Constructing the loader is what fills the font with the built-in glyphs. The variable is not
    // used afterwards.
    kest::CSystemFontLoader loader(font, "");
    std::unique_ptr<CTextSprite> shown(new CTextSprite(font, 200, 20));
    shown->SetParent(root);
    shown->MoveTo(10, 10);
    shown->SetText("Hi");
    EXPECT_TRUE(shown->IsDirty());
    Blits().clear();
    root->Update();
    ASSERT_EQ(Blits().size(), 2u);
    EXPECT_EQ(Blits()[1].src, font->GetGlyphRect('i'));
    shown->SetText("Ho");
    Blits().clear();
    root->Update();
    ASSERT_EQ(Blits().size(), 2u);
    EXPECT_EQ(Blits()[1].src, font->GetGlyphRect('o'));
    // The second letter starts one 8 wide cell after the sprite's x: 10 + 8 = 18.
    EXPECT_EQ(Blits()[1].dst, CRect<int>(18, 10, 8, 15));
    shown.reset();
    root->SetImplementation(nullptr);
    kest::ScreenSurface = before;
}

TEST_F(TextSpriteTest, BackdropFollowsLayerPositionAlphaSizeAndCamera)
{
    CFont* font = new CFont;
    kest::CSystemFontLoader loader(font, "");
    CSprite* backdrop = new CSprite(factory.NewBuffer(16, 16));
    CTextSprite sprite(font, 200, 30, backdrop);
    EXPECT_EQ(backdrop->GetScale().x, 200.0f / 16.0f);
    // The constructor's size becomes the font rectangle, starting at (0, 0).
    EXPECT_EQ(sprite.GetFontRect(), CRect<int>(0, 0, 200, 30));

    sprite.SetLayer(10);
    // Higher layers are drawn first, so one more than the text's layer puts the backdrop right
    // behind it.
    EXPECT_EQ(backdrop->GetLayer(), 11);
    sprite.MoveTo(40, 60);
    EXPECT_EQ(backdrop->GetRect().x, 40);
    EXPECT_EQ(backdrop->GetRect().y, 60);
    sprite.SetAlpha(90);
    EXPECT_EQ(backdrop->GetAlpha(), 90);
    sprite.SetUseCamera(false);
    EXPECT_FALSE(backdrop->GetUseCamera());
    // The flag goes to the font's sheet as well. Text and backdrop would drift apart under a
    // moving camera if one of them missed it.
    EXPECT_FALSE(static_cast<CTestSurface*>(font->GetImage())->myUseCamera);

    // The sprite's rectangle is set by SetSize; the font rectangle's width
    // follows only where it spanned the sprite.
    sprite.SetSize(200, 30);  // the sprite had no size of its own yet
    // Font rectangle and sprite are both 200 wide before this call, so the font rectangle grows to
    // 250 with the sprite.
    sprite.SetSize(250, 30);
    EXPECT_EQ(sprite.GetRect(), CRect<int>(40, 60, 250, 30));
    EXPECT_EQ(sprite.GetFontRect(), CRect<int>(0, 0, 250, 30));
    sprite.SetFontRect(CRect<int>(0, 0, 150, 30));
    sprite.SetSize(300, 40);
    // The width of 150 did not match the sprite's 250 and stays, while the height follows to 40.
    EXPECT_EQ(sprite.GetFontRect(), CRect<int>(0, 0, 150, 40));
    EXPECT_EQ(backdrop->GetScale().x, 300.0f / 16.0f);
    EXPECT_EQ(backdrop->GetRect().x, 40);
    // A negative width is refused and the width of 300 stays.
    sprite.SetSize(-5, 10);
    EXPECT_EQ(sprite.GetRect().w, 300);

    // Scaling sizes the sprite and scales the font.
    sprite.SetScale(2.0f, 1.0f);
    // The scale is folded into the size: 300 * 2 = 600.
    EXPECT_EQ(sprite.GetRect().w, 600);
    EXPECT_EQ(font->GetScale(), 2.0f);

    // Replacing the backdrop frees the old one.
    const int live = CSprite::GetLiveCount();
    sprite.SetBackdrop(nullptr);
    EXPECT_EQ(sprite.GetBackdrop(), nullptr);
    EXPECT_EQ(CSprite::GetLiveCount(), live - 1);
}

TEST_F(TextSpriteTest, CursorPositionsInsideTheSprite)
{
    CFont* font = new CFont;
    kest::CSystemFontLoader loader(font, "");
    font->SetAlign(kest::FONT_ALIGN_LEFT);
    CTextSprite sprite(font, 200, 20);
    sprite.MoveTo(100, 50);
    sprite.SetText("Hello");
    sprite.SetCursorIndex(2);
    // Two cells of 8 to the right of the sprite: 100 + 16 = 116.
    EXPECT_EQ(sprite.GetCharPosition(2), Point(116, 50));
    // x 117 lies in the cell that starts at 116, the one with index 2.
    EXPECT_EQ(sprite.GetCharIndexAt(Point(117, 55)), 2);
    // Beside the text's rectangle: left of it the start, right of it the
    // end, below it the place above.
    EXPECT_EQ(sprite.GetCharIndexAt(Point(50, 55)), 0);
    EXPECT_EQ(sprite.GetCharIndexAt(Point(400, 55)), 5);
    // y 90 is below the sprite, which ends at 70. The index is then found from x alone.
    EXPECT_EQ(sprite.GetCharIndexAt(Point(117, 90)), 2);
    EXPECT_EQ(sprite.GetTextEndPosition(), Point(100, 50));
}

TEST_F(TextSpriteTest, BackdropNamingItselfIsRefused)
{
    const std::string path = gEnvironment->GetRoot() + "/loop.xml";
    WriteFile("loop.xml", SpriteXml("  <BackdropFile>" + path + "</BackdropFile>\n"));
    CLogCapture log;
    std::unique_ptr<CSprite> sprite(CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->LoadSprite(path));
    // Only the inner load is refused. The outer sprite is still made, just without a backdrop.
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(log.Has("CSpriteFactory::LoadXmlSprite() - sprite file loads itself or nests too deep, not loaded: " +
                            path,
                        kest::LOG_ERROR));
    EXPECT_EQ(static_cast<CTextSprite*>(sprite.get())->GetBackdrop(), nullptr);

    // A chain of different files ends too; deleting the outer sprite deletes
    // every backdrop.
    for (int i = 0; i < 12; ++i)
        WriteFile("chain" + std::to_string(i) + ".xml",
                  SpriteXml("  <BackdropFile>" + gEnvironment->GetRoot() + "/chain" + std::to_string(i + 1) +
                            ".xml</BackdropFile>\n"));
    // chain0 to chain11 each name the next, and chain12 is not written. The nesting limit has to
    // stop the chain before that gap, so it must not exceed 12 for this test to hold.
    std::unique_ptr<CSprite> chain(
        CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->LoadSprite(gEnvironment->GetRoot() + "/chain0.xml"));
    ASSERT_NE(chain, nullptr);
    int depth = 0;
    // The outer sprite counts as the first level. The cast relies on each level being a text
    // sprite, as every file in the chain declares.
    for (CSprite* s = chain.get(); s; s = static_cast<CTextSprite*>(s)->GetBackdrop()) ++depth;
    EXPECT_EQ(depth, static_cast<int>(kest::CSpriteFactory::MAX_NESTED_FILES));
}

} // namespace
