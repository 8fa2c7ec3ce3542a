/*
 * Turns the hints to and from XML, picks one by level and star count, and plays its pages by the
 * clock. A chosen hint's pages are copied into a runner, which uses them up from the front while
 * the loaded list stays whole. Map events and timeouts both go through the runner's NextPage,
 * which ignores, postpones or carries out the change. The runner's time moves only in Update, so
 * without regular calls no page appears.
 */
#include "quillo_full/map/hints/maphints.h"

#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spriterelease.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include <utility>

namespace quillo {

const char* const MAP_HINTS_FILE = "data/tutorials/map_hints.xml";

namespace {
// Indexed by the EMapEvent values, so the order here must follow the enum.
const char* const kEventNames[] = {"event_none", "event_select_island", "event_click_on_boat"};
}

std::string MapEventToName(int event)
{
    if (event < MAP_EVENT_NONE || event > MAP_EVENT_CLICK_ON_BOAT) event = MAP_EVENT_NONE;
    return kEventNames[event];
}

int MapEventFromName(const std::string& name)
{
    for (int i = MAP_EVENT_NONE; i <= MAP_EVENT_CLICK_ON_BOAT; ++i)
        if (name == kEventNames[i]) return i;
    return -1;
}

void CMapTutorialPage::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myImageFilename, "image_filename");
    std::string trigger = MapEventToName(myEventTrigger);
    kest::XmlSerializeAttribute(context, trigger, "event_trigger");
    // Without the attribute, trigger still holds the name made from the old value. A new page's -1
    // would become "event_none" and come back as 0, so the old number is kept instead.
    if (context.IsReading() && context.GetCurrentNode()->HasAttribute("event_trigger"))
        myEventTrigger = MapEventFromName(trigger);
    kest::XmlSerializeAttribute(context, myTimeout, "timeout");
    kest::XmlSerializeAttribute(context, myUseTimeout, "use_timeout");
    kest::XmlSerializeAttribute(context, myAllowMouseovers, "allow_mouseovers");
}

void CMapHint::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myLevelFilename, "level_filename");
    kest::XmlSerializeAttribute(context, myStarAmount, "star_amount");
    kest::XmlSerializeAttribute(context, myOperatorAndOr, "operator_and_or");
    if (context.IsWriting()) {
        for (const CMapTutorialPage& page : myPages) kest::XmlWriteChild(context, page, "TutorialPage");
        return;
    }
    myPages.clear();
    ReadChildrenNamed<CMapTutorialPage>(context.GetCurrentNode(), "TutorialPage",
                                        [this](CMapTutorialPage page) { myPages.push_back(page); });
}

bool CMapHint::Matches(const std::string& levelFile, int stars) const
{
    const bool level = myLevelFilename == levelFile;
    // The count must be equal, not just reached: 20 stars does not match 19 or 21.
    const bool star = myStarAmount == stars;
    if (myOperatorAndOr == EITHER) return level || star;
    if (myOperatorAndOr == BOTH) return level && star;
    return false;
}

void CMapTutorial::OnEvent(int event)
{
    if (myPages.empty()) return;
    const CMapTutorialPage first = myPages.front();
    if (first.myEventTrigger == event) NextPage();
}

void CMapTutorial::NextPage()
{
    if (!myPages.empty()) myPages.pop_front();
}

//-----------------------------------------------------------------------------

namespace {

// Fades the sprite to the alpha over the page fade time.
void FadeTo(const kest::CSpritePtr& sprite, int alpha)
{
    new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(sprite.Get(), alpha), CMapHintRunner::FADE_MS, "t",
                                true);
}

} // namespace

// The runner steps its own copy of the application timer, which must exist by now, and leaves the
// shared one alone.
CMapHintRunner::CMapHintRunner(const CMapHint& hint)
    : CMapTutorial(hint), myTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myElapsed(0), myAdvanceRequested(false)
{
}

CMapHintRunner::~CMapHintRunner() {}

void CMapHintRunner::Load(const CMapHint& hint)
{
    myPages = hint.myPages;
    myElapsed = 0;
    myPageSprite = kest::CSpritePtr();
    myAdvanceRequested = false;
}

void CMapHintRunner::Update()
{
    // Leaving before myTimer.Update() lets short frames add up: a 10 ms frame does nothing, the
    // next finds 20 ms and makes a step.
    if (myTimer.GetDeltaTime() < STEP_MS) return;
    myElapsed += STEP_MS;
    myTimer.Update();
    if (myPages.empty()) return;
    const CMapTutorialPage& page = myPages.front();
    if (myPageSprite.IsNull() && myElapsed > SHOW_AFTER_MS) {
        myPageSprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(page.myImageFilename));
        if (!myPageSprite.IsNull()) {
            myPageSprite->SetAlpha(0);
            myPageSprite->SetUseCamera(false);
            FadeTo(myPageSprite, 255);
        }
    }
    // The timeout counts from the same zero as the wait before showing, not from the page's
    // appearance. A negative one is ruled out before the cast, which would turn it into a huge
    // number.
    const bool timedOut = !myPageSprite.IsNull() && page.myUseTimeout && page.myTimeout >= 0 &&
                          myElapsed > static_cast<unsigned>(page.myTimeout);
    // NextPage may remove the element that page refers to, so page must not be used after this.
    if ((myAdvanceRequested && myElapsed > LEAVE_AFTER_MS) || timedOut) NextPage();
}

void CMapHintRunner::NextPage()
{
    myAdvanceRequested = false;
    if (myPageSprite.IsNull()) return;
    // An advance at 3000 is only noted here; Update calls again at 3510, the first step past 3500.
    if (myElapsed <= LEAVE_AFTER_MS) {
        myAdvanceRequested = true;
        return;
    }
    FadeTo(myPageSprite, 0);
    // The delay is 100 ms longer than the 1400 ms fade. The call needs the handle, so it comes
    // before the member is cleared.
    kest::KillSpriteAfter(myPageSprite, RELEASE_AFTER_MS);
    myPageSprite = kest::CSpritePtr();
    myElapsed = 0;
    if (!myPages.empty()) myPages.pop_front();
}

//-----------------------------------------------------------------------------

void CMapHints::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const CMapHint& hint : myHints) kest::XmlWriteChild(context, hint, "MapHint");
        return;
    }
    myHints.clear();
    ReadChildrenNamed<CMapHint>(context.GetCurrentNode(), "MapHint",
                                [this](CMapHint hint) { myHints.push_back(std::move(hint)); });
}

void CMapHints::ShowHint(const std::string& levelFile, int stars)
{
    for (const CMapHint& hint : myHints) {
        if (!hint.Matches(levelFile, stars)) continue;
        // Frees the old runner before the new one is built; the second reset alone would build
        // first.
        myTutorial.reset();
        myTutorial.reset(new CMapHintRunner(hint));
        return;
    }
}

void CMapHints::Update()
{
    if (myTutorial) myTutorial->Update();
}

void CMapHints::OnEvent(int event)
{
    if (myTutorial) myTutorial->OnEvent(event);
}

} // namespace quillo
