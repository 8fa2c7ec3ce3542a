// The shades behind the pause menus of the game and the editor: four
// full-screen faders that drift between random alphas and an overlay that
// darkens the screen. Main thread only.
#ifndef QUILLO_FLOW_OVERLAYS_MENUSHADES_H
#define QUILLO_FLOW_OVERLAYS_MENUSHADES_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/gfx/sprites/spritelayer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kest {
class CPixelBuffer;
}

namespace quillo {

extern const char* const MENU_FADER_FILES[4];
extern const char* const MENU_OVERLAY_FILE;  // "data/gfx/title_fader_00.png"
const int MENU_FADER_LAYER = 26;
const int MENU_OVERLAY_LAYER = 27;
const int MENU_FIRST_FADER_TARGET = 64;
const int MENU_MAX_FADER_TARGET = 96;
// A fader reaches its target in this many steps.
const int MENU_FADER_STEPS = 64;
const int MENU_OVERLAY_MAX = 175;
// The shades drift slowly: the menu shows a new look of them only once it
// differs from the one shown by this many levels of a colour somewhere
// (over the brightest screen), as every new look costs a whole frame.
const int MENU_SHADE_LEAST_CHANGE = 3;

// A 1024 x 768 shade at alpha 0 on layer, drawn without the camera; null
// when the file does not load.
kest::CSpritePtr LoadMenuShade(const char* file, int layer);
// Each target becomes a random alpha from 0 to MENU_MAX_FADER_TARGET.
void DrawMenuFaderTargets(std::vector<int>& targets);

// The shades drawn as one sprite. Every shade is a small image stretched
// over the same screen rectangle, and every blend over the whole screen
// costs a frame dearly, so the stack is composed at the images' own size
// (alpha over alpha, in the order the screen draws them) whenever an alpha
// changed, and the one sprite replaces them on the shades' front layer.
// The shades stay the menu's state (their alphas move as before) but are
// hidden. Where the renderer gives no pixels, or the shades differ in size,
// place or kind, nothing is composed and the shades show themselves.
// Their order among the screen's sprites is checked once, when the stack
// is made: the shades' layers must hold nothing else while it lives (the
// editor menu's shades share its buttons' layer, so it does without).
// The shades must outlive the stack; main thread only.
class CMenuShadeStack
{
public:
    explicit CMenuShadeStack(const std::vector<kest::CSpritePtr>& shades);
    ~CMenuShadeStack();

    // After the shades' alphas moved; nothing when they are as last time.
    // With leastChange, the new look is shown only when it differs from the
    // one shown by at least that many levels of a colour somewhere, over
    // any screen behind; the alphas left unshown count at the next call.
    void Update(int leastChange = 0);

    // Null when the shades show themselves.
    const kest::CSpritePtr& GetSprite() const { return mySprite; }

private:
    CMenuShadeStack(const CMenuShadeStack&) = delete;
    CMenuShadeStack& operator=(const CMenuShadeStack&) = delete;

    struct SShade
    {
        kest::CSpritePtr sprite;
        std::vector<std::uint32_t> pixels;  // the renderer's 32-bit texels, alpha on top
    };
    bool Take(const std::vector<kest::CSpritePtr>& shades);
    // Nothing else lies between the shades and the sprite in the list.
    bool LiesWithShades(const kest::CScreenLayer::ChildList& children) const;
    void Compose(const std::vector<int>& alphas, int leastChange);
    // The most a colour of the screen moves from the look in shown to the
    // one in next, over any screen behind.
    int LargestChange(const kest::CPixelBuffer& shown, const kest::CPixelBuffer& next) const;
    // Into out: shades without a see-through texel, and any shades.
    void ComposeOpaque(const std::vector<int>& alphas, kest::CPixelBuffer& out) const;
    void ComposeEach(const std::vector<int>& alphas, kest::CPixelBuffer& out) const;

    std::vector<SShade> myShades;  // in drawing order, the back first
    std::vector<int> myAlphas;     // as last composed
    std::unique_ptr<kest::CPixelBuffer> myNext;  // a look weighed before it is shown
    kest::CSpritePtr mySprite;
    int myWidth;
    int myHeight;
    bool myOpaque;  // no shade has a see-through texel
};

} // namespace quillo

#endif
