/*
 * Slides two bars over the screen's edges and off again; each animator is given a plain pointer to
 * its bar, so a bar is released through a delayed kill instead of at once.
 */
#include "quillo_full/flow/overlays/moviebars.h"

#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spriterelease.h"

namespace quillo {

const char* const CMovieBars::SPRITE_FILE = "data/gfx/movie_bar.xml";

namespace {

// 1.57 is nearly half of pi: as t goes from 0 to 1 the sine climbs from 0 to about 1, flattening
// towards the end.
const char* const SLIDE_CURVE = "sin(t*1.57)";

kest::CSpritePtr LoadBar(int y)
{
    kest::CSpritePtr bar = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(CMovieBars::SPRITE_FILE);
    if (bar.IsNull()) return bar;
    // With x at -3, a width of 1030 reaches 1027, three pixels past each side of a 1024 wide
    // screen.
    bar->SetSize(1030, 81);
    bar->SetUseCamera(false);
    bar->MoveTo(-3, y);
    return bar;
}

void Slide(const kest::CSpritePtr& bar, int y)
{
    if (bar.IsNull()) return;
    // The animation updater owns the animator.
    new kest::CExternalAnimator(new kest::CSpriteMoveToUpdator(bar.Get(), CVector2<int>(-3, y)), CMovieBars::SLIDE_MS,
                                SLIDE_CURVE, false);
}

} // namespace

CMovieBars::~CMovieBars() { Drop(); }

void CMovieBars::LetGo(kest::CSpritePtr& bar, bool hide)
{
    if (bar.IsNull()) return;
    if (hide) bar->SetVisible(false);
    kest::KillSpriteAfter(bar, KEEP_MS);
    bar = nullptr;
}

void CMovieBars::Open()
{
    Drop();
    myTop = LoadBar(-81);
    myBottom = LoadBar(768);
    Slide(myTop, -3);
    Slide(myBottom, 693);
}

void CMovieBars::Close()
{
    Slide(myTop, -86);
    Slide(myBottom, 779);
    // Only after both slides have started, as LetGo clears the pointers that Slide needs.
    LetGo(myTop, false);
    LetGo(myBottom, false);
}

void CMovieBars::Drop()
{
    LetGo(myTop, true);
    LetGo(myBottom, true);
}

} // namespace quillo
