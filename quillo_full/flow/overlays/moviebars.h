// The two movie bars that level scripts slide in ("Game::MovieBarsOpen")
// and out ("Game::MovieBarsClose"): black strips over the top and bottom
// edges of the screen, sliding over 2000 ms, fast at first.
//
// A bar that is let go (closed, replaced, or dropped by a level load) is
// kept until its slide has ended (KillSpriteAfter), so no animator is left
// with a deleted sprite. Main thread only.
#ifndef QUILLO_FLOW_OVERLAYS_MOVIEBARS_H
#define QUILLO_FLOW_OVERLAYS_MOVIEBARS_H

#include "kest/gfx/sprites/sprite.h"

namespace quillo {

class CMovieBars
{
public:
    static const char* const SPRITE_FILE;  // "data/gfx/movie_bar.xml"
    static const unsigned SLIDE_MS = 2000;
    static const int KEEP_MS = 2500;

    ~CMovieBars();

    // Replaces bars still held.
    void Open();
    void Close();
    // A level (re)load: the bars vanish at once.
    void Drop();

    const kest::CSpritePtr& GetTop() const { return myTop; }
    const kest::CSpritePtr& GetBottom() const { return myBottom; }

private:
    static void LetGo(kest::CSpritePtr& bar, bool hide);

    kest::CSpritePtr myTop;
    kest::CSpritePtr myBottom;
};

} // namespace quillo

#endif
