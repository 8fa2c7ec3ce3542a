// Hints of the level map: short tutorials of picture pages, read from
// "data/tutorials/map_hints.xml" (root "MapHints", one "MapHint" each). The
// records and their XML form live here; the level map owns the hints object,
// chooses the hint and shows its pages (CMapTutorial is the page queue it
// plays, ending pages on the map events they wait for). Main thread only.
#ifndef QUILLO_MAPHINTS_MAPHINTS_H
#define QUILLO_MAPHINTS_MAPHINTS_H

#include "kest/utils/xml/xmlserialize.h"

#include <list>
#include <memory>
#include <string>

namespace quillo {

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
    bool IsFinished() const { return myPages.empty(); }
    const std::list<CMapTutorialPage>& GetPages() const { return myPages; }

protected:
    std::list<CMapTutorialPage> myPages;
};

class CMapHints
{
public:
    // Forwards a map event to the running tutorial, if any.
    void OnEvent(int event);

    // Owned; null while no hint is played.
    std::unique_ptr<CMapTutorial> myTutorial;
};

} // namespace quillo

#endif
