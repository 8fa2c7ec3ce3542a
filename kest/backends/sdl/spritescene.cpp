/*
 * Drives the animation updater and the root screen layer as one scene, and turns changed textures
 * into redraws. RedrawShowing walks the sprite tree through MarkShowing, which dirties matching
 * visible sprites and ticks off the textures it finds; a texture left unticked makes the root
 * redraw everything. Both work on one vector of flags, parallel to the texture list.
 */
#include "kest/backends/sdl/spritescene.h"

#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/sprites/spritelayer.h"

#include <algorithm>
#include <functional>

namespace kest {

namespace {

// Marks in shown the textures the children's images show, dirtying the
// visible children among them; descends into sprite layers.
void MarkShowing(const CSpriteLayer::ChildList& children, bool visible, const std::vector<const void*>& textures,
                 TextureOfSurface textureOf, std::vector<char>& shown)
{
    for (CSprite* child : children) {
        if (const IPixel* image = child->GetImage()) {
            const void* texture = textureOf(image);
            // The binary search needs textures in ascending std::less order and without repeats: a
            // second copy would never be marked and would force a full redraw.
            const auto at = std::lower_bound(textures.begin(), textures.end(), texture, std::less<const void*>());
            if (texture && at != textures.end() && *at == texture) {
                shown[static_cast<std::size_t>(at - textures.begin())] = 1;
                if (visible) child->SetDirty();
            }
        }
        const CSpriteLayer* layer = dynamic_cast<const CSpriteLayer*>(child);
        if (!layer) continue;
        MarkShowing(layer->GetChildren(), visible, textures, textureOf, shown);
        // Hidden children, and everything below them, are marked but not dirtied.
        MarkShowing(layer->GetHiddenChildren(), false, textures, textureOf, shown);
    }
}

} // namespace

void CSpriteScene::UseImmediateMode()
{
    CScreenLayer::GetSingletonPtr()->SetImplementation(new CScreenLayerImmediateMode);
}

void CSpriteScene::Update(unsigned animationTime)
{
    CAnimationUpdator::GetSingletonPtr()->Update(animationTime);
    CScreenLayer::GetSingletonPtr()->Update();
}

void CSpriteScene::Release() { CStaticSingleton<CScreenLayer>::Delete(); }

void CSpriteScene::RequestFullRedraw()
{
    // A redraw request makes no root layer of its own.
    if (CScreenLayer* root = CScreenLayer::GetIfExists()) root->RequestFullRedraw();
}

void CSpriteScene::RedrawShowing(const std::vector<const void*>& textures, TextureOfSurface textureOf)
{
    CScreenLayer* root = CScreenLayer::GetIfExists();
    if (!root || textures.empty()) return;
    std::vector<char> shown(textures.size(), 0);
    MarkShowing(root->GetChildren(), true, textures, textureOf, shown);
    MarkShowing(root->GetHiddenChildren(), false, textures, textureOf, shown);
    // With textures A and B and sprites showing only A, shown ends as 1, 0 and the full redraw is
    // requested.
    if (std::find(shown.begin(), shown.end(), 0) != shown.end()) root->RequestFullRedraw();
}

} // namespace kest
