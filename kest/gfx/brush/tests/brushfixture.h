// The brush tests' surroundings: a buffer factory is current, so sprites can
// be made on processor-side surfaces that the shared stamp writes, and the
// log goes to a temporary home.
#ifndef KEST_GFX_BRUSH_TESTS_BRUSHFIXTURE_H
#define KEST_GFX_BRUSH_TESTS_BRUSHFIXTURE_H

#include "kest/gfx/brush/brush.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <memory>

namespace kest_test {

inline kest::CAlphaMap* FullMask(int w, int h, int value = 255)
{
    kest::CAlphaMap* mask = new kest::CAlphaMap(w, h);
    for (int& v : mask->values) v = value;
    return mask;
}

class BrushFixture : public ::testing::Test
{
protected:
    BrushFixture() : myScope(&myFactory) { TempHome(); }

    // A sprite at (x, y) on a blank w x h buffer; the fixture holds it.
    kest::CSprite* Canvas(int x, int y, int w, int h)
    {
        kest::CSprite* sprite = new kest::CSprite(myFactory.NewBuffer(w, h));
        sprite->MoveTo(x, y);
        myCanvases.emplace_back(sprite);
        return sprite;
    }
    static CBufferPixel* Surface(kest::CSprite* sprite) { return dynamic_cast<CBufferPixel*>(sprite->GetImage()); }

    // Sprites go before the factory that frees their surfaces.
    void TearDown() override { myCanvases.clear(); }

    CBufferFactory myFactory;
    CFactoryScope myScope;
    std::vector<kest::CSpritePtr> myCanvases;
};

} // namespace kest_test

#endif
