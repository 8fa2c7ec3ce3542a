// Which sound effect the game plays: the star award's sounds and the hit
// sounds of colliding bodies, chosen by impact strength and thinned out so
// that piles of touching bodies do not flood the mixer. Effects are console
// lines for the audio task. Main thread only.
#ifndef QUILLO_SFX_GAMESOUNDS_H
#define QUILLO_SFX_GAMESOUNDS_H

#include "quillo_full/world/objects/levelobjects.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace quillo {

// Runs Audio::PlayEffect( "file" ) on the application's console.
void PlaySoundEffect(const std::string& file);
// 1 or 2: the star sound, 3: the click; anything else nothing. Gives n.
int PlayStarSound(int n);
// "data/sfx/hit_0" + the strength as two digits + ".wav".
std::string HitSoundFile(int strength);

// The hit sounds of one level world: the time each pair of bodies last hit
// (keyed by both full addresses, either order), and the rate limits, which
// are the program's.
class CHitSounds : public IHitSounds
{
public:
    // The application time (ms) drives it unless a clock is given.
    explicit CHitSounds(unsigned (*clock)() = nullptr);

    void OnCollision(b2Body* a, b2Body* b, float impact) override;
    // A removed body's pairs go, so a new body at its address starts afresh.
    void ForgetBody(const b2Body* body) override;
    void Clear() override { myPairs.clear(); }

    std::size_t GetPairCount() const { return myPairs.size(); }
    // The program's limits back to their start (for tests).
    static void ResetRateLimits();

private:
    typedef std::pair<std::uintptr_t, std::uintptr_t> CPairKey;

    // Renews the pair's time; true when it had hit within the last 100 ms.
    bool RecentlyHit(const b2Body* a, const b2Body* b, std::uint32_t now);

    unsigned (*myClock)();
    std::map<CPairKey, std::uint32_t> myPairs;
};

} // namespace quillo

#endif
