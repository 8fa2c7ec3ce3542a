#include "kest/backends/sdl/spritescene.h"

#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/sprites/spritelayer.h"

namespace kest {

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

} // namespace kest
