/*
 * Decides how a level box looks and what a click on it leads to, without touching any sprite
 * itself. Reachability comes from the connections and the completed levels at their other ends,
 * and together with the shown type it selects the sprite and the arrow. ClickLevel turns a click
 * into a result for the view to carry out and changes the ball's flags on the way, so its steps
 * depend on their order.
 */
#include "quillo_full/map/islandview/levelboxrules.h"

#include "quillo_full/base/locale/locale.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/seaview/searules.h"

namespace quillo {

const char* const OPEN_SEAMAP_ACTION = "?open_seamap?";
const char* const OPEN_SEAMAP_EXIT_ACTION = "?open_seamap_exit?";
const char* const LEVEL_BOX_BOAT_SPRITE = "data/gfx/ui/map_select_seastuff.xml";
const char* const LEVEL_BOX_COMPLETED_SPRITE = "data/gfx/ui/map_select_empty.xml";
const char* const LEVEL_BOX_REACHABLE_SPRITE = "data/gfx/ui/map_select_filled.xml";
const char* const LEVEL_BOX_UNREACHABLE_SPRITE = "data/gfx/ui/map_select_unreachable.xml";

namespace {

// A completed level opens its neighbours, but the ways out to sea do not: neither a sea exit nor
// the sea way of island 1.
bool OpensTheWay(const LevelEntry& e)
{
    if (!e.completed) return false;
    if (e.type == LevelEntry::TYPE_TO_SEA && e.island_id == 1) return false;
    return e.type != LevelEntry::TYPE_SEA_EXIT;
}

} // namespace

bool IsReachable(int index, const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections)
{
    const int count = static_cast<int>(levels.size());
    for (const Connection& c : connections) {
        // Connections have no direction, so the index may stand at either end. It stays -1 when
        // the connection does not touch the level, and the range check below also drops ends
        // outside the list.
        int other = -1;
        if (c.id_first == index) other = c.id_second;
        else if (c.id_second == index) other = c.id_first;
        if (other >= 0 && other < count && OpensTheWay(levels[static_cast<std::size_t>(other)])) return true;
    }
    return false;
}

int GetShownType(const LevelEntry& entry, int shownIsland)
{
    if (entry.type == LevelEntry::TYPE_TO_SEA && shownIsland == 1) return LevelEntry::TYPE_SEA_EXIT;
    return entry.type;
}

bool IsBoat(int type) { return type == LevelEntry::TYPE_TO_SEA || type == LevelEntry::TYPE_SEA_EXIT; }

const char* GetLevelBoxSprite(int type, bool completed, bool reachable)
{
    // The type is asked before the state, so a boat looks the same whether or not it is completed
    // or reachable.
    if (IsBoat(type)) return LEVEL_BOX_BOAT_SPRITE;
    if (completed) return LEVEL_BOX_COMPLETED_SPRITE;
    return reachable ? LEVEL_BOX_REACHABLE_SPRITE : LEVEL_BOX_UNREACHABLE_SPRITE;
}

bool HasLevelBoxArrow(int type, bool completed, bool reachable)
{
    // Completing a level takes its arrow away, while a sea exit keeps it as long as it is
    // reachable.
    return reachable && (!completed || type == LevelEntry::TYPE_SEA_EXIT);
}

SLevelClick ClickLevel(const std::vector<LevelEntry>& levels, int index, int type, CBallRoller* ball)
{
    SLevelClick click;
    if (index < 0 || index >= static_cast<int>(levels.size())) return click;
    const LevelEntry& level = levels[static_cast<std::size_t>(index)];
    // Tested before the ball is touched, so a refused click leaves its course and flags as they
    // were.
    if (type == LevelEntry::TYPE_NO_ENTRY || (ball && ball->myArrived)) {
        click.cannotAccess = true;
        return click;
    }
    click.action = level.LevelFilename;
    if (ball) {
        // An earlier click on a completed level may have left the hold set, so it is cleared
        // before the ball is sent off.
        ball->myHoldOnArrival = false;
        if (ball->GoTo(index) && !level.completed) ball->myArrived = true;
        // For a boat the ball counts as arrived whatever GoTo answered.
        if (IsBoat(type)) ball->myArrived = true;
    }
    click.parkBoat = IsBoat(type);
    if (type == LevelEntry::TYPE_LEVEL && level.completed) {
        if (ball) {
            ball->myHoldOnArrival = true;
            ball->myArrived = false;
        }
        click.openSolutions = true;
    }
    // The level file set above is replaced for sea types. The shown type counts here, so a way to
    // the sea on island 1 gives the exit action.
    if (type == LevelEntry::TYPE_TO_SEA) click.action = OPEN_SEAMAP_ACTION;
    if (type == LevelEntry::TYPE_SEA_EXIT) click.action = OPEN_SEAMAP_EXIT_ACTION;
    return click;
}

std::string MakeCannotAccessLine() { return MakeMessageBoxLine(Localize("LOL_YOU_CANNOT_ACCESS")); }

} // namespace quillo
