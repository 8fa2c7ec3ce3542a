/*
 * Runs the map's star counter and the big-star animations against one timer. Show and Hide change
 * the state and start or turn a fade, and the count methods set a time before which the text must
 * not change. Update then steps the animation list and acts on the text and hide times once they
 * have passed. Awarding a star only plays its animation; the count changes through IncrementCount
 * or Recount. The animations are handed the addresses of the two filter members, which are
 * destroyed before the list, so the destructor has to empty the list first.
 */
#include "quillo_full/map/stars/stardisplay.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/play/sfx/gamesounds.h"

#include <string>

namespace quillo {

const char* const STAR_DISPLAY_TEXT_FILE = "data/gfx/ui/small_display_text.xml";
const char* const STAR_DISPLAY_STAR_FILE = "data/gfx/ui/small_display_star.xml";
const char* const BIG_STAR_FILE = "data/gfx/big_star.xml";

namespace {

const unsigned STEP_MS = 16;
const float FADE_START = 0.9f;
const unsigned FADE_MS = 1000;

// Alpha 0 lets the first fade-in start from nothing. A file that fails to load gives a null
// sprite, which the callers test for, and UpdateSprites tries it again on its next call.
kest::CSpritePtr LoadUiSprite(const char* file)
{
    kest::CSpritePtr sprite(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    if (sprite.IsNull()) return sprite;
    sprite->SetAlpha(0);
    sprite->SetUseCamera(false);
    return sprite;
}

// Adds one animation on the sprite to the list.
void Animate(CSimpleUpdatableList& list, const kest::CSpritePtr& sprite, ISimpleAnimation* animation,
             unsigned duration)
{
    list.Add(sprite)->SetAnimation(animation, duration);
}

} // namespace

CStarDisplay::CStarDisplay()
    : myTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myLastUpdate(0), myAnimationEnd(0), myTextRefreshTime(0),
      myHideTime(0), myStarCount(0), myState(HIDDEN), myFadeFilter(FADE_START), myPulseFilter(FADE_START)
{
    myStarCount = GetPlayerStarCount();
}

// The animations hold the sprites: they go first.
CStarDisplay::~CStarDisplay() { myAnimations.Clear(); }

void CStarDisplay::RefreshCount() { myStarCount = GetPlayerStarCount(); }

void CStarDisplay::UpdateSprites()
{
    if (myTextSprite.IsNull()) myTextSprite = LoadUiSprite(STAR_DISPLAY_TEXT_FILE);
    if (myStarSprite.IsNull()) myStarSprite = LoadUiSprite(STAR_DISPLAY_STAR_FILE);
    // A pending text time holds the old text back, whoever calls. A star added at 1000 sets it to
    // 1375; the text stays through 1375 itself and can change from 1376 on.
    if (myTextRefreshTime >= Now()) return;
    if (!myTextSprite.IsNull()) myTextSprite->SetText("x " + std::to_string(myStarCount));
}

void CStarDisplay::Update()
{
    const unsigned now = Now();
    if (now - myLastUpdate <= STEP_MS) return;
    myLastUpdate = now;
    myAnimations.Update(STEP_MS);
    if (myTextRefreshTime != 0 && myTextRefreshTime < now) {
        UpdateSprites();
        myTextRefreshTime = 0;
    }
    if (myHideTime != 0 && myHideTime < now) {
        myHideTime = 0;
        Hide();
    }
}

void CStarDisplay::Fade(int from, int to)
{
    for (const kest::CSpritePtr* sprite : {&myStarSprite, &myTextSprite}) {
        if (sprite->IsNull()) continue;
        CSimpleUpdatable* u = myAnimations.Find(*sprite);
        if (!u) u = myAnimations.Add(*sprite);
        // A running fade ignores from and to and just changes direction. That works because Show
        // and Hide come here only when the state leaves or enters HIDDEN, so each fade is the
        // opposite of the one before.
        if (!u->myAnimation || u->myFinished)
            u->SetAnimation(new animations::CAlphaSetter(from, to, CreateNumericFilter(1)), FADE_MS);
        else
            u->myBackwards = !u->myBackwards;
    }
}

void CStarDisplay::Show()
{
    UpdateSprites();
    myHideTime = Now() + HIDE_AFTER_MS;
    // A display already shown only gets a new hide time, since another Fade call would turn a
    // running fade-in back. One shown by hover becomes SHOWN, so leaving the corner no longer
    // hides it.
    const int old = myState;
    myState = SHOWN;
    if (old != HIDDEN) return;
    Fade(0, 255);
}

void CStarDisplay::Hide()
{
    if (myState == HIDDEN) return;
    myHideTime = 0;
    myState = HIDDEN;
    Fade(255, 0);
}

void CStarDisplay::ShowPermanently()
{
    Show();
    // Has to follow Show, which sets the hide time.
    myHideTime = 0;
    if (!myStarSprite.IsNull()) myStarSprite->SetLayer(1);
    if (!myTextSprite.IsNull()) myTextSprite->SetLayer(1);
}

void CStarDisplay::OnHoverEnter()
{
    if (myState != HIDDEN) return;
    Show();
    myState = SHOWN_BY_HOVER;
}

void CStarDisplay::OnHoverLeave()
{
    if (myState == SHOWN_BY_HOVER) Hide();
}

void CStarDisplay::IncrementCount()
{
    ++myStarCount;
    // Set before UpdateSprites, which then loads missing sprites but leaves the text alone.
    // Another star within the delay moves the time on, and the text jumps once to the final count.
    myTextRefreshTime = Now() + TEXT_DELAY_MS;
    UpdateSprites();
}

void CStarDisplay::Recount(bool pulse)
{
    RefreshCount();
    if (pulse) PulseStar(100, 500);
    myTextRefreshTime = Now() + 25;
    UpdateSprites();
}

// Delay 100 and duration 500 give a = 25 and total = 525: the filter starts at 25 / 525, about
// 0.05, the star grows for 525 ms, and its fades take 425 ms out and 25 ms in. The 1000 and 500 of
// AwardStar give 925, 1425 and about 0.65.
void CStarDisplay::PulseStar(int delay, int duration)
{
    const int a = delay - 75;
    const int total = a + duration;
    kest::CSpritePtr big(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(BIG_STAR_FILE));
    if (big.IsNull() || total <= 0) return;
    CVector2<float> size(0, 0);
    if (!myStarSprite.IsNull()) {
        const kest::CRect<int> image = myStarSprite->GetImageRect();
        const CVector2<float> scale = myStarSprite->GetScale();
        size.x = static_cast<float>(static_cast<int>(image.w * scale.x));
        size.y = static_cast<float>(static_cast<int>(image.h * scale.y));
        big->SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        big->MoveTo(myStarSprite->GetX(), myStarSprite->GetY());
    }
    big->SetAlpha(0);
    myPulseFilter.SetStart(static_cast<float>(a) / static_cast<float>(total));
    Animate(myAnimations, big, new animations::CResizerWithScale(size, size * 5.0f, &myPulseFilter),
            static_cast<unsigned>(total));
    // A negative value cast to unsigned would become a huge duration, hence the 0.
    Animate(myAnimations, big, new animations::CAlphaSetter(255, 0, &myPulseFilter),
            static_cast<unsigned>(total > 100 ? total - 100 : 0));
    Animate(myAnimations, big, new animations::CAlphaSetter(0, 255, &myFadeFilter), static_cast<unsigned>(a > 0 ? a : 0));
}

kest::CSpritePtr CStarDisplay::MakeBigStar(const CVector2<float>& point)
{
    kest::CSpritePtr big(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(BIG_STAR_FILE));
    if (big.IsNull()) return big;
    big->SetCenterPoint(33, 56);
    big->SetSize(66, 63);
    // For (400, 300) this gives x = 400 and y = 324.5, cut to 324. The 24.5 is 56 - 63 / 2, the
    // offset both callers add to point.y, so their movers start where the star stands.
    big->SetCenterPosition(static_cast<int>(point.x + 33 - 66 / 2.0f), static_cast<int>(point.y + 56 - 63 / 2.0f));
    return big;
}

void CStarDisplay::AwardStar(const CVector2<float>& point)
{
    if (myStarSprite.IsNull()) UpdateSprites();
    kest::CSpritePtr big = MakeBigStar(point);
    if (!big.IsNull()) {
        const CVector2<float> from(static_cast<float>(static_cast<int>(point.x)),
                                   static_cast<float>(static_cast<int>(point.y + 24.5f)));
        Animate(myAnimations, big,
                new animations::CMover(from, CVector2<float>(30, 30), CreateNumericFilter(1), false), FADE_MS);
        Animate(myAnimations, big,
                new animations::CResizer(CVector2<float>(66, 63), CVector2<float>(330, 315), CreateNumericFilter(2)),
                FADE_MS);
        Animate(myAnimations, big, new animations::CAlphaSetter(255, 0, &myFadeFilter), FADE_MS);
    }
    PulseStar(1000, 500);
    // Clock time, separate from the 16 ms steps: on slow frames IsAnimating turns false while
    // stars still move. The next award or owned star overwrites it.
    myAnimationEnd = Now() + AWARD_MS;
    PlayStarSound(1);
}

void CStarDisplay::AnimateOwnedStar(const CVector2<float>& point)
{
    const unsigned ms = 1500;
    kest::CSpritePtr big = MakeBigStar(point);
    if (!big.IsNull()) {
        const CVector2<float> from(static_cast<float>(static_cast<int>(point.x)),
                                   static_cast<float>(static_cast<int>(point.y + 24.5f)));
        Animate(myAnimations, big, new animations::CAlphaSetter(255, 0, CreateNumericFilter(1)), ms);
        Animate(myAnimations, big,
                new animations::CResizer(CVector2<float>(80, 75), CVector2<float>(320, 305), CreateNumericFilter(1)),
                ms);
        Animate(myAnimations, big,
                new animations::CMover(from, from - CVector2<float>(0, 250), CreateNumericFilter(1), true), ms);
    }
    myAnimationEnd = Now() + ms;
    PlayStarSound(2);
}

bool CStarDisplay::IsAnimating() const { return Now() < myAnimationEnd; }

} // namespace quillo
