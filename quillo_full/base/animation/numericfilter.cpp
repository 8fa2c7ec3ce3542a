/*
 * Eases a progress value by a sine, a parabola or a delayed start; each filter computes its raw
 * result and leaves the clamping to one helper. Two factories map the same type numbers, one to
 * shared objects, one to new ones.
 */
#include "quillo_full/base/animation/numericfilter.h"

#include <cmath>

namespace quillo {

namespace {

float Finish(float value, bool clamp)
{
    if (!clamp) return value;
    return value < 0 ? 0.0f : (value > 1 ? 1.0f : value);
}

} // namespace

float CFilterSinSmooth::Filter(float t, bool clamp)
{
    const float angle = (t - 0.5f) * 3.1415925f;
    const float r = std::sin(angle);
    return Finish(r * 0.5f + 0.5f, clamp);
}

float CFilterUpNDown::Filter(float t, bool clamp)
{
    const float u = 2 * t - 1;
    return Finish(1 - u * u, clamp);
}

float CFilterWaitTill::Filter(float t, bool clamp)
{
    if (myStart > t) return Finish(0, clamp);
    const float rest = 1 - myStart;
    // With start 0.25, t 0.5 gives 0.25 / 0.75, about 0.33. A start of 1 leaves no rest to divide
    // by, so reaching it gives 1.
    return Finish(rest != 0 ? (t - myStart) / rest : 1.0f, clamp);
}

INumericFilter* CreateNumericFilter(int type)
{
    static CFilterSinSmooth sinSmooth;
    static CFilterUpNDown upNDown;
    if (type == 1) return &sinSmooth;
    if (type == 2) return &upNDown;
    return nullptr;
}

std::unique_ptr<INumericFilter> MakeNumericFilter(int type)
{
    if (type == 1) return std::unique_ptr<INumericFilter>(new CFilterSinSmooth);
    if (type == 2) return std::unique_ptr<INumericFilter>(new CFilterUpNDown);
    return nullptr;
}

} // namespace quillo
