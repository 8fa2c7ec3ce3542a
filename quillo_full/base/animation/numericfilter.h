// Easing filters for animations: a progress t (0 at the start, 1 at the end)
// becomes the share of the way to go. Clamping to 0..1, when asked, comes
// last.
#ifndef QUILLO_ANIMATION_NUMERICFILTER_H
#define QUILLO_ANIMATION_NUMERICFILTER_H

#include <memory>

namespace quillo {

class INumericFilter
{
public:
    virtual ~INumericFilter() {}
    virtual float Filter(float t, bool clamp) = 0;
    virtual int GetFilterType() const { return 0; }
};

// Slow at both ends: 0.5 + 0.5 sin((t - 0.5) pi).
class CFilterSinSmooth : public INumericFilter
{
public:
    float Filter(float t, bool clamp) override;
    int GetFilterType() const override { return 1; }
};

// Up and down again: 1 - (2t - 1)^2.
class CFilterUpNDown : public INumericFilter
{
public:
    float Filter(float t, bool clamp) override;
    int GetFilterType() const override { return 2; }
};

// 0 until the start fraction, then linear to 1.
class CFilterWaitTill : public INumericFilter
{
public:
    explicit CFilterWaitTill(float start) : myStart(start) {}
    float Filter(float t, bool clamp) override;
    void SetStart(float start) { myStart = start; }
    float GetStart() const { return myStart; }
    int GetFilterType() const override { return -1; }

private:
    float myStart;
};

// The program's shared filter of a type (1 sine smoothing, 2 up and down),
// made on first request and never to be deleted by the caller; null for
// other types.
INumericFilter* CreateNumericFilter(int type);
// A filter of its own for the caller (same types), or null.
std::unique_ptr<INumericFilter> MakeNumericFilter(int type);

} // namespace quillo

#endif
