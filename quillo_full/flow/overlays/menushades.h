// The shades behind the pause menus of the game and the editor: four
// full-screen faders that drift between random alphas and an overlay that
// darkens the screen. Main thread only.
#ifndef QUILLO_FLOW_OVERLAYS_MENUSHADES_H
#define QUILLO_FLOW_OVERLAYS_MENUSHADES_H

#include "kest/gfx/sprites/sprite.h"

#include <vector>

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

// A 1024 x 768 shade at alpha 0 on layer, drawn without the camera; null
// when the file does not load.
kest::CSpritePtr LoadMenuShade(const char* file, int layer);
// Each target becomes a random alpha from 0 to MENU_MAX_FADER_TARGET.
void DrawMenuFaderTargets(std::vector<int>& targets);

} // namespace quillo

#endif
