// The star counter in the top left corner of the level map ("x " and the
// star count, beside a small star) with its fades, and the big-star
// animations of a collected star. All times come from the display's own
// timer on the application timer; its animations step at most once per
// 17 ms, by a fixed 16 ms. The level map (or its view) owns the display and
// calls Update every frame. Main thread only.
#ifndef QUILLO_MAP_STARS_STARDISPLAY_H
#define QUILLO_MAP_STARS_STARDISPLAY_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/base/animation/numericfilter.h"
#include "quillo_full/base/animation/simpleanimation.h"

namespace quillo {

extern const char* const STAR_DISPLAY_TEXT_FILE;   // "data/gfx/ui/small_display_text.xml"
extern const char* const STAR_DISPLAY_STAR_FILE;   // "data/gfx/ui/small_display_star.xml"
extern const char* const BIG_STAR_FILE;            // "data/gfx/big_star.xml"

class CStarDisplay
{
public:
    enum EState { HIDDEN = 0, SHOWN = 1, SHOWN_BY_HOVER = 2 };

    static const unsigned HIDE_AFTER_MS = 5000;
    static const unsigned TEXT_DELAY_MS = 375;
    static const unsigned AWARD_MS = 1650;

    // Counts the stars; the sprites are made on the first show or count change.
    CStarDisplay();
    ~CStarDisplay();

    void Update();
    // Fades in (a fade-out on its way turns back) and hides itself 5000 ms later.
    void Show();
    // Fades out from wherever the fade stands.
    void Hide();
    // Shown with no automatic hide, on layer 1.
    void ShowPermanently();
    // The mouse came over the corner (x < 200, y < 80) or left it; only a
    // display the hover showed is hidden by leaving.
    void OnHoverEnter();
    void OnHoverLeave();

    // One more star; the text follows 375 ms later.
    void IncrementCount();
    // Counts again; with pulse, a big star swells over the small one.
    void Recount(bool pulse);
    // A new star collected at a screen point flies to the counter.
    void AwardStar(const CVector2<float>& point);
    // A star owned before rises from the point and fades.
    void AnimateOwnedStar(const CVector2<float>& point);

    bool IsAnimating() const;
    bool IsBlocking() const { return false; }
    int GetStarCount() const { return myStarCount; }
    int GetState() const { return myState; }
    unsigned GetHideTime() const { return myHideTime; }

    // Null until the first UpdateSprites; for the owner's layout and tests.
    const kest::CSpritePtr& GetTextSprite() const { return myTextSprite; }
    const kest::CSpritePtr& GetStarSprite() const { return myStarSprite; }
    const CSimpleUpdatableList& GetAnimations() const { return myAnimations; }

private:
    CStarDisplay(const CStarDisplay&) = delete;
    CStarDisplay& operator=(const CStarDisplay&) = delete;

    void RefreshCount();
    void UpdateSprites();
    void PulseStar(int delay, int duration);
    // Fades both sprites towards the alpha: a fresh fade where none runs,
    // else the running one turned back.
    void Fade(int from, int to);
    // The big star sprite centred (33, 56) near the point, 66 x 63.
    kest::CSpritePtr MakeBigStar(const CVector2<float>& point);
    unsigned Now() const { return myTimer.GetTime(); }

    kest::CTimer myTimer;
    unsigned myLastUpdate;
    unsigned myAnimationEnd;
    unsigned myTextRefreshTime;   // 0: none
    unsigned myHideTime;          // 0: none
    int myStarCount;
    int myState;
    CSimpleUpdatableList myAnimations;
    CFilterWaitTill myFadeFilter;
    CFilterWaitTill myPulseFilter;
    kest::CSpritePtr myTextSprite;
    kest::CSpritePtr myStarSprite;
};

} // namespace quillo

#endif
