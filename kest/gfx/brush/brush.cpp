/*
 * Draws brush strokes on sprites as rows of stamped masks. A brush holds images, each owning a
 * coverage mask and pointing to a shared mixer that decides how colour and alpha change. DrawLine
 * runs Walk, which cuts a segment into steps and sends each stamp through StampAt and Stamp to the
 * image's Blit, where the target surface's stamper takes over. Leftover distance, dash position
 * and angle stay in the brush between segments, so one stroke can be many DrawLine calls, and
 * ResetStroke starts the next one.
 */
#include "kest/gfx/brush/brush.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/math/mat22.h"
#include "kest/utils/math/math_utils.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace kest {

namespace {

// The three mixers work on plain channels; Mix and MixRow share them so the
// row path gives exactly what Mix gives.
struct SChannels
{
    int r, g, b, a;
};

// Red sits in the lowest byte and alpha in the highest: 0x80010203 gives r 3, g 2, b 1, a 128.
inline SChannels Unpack(std::uint32_t p)
{
    return {static_cast<int>(p & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>((p >> 16) & 0xff),
            static_cast<int>(p >> 24)};
}

// Nothing is masked here, so each channel must already be 0..255; a larger value would spill into
// the next channel's bits.
inline std::uint32_t Pack(const SChannels& c)
{
    return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16) | (std::uint32_t(c.a) << 24);
}

inline CColor<unsigned char> ToColor(const SChannels& c)
{
    return CColor<unsigned char>(static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                 static_cast<unsigned char>(c.b), static_cast<unsigned char>(c.a));
}

// v / 255.0 for each 8-bit value v, and the single-precision factors the
// colour mix takes from it: the very numbers a cell would compute, looked
// up instead of two divisions a cell (a road on the map mixes millions).
struct SShare
{
    double share;   // v / 255.0
    double source;  // that in single precision
    double rest;    // 1 - source, in single precision
};

// The table is built on the first call and never changes afterwards, so the pointer stays good and
// MixRow can fetch it once for a whole row.
const SShare* Shares()
{
    static const std::vector<SShare> shares = [] {
        std::vector<SShare> table(256);
        for (int v = 0; v < 256; ++v) {
            const double share = v / 255.0;
            const float f = static_cast<float>(share);
            const float g = 1.0f - f;
            table[static_cast<std::size_t>(v)] = {share, f, g};
        }
        return table;
    }();
    return shares.data();
}

// A black destination takes the source colour outright; otherwise
// source x f + destination x (1 - f), with f = sa / 255 in single precision.
inline void MixColour(int sr, int sg, int sb, const SShare& sa, SChannels& d)
{
    // Alpha is not looked at, so opaque black is replaced as well. Source 200 at coverage 128 over
    // 100 gives 150, but over a black pixel it gives the full 200.
    if (d.r == 0 && d.g == 0 && d.b == 0) {
        d.r = sr;
        d.g = sg;
        d.b = sb;
        return;
    }
    const double df = sa.source, dg = sa.rest;
    d.r = static_cast<int>(sr * df + d.r * dg);
    d.g = static_cast<int>(sg * df + d.g * dg);
    d.b = static_cast<int>(sb * df + d.b * dg);
}

// sa and the channels of d are 0..255.
inline void QuilloMix(const SShare* shares, int sr, int sg, int sb, int sa, int m, SChannels& d)
{
    if (sa == 0) return;
    const int da = d.a;
    MixColour(sr, sg, sb, shares[sa], d);
    // A pixel at or above the maximum keeps its alpha, though its colour has already been mixed.
    if (da >= m) return;
    // Stronger coverage closes part of the gap, weaker coverage adds half of itself. Coverage 200
    // over alpha 100 adds 100 x 200 / 255 = 78.4 and ends at 178; coverage 100 over alpha 100 adds
    // 50 and ends at 150, if the maximum allows it.
    const double increase = sa > da ? (sa - da) * shares[sa].share : sa * 0.5;
    const float a = static_cast<float>(da + increase);
    d.a = static_cast<int>(std::min(a, static_cast<float>(m)));
}

// Alpha is the sum of coverage and old alpha, cut at m: 200 over 100 would be 300 and becomes 255
// when m is 255. Unlike QuilloMix, this lowers a pixel that was above m, so alpha 255 with m 128
// drops to 128.
inline void NormalAlphaMix(const SShare* shares, int sr, int sg, int sb, int sa, int m, SChannels& d)
{
    if (sa == 0) return;
    const float s = static_cast<float>(shares[sa].source) + static_cast<float>(shares[d.a].source);
    MixColour(sr, sg, sb, shares[sa], d);
    int a = static_cast<int>(255.0f * s);
    d.a = std::max(0, std::min(a, m));
}

// Only alpha shrinks, by the share that coverage leaves over; the colour stays in the pixel.
// Coverage 51 takes alpha 200 to 160, and coverage 255 takes it to 0.
inline void EraserMix(const SShare* shares, int sa, SChannels& d)
{
    if (sa == 0 || d.a == 0) return;
    const float g = static_cast<float>(shares[sa].rest);
    const float a = static_cast<float>(g * d.a);
    d.a = static_cast<int>(std::max(0.0f, std::min(a, 255.0f)));
}

// One mixer per channel rule: Rule::Apply(shares, colour, coverage, maximum
// alpha, destination) changes the destination channels in place.
template <class Rule>
class CChannelMixer : public IColorMixer
{
public:
    // The source's own alpha serves as the coverage here, whereas MixRow ignores it and takes the
    // coverage from the mask cells.
    CColor<unsigned char> Mix(const CColor<unsigned char>& s, const CColor<unsigned char>& d,
                              unsigned char maxAlpha) override
    {
        SChannels c = {d.r, d.g, d.b, d.a};
        Rule::Apply(Shares(), s, s.a, maxAlpha, c);
        return ToColor(c);
    }
    void MixRow(const int* coverage, std::uint32_t* pixels, int count, const CColor<unsigned char>& color,
                unsigned char maxAlpha) override
    {
        const SShare* shares = Shares();
        // A copy: the pixels written cannot change it.
        const CColor<unsigned char> colour = color;
        for (int i = 0; i < count; ++i) {
            // As the stamp passes it: the low byte of the cell.
            const int v = coverage[i] & 0xff;
            // Each rule leaves the pixel unchanged at zero coverage, so skipping it early gives
            // the same result without unpacking.
            if (v == 0) continue;
            SChannels c = Unpack(pixels[i]);
            Rule::Apply(shares, colour, v, maxAlpha, c);
            pixels[i] = Pack(c);
        }
    }
};

struct SQuilloRule
{
    static void Apply(const SShare* shares, const CColor<unsigned char>& s, int sa, int m, SChannels& d)
    {
        QuilloMix(shares, s.r, s.g, s.b, sa, m, d);
    }
};
struct SNormalAlphaRule
{
    static void Apply(const SShare* shares, const CColor<unsigned char>& s, int sa, int m, SChannels& d)
    {
        NormalAlphaMix(shares, s.r, s.g, s.b, sa, m, d);
    }
};
struct SEraserRule
{
    // The colour and the maximum alpha are ignored: erasing can only lower alpha.
    static void Apply(const SShare* shares, const CColor<unsigned char>&, int sa, int, SChannels& d)
    {
        EraserMix(shares, sa, d);
    }
};

typedef CChannelMixer<SQuilloRule> CQuilloMixer;
typedef CChannelMixer<SNormalAlphaRule> CNormalAlphaMixer;
typedef CChannelMixer<SEraserRule> CEraserMixer;

float Sign(float value) { return value < 0.0f ? -1.0f : 1.0f; }

const float PI_AS_TURNED = 3.1415925f;

// The colour masks are given as the sprite loader gives them.
const CColor<unsigned char> MASK_LOAD_COLOUR(255, 0, 255, 255);

// Every drawing reads its brush file, and every read would decode the same
// images again: masks once read are kept by file name, and read anew when
// the file's time or size is no longer what it was, or when another image
// factory reads them.
struct SKeptMask
{
    std::string version;
    // Owned by the map; LoadAlphaMap hands out copies, so a brush can delete its mask without
    // harming this one.
    std::unique_ptr<CAlphaMap> mask;
};

// Any call may empty the map when the factory has changed, so a reference into it must not be kept
// across later calls.
std::map<std::string, SKeptMask>& KeptMasks()
{
    static std::map<std::string, SKeptMask> masks;
    static CGfxFactory* reader = nullptr;
    if (reader != Gfx::GetGfxFactory()) {
        masks.clear();
        reader = Gfx::GetGfxFactory();
    }
    return masks;
}

CAlphaMap* ReadAlphaMap(const std::string& fileName);

} // namespace

// --- mixers -----------------------------------------------------------------

std::string MixerTypeToName(int type)
{
    switch (type) {
    case MIXER_QUILLO:
        return MIXER_NAME_QUILLO;
    case MIXER_NORMAL_ALPHA:
        return MIXER_NAME_NORMAL_ALPHA;
    case MIXER_ERASER:
        return MIXER_NAME_ERASER;
    default:
        // An unknown type has no name, and MixerNameToType turns a name it does not know into
        // MIXER_QUILLO.
        return std::string();
    }
}

int MixerNameToType(const std::string& name)
{
    if (name == MIXER_NAME_NORMAL_ALPHA) return MIXER_NORMAL_ALPHA;
    if (name == MIXER_NAME_ERASER) return MIXER_ERASER;
    return MIXER_QUILLO;
}

// There is one mixer per rule for the whole program. They hold no data of their own, so all images
// can share them, and no image may delete one.
IColorMixer* GetColorMixer(int type)
{
    // Never deleted: brush images in static brushes may outlive any order.
    static CQuilloMixer* const quillo = new CQuilloMixer;
    static CNormalAlphaMixer* const normal = new CNormalAlphaMixer;
    static CEraserMixer* const eraser = new CEraserMixer;
    if (type == MIXER_NORMAL_ALPHA) return normal;
    if (type == MIXER_ERASER) return eraser;
    return quillo;
}

// --- masks ------------------------------------------------------------------

CAlphaMap* LoadAlphaMap(const std::string& fileName)
{
    // A file that cannot be looked at is read (and its failure told) each time.
    const std::string version = GetFileVersion(fileName);
    if (version.empty()) return ReadAlphaMap(fileName);
    // Indexing creates an entry without a mask for a new file name, which is why the test below
    // looks at the mask as well as the version.
    SKeptMask& kept = KeptMasks()[fileName];
    if (!kept.mask || kept.version != version) {
        CAlphaMap* mask = ReadAlphaMap(fileName);
        if (!mask) {
            // Removes the entry just created, or a mask read from an earlier state of the file, so
            // that the next call tries again. The reference kept is dead after this.
            KeptMasks().erase(fileName);
            return nullptr;
        }
        kept.version = version;
        kept.mask.reset(mask);
    }
    // The caller owns the copy; CBrushImage deletes the masks it is given.
    return new CAlphaMap(*kept.mask);
}

namespace {

// Returns a new mask built from the alpha of the loaded pixels, their colours being dropped, or
// null when the image is missing or too large.
CAlphaMap* ReadAlphaMap(const std::string& fileName)
{
    IPixel* image = Gfx::LoadImage(fileName, MASK_LOAD_COLOUR);
    if (!image || image->IsNull()) {
        CLog::GetSingletonPtr()->Warning() << "LoadAlphaMap() - no brush mask from image \"" << fileName << "\""
                                           << std::endl;
        return nullptr;
    }
    // A mask is turned and stamped whole at every stamp: a picture-sized one
    // would stall every stroke.
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    if (w > MAX_ALPHA_MAP_SIZE || h > MAX_ALPHA_MAP_SIZE) {
        CLog::GetSingletonPtr()->Warning() << "LoadAlphaMap() - brush mask \"" << fileName << "\" of " << w << " x "
                                           << h << " is larger than " << MAX_ALPHA_MAP_SIZE << " x "
                                           << MAX_ALPHA_MAP_SIZE << ", not used" << std::endl;
        Gfx::FreeImage(image);
        return nullptr;
    }
    const IPixel::PixelData pixels = image->GetPixelData();
    CAlphaMap* mask = new CAlphaMap(w, h);
    // Bounded by the mask and by the pixel view, so a view smaller than the image is not read past
    // its edge.
    for (int y = 0; y < mask->height && y < pixels.GetHeight(); ++y)
        for (int x = 0; x < mask->width && x < pixels.GetWidth(); ++x) mask->Set(x, y, pixels.At(x, y).a);
    // Serialize writes this name as the image_file attribute, so it is what leads back to the mask
    // when a brush is read again.
    mask->name = fileName;
    Gfx::FreeImage(image);
    return mask;
}

} // namespace

// The result is a new square mask with the old centre in its middle, and the caller owns it. It
// gets no name here, since saving uses the base mask's name.
CAlphaMap* RotateAlphaMap(const CAlphaMap& mask, float angle)
{
    const float hw = mask.width * 0.5f;
    const float hh = mask.height * 0.5f;
    const CMat22 rotation(angle);
    // Both diagonals: one corner alone clips a mask that is not square.
    const CVector2<float> q1 = Mul(rotation, CVector2<float>(-hw, -hh));
    const CVector2<float> q2 = Mul(rotation, CVector2<float>(hw, -hh));
    // M is half the side of the box around the turned corners. A 10 x 10 mask turned by an eighth
    // of a circle has M = 7.07 and N = 15; unturned it has M = 5 and N = 11, so even angle 0 adds
    // a row and a column.
    const float M = std::max(std::max(std::fabs(q1.x), std::fabs(q1.y)), std::max(std::fabs(q2.x), std::fabs(q2.y)));
    const int N = static_cast<int>(2.0f * M + 1.5f);
    CAlphaMap* turned = new CAlphaMap(N, N);
    // Going backwards from each target cell to its point in the source gives every cell a value;
    // turning source cells forwards would leave holes.
    const CMat22 inverse = rotation.Invert();
    for (int r = 0; r < N; ++r) {
        for (int k = 0; k < N; ++k) {
            const CVector2<float> at =
                Mul(inverse, CVector2<float>(static_cast<float>(k) - M, static_cast<float>(r) - M));
            turned->values[static_cast<std::size_t>(r) * N + k] = CAlphaMap::Sample(at, mask);
        }
    }
    return turned;
}

// --- brush image ------------------------------------------------------------

CBrushImage::CBrushImage()
    : myX(0), myY(0), myWidth(10), myHeight(10), myCurrentMask(nullptr), myBaseMask(nullptr),
      myMixer(GetColorMixer(MIXER_QUILLO)), myColor(55, 68, 223, 0)
{
    // A stand-alone image can stamp before any mask is set: the gradient runs from 0 in the first
    // cell to 2 x 99 = 198 in the last.
    CAlphaMap* gradient = new CAlphaMap(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) gradient->Set(x, y, 2 * (x + 10 * y));
    myBaseMask = myCurrentMask = gradient;
}

CBrushImage::~CBrushImage()
{
    FreeAlphaMaps();
    myMixer = nullptr;
}

// Both pointers name the same mask while the image is unturned, so the current one is deleted only
// when it is a separate copy.
void CBrushImage::FreeAlphaMaps()
{
    if (myCurrentMask != myBaseMask) delete myCurrentMask;
    delete myBaseMask;
    myCurrentMask = myBaseMask = nullptr;
}

// Takes ownership of the mask. Null is allowed and leaves an image of size 0 that RotateTo and
// Blit pass over.
void CBrushImage::SetAlphaMap(CAlphaMap* mask)
{
    if (mask == myBaseMask && mask == myCurrentMask) return;
    if (mask == myCurrentMask) myCurrentMask = nullptr;  // the rotated copy being made the base
    FreeAlphaMaps();
    myBaseMask = myCurrentMask = mask;
    myWidth = mask ? mask->width : 0;
    myHeight = mask ? mask->height : 0;
}

// The angle is absolute: each turn starts from the base mask, so sampling losses do not add up
// over a stroke. Width and height follow the turned copy.
void CBrushImage::RotateTo(float angle)
{
    if (!myBaseMask) return;
    if (myCurrentMask != myBaseMask) delete myCurrentMask;
    myCurrentMask = RotateAlphaMap(*myBaseMask, angle);
    myWidth = myCurrentMask->width;
    myHeight = myCurrentMask->height;
}

void CBrushImage::Blit(CSprite* target)
{
    if (!myCurrentMask || !target) return;
    IPixel* surface = target->GetTargetSurface(target);
    if (!surface || surface->IsNull()) return;
    IBrushBlittingInterface* stamper = surface->GetBrushBlittingInterface();
    if (!stamper) return;
    // The sprite's position is taken off to get surface coordinates: x 120 on a sprite at 100
    // becomes 20.
    stamper->Blit(surface, myCurrentMask, myX - target->GetX(), myY - target->GetY(), myColor, myMixer, myColor.a);
}

// --- brush ------------------------------------------------------------------

CBrush::CBrush()
    : myScatter(0.0f, 0.0f), myAngleJitter(0.0f), myStep(0.0f), mySpacing(0.0f), myDashCounter(0.0f),
      myRotateByDirection(false), myCurrentAngle(0.0f), myMaxTurn(0.2f), myCarried(0.0f), myMixerType(MIXER_QUILLO),
      myExtent(20.0f, 20.0f), myColor(255, 255, 255, 255)
{
}

CBrush::~CBrush()
{
    myCurrentImage = nullptr;
    myImages.clear();
}

// Writing and reading use the same element names, and these must stay in step. Masks are stored as
// file names only, and neither the colour nor the state of a running stroke is stored.
void CBrush::Serialize(CXmlSerializeContext& context)
{
    CXmlNode* node = context.GetCurrentNode();
    if (!node) return;
    if (context.IsWriting()) {
        context.AddAttribute("type", CAnyContainer(MixerTypeToName(myMixerType)));
        for (const CBrushImagePtr& image : myImages) {
            context.BeginChild("BrushImage");
            const CAlphaMap* base = image.Get() ? image->GetBaseAlphaMap() : nullptr;
            if (base) context.AddAttribute("image_file", CAnyContainer(base->name));
            context.EndChild("BrushImage");
        }
        XmlWriteChild(context, myScatter, "ScatterVector");
        XmlWriteChild(context, myAngleJitter, "AngleJitter");
        XmlWriteChild(context, myStep, "Repeat");
        XmlWriteChild(context, mySpacing, "Spacing");
        XmlWriteChild(context, myRotateByDirection, "RotateBasedOnVelocity");
        return;
    }
    if (!context.IsReading()) return;

    std::string mixerName;
    // Without the attribute the brush keeps the mixer type it had.
    if (XmlReadAttribute(node, "type", mixerName)) myMixerType = MixerNameToType(mixerName);

    myCurrentImage = nullptr;
    myImages.clear();
    int maxW = 0;
    int maxH = 0;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != "BrushImage") continue;
        std::string file;
        XmlReadAttribute(child, "image_file", file);
        CBrushImage* image = new CBrushImage;
        // A mask that fails to load comes back null. The image is still added, with size 0, so it
        // takes its turn in the random choice and draws nothing.
        image->SetAlphaMap(LoadAlphaMap(file));
        myImages.push_back(CBrushImagePtr(image));
        maxW = std::max(maxW, image->GetWidth());
        maxH = std::max(maxH, image->GetHeight());
    }
    // The largest width and height may come from different images. The diagonal is used because
    // corners stay within it at any angle: 30 and 40 give 50.
    const float diagonal = std::sqrt(static_cast<float>(maxW) * maxW + static_cast<float>(maxH) * maxH);
    myExtent = CVector2<float>(diagonal, diagonal);
    // Must follow the loop, because each new image starts with the quillo mixer.
    SetMixerType(myMixerType);

    XmlReadChild(context, myScatter, "ScatterVector");
    XmlReadChild(context, myAngleJitter, "AngleJitter");
    XmlReadChild(context, myStep, "Repeat");
    XmlReadChild(context, mySpacing, "Spacing");
    XmlReadChild(context, myRotateByDirection, "RotateBasedOnVelocity");

    // Added only now because the scatter has just been read; the assignment above starts the
    // extent afresh on each read.
    myExtent += myScatter;
    ResetStroke();
}

// Call this between strokes, not between segments of one. With nothing carried over, the first
// stamp comes a full step after the starting point, and angle 0 tells TurnToward that no direction
// has been taken yet.
void CBrush::ResetStroke()
{
    myDashCounter = 0.0f;
    myCarried = 0.0f;
    myCurrentAngle = 0.0f;
    myCurrentImage = myImages.empty() ? CBrushImagePtr() : myImages.front();
}

// A colour with alpha 0 counts as opaque, so a brush cannot be made invisible this way.
void CBrush::SetColor(const CColor<unsigned char>& color)
{
    myColor = CColor<unsigned char>(color.r, color.g, color.b, color.a == 0 ? 255 : color.a);
}

CVector2<int> CBrush::GetExtent() const
{
    return CVector2<int>(static_cast<int>(myExtent.x + 0.5f), static_cast<int>(myExtent.y + 0.5f));
}

CVector2<int> CBrush::GetHalfExtent() const
{
    return CVector2<int>(static_cast<int>(myExtent.x * 0.5f + 0.5f), static_cast<int>(myExtent.y * 0.5f + 0.5f));
}

int CBrush::GetRadius() const
{
    const CVector2<int> half = GetHalfExtent();
    return std::max(half.x, half.y);
}

// The mask passes to the new image, which deletes it. The first image added becomes the current
// one, so the brush can draw without a ResetStroke.
void CBrush::AddImage(CAlphaMap* mask)
{
    CBrushImage* image = new CBrushImage;
    image->SetAlphaMap(mask);
    image->SetMixer(GetColorMixer(myMixerType));
    myImages.push_back(CBrushImagePtr(image));
    if (!myCurrentImage.Get()) myCurrentImage = myImages.back();
}

void CBrush::SetMixerType(int type)
{
    myMixerType = type;
    IColorMixer* mixer = GetColorMixer(type);
    for (const CBrushImagePtr& image : myImages)
        if (image.Get()) image->SetMixer(mixer);
}

// Walk shortens its segment by this length on each turn, so a step of zero would never finish.
float CBrush::GetStep() const
{
    // Also catches NaN.
    return myStep >= MIN_STEP ? myStep : MIN_STEP;
}

void CBrush::PickNextImage()
{
    if (myImages.empty()) return;
    myCurrentImage = myImages[static_cast<std::size_t>(Random(0, static_cast<int>(myImages.size()) - 1))];
}

// Dashes and gaps are both about mySpacing long, because stamps are laid only while the counter is
// above 0. With spacing 10 and step 4 it goes 4, 8, 12 with stamps, folds to -8, then passes -4
// and 0 silently and stamps again at 4.
void CBrush::FoldDash()
{
    if (mySpacing == 0.0f) return;
    if (myDashCounter > mySpacing) {
        myDashCounter -= 2.0f * mySpacing;
        // Reached when one advance exceeds the whole dash and gap: with spacing 10, a counter of
        // 50 folds to 30 and is held at 20, so it cannot grow from step to step.
        if (myDashCounter > 0.0f) myDashCounter = 2.0f * mySpacing;
    }
}

// Needs a current image, which Walk checks before calling. The first direction of a stroke is
// taken at once; later ones are approached by at most myMaxTurn a call, so the mask swings round
// corners.
void CBrush::TurnToward(const CVector2<float>& direction)
{
    const float a = static_cast<float>(std::atan2(direction.y, direction.x));
    CBrushImage* image = myCurrentImage.Get();
    if (myCurrentAngle == 0.0f) {
        myCurrentAngle = a;
        image->RotateTo(a);
        return;
    }
    // Turning builds a whole new mask, so a difference this small is not worth one.
    if (FloatEqual(myCurrentAngle, a, 0.005f)) return;
    float d = a - myCurrentAngle;
    // Takes the shorter way round. From 3.0 to -3.0 the difference of -6 becomes about 0.283,
    // which the next line limits to 0.2 by default, giving 3.2.
    if (std::fabs(d) > PI_AS_TURNED) d = d - 2.0f * Sign(d) * PI_AS_TURNED;
    if (std::fabs(d) > myMaxTurn) d = Sign(d) * myMaxTurn;
    myCurrentAngle += d;
    image->RotateTo(myCurrentAngle);
}

void CBrush::Stamp(const CVector2<int>& point, CBrush* brush, CSprite* target)
{
    if (!target || !brush || !brush->myCurrentImage.Get()) return;
    CBrushImage* image = brush->myCurrentImage.Get();
    image->SetColor(brush->myColor);
    image->SetPosition(point.x, point.y);
    image->Blit(target);
    target->SetDirty();
    // This turns the image just used, after its stamp, so the new angle shows when that image is
    // picked again; with a single image that is the next stamp.
    if (brush->myAngleJitter != 0.0f) image->RotateTo(Randomf(0.0f, brush->myAngleJitter * 360.0f));
    brush->PickNextImage();
}

// With out set nothing is drawn, and the position is recorded unrounded, scatter included.
void CBrush::StampAt(float x, float y, CSprite* target, std::vector<CVector2<float> >* out)
{
    if (out)
        out->push_back(CVector2<float>(x, y));
    else
        Stamp(CVector2<int>(static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f)), this, target);
}

// Stamps lie a step apart along the whole stroke, not along each segment. With step 10 and 4
// carried over, a segment of 25 gets stamps at 6 and 16 and carries 9 on, so the next segment's
// first stamp comes after 1.
void CBrush::Walk(const CVector2<int>& from, const CVector2<int>& to, CBrush* brush, CSprite* target,
                  std::vector<CVector2<float> >* out)
{
    if (!brush || !brush->myCurrentImage.Get()) return;
    const float step = brush->GetStep();
    const CVector2<float> start(static_cast<float>(from.x), static_cast<float>(from.y));
    const CVector2<float> dir(static_cast<float>(to.x) - start.x, static_cast<float>(to.y) - start.y);
    float L = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // A segment without length has no direction to normalize; it lays no stamp and leaves the
    // stroke state alone.
    if (L == 0.0f) return;

    const float first = step - brush->myCarried;
    // Too short to reach the next stamp: only the distance is noted, for the spacing and for the
    // dashes, so many tiny segments still add up to a stamp.
    if (first > L) {
        brush->myCarried += L;
        brush->myDashCounter += L;
        return;
    }
    const CVector2<float> u = dir.Normalize();
    CVector2<float> p = start + u * first;
    // The scatter moves only the stamp; p stays on the line, so offsets do not build up. Drawing y
    // before x matters for a repeatable random sequence.
    float sy = p.y + Randomf(-brush->myScatter.y, brush->myScatter.y);
    float sx = p.x + Randomf(-brush->myScatter.x, brush->myScatter.x);
    brush->myDashCounter += first;
    if (brush->myDashCounter > 0.0f) brush->StampAt(sx, sy, target, out);
    brush->FoldDash();
    L -= first;
    brush->myCarried = 0.0f;
    brush->PickNextImage();

    const CVector2<float> stride = u * step;
    while (L > 0.0f) {
        if (step > L) {
            brush->myCarried += L;
            brush->myDashCounter += L;
            return;
        }
        p += stride;
        sy = p.y + Randomf(-brush->myScatter.y, brush->myScatter.y);
        sx = p.x + Randomf(-brush->myScatter.x, brush->myScatter.x);
        brush->myDashCounter += step;
        // Skipped when positions are only collected, as no mask is needed then. The segment's
        // first stamp lies before this loop and keeps the angle its image already had.
        if (!out && brush->myRotateByDirection && brush->myCurrentImage.Get()) brush->TurnToward(u);
        if (brush->myDashCounter > 0.0f) brush->StampAt(sx, sy, target, out);
        brush->FoldDash();
        const float left = L - step;
        // A segment so long that a step no longer shows in its length.
        if (left == L) return;
        L = left;
    }
}

void CBrush::DrawLine(const CVector2<int>& from, const CVector2<int>& to, CBrush* brush, CSprite* target)
{
    Walk(from, to, brush, target, nullptr);
}

// Collecting moves the carried distance, the dash counter and the current image on just as drawing
// does, so a later DrawLine continues from there unless ResetStroke is called.
void CBrush::GetStampPositions(const CVector2<int>& from, const CVector2<int>& to, CBrush* brush,
                               std::vector<CVector2<float> >& out)
{
    Walk(from, to, brush, nullptr, &out);
}

// The caller owns the brush, which is never null. If no images were read, it has no current image
// and drawing with it does nothing.
CBrush* CreateBrushFromFile(const std::string& fileName)
{
    CBrush* brush = new CBrush;
    XmlFileToValue(*brush, fileName, "Brush");
    return brush;
}

} // namespace kest
