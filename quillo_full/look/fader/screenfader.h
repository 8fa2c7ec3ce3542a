// Screen fades: the screen goes to black and back around screen changes
// (menus, levels, the level map, the editor). The black is a full-screen
// overlay sprite over everything but the cursor, made from the fader frames
// "data/gfx/title_fader_00.png" (dark half) and "_01.png" (light half), its
// alpha following the brightness; while the screen is dark the mouse cursor
// is hidden. A completed fade to black keeps the overlay until a fade from
// black ends, or until the fader ends 250 ms after its last fade.
//
// At most one fader exists; it is a fake thread of the main loop, owned by
// the fake-thread run. Main thread only.
#ifndef QUILLO_FADER_SCREENFADER_H
#define QUILLO_FADER_SCREENFADER_H

namespace kest {
class CSprite;
}

namespace quillo {

// A fade started while another runs replaces it from its own beginning.
void FadeToBlack(int ms);
void FadeFromBlack(int ms);

// The eight fader frames and the six brush images of the game brush; the
// unload leaves the brush images loaded.
void PreloadFadeImages();
void UnloadFadeImages();

// The current fader's state: whether there is one, its brightness (1 the
// plain scene, 0 black; 1 when idle or none) and its overlay (null when
// none is shown).
bool IsFaderRunning();
float GetFadeBrightness();
kest::CSprite* GetFadeOverlay();

} // namespace quillo

#endif
