// The rules of the island view's level boxes: which boxes are reachable,
// the box sprite and arrow of a level by its type and state, and what a
// click on a box does with the map ball. Main thread only.
#ifndef QUILLO_MAP_ISLANDVIEW_LEVELBOXRULES_H
#define QUILLO_MAP_ISLANDVIEW_LEVELBOXRULES_H

#include "quillo_full/map/mapdata/levelmapdata.h"

#include <string>
#include <vector>

namespace quillo {

class CBallRoller;

extern const char* const OPEN_SEAMAP_ACTION;        // "?open_seamap?"
extern const char* const OPEN_SEAMAP_EXIT_ACTION;   // "?open_seamap_exit?"
extern const char* const LEVEL_BOX_BOAT_SPRITE;         // "data/gfx/ui/map_select_seastuff.xml"
extern const char* const LEVEL_BOX_COMPLETED_SPRITE;    // "data/gfx/ui/map_select_empty.xml"
extern const char* const LEVEL_BOX_REACHABLE_SPRITE;    // "data/gfx/ui/map_select_filled.xml"
extern const char* const LEVEL_BOX_UNREACHABLE_SPRITE;  // "data/gfx/ui/map_select_unreachable.xml"

// Joined by a connection to a completed level that is no sea way of
// island 1 (type 1 there) and no sea exit (type 3).
bool IsReachable(int index, const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections);
// The entry's type as the shown island treats it: on island 1 a way to the
// sea is its exit.
int GetShownType(const LevelEntry& entry, int shownIsland);
bool IsBoat(int type);
const char* GetLevelBoxSprite(int type, bool completed, bool reachable);
bool HasLevelBoxArrow(int type, bool completed, bool reachable);

struct SLevelClick
{
    bool cannotAccess = false;   // the "cannot access" message box instead
    std::string action;          // the level file or a sea text
    bool parkBoat = false;       // the box's sprite goes to the sea view
    bool openSolutions = false;  // a completed level: its solutions pop-up
};

// A click on the box of levels[index] shown as type. The ball (may be null)
// is sent there: it stays put with the level starting at once when it may
// go there and the level is not completed; it rolls and holds for a
// completed one. A type-2 box, or any while the ball has arrived (a start is
// under way), only answers cannotAccess.
SLevelClick ClickLevel(const std::vector<LevelEntry>& levels, int index, int type, CBallRoller* ball);

// The message box of a box that cannot be entered.
std::string MakeCannotAccessLine();

} // namespace quillo

#endif
