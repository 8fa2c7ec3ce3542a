// Test doubles for the font and text sprite tests: a surface that keeps its
// pixels and records every blit, a graphics factory that loads PNG files into
// such surfaces (sizes and pixels from the file) and counts frees, a log
// capture, a settable clock, and an environment with a temporary HOME that
// runs in the folder of the test fonts (their image paths are relative).
#ifndef KEST_GFX_FONT_TESTS_FONTFAKES_H
#define KEST_GFX_FONT_TESTS_FONTFAKES_H

#include "kest/gfx/core/brushblitting.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

namespace kest_font_test {

using kest::CColor;
using kest::CRect;
using kest::IPixel;

// Replaces the graphics, log and clock services with fakes whose effects a test can read back. The
// fixture installs the factory, the code under test gets its surfaces from it, and a blit copies
// no pixels but appends a record to one process-wide world. Drawing is therefore judged by the
// records and a sheet's contents by its pixels. That world outlives a test: the fixture empties
// the blit list before each one, while the live set and the free count carry on. The environment
// must be registered before the tests start, since it sets the folder that relative image paths
// depend on.
struct CBlitRecord
{
    std::string source;
    std::string target;
    CRect<int> src;
    CRect<int> dst;
    float degrees;
    int alpha;
};

struct CSurfaceWorld
{
    std::vector<CBlitRecord> blits;
    // Surfaces enter in their constructor and leave in their destructor, whoever made them, so one
    // on a test's stack is in here too.
    std::set<const IPixel*> live;
    // Not reset between tests, so compare it with its value at the start of the check.
    int frees = 0;

    // A static inside an inline member function is one object for all source files of the program,
    // so they share the same records.
    static CSurfaceWorld& Get()
    {
        static CSurfaceWorld world;
        return world;
    }
};

class CTestSurface;

// Writes the mask through the mixer straight into the surface's pixels.
class CTestStamper : public kest::IBrushBlittingInterface
{
public:
    void Blit(IPixel* target, const kest::CAlphaMap* mask, int x, int y, const CColor<unsigned char>& color,
              kest::IColorMixer* mixer, int maxAlpha) override;
    // The surfaces share one static stamper, so this count runs on across surfaces and tests.
    int calls = 0;
};

// Keeps two sizes: the texture size, fixed at construction, which bounds and indexes the pixels,
// and the rectangle, which SetRect may change and which GetWidth and GetHeight report. Scale,
// rotation and alpha are mere state and leave the pixels as they are.
class CTestSurface : public IPixel
{
public:
    // Pixels are kept only when asked for (images and buffers of the factory).
    CTestSurface(const std::string& name, int w, int h, bool hasTexture = true, bool keepsPixels = false)
        : myName(name), myRect(0, 0, w, h), myTextureW(w), myTextureH(h), myHasTexture(hasTexture),
          myPixels(static_cast<std::size_t>(keepsPixels && w > 0 && h > 0 ? w * h : 0))
    {
        CSurfaceWorld::Get().live.insert(this);
    }
    ~CTestSurface() override { CSurfaceWorld::Get().live.erase(this); }

    int GetRendererType() const override { return myRendererType; }
    bool IsEmpty() const override { return !myHasTexture; }
    void PutPixel(int x, int y, Color color) override
    {
        // Counted before the bounds check, so writes that are then dropped count as well.
        ++myPutPixels;
        // A surface built without pixel storage has a size but an empty vector; without the last
        // condition the index below would run past its end.
        if (x < 0 || y < 0 || x >= myTextureW || y >= myTextureH || myPixels.empty()) return;
        myPixels[static_cast<std::size_t>(y * myTextureW + x)] = color;
    }
    Color GetPixel(int x, int y) override
    {
        if (x < 0 || y < 0 || x >= myTextureW || y >= myTextureH || myPixels.empty()) return Color();
        return myPixels[static_cast<std::size_t>(y * myTextureW + x)];
    }
    void Clean(const CRect<int>&) override {}
    int GetWidth() const override { return myRect.w; }
    int GetHeight() const override { return myRect.h; }
    IPixel* Resize(int w, int h) override
    {
        // Only the scale changes, measured from the texture size: a 256 x 180 surface resized to
        // 128 x 90 gets 0.5 both ways. A texture side of 0 gives 1 instead of a division by zero.
        myScaleX = myTextureW ? static_cast<float>(w) / myTextureW : 1.0f;
        myScaleY = myTextureH ? static_cast<float>(h) / myTextureH : 1.0f;
        return this;
    }
    void SetScale(float sx, float sy) override
    {
        myScaleX = sx;
        myScaleY = sy;
    }
    CVector2<float> GetScale() const override { return CVector2<float>(myScaleX, myScaleY); }
    IPixel* Rotate(float degrees) override
    {
        // Stays set and goes into the record of each later blit until it is changed, as the alpha
        // does.
        myDegrees = degrees;
        return this;
    }
    IPixel* SetAlpha(int alpha) override
    {
        myAlpha = alpha;
        return this;
    }
    IPixel* Clone() override { return nullptr; }
    PixelData GetPixelData() override { return PixelData(); }
    using IPixel::BlitTo;
    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) override
    {
        // The cast gives null for a null target as well as for one of another class; both are
        // recorded with "?" as their name.
        CTestSurface* t = dynamic_cast<CTestSurface*>(target);
        CSurfaceWorld::Get().blits.push_back(
            CBlitRecord{myName, t ? t->myName : std::string("?"), source, destination, myDegrees, myAlpha});
        return true;
    }
    bool BlitTo(IPixel* target) override
    {
        // The size follows SetRect but its x and y are ignored: source and destination both start
        // at 0,0.
        return BlitTo(target, CRect<int>(0, 0, myRect.w, myRect.h), CRect<int>(0, 0, myRect.w, myRect.h));
    }
    kest::IBrushBlittingInterface* GetBrushBlittingInterface() override
    {
        static CTestStamper stamper;
        // Null tells the caller that there is no stamping, so it has to fall back on PutPixel.
        return myStamper ? &stamper : nullptr;
    }
    void SetRect(const CRect<int>& rect) override { myRect = rect; }
    CRect<int> GetRect() const override { return myRect; }
    bool IsSubRect() const override { return false; }
    int GetTextureWidth() const override { return myTextureW; }
    int GetTextureHeight() const override { return myTextureH; }
    int GetX() const override { return myRect.x; }
    int GetY() const override { return myRect.y; }
    void SetAttribute(unsigned int id, const kest::CAnyContainer& value) override
    {
        if (id == kest::PIXEL_ATTRIBUTE_USE_CAMERA) myUseCamera = kest::CAnyContainerCast<bool>(value);
        if (id == kest::PIXEL_ATTRIBUTE_TINT) {
            // Stored but not applied to the pixels, so a test can tell a tint passed to the
            // renderer from one worked into the sheet.
            myTint = kest::CAnyContainerCast<CColor<unsigned char> >(value);
            myTinted = true;
        }
    }
    std::string GetFileName() const override { return myFileName; }
    std::vector<float> GetColorValues() const override { return myColorValues; }
    void SetColorValues(const std::vector<float>& values) override { myColorValues = values; }

    std::string myName;
    std::string myFileName;
    CRect<int> myRect;
    int myTextureW;
    int myTextureH;
    bool myHasTexture;
    // Row by row, the pixel x,y at y * myTextureW + x.
    std::vector<Color> myPixels;
    int myRendererType = 99;
    bool myStamper = false;
    int myPutPixels = 0;
    int myAlpha = 255;
    float myDegrees = 0.0f;
    float myScaleX = 1.0f;
    float myScaleY = 1.0f;
    bool myUseCamera = true;
    // Separate from the colour, because a tint equal to the default colour would otherwise look
    // like none.
    bool myTinted = false;
    CColor<unsigned char> myTint;
    std::vector<float> myColorValues = std::vector<float>(4, 1.0f);
};

// The mask value replaces the alpha of the colour passed in, and the mixer combines the result
// with the pixel already there. Cells of value 0 are skipped and leave their pixel as it was.
inline void CTestStamper::Blit(IPixel* target, const kest::CAlphaMap* mask, int x, int y,
                               const CColor<unsigned char>& color, kest::IColorMixer* mixer, int maxAlpha)
{
    ++calls;
    CTestSurface* surface = dynamic_cast<CTestSurface*>(target);
    if (!surface || !mask || !mixer) return;
    // x and y name the middle of the mask, with halves rounded up: a mask of 1789 x 15 starts 895
    // left of x and 8 above y, so it covers a sheet of that size exactly when stamped at 895,8.
    const int left = x - static_cast<int>(mask->width * 0.5 + 0.5);
    const int top = y - static_cast<int>(mask->height * 0.5 + 0.5);
    for (int j = 0; j < mask->height; ++j) {
        for (int i = 0; i < mask->width; ++i) {
            const int v = mask->Get(i, j);
            if (v == 0) continue;
            const int px = left + i;
            const int py = top + j;
            if (px < 0 || py < 0 || px >= surface->myTextureW || py >= surface->myTextureH) continue;
            if (surface->myPixels.empty()) continue;
            CColor<unsigned char>& pixel = surface->myPixels[static_cast<std::size_t>(py * surface->myTextureW + px)];
            pixel = mixer->Mix(CColor<unsigned char>(color.r, color.g, color.b, static_cast<unsigned char>(v)), pixel,
                               static_cast<unsigned char>(maxAlpha));
        }
    }
}

// PNG files become surfaces of their size and pixels, named after the file;
// anything that cannot be decoded gives the null surface.
class CTestFactory : public kest::CGfxFactory
{
public:
    // The fill colour is dropped; both forms give the same buffer.
    IPixel* NewBuffer(int w, int h, CColor<unsigned char>) override { return NewBuffer(w, h); }
    IPixel* NewBuffer(int w, int h) override
    {
        CTestSurface* surface = new CTestSurface("buffer", w, h, true, true);
        // Copied when the buffer is made, so the flag has to be set before the code under test
        // asks for one.
        surface->myStamper = buffersHaveStamper;
        return surface;
    }
    IPixel* LoadImage(const std::string& fileName, CColor<unsigned char>) override
    {
        std::vector<unsigned char> bytes;
        unsigned w = 0;
        unsigned h = 0;
        // By default lodepng delivers 8-bit RGBA whatever the file's own format, which is why the
        // loop below takes four bytes per pixel.
        if (fileName.empty() || lodepng::decode(bytes, w, h, fileName) != 0) return kest::GetNullPixel();
        CTestSurface* surface = new CTestSurface(fileName, static_cast<int>(w), static_cast<int>(h), true, true);
        surface->myFileName = fileName;
        surface->myRendererType = imageRendererType;
        for (unsigned i = 0; i < w * h; ++i)
            surface->myPixels[i] = CColor<unsigned char>(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
        return surface;
    }
    // A surface without texture, for which IsEmpty is true; the surface passed in is not looked
    // at.
    IPixel* NewSurface(IPixel*) override { return new CTestSurface("empty", 0, 0, false); }
    void FreeImage(IPixel* surface) override
    {
        // The null surface is what LoadImage hands out on failure, so it may come back here and
        // must be neither deleted nor counted.
        if (!surface || surface->IsNull()) return;
        ++CSurfaceWorld::Get().frees;
        delete surface;
    }

    bool buffersHaveStamper = false;
    int imageRendererType = 99;
};

struct CLogLine
{
    std::string text;
    int kind;
};

// Listens from construction to destruction, so where a test declares it decides which lines it
// sees. The log holds its address, so it must stay in place.
class CLogCapture : public kest::ILogListener
{
public:
    CLogCapture() { kest::CLog::GetSingletonPtr()->AddListener(this); }
    ~CLogCapture() override { kest::CLog::GetSingletonPtr()->RemoveListener(this); }
    void Write(const std::string& text, int kind) override
    {
        if (kind >= kest::LOG_DEBUG) lines.push_back(CLogLine{text, kind});
    }
    bool Has(const std::string& text, int kind) const
    {
        // The whole line has to match, including the line break that ends a logged text; a part of
        // a message is not found.
        for (const CLogLine& line : lines)
            if (line.kind == kind && line.text == text + "\n") return true;
        return false;
    }
    std::vector<CLogLine> lines;
};

// The global time source of the tests.
class CTestClock : public kest::IGlobalTimerImpl
{
public:
    // Time stands still until a test changes the field, which makes timed behaviour repeatable.
    unsigned GetTime() override { return now; }
    static CTestClock* Install()
    {
        CTestClock* clock = new CTestClock;
        kest::SetGlobalTimerImpl(clock);
        return clock;
    }
    unsigned now = 1000;
};

class CFontTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the X's.
        char pattern[] = "/tmp/kest_font_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        myRoot = pattern;
        setenv("HOME", myRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", myRoot.c_str(), 1);
        ASSERT_EQ(chdir(KEST_FONT_TEST_DATA), 0);
    }
    void TearDown() override
    {
        // With an error code remove_all reports failure without throwing, so a leftover folder
        // does not fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(myRoot, ignored);
    }
    const std::string& GetRoot() const { return myRoot; }

private:
    // Empty until SetUp has run, so paths built from it during static initialisation would miss
    // the folder.
    std::string myRoot;
};

inline CFontTestEnvironment* FontTestEnvironment()
{
    // Several test files ask for the environment while their globals are initialised; the static
    // makes sure it is registered once. GoogleTest owns and deletes it.
    static CFontTestEnvironment* environment =
        static_cast<CFontTestEnvironment*>(::testing::AddGlobalTestEnvironment(new CFontTestEnvironment));
    return environment;
}

// A factory installed for one test, taken away after it.
class CFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs after the members of derived fixtures are built, so a font made in a member
        // initialiser is made before this factory is installed.
        kest::Gfx::SetGfxFactory(&factory);
        CSurfaceWorld::Get().blits.clear();
    }
    // Not in TearDown: fonts held by derived fixtures free their sheets
    // through the factory after it.
    ~CFactoryTest() override { kest::Gfx::SetGfxFactory(nullptr); }

    std::vector<CBlitRecord>& Blits() { return CSurfaceWorld::Get().blits; }

    // Destroyed after the destructor body above has uninstalled it, so no dangling pointer to it
    // stays behind.
    CTestFactory factory;
};

} // namespace kest_font_test

#endif
