/*
 * Turns reported collisions into console commands that play hit effects. OnCollision passes each
 * report through a chain of refusals: impact and rope links, the pair's last time, a random drop
 * of weak hits, then spacing limits shared by every CHitSounds object. What is left gets a
 * strength from 1 to 7, where 1 stays silent. The pair's time is renewed before the later
 * refusals, so a refused hit still counts as contact.
 */
#include "quillo_full/play/sfx/gamesounds.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/world/bridge/graphicsbridge.h"

#include "kest/utils/math/math_utils.h"
#include "kest/utils/random/random.h"
#include "kest/utils/timer/timer.h"

#include <cstdio>

namespace quillo {

namespace {

struct CRateLimits
{
    std::uint32_t lastSound = 0;
    std::uint32_t windowStart = 0;
    int windowCount = 0;
    bool crowded = false;
};

CRateLimits theLimits;

bool IsRopeLink(const b2Body* body)
{
    const CQuilloGraphicsBridge* bridge = GetBridge(body);
    return bridge && (bridge->GetPreviousLink() || bridge->GetNextLink());
}

} // namespace

void PlaySoundEffect(const std::string& file)
{
    ExecuteCommand("Audio::PlayEffect( \"" + file + "\" );");
}

int PlayStarSound(int n)
{
    if (n == 1 || n == 2)
        PlaySoundEffect("data/sfx/star_pick.wav");
    else if (n == 3)
        PlaySoundEffect("data/sfx/menu_click.wav");
    return n;
}

std::string HitSoundFile(int strength)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%02d", strength);
    return std::string("data/sfx/hit_0") + digits + ".wav";
}

CHitSounds::CHitSounds(unsigned (*clock)()) : myClock(clock ? clock : &kest::GetGlobalTime) {}

void CHitSounds::ResetRateLimits() { theLimits = CRateLimits(); }

bool CHitSounds::RecentlyHit(const b2Body* a, const b2Body* b, std::uint32_t now)
{
    std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    // The larger address goes first, so (a, b) and (b, a) share one entry.
    if (x < y) std::swap(x, y);
    std::uint32_t& last = myPairs[CPairKey(x, y)];
    const std::uint32_t previous = last;
    last = now;
    // Unsigned subtraction keeps the difference right when the clock wraps round to 0.
    return static_cast<std::uint32_t>(now - previous) <= 100;
}

void CHitSounds::ForgetBody(const b2Body* body)
{
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(body);
    for (auto it = myPairs.begin(); it != myPairs.end();)
        it = (it->first.first == key || it->first.second == key) ? myPairs.erase(it) : std::next(it);
}

void CHitSounds::OnCollision(b2Body* a, b2Body* b, float impact)
{
    // Written as a negated comparison so that a NaN impact is refused too.
    if (!(impact >= 0.5f) || !GetBridge(a) || !GetBridge(b) || IsRopeLink(a) || IsRopeLink(b)) return;
    if (impact <= 1.0f) return;
    const std::uint32_t now = myClock();
    if (RecentlyHit(a, b, now)) return;
    if (impact < 2.0f && kest::Randomf(0, 1) < 0.5f) return;

    CRateLimits& l = theLimits;
    const std::uint32_t gap = now - l.lastSound;
    // A refused hit leaves lastSound alone, so refusals do not push the next sound further away.
    if (gap < 10 || (l.crowded && gap < 50)) return;
    l.lastSound = now;
    if (static_cast<std::uint32_t>(now - l.windowStart) > 1000) {
        l.windowStart = now;
        l.crowded = false;
        l.windowCount = 0;
    }
    // The 21st hit of a window still goes on; only those after it need the 50 ms gap.
    if (++l.windowCount > 20) l.crowded = true;

    const float v = impact / 13.0f;
    // Impact 13 gives v = 1: a random -1 to 2.5 plus 7, so 6 to 9.5, cut to 6 or 7.
    const int strength = kest::Clamp<int>(static_cast<int>(kest::Randomf(-1.0f, v * 2.5f) + v * 7.0f), 1, 7);
    if (strength == 1) return;
    PlaySoundEffect(HitSoundFile(strength));
}

} // namespace quillo
