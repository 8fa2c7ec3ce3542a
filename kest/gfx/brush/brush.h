// Brushes: strokes painted into the image of a sprite by stamping small
// coverage masks (brush images) along line segments. A stamp mixes the brush
// colour, weighted by the mask's coverage, with the pixel already there
// through one of three colour mixers, so repeated stamps build colour and
// coverage up. A stroke is drawn as a chain of segments through one brush:
// the brush carries the distance to the next stamp, the dash state, its
// turn and the image it stamps next from segment to segment, so stamps stay
// evenly spaced however the stroke is cut.
//
// Brush files (root "Brush"):
//   <Brush type="brush_quillo">                    mixer name, see below
//     <BrushImage image_file="data/gfx/a.png"/>    alpha channel = the mask
//     <ScatterVector x="1" y="1"/>                 largest random offset
//     <AngleJitter>0.1</AngleJitter>               turns per stamp, times 360 rad
//     <Repeat>2</Repeat>                           step between stamps (pixels)
//     <Spacing>0</Spacing>                         dash length, 0: no dashes
//     <RotateBasedOnVelocity>0</RotateBasedOnVelocity>
//   </Brush>
//
// Brush images are shared between copies of a brush through their handles;
// a brush image owns its masks; the three mixers are shared instances that
// belong to nobody. Main thread only.
#ifndef KEST_GFX_BRUSH_BRUSH_H
#define KEST_GFX_BRUSH_BRUSH_H

#include "kest/gfx/core/brushblitting.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/smartptr/smartptr.h"

#include <string>
#include <vector>

namespace kest {

class CSprite;
class CXmlSerializeContext;

enum EColorMixerType : int
{
    MIXER_QUILLO = 0,
    MIXER_NORMAL_ALPHA = 1,
    MIXER_ERASER = 2
};

constexpr const char* MIXER_NAME_QUILLO = "brush_quillo";
constexpr const char* MIXER_NAME_NORMAL_ALPHA = "brush_normal_alpha";
constexpr const char* MIXER_NAME_ERASER = "brush_eraser";

// The empty text for a number outside 0..2.
std::string MixerTypeToName(int type);
// Exact, case-sensitive; 0 for any other text.
int MixerNameToType(const std::string& name);
// The shared mixer of a type; the quillo mixer for any number but 1 and 2.
IColorMixer* GetColorMixer(int type);

// The alpha channel of an image file as a new mask owned by the caller; null
// (with a log line) when the image cannot be loaded or is wider or taller
// than MAX_ALPHA_MAP_SIZE. A file is decoded once and its mask copied, until
// the file changes (its time or size) or another image factory is current.
constexpr int MAX_ALPHA_MAP_SIZE = 512;
CAlphaMap* LoadAlphaMap(const std::string& fileName);
// A new N x N mask owned by the caller: the mask turned by the angle
// (radians) about its middle, N large enough for both diagonals.
CAlphaMap* RotateAlphaMap(const CAlphaMap& mask, float angle);

class CBrushImage
{
public:
    // A 10 x 10 test gradient mask, the quillo mixer, colour (55, 68, 223, 0).
    CBrushImage();
    ~CBrushImage();

    // Takes ownership; null leaves the image without a mask, 0 x 0, and it
    // then stamps nothing.
    void SetAlphaMap(CAlphaMap* mask);
    void SetColor(const CColor<unsigned char>& color) { myColor = color; }
    void SetPosition(int x, int y)
    {
        myX = x;
        myY = y;
    }
    // Not owned.
    void SetMixer(IColorMixer* mixer) { myMixer = mixer; }
    // Always from the unturned mask, so turns do not blur.
    void RotateTo(float angle);
    // The current mask centred on the position (sprite coordinates) into the
    // target sprite's image.
    void Blit(CSprite* target);

    int GetWidth() const { return myWidth; }
    int GetHeight() const { return myHeight; }
    int GetX() const { return myX; }
    int GetY() const { return myY; }
    IColorMixer* GetMixer() const { return myMixer; }
    const CColor<unsigned char>& GetColor() const { return myColor; }
    const CAlphaMap* GetAlphaMap() const { return myCurrentMask; }
    const CAlphaMap* GetBaseAlphaMap() const { return myBaseMask; }

private:
    CBrushImage(const CBrushImage&) = delete;
    CBrushImage& operator=(const CBrushImage&) = delete;
    void FreeAlphaMaps();

    int myX;
    int myY;
    int myWidth;
    int myHeight;
    CAlphaMap* myCurrentMask;
    CAlphaMap* myBaseMask;
    IColorMixer* myMixer;
    CColor<unsigned char> myColor;
};

typedef CSmartPtr<CBrushImage> CBrushImagePtr;

class CBrush
{
public:
    // Smallest distance between stamps: a smaller "Repeat" (0 when the file
    // has none) is walked in steps of this, so every walk ends.
    static constexpr float MIN_STEP = 1.0f;

    CBrush();
    // Copies share the images; everything else is copied.
    CBrush(const CBrush& other) = default;
    CBrush& operator=(const CBrush& other) = default;
    ~CBrush();

    // Reading replaces the images and resets the stroke state.
    void Serialize(CXmlSerializeContext& context);

    bool IsEmpty() const { return myImages.empty(); }
    // An alpha of 0 is kept as 255.
    void SetColor(const CColor<unsigned char>& color);
    const CColor<unsigned char>& GetColor() const { return myColor; }
    // The area one stamp can touch, rounded.
    CVector2<int> GetExtent() const;
    CVector2<int> GetHalfExtent() const;
    int GetRadius() const;

    // One stamp of the current image at the point (sprite coordinates); then
    // the jitter turn and the next image are chosen.
    static void Stamp(const CVector2<int>& point, CBrush* brush, CSprite* target);
    // Stamps along the segment, continuing the stroke state. A null target
    // still advances the state.
    static void DrawLine(const CVector2<int>& from, const CVector2<int>& to, CBrush* brush, CSprite* target);
    // The same walk without turning or stamping: where a stamp would go is
    // appended to out (out is not cleared).
    static void GetStampPositions(const CVector2<int>& from, const CVector2<int>& to, CBrush* brush,
                                  std::vector<CVector2<float> >& out);

    // A brush made in code: images are appended with the brush's mixer.
    void AddImage(CAlphaMap* mask);
    // Every image gets the shared mixer of the type.
    void SetMixerType(int type);
    int GetMixerType() const { return myMixerType; }
    void SetScatter(const CVector2<float>& scatter) { myScatter = scatter; }
    const CVector2<float>& GetScatter() const { return myScatter; }
    void SetAngleJitter(float jitter) { myAngleJitter = jitter; }
    float GetAngleJitter() const { return myAngleJitter; }
    void SetRepeat(float step) { myStep = step; }
    float GetRepeat() const { return myStep; }
    void SetSpacing(float spacing) { mySpacing = spacing; }
    float GetSpacing() const { return mySpacing; }
    void SetRotateBasedOnVelocity(bool rotate) { myRotateByDirection = rotate; }
    bool GetRotateBasedOnVelocity() const { return myRotateByDirection; }
    float GetMaxTurn() const { return myMaxTurn; }

    // The stroke state.
    float GetCarriedDistance() const { return myCarried; }
    float GetDashCounter() const { return myDashCounter; }
    float GetCurrentAngle() const { return myCurrentAngle; }
    void SetCurrentAngle(float angle) { myCurrentAngle = angle; }
    // A new stroke: nothing carried, no dash, not turned, the first image.
    void ResetStroke();

    const std::vector<CBrushImagePtr>& GetImages() const { return myImages; }
    CBrushImage* GetCurrentImage() const { return myCurrentImage.Get(); }

private:
    // The walk of DrawLine (out null: turns and stamps into the target) and
    // of GetStampPositions (records into out).
    static void Walk(const CVector2<int>& from, const CVector2<int>& to, CBrush* brush, CSprite* target,
                     std::vector<CVector2<float> >* out);
    void StampAt(float x, float y, CSprite* target, std::vector<CVector2<float> >* out);
    void PickNextImage();
    void TurnToward(const CVector2<float>& direction);
    void FoldDash();
    float GetStep() const;

    CBrushImagePtr myCurrentImage;
    std::vector<CBrushImagePtr> myImages;
    CVector2<float> myScatter;
    float myAngleJitter;
    float myStep;
    float mySpacing;
    float myDashCounter;
    bool myRotateByDirection;
    float myCurrentAngle;
    float myMaxTurn;
    float myCarried;
    int myMixerType;
    CVector2<float> myExtent;
    CColor<unsigned char> myColor;
};

// A new brush owned by the caller, read from the file's root element; a file
// that cannot be read gives a brush without images.
CBrush* CreateBrushFromFile(const std::string& fileName);

} // namespace kest

#endif
