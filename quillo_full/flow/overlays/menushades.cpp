/*
 * Loads the menu shades and flattens a stack of them into one sprite with the same look. The
 * constructor has Take check that the shades can be merged, copy their texels and place the new
 * sprite; only then are the shades hidden. After that, Update reads the alphas from the hidden
 * shades and, when they differ from myAlphas, Compose blends the copied texels into the sprite's
 * pixels. If Take fails at any point the stack stays empty, GetSprite is null and the shades are
 * left as they were.
 */
#include "quillo_full/flow/overlays/menushades.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/random/random.h"

#include <algorithm>
#include <cmath>

namespace quillo {

const char* const MENU_FADER_FILES[4] = {"data/gfx/title_fader_02.png", "data/gfx/title_fader_03.png",
                                         "data/gfx/title_fader_04.png", "data/gfx/title_fader_05.png"};
const char* const MENU_OVERLAY_FILE = "data/gfx/title_fader_00.png";

kest::CSpritePtr LoadMenuShade(const char* file, int layer)
{
    kest::CSpritePtr sprite = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file);
    if (sprite.IsNull()) return sprite;
    sprite->SetSize(1024, 768);
    sprite->SetLayer(layer);
    sprite->SetAlpha(0);
    sprite->SetUseCamera(false);
    return sprite;
}

void DrawMenuFaderTargets(std::vector<int>& targets)
{
    for (int& target : targets) target = kest::Random(0, MENU_MAX_FADER_TARGET);
}

// ---------------------------------------------------------------------------
// CMenuShadeStack

namespace {

// Shares of the colour kept on the stack when composing opaque shades.
const std::size_t MAX_OPAQUE_SHADES = 8;

bool SamePlacement(const kest::CSprite& a, const kest::CSprite& b)
{
    return a.GetRect() == b.GetRect() && a.GetScale().x == b.GetScale().x && a.GetScale().y == b.GetScale().y &&
           a.GetUseCamera() == b.GetUseCamera();
}

} // namespace

CMenuShadeStack::CMenuShadeStack(const std::vector<kest::CSpritePtr>& shades)
    : myWidth(0), myHeight(0), myOpaque(true)
{
    if (!Take(shades))
    {
        // Take may have filled part of the list before it failed. With the list empty the
        // destructor has no shade to show again, and Update returns at the missing sprite.
        myShades.clear();
        mySprite = nullptr;
        return;
    }
    for (SShade& shade : myShades) shade.sprite->SetVisible(false);
    // An alpha of -1 matches no real one, so the first Update composes even when every shade is at
    // 0, which then hides the sprite.
    myAlphas.assign(myShades.size(), -1);
    Update();
}

CMenuShadeStack::~CMenuShadeStack()
{
    mySprite = nullptr;
    for (SShade& shade : myShades) shade.sprite->SetVisible(true);
}

bool CMenuShadeStack::Take(const std::vector<kest::CSpritePtr>& shades)
{
    kest::CScreenLayer* screen = kest::CScreenLayer::GetIfExists();
    if (shades.empty() || !screen) return false;
    const kest::CSprite* first = shades.front().Get();
    int front = 0;
    for (const kest::CSpritePtr& shade : shades)
    {
        // The merged sprite takes over only place, size, camera use and layer, so it could not
        // stand in for a shade with a clip or a rotation, or for one placed unlike the first.
        if (shade.IsNull() || shade->GetParent() != screen || shade->HasClipRect() || shade->GetRotation() != 0.0f ||
            !SamePlacement(*shade, *first))
            return false;
        // A lower layer number lies further in front, so the smallest one is kept: of layers 26
        // and 27 it is 26.
        front = shade.Get() == first ? shade->GetLayer() : std::min(front, shade->GetLayer());
    }
    // The order the screen draws them in: its list from the back.
    const kest::CScreenLayer::ChildList& children = screen->GetChildren();
    for (kest::CScreenLayer::ChildList::const_reverse_iterator i = children.rbegin(); i != children.rend(); ++i)
    {
        for (const kest::CSpritePtr& shade : shades)
            if (shade.Get() == *i) myShades.push_back(SShade{shade, {}});
    }
    if (myShades.size() != shades.size()) return false;

    for (SShade& shade : myShades)
    {
        kest::IPixel* image = shade.sprite->GetImage();
        const kest::CPixelBuffer* pixels = image ? image->GetPixelBuffer(false) : nullptr;
        if (!pixels || !pixels->IsValid()) return false;
        // The image from the texture's corner is stretched (a texture may
        // be larger than its image).
        const kest::CRect<int> rect = image->GetRect();
        if (&shade == &myShades.front())
        {
            myWidth = rect.w;
            myHeight = rect.h;
        }
        if (rect.x != 0 || rect.y != 0 || rect.w != myWidth || rect.h != myHeight || myWidth <= 0 ||
            myHeight <= 0 || pixels->width < myWidth || pixels->height < myHeight)
            return false;
        shade.pixels.resize(static_cast<std::size_t>(myWidth) * static_cast<std::size_t>(myHeight));
        for (int y = 0; y < myHeight; ++y)
        {
            // Rows lie pitch texels apart, which may be more than the image's width, and the image
            // may start at an offset, so each row is copied on its own into a packed array.
            const std::uint32_t* row = pixels->GetPixels() +
                                       (static_cast<std::ptrdiff_t>(y) + pixels->yOffset) * pixels->pitch +
                                       pixels->xOffset;
            std::copy(row, row + myWidth, shade.pixels.begin() + static_cast<std::ptrdiff_t>(y) * myWidth);
        }
        // One texel with an alpha below 255 in any shade rules out ComposeOpaque for the whole
        // stack.
        myOpaque = myOpaque && std::all_of(shade.pixels.begin(), shade.pixels.end(),
                                           [](std::uint32_t texel) { return texel >> 24 == 0xffu; });
    }

    mySprite = new kest::CSprite(kest::Gfx::NewBuffer(myWidth, myHeight));
    kest::IPixel* image = mySprite->GetImage();
    // Each composing marks the sprite dirty: the screen need not redraw
    // whole frames for the upload, and may keep what lies behind.
    if (image) image->SetAttribute(kest::PIXEL_ATTRIBUTE_CHANGES_TOLD, kest::CAnyContainer(true));
    const kest::CPixelBuffer* pixels = image && !image->IsEmpty() ? image->GetPixelBuffer(false) : nullptr;
    if (!pixels || !pixels->IsValid() || pixels->width < myWidth || pixels->height < myHeight) return false;
    const CVector2<float> scale = first->GetScale();
    // The same scale on the same image size covers the same rectangle: 256 texels at scale 4 give
    // 1024 pixels.
    mySprite->SetSize(static_cast<int>(std::lround(static_cast<float>(myWidth) * scale.x)),
                      static_cast<int>(std::lround(static_cast<float>(myHeight) * scale.y)));
    mySprite->MoveTo(first->GetX(), first->GetY());
    mySprite->SetUseCamera(first->GetUseCamera());
    mySprite->SetName("menu shades");
    // Where the shades lie among the others of the front shade's layer: at
    // its front (joined there), or behind the others (joined one layer
    // further back, then moved: the order within a layer stays).
    for (int behind = 0; behind < 2; ++behind)
    {
        mySprite->SetParent(nullptr);
        mySprite->SetLayer(front + behind);
        mySprite->SetParent(screen);
        mySprite->SetLayer(front);
        if (LiesWithShades(screen->GetChildren())) return true;
    }
    return false;
}

bool CMenuShadeStack::LiesWithShades(const kest::CScreenLayer::ChildList& children) const
{
    // Counts down the shades and the merged sprite: with five shades it starts at 6. Once one of
    // them has been met, a foreign sprite before the count reaches 0 lies between them and fails
    // the check, as does a list that ends too early.
    std::size_t left = myShades.size() + 1;
    bool inside = false;
    for (const kest::CSprite* child : children)
    {
        const bool ours = child == mySprite.Get() ||
                          std::any_of(myShades.begin(), myShades.end(),
                                      [child](const SShade& shade) { return shade.sprite.Get() == child; });
        if (ours)
        {
            inside = true;
            if (--left == 0) return true;
        }
        else if (inside)
            return false;
    }
    return false;
}

void CMenuShadeStack::Update(int leastChange)
{
    if (mySprite.IsNull()) return;
    std::vector<int> alphas(myShades.size());
    for (std::size_t i = 0; i < myShades.size(); ++i) alphas[i] = myShades[i].sprite->GetAlpha();
    if (alphas != myAlphas) Compose(alphas, leastChange);
}

void CMenuShadeStack::Compose(const std::vector<int>& alphas, int leastChange)
{
    const bool hidden = mySprite->GetParent() == nullptr;
    if (std::all_of(alphas.begin(), alphas.end(), [](int alpha) { return alpha == 0; }))
    {
        // Nothing to blend at all.
        myAlphas = alphas;
        // This comes before leastChange is looked at, so a fade to nothing ends hidden even when
        // its last step is small.
        if (!hidden) mySprite->SetVisible(false);
        return;
    }
    kest::CPixelBuffer* out = mySprite->GetImage()->GetPixelBuffer(true);
    // Returning before myAlphas is set makes the next Update try again.
    if (!out || !out->IsValid()) return;
    // A shown look is weighed against the next one; a hidden sprite shows
    // nothing yet, so any look is a change.
    kest::CPixelBuffer* target = out;
    if (leastChange > 0 && !hidden)
    {
        if (!myNext) myNext.reset(new kest::CPixelBuffer(myWidth, myHeight));
        if (myNext->IsValid()) target = myNext.get();
    }
    if (myOpaque && myShades.size() <= MAX_OPAQUE_SHADES)
        ComposeOpaque(alphas, *target);
    else
        ComposeEach(alphas, *target);
    if (target != out)
    {
        // The alphas are not recorded here, so the next call weighs its look against the one still
        // shown and small steps add up: with leastChange 3, looks that differ by 1 and then 2
        // levels are held back, and the one that reaches 3 is shown.
        if (LargestChange(*out, *target) < leastChange) return;
        int x = 0, y = 0, w = 0, h = 0;
        out->CopyFrom(*target, 0, 0, 0, 0, myWidth, myHeight, x, y, w, h);
    }
    myAlphas = alphas;
    if (hidden)
        mySprite->SetVisible(true);
    else
        mySprite->SetDirty();
}

int CMenuShadeStack::LargestChange(const kest::CPixelBuffer& shown, const kest::CPixelBuffer& next) const
{
    // A texel of colour c and alpha a shows b (1 - a) + c a over a screen
    // colour b: between two looks a colour moves by b (a1 - a2) + c2 a2 -
    // c1 a1, most at b 0 or b 255.
    int most = 0;
    for (int y = 0; y < myHeight; ++y)
    {
        for (int x = 0; x < myWidth; ++x)
        {
            const std::uint32_t from = shown.At(x, y);
            const std::uint32_t to = next.At(x, y);
            if (from == to) continue;
            const int a1 = static_cast<int>(from >> 24), a2 = static_cast<int>(to >> 24);
            for (int c = 0; c < 3; ++c)
            {
                const int p1 = static_cast<int>((from >> (8 * c)) & 0xffu) * a1;
                const int p2 = static_cast<int>((to >> (8 * c)) & 0xffu) * a2;
                // The products of colour and alpha stay whole numbers until the division, where
                // 127 makes it round. A black texel going from alpha 100 to 103 changes nothing
                // over black, but over white it moves 255 * 3 = 765, and (765 + 127) / 255 gives
                // 3.
                const int dark = std::abs(p2 - p1);
                const int bright = std::abs(255 * (a1 - a2) + p2 - p1);
                most = std::max(most, (std::max(dark, bright) + 127) / 255);
            }
        }
    }
    return most;
}

void CMenuShadeStack::ComposeOpaque(const std::vector<int>& alphas, kest::CPixelBuffer& out) const
{
    // Every shade covers its alpha everywhere: each one's share of the
    // colour, what shows through and so the stored alpha are the same for
    // every pixel. The shares, against the stored alpha, in 16.16.
    const std::size_t count = myShades.size();
    std::uint32_t shares[MAX_OPAQUE_SHADES] = {};
    float parts[MAX_OPAQUE_SHADES] = {};
    float through = 1.0f;
    // From the front to the back: each shade gets its alpha's share of what the shades in front
    // let through. With two at alpha 128, a is about 0.502, so the front one takes 0.502 and the
    // one behind 0.250; 0.248 shows through and the stored alpha is 192.
    for (std::size_t i = count; i-- > 0;)
    {
        const float a = static_cast<float>(alphas[i]) / 255.0f;
        parts[i] = a * through;
        through *= 1.0f - a;
    }
    const long alpha = std::lround((1.0f - through) * 255.0f);
    if (alpha <= 0)
    {
        for (int y = 0; y < myHeight; ++y)
            for (int x = 0; x < myWidth; ++x) out.At(x, y) = 0;
        return;
    }
    // The parts add up to the alpha before rounding. Dividing by the rounded one makes colour
    // times stored alpha come out as blended.
    const float scale = 255.0f / static_cast<float>(alpha) * 65536.0f;
    for (std::size_t i = 0; i < count; ++i) shares[i] = static_cast<std::uint32_t>(parts[i] * scale + 0.5f);
    const std::uint32_t top = static_cast<std::uint32_t>(alpha) << 24;
    for (int y = 0; y < myHeight; ++y)
    {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(myWidth);
        for (int x = 0; x < myWidth; ++x)
        {
            // 32768 is one half in 16.16, so the shift by 16 rounds. The shares add up to about
            // 65536, and with channels up to 255 the sums stay well inside 32 bits.
            std::uint32_t sums[3] = {32768u, 32768u, 32768u};
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::uint32_t texel = myShades[i].pixels[row + static_cast<std::size_t>(x)];
                for (int c = 0; c < 3; ++c) sums[c] += shares[i] * ((texel >> (8 * c)) & 0xffu);
            }
            std::uint32_t result = top;
            // An alpha that was rounded down can push a sum past 255; without the limit it would
            // spill into the next channel.
            for (int c = 0; c < 3; ++c) result |= std::min(255u, sums[c] >> 16) << (8 * c);
            out.At(x, y) = result;
        }
    }
}

void CMenuShadeStack::ComposeEach(const std::vector<int>& alphas, kest::CPixelBuffer& out) const
{
    for (int y = 0; y < myHeight; ++y)
    {
        for (int x = 0; x < myWidth; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(myWidth) +
                                   static_cast<std::size_t>(x);
            // Colour times coverage, and what still shows through.
            float channels[3] = {0.0f, 0.0f, 0.0f};
            float through = 1.0f;
            for (std::size_t i = 0; i < myShades.size(); ++i)
            {
                if (alphas[i] == 0) continue;
                const std::uint32_t texel = myShades[i].pixels[at];
                // Both alphas run from 0 to 255, so the product is divided by 255 twice to give a
                // share from 0 to 1: 128 on a texel of alpha 128 gives about 0.252.
                const float a = static_cast<float>(alphas[i]) * static_cast<float>(texel >> 24) / (255.0f * 255.0f);
                for (int c = 0; c < 3; ++c)
                    channels[c] = channels[c] * (1.0f - a) + static_cast<float>((texel >> (8 * c)) & 0xffu) * a;
                through *= 1.0f - a;
            }
            const long alpha = std::lround((1.0f - through) * 255.0f);
            std::uint32_t result = 0;
            // A shade at alpha 1 with a texel of alpha 100 rounds to 0: the result stays 0 and the
            // division by alpha is skipped.
            if (alpha > 0)
            {
                // Against the alpha as stored, so that colour times alpha
                // comes out as composed.
                result = static_cast<std::uint32_t>(alpha) << 24;
                const float scale = 255.0f / static_cast<float>(alpha);
                for (int c = 0; c < 3; ++c)
                {
                    // The limit is needed: for a single white texel with a share of 0.252, the
                    // alpha of 64.25 is stored as 64 and the colour comes out as 256.
                    const long value = std::min(255L, std::lround(channels[c] * scale));
                    result |= static_cast<std::uint32_t>(value) << (8 * c);
                }
            }
            out.At(x, y) = result;
        }
    }
}

} // namespace quillo
