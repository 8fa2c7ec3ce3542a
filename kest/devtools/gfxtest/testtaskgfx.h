// CTestTaskGfx ("gfxtest"): a task for checking a renderer by eye. It shows
// a colour gradient over the whole screen and a test sprite that turns by
// 0.05 radians per update about a point 100 pixels below its corner.
//
// Screen surfaces cannot put single pixels; the task checks that once (the
// surface's pixel buffer) and then draws the gradient into a sprite of its
// own behind everything, with one log line, instead of one error per pixel
// (also when the device has no screen surface yet).
// Main thread only.
#ifndef KEST_DEVTOOLS_GFXTEST_TESTTASKGFX_H
#define KEST_DEVTOOLS_GFXTEST_TESTTASKGFX_H

#include "kest/tasks/task.h"

namespace kest {

class CSprite;
class IPixel;

class CTestTaskGfx : public CTask
{
public:
    struct SRotationTest
    {
        CSprite* sprite = nullptr;
        float angle = 0.0f;
    };

    // Seeds the runtime generator behind Random with the current time.
    CTestTaskGfx();
    ~CTestTaskGfx() override;

    bool InitWithParameters(CConsoleArgs* args) override;
    // Started without arguments: the same.
    bool Init() override;
    void Update() override;
    void Stop() override;

    // The gradient's colour at column j, row i, packed as 0xAARRGGBB.
    static unsigned PatternPixel(int j, int i);
    // Fills a surface with the gradient through its pixel buffer; false
    // when it has none.
    static bool DrawPattern(IPixel* surface);

    const SRotationTest* GetRotationTest() const { return myTest; }
    CSprite* GetPatternSprite() const { return myPattern; }

private:
    SRotationTest* myTest;
    CSprite* myPattern;
};

} // namespace kest

#endif
