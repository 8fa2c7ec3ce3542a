#include "kest/utils/random/random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace kest {

namespace {

constexpr std::int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr std::int32_t kMultiplier = 16807;
constexpr std::int32_t kQuotient = 127773;     // kModulus / kMultiplier

struct CReplayableState
{
    std::mutex mutex;
    double state = static_cast<double>(std::time(nullptr));
};

// Function-local, so a seed set from another unit's static initialiser is not
// overwritten by this unit's own initialisation.
CReplayableState& Replayable()
{
    static CReplayableState instance;
    return instance;
}

struct CRuntimeState
{
    std::mutex mutex;
    bool firstDrawSeeded = false;
};

CRuntimeState& Runtime()
{
    static CRuntimeState instance;
    return instance;
}

// The state's integer part as a 32-bit int; values outside int wrap modulo
// 2^32 (converting them directly would be undefined) and NaN gives 0.
std::int32_t StateToInt(double state)
{
    if (!std::isfinite(state)) return 0;
    const double truncated = std::trunc(state);
    if (truncated >= -2147483648.0 && truncated <= 2147483647.0)
        return static_cast<std::int32_t>(truncated);
    const double wrapped = std::fmod(truncated, 4294967296.0);
    const std::int64_t asInt = static_cast<std::int64_t>(wrapped);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(asInt));
}

// Park-Miller minimal standard step in 32-bit arithmetic; the products are
// taken modulo 2^32 as the classic code does (the exact result always fits).
std::int32_t NextState(std::int32_t s)
{
    const std::uint32_t product = static_cast<std::uint32_t>(s) * static_cast<std::uint32_t>(kMultiplier);
    const std::uint32_t wrap = static_cast<std::uint32_t>(s / kQuotient) * static_cast<std::uint32_t>(kModulus);
    std::int32_t t = static_cast<std::int32_t>(product - wrap);
    if (t <= 0) t += kModulus;
    return t;
}

// Seeds both generators with the time at start-up.
struct CStartupSeeding
{
    CStartupSeeding()
    {
        const std::time_t now = std::time(nullptr);
        {
            std::lock_guard<std::mutex> lock(Runtime().mutex);
            std::srand(static_cast<unsigned int>(now));
        }
        Replayable();  // first use seeds it with the time unless already seeded
    }
};

const CStartupSeeding theStartupSeeding;

} // namespace

int Random(int min, int max)
{
    if (max < min) return min;

    std::lock_guard<std::mutex> lock(Runtime().mutex);
    if (!Runtime().firstDrawSeeded) {
        // Only the runtime generator is reseeded here: reseeding the
        // replayable one at an unforeseeable moment would break replays.
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        Runtime().firstDrawSeeded = true;
    }
    const std::int64_t range = static_cast<std::int64_t>(max) - min + 1;
    return static_cast<int>(min + static_cast<std::int64_t>(std::rand()) % range);
}

void SetRuntimeRandomSeed(unsigned seed)
{
    std::lock_guard<std::mutex> lock(Runtime().mutex);
    std::srand(seed);
    Runtime().firstDrawSeeded = true;
}

void SetRandomSeed(double seed)
{
    std::lock_guard<std::mutex> lock(Replayable().mutex);
    Replayable().state = seed;
}

namespace {

std::mutex theFixedSeedMutex;
bool theSeedFixed = false;
unsigned theFixedSeed = 0;

} // namespace

void FixRandomSeed(unsigned seed)
{
    {
        std::lock_guard<std::mutex> lock(theFixedSeedMutex);
        theSeedFixed = true;
        theFixedSeed = seed;
    }
    SetRuntimeRandomSeed(seed);
    SetRandomSeed(seed);
}

void SeedRandomFromTime()
{
    double seed = static_cast<double>(std::time(nullptr));
    {
        std::lock_guard<std::mutex> lock(theFixedSeedMutex);
        if (theSeedFixed) seed = theFixedSeed;
    }
    SetRandomSeed(seed);
}

double RandomUnit()
{
    std::lock_guard<std::mutex> lock(Replayable().mutex);
    const std::int32_t t = NextState(StateToInt(Replayable().state));
    Replayable().state = t;
    return t * (1.0 / 2147483647.0);
}

float Randomf(float min, float max)
{
    const float unit = static_cast<float>(RandomUnit());
    const float value = min + (max - min) * unit;
    // Float rounding must not carry the result past the range's ends.
    const float low = min < max ? min : max;
    const float high = min < max ? max : min;
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

int RandomRound(int min, int max)
{
    const double span = static_cast<double>(max) - static_cast<double>(min);
    const std::int64_t step = static_cast<std::int64_t>(RandomUnit() * span + 0.5);
    std::int64_t value = static_cast<std::int64_t>(min) + step;
    const std::int64_t low = min < max ? min : max;
    const std::int64_t high = min < max ? max : min;
    if (value < low) value = low;
    if (value > high) value = high;
    return static_cast<int>(value);
}

int RandomWeighted(int min, int max, const std::vector<int>& favoured, float factor)
{
    if (max < min) return min;
    const std::int64_t count64 = static_cast<std::int64_t>(max) - min + 1;
    // One weight per value: refuse absurd ranges rather than allocate gigabytes.
    if (count64 > (1 << 24)) return Random(min, max);
    const std::size_t count = static_cast<std::size_t>(count64);

    std::vector<float> weights(count, 1.0f / static_cast<float>(count));
    for (int v : favoured) {
        const std::int64_t index = static_cast<std::int64_t>(v) - min;
        if (index >= 0 && index < count64) weights[static_cast<std::size_t>(index)] *= factor;
    }

    float sum = 0.0f;
    for (float w : weights) sum += w;
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
        // A zero, negative or infinite factor leaves no usable weights: uniform.
        for (float& w : weights) w = 1.0f / static_cast<float>(count);
        sum = 1.0f;
    }
    for (float& w : weights) w /= sum;

    double r = RandomUnit();
    std::size_t lastPositive = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (weights[i] > 0.0f) lastPositive = i;
        if (r <= weights[i]) return min + static_cast<int>(i);
        r -= weights[i];
    }
    // Rounding left a remainder: the last value that can be drawn, never a
    // value outside the range.
    return min + static_cast<int>(lastPositive);
}

} // namespace kest
