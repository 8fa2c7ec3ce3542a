#include "quillo_full/flow/overlays/menushades.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/random/random.h"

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

} // namespace quillo
