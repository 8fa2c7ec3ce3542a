/*
 * Shows tutorial texts one after another, fading each in after a wait and out on the player's
 * action or a timeout. Update steps a page clock that both runners share through their base, and
 * compares it with limits to show or end a page; the On methods lead to the same FadeOut. EndPage
 * decides whether a page may go yet, and a runner moves on only when it returns true. One runner
 * walks a fixed list by index, the other removes pages from the front of the list that Load fills.
 */
#include "quillo_full/flow/overlays/tutorials.h"

#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spriterelease.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/utils/filenames.h"

namespace quillo {

namespace {

// The position of a name is its event number, so the order here must match the event constants and
// EVENT_COUNT the number of entries.
const char* const EVENT_NAMES[] = {"event_draw_none",   "event_draw_object", "event_erase_object",
                                   "event_reset_level", "event_access_menu", "event_draw_rope",
                                   "event_draw_pin",    "event_ball_click_left", "event_ball_click_right"};
const int EVENT_COUNT = 9;

void Fade(kest::CSprite* sprite, int alpha, int updateStep)
{
    // The animation updater owns the animator and deletes it at its end, or
    // with the sprite.
    new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(sprite, alpha, updateStep),
                                CTutorialPages::FADE_MS, "t", true);
}

} // namespace

std::string TutorialEventName(int event)
{
    return event >= 0 && event < EVENT_COUNT ? EVENT_NAMES[event] : std::string();
}

// An unknown name gives the same result as event_draw_none, so a caller cannot tell the two apart.
int TutorialEventFromName(const std::string& name)
{
    for (int i = 0; i < EVENT_COUNT; ++i)
        if (name == EVENT_NAMES[i]) return i;
    return TUTORIAL_EVENT_DRAW_NONE;
}

TutorialRunnerPtr CreateTutorialRunner(int type)
{
    if (type == 0) return std::make_shared<CTutorialDrawABox>();
    if (type == 1) return std::make_shared<CTutorialGeneric>();
    return TutorialRunnerPtr();
}

//-----------------------------------------------------------------------------

CTutorialPages::CTutorialPages(int updateStep)
    : myTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myPageClock(0), myFinished(false), myFadePending(false),
      myUpdateStep(updateStep)
{
}

CTutorialPages::~CTutorialPages() { myPageSprite = nullptr; }

// The clock counts steps, not real time: a frame of 1000 ms still adds only CLOCK_STEP_MS. The
// timer is updated only when a step is taken, and callers do nothing at all on false.
bool CTutorialPages::StepClock()
{
    if (myTimer.GetDeltaTime() < CLOCK_STEP_MS) return false;
    myPageClock += CLOCK_STEP_MS;
    myTimer.Update();
    return true;
}

void CTutorialPages::ShowPage(const std::string& file)
{
    myPageSprite = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file);
    if (myPageSprite.IsNull()) return;
    const std::string text = myPageSprite->GetText();
    // Only text with this prefix is a locale key; other text is shown as the file has it.
    if (text.compare(0, 4, "LOL_") == 0) myPageSprite->SetText(Localize(text));
    myPageSprite->SetAlpha(0);
    myPageSprite->SetUseCamera(false);
    Fade(myPageSprite.Get(), 255, myUpdateStep);
}

// Returns true only if the page really went. With no page on screen the request is dropped, so an
// action done too early is lost. Up to MINIMUM_MS it is remembered in myFadePending, and Update
// asks again later: an action at 2500 ends the page at 3510, the first step past 3500.
bool CTutorialPages::EndPage()
{
    myFadePending = false;
    if (myPageSprite.IsNull()) return false;
    if (myPageClock <= MINIMUM_MS)
    {
        myFadePending = true;
        return false;
    }
    Fade(myPageSprite.Get(), 0, myUpdateStep);
    kest::KillSpriteAfter(myPageSprite, KILL_AFTER_MS);
    // Letting go here makes the page count as gone while its sprite still fades, and the zeroed
    // clock gives the next page its full wait.
    myPageSprite = nullptr;
    myPageClock = 0;
    return true;
}

//-----------------------------------------------------------------------------

const char* const CTutorialDrawABox::PAGE_FILES[4] = {
    "data/tutorials/text_draw_a_box.xml", "data/tutorials/text_use_right_click.xml",
    "data/tutorials/text_use_esc_to.xml", "data/tutorials/text_use_spacebar_to.xml"};

CTutorialDrawABox::CTutorialDrawABox()
    : CTutorialPages(2), myPageFiles(PAGE_FILES, PAGE_FILES + 4), myPageIndex(0), myTimeoutsArmed(false)
{
}

void CTutorialDrawABox::Update()
{
    if (!StepClock()) return;
    if (myPageIndex >= static_cast<int>(myPageFiles.size()))
    {
        myFinished = true;
        return;
    }
    if (myPageSprite.IsNull() && myPageClock > SHOW_AFTER_MS) ShowPage(myPageFiles[myPageIndex]);
    // If this ends the page, the sprite is null and the timeout test below cannot end a second one
    // in the same step.
    if (myFadePending && myPageClock > MINIMUM_MS) FadeOut();
    if (myPageSprite.IsValid() && myTimeoutsArmed && myPageClock > TIMEOUT_MS) FadeOut();
}

void CTutorialDrawABox::FadeOut()
{
    if (!EndPage()) return;
    ++myPageIndex;
    if (myPageIndex >= static_cast<int>(myPageFiles.size())) myFinished = true;
}

// Timeouts are armed even when the page has to stay until its minimum time, since the index is
// checked before FadeOut and not after.
void CTutorialDrawABox::EndPageAt(int index, bool armTimeouts)
{
    if (myPageIndex != index) return;
    FadeOut();
    if (armTimeouts) myTimeoutsArmed = true;
}

void CTutorialDrawABox::OnDrawObject(int) { EndPageAt(0, false); }

void CTutorialDrawABox::OnEraseObject() { EndPageAt(1, false); }

void CTutorialDrawABox::OnAccessMenu() { EndPageAt(2, true); }

void CTutorialDrawABox::OnResetLevel() { EndPageAt(3, true); }

//-----------------------------------------------------------------------------

void STutorialPage::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myImageFile, "image_filename");
    std::string trigger = TutorialEventName(myEventTrigger);
    kest::XmlSerializeAttribute(context, trigger, "event_trigger");
    // The file holds the event as a name, so the number is restored from it only when reading.
    if (context.IsReading()) myEventTrigger = TutorialEventFromName(trigger);
    kest::XmlSerializeAttribute(context, myTimeout, "timeout");
    kest::XmlSerializeAttribute(context, myUseTimeout, "use_timeout");
    // A page of a level's tutorial shows only a picture of the game's data.
    if (context.IsReading()) myImageFile = DataFileNameOr(myImageFile, std::string(), "CTutorialGeneric::Load()");
}

CTutorialGeneric::CTutorialGeneric() : CTutorialPages(1) {}

void CTutorialGeneric::Load(const std::string& file)
{
    // Cleared first, so a refused or unreadable file leaves no pages and the next clock step
    // finishes the tutorial.
    myPages.clear();
    // Levels name the file: the rule for names from level data holds.
    const std::string checked = DataFileNameOr(file, std::string(), "CTutorialGeneric::Load()");
    kest::CXmlNode* root = checked.empty() ? nullptr : kest::XmlReadFile(checked);
    if (!root)
    {
        kest::CLog::GetSingletonPtr()->Warning() << "CTutorialGeneric - no tutorial in " << file << std::endl;
        return;
    }
    for (int i = 0; i < root->GetChildCount(); ++i)
    {
        kest::CXmlNode* child = root->GetChild(i);
        if (!child || child->GetName() != "TutorialPage") continue;
        STutorialPage page;
        kest::CXmlSerializeContext context(child, kest::CXmlSerializeContext::READ);
        context.myFileName = "ctutorialgeneric";
        page.Serialize(context);
        myPages.push_back(page);
    }
    kest::CXmlNode::FreeNode(root);
}

void CTutorialGeneric::Update()
{
    if (!StepClock()) return;
    if (myPages.empty())
    {
        myFinished = true;
        return;
    }
    const STutorialPage& page = myPages.front();
    if (myPageSprite.IsNull() && myPageClock > SHOW_AFTER_MS) ShowPage(page.myImageFile);
    // One condition for both reasons, so FadeOut runs at most once per step; it may pop the page
    // that the reference names, which must not be used afterwards. A timeout of 0 is already met
    // when the page appears at 2010, but EndPage holds it until 3510.
    if ((myFadePending && myPageClock > MINIMUM_MS) ||
        (myPageSprite.IsValid() && page.myUseTimeout && myPageClock > page.myTimeout))
        FadeOut();
}

void CTutorialGeneric::FadeOut()
{
    if (!EndPage()) return;
    if (!myPages.empty()) myPages.pop_front();
    if (myPages.empty()) myFinished = true;
}

// Only the front page is asked, and a page without a trigger answers to TUTORIAL_EVENT_DRAW_NONE.
void CTutorialGeneric::OnEvent(int event)
{
    if (!myPages.empty() && myPages.front().myEventTrigger == event) FadeOut();
}

} // namespace quillo
