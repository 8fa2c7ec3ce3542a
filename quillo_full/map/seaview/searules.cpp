/*
 * Decides which islands the player's stars open, builds the island texts and the message-box line,
 * and moves the boat and its sprite one step per call. The functions keep no state of their own:
 * route index, boat, sprite and velocity belong to the caller and are changed through references.
 */
#include "quillo_full/map/seaview/searules.h"

#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/base/utils/consolequote.h"

#include "kest/utils/log/log.h"

namespace quillo {

namespace {

CVector2<float> Shortened(const CVector2<float>& v, float length)
{
    return v.Length() > length ? length * v.Normalize() : v;
}

} // namespace

EIslandLock GetIslandLock(int stars, int lastSeen, int starAmount, bool animate)
{
    // With 10 stars, 9 last seen and an amount of 10 the island is opening; once 10 is last seen
    // it is simply open.
    if (stars >= starAmount && lastSeen < starAmount && stars > 0 && animate) return ISLAND_OPENING;
    return stars < starAmount ? ISLAND_LOCKED : ISLAND_OPEN;
}

bool HasNewlyUnlockedIsland(int stars, int lastSeen, const std::vector<int>& starAmounts, bool mapEditing)
{
    if (mapEditing || stars == 0) return false;
    for (int amount : starAmounts)
        if (stars >= amount && lastSeen < amount) return true;
    return false;
}

std::string MakeIslandCountText(int island)
{
    const CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    const int levels = list->CountIslandLevels(island);
    const int earned = list->CountCompletedIslandLevels(island) + CountIslandBonusStars(island);
    return std::to_string(earned) + " / " + std::to_string(levels + levels);
}

std::string MakeLockedIslandMessage(int stars, int starAmount)
{
    if (stars >= starAmount) return std::string();
    const std::string amount = std::to_string(starAmount);
    if (stars > 70 && starAmount > 70) return Localize("LOL_YOU_NEED") + " " + amount + " " + Localize("LOL_STARS_TO_ENTER");
    return Localize("LOL_SORRY,_YOU_HAVE") + " " + amount + " " + Localize("LOL_SORRY,_YOU_HAVE_P2");
}

std::string MakeMessageBoxLine(const std::string& message)
{
    std::string line;
    if (!BuildConsoleLine("Game::OpenPopUp", {"popup_messagebox", message, "", Localize("LOL_NEEDS_MORE_STARS")}, line)) {
        kest::CLog::GetSingletonPtr()->Warning() << "Level map - a message that cannot be shown: " << message
                                                 << std::endl;
        return std::string();
    }
    return line;
}

// Distances are all taken from where the boat stands, against a budget of 20. From (0, 0) with
// points at x 5, 12 and 100 the budget runs 15, 3, -97: two points are passed and the boat heads
// for the third. With no points left, d stays zero and the boat rests.
void StepBoatAlongRoute(const std::vector<CVector2<float> >& route, int& index, CVector2<float>& boat)
{
    const int size = static_cast<int>(route.size());
    float step = BOAT_STEP;
    CVector2<float> d(0, 0);
    while (index < size) {
        d = route[static_cast<std::size_t>(index)] - boat;
        step -= d.Length();
        if (step >= 0) ++index;
        if (step <= 0) break;
    }
    boat += Shortened(d, BOAT_STEP);
}

void StepBoatSprite(const CVector2<float>& boat, CVector2<float>& sprite, CVector2<float>& velocity)
{
    // Velocity carries over between calls, so from rest the sprite needs nine full pulls of 2 to
    // reach 18, and it can overshoot the boat.
    velocity += Shortened(boat - sprite, BOAT_SPRITE_PULL);
    velocity = Shortened(velocity, BOAT_SPRITE_SPEED);
    sprite += velocity;
}

} // namespace quillo
