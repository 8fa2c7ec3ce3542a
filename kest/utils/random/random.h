// The engine's two random generators.
//
// Random draws from the runtime library's generator (rand) for whatever need
// not repeat. RandomUnit, Randomf, RandomRound and RandomWeighted draw from a
// replayable Park-Miller generator reset by SetRandomSeed: whatever must come
// out the same when a recorded run is played back uses only these, and the
// mouse recorder and player seed it.
//
// Both are process-wide and each is guarded by a mutex, so worker threads may
// draw too; a replay stays exact only for the draws made on the main loop.
// Both are seeded with the current time at start-up.
#ifndef KEST_UTILS_RANDOM_RANDOM_H
#define KEST_UTILS_RANDOM_RANDOM_H

#include <vector>

namespace kest {

// The runtime library generator: min + rand() mod (max - min + 1), so the
// result lies in [min, max]. An empty range (max < min) gives min.
int Random(int min, int max);

// The replayable generator's state becomes the seed (its integer part).
void SetRandomSeed(double seed);
// Seeds the runtime library generator (the time no longer seeds it at the
// first draw), for a run whose every random choice must repeat.
void SetRuntimeRandomSeed(unsigned seed);
// A run whose every random choice must repeat (a reference frame of a scene
// that draws at random) fixes the seed: both generators are seeded with it
// now, and SeedRandomFromTime takes it instead of the time from then on.
void FixRandomSeed(unsigned seed);
// The replayable generator seeded with the time, or with the fixed seed.
void SeedRandomFromTime();
// Advances the replayable generator: the new state / 2147483647, in (0, 1].
double RandomUnit();
// min + (max - min) * RandomUnit() in float, kept within [min, max].
float Randomf(float min, float max);
// min + integer part of (RandomUnit() * (max - min) + 0.5), within [min, max].
int RandomRound(int min, int max);
// An int in [min, max], each value equally likely except the favoured ones,
// whose weight is multiplied by factor (once per listing). An empty range
// gives min.
int RandomWeighted(int min, int max, const std::vector<int>& favoured, float factor);

} // namespace kest

#endif
