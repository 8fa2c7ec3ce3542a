// Hints of the level map: short tutorials of picture pages, read from
// "data/tutorials/map_hints.xml" (root "MapHints", one "MapHint" each). The
// level map owns the hints object; when the map opens, the first hint whose
// level or star condition holds is played by a CMapHintRunner: each page
// fades in 2000 ms after the one before left (or the start), stays at least
// until 3500 ms of runner time, and leaves on its map event or its timeout.
// The runner's clock advances in fixed 15 ms steps, at most one per Update,
// so slow frames stretch every delay. Main thread only.
#ifndef QUILLO_MAPHINTS_MAPHINTS_H
#define QUILLO_MAPHINTS_MAPHINTS_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlserialize.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace quillo {

extern const char* const MAP_HINTS_FILE;   // "data/tutorials/map_hints.xml"

enum EMapEvent
{
    MAP_EVENT_NONE = 0,
    MAP_EVENT_SELECT_ISLAND = 1,
    MAP_EVENT_CLICK_ON_BOAT = 2
};

// "event_none", "event_select_island", "event_click_on_boat"; a name not
// known reads as -1 and -1 writes as "event_none".
std::string MapEventToName(int event);
int MapEventFromName(const std::string& name);

class CMapTutorialPage
{
public:
    CMapTutorialPage() : myEventTrigger(-1), myTimeout(0), myUseTimeout(false), myAllowMouseovers(false) {}
    CMapTutorialPage(const CMapTutorialPage& other) = default;
    CMapTutorialPage& operator=(const CMapTutorialPage& other) = default;

    void Serialize(kest::CXmlSerializeContext& context);

    std::string myImageFilename;
    int myEventTrigger;
    int myTimeout;   // milliseconds
    bool myUseTimeout;
    bool myAllowMouseovers;
};

class CMapHint
{
public:
    enum { EITHER = 1, BOTH = 2 };

    CMapHint() : myStarAmount(0), myOperatorAndOr(EITHER) {}

    // Attributes where present; the pages are replaced by the
    // "TutorialPage" children, in order.
    void Serialize(kest::CXmlSerializeContext& context);

    // EITHER: the level or the star count; BOTH: the two; other: never.
    bool Matches(const std::string& levelFile, int stars) const;

    std::list<CMapTutorialPage> myPages;
    std::string myLevelFilename;
    int myStarAmount;
    int myOperatorAndOr;
};

// The pages of one hint being played.
class CMapTutorial
{
public:
    explicit CMapTutorial(const CMapHint& hint) : myPages(hint.myPages) {}
    virtual ~CMapTutorial() {}

    // Goes to the next page when the first remaining page waits for this event.
    void OnEvent(int event);
    // Ends the page on show. The map's own tutorial also fades its sprite.
    virtual void NextPage();
    // Per frame; nothing for a bare page queue.
    virtual void Update() {}
    bool IsFinished() const { return myPages.empty(); }
    const std::list<CMapTutorialPage>& GetPages() const { return myPages; }

protected:
    std::list<CMapTutorialPage> myPages;
};

// Plays one hint's pages on the application timer.
class CMapHintRunner : public CMapTutorial
{
public:
    static const unsigned STEP_MS = 15;
    static const unsigned SHOW_AFTER_MS = 2000;
    static const unsigned LEAVE_AFTER_MS = 3500;
    static const unsigned FADE_MS = 1400;
    static const int RELEASE_AFTER_MS = 1500;

    explicit CMapHintRunner(const CMapHint& hint);
    // The page on show goes at once.
    ~CMapHintRunner() override;

    // Starts over with the hint's pages.
    void Load(const CMapHint& hint);
    // One 15 ms step: shows the page when due, and lets it leave on a
    // requested advance or its timeout.
    void Update() override;
    // A page not shown yet ignores it; one shown too briefly leaves later.
    void NextPage() override;

    unsigned GetElapsed() const { return myElapsed; }
    const kest::CSpritePtr& GetPageSprite() const { return myPageSprite; }
    bool IsAdvanceRequested() const { return myAdvanceRequested; }

private:
    kest::CTimer myTimer;
    unsigned myElapsed;
    kest::CSpritePtr myPageSprite;
    bool myAdvanceRequested;
};

class CMapHints
{
public:
    // Reading replaces the hints by the "MapHint" children, in order.
    void Serialize(kest::CXmlSerializeContext& context);

    // Plays the first hint that matches; when none does, a hint already
    // running goes on.
    void ShowHint(const std::string& levelFile, int stars);
    void HideHint() { myTutorial.reset(); }
    void Update();
    // Forwards a map event to the running tutorial, if any.
    void OnEvent(int event);

    std::vector<CMapHint> myHints;
    // Owned; null while no hint is played.
    std::unique_ptr<CMapTutorial> myTutorial;
};

} // namespace quillo

#endif
