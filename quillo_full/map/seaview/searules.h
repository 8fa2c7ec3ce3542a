// The rules of the sea view (the island selector): which islands are
// locked or just opening, the star text of an island, the message a locked
// island answers a click with, and the boat's swim along a sea route with
// the sprite trailing it. Plain functions on values; main thread only.
#ifndef QUILLO_MAP_SEAVIEW_SEARULES_H
#define QUILLO_MAP_SEAVIEW_SEARULES_H

#include "kest/utils/math/vector2.h"

#include <string>
#include <vector>

namespace quillo {

// The sea view renders drawings this much smaller and stretches them back.
const float SEA_DRAWING_SCALE = 0.2925f;
const float SEA_SPRITE_STRETCH = 3.4188035f;
const float BOAT_STEP = 20.0f;          // the boat's way per step
const float BOAT_SPRITE_PULL = 2.0f;    // the sprite's pull towards the boat per step
const float BOAT_SPRITE_SPEED = 18.0f;  // the sprite's top speed per step

enum EIslandLock
{
    ISLAND_OPEN = 0,
    ISLAND_LOCKED,
    ISLAND_OPENING   // the stars have just opened it: the lock animation plays
};

// lastSeen: the star count of the last unlock animation.
EIslandLock GetIslandLock(int stars, int lastSeen, int starAmount, bool animate);
// True when some island of the amounts is open now but was not at lastSeen;
// never under map editing or without stars.
bool HasNewlyUnlockedIsland(int stars, int lastSeen, const std::vector<int>& starAmounts, bool mapEditing);

// "earned / possible" of the island: its completed levels and bonus stars
// over its levels counted twice (each can give a bonus star).
std::string MakeIslandCountText(int island);

// Empty when the stars reach the amount; otherwise the localised text
// (the "you need ... to enter" form when both exceed 70).
std::string MakeLockedIslandMessage(int stars, int starAmount);
// The console line that opens the message box with the text and the title
// LOL_NEEDS_MORE_STARS, every argument quoted; empty (with a log line) when
// a text cannot stand inside quotes.
std::string MakeMessageBoxLine(const std::string& message);

// One step of the boat along the route from its index: the boat moves
// towards the farthest route point within one step, at most BOAT_STEP.
void StepBoatAlongRoute(const std::vector<CVector2<float> >& route, int& index, CVector2<float>& boat);
// One step of the sprite trailing the boat.
void StepBoatSprite(const CVector2<float>& boat, CVector2<float>& sprite, CVector2<float>& velocity);

} // namespace quillo

#endif
