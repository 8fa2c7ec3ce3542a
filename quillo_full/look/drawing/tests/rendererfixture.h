// The renderer tests' surroundings: a buffer factory is current (sprites on
// processor-side surfaces the brush stamp writes), a hand-stepped clock
// drives the slow drawers, and brushes made in code stamp known squares.
#ifndef QUILLO_DRAWING_TESTS_RENDERERFIXTURE_H
#define QUILLO_DRAWING_TESTS_RENDERERFIXTURE_H

#include "kest/gfx/sprites/spritelayer.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "quillo_full/look/drawing/drawingrenderer.h"

#include <gtest/gtest.h>

namespace quillo_test {

// A square mask of full coverage, a stamp every pixel, no scatter.
inline kest::CBrush SquareBrush(int side = 3)
{
    kest::CBrush brush;
    kest::CAlphaMap* mask = new kest::CAlphaMap(side, side);
    for (int& v : mask->values) v = 255;
    brush.AddImage(mask);
    brush.SetRepeat(1.0f);
    brush.SetMixerType(kest::MIXER_NORMAL_ALPHA);
    return brush;
}

inline kest_test::CBufferPixel* Surface(kest::CSprite* sprite)
{
    return sprite ? dynamic_cast<kest_test::CBufferPixel*>(sprite->GetImage()) : nullptr;
}

// Pixels with any coverage.
inline int Painted(kest::CSprite* sprite)
{
    kest_test::CBufferPixel* surface = Surface(sprite);
    if (!surface) return -1;
    int n = 0;
    for (int y = 0; y < surface->GetHeight(); ++y)
        for (int x = 0; x < surface->GetWidth(); ++x) n += surface->GetPixel(x, y).a > 0;
    return n;
}

// Screen point (x, y) covered on the sprite.
inline bool PaintedAt(kest::CSprite* sprite, int x, int y)
{
    kest_test::CBufferPixel* surface = Surface(sprite);
    return surface && surface->GetPixel(x - sprite->GetX(), y - sprite->GetY()).a > 0;
}

class RendererFixture : public ::testing::Test
{
protected:
    RendererFixture() : myScope(&myFactory) {}

    void SetUp() override
    {
        kest_test::CFakeClock::Install(1000);
        quillo::SetDrawingAnimation(false, 1000);
        quillo::SetSlowDrawingAllowed(true);
    }
    void TearDown() override
    {
        quillo::StopAllSlowDrawers();
        kest::RunFakeThreads(0);
        kest::CScreenLayer::Delete();
    }

    // Moves the clock and gives every fake thread its steps, 5 ms at a time.
    static void Advance(unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 5)
        {
            kest_test::CFakeClock::Now() += 5;
            kest::RunFakeThreads(0);
        }
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
};

} // namespace quillo_test

#endif
