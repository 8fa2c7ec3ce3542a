// The pin a press on a toolbar's pin button takes.
#include "quillo_full/editor/toolbars/pinanchors.h"

#include <gtest/gtest.h>

using namespace quillo;

TEST(PinAnchorsTest, TheNearestAnchorWinsAndTiesGoToTheLowerPin)
{
    const struct
    {
        const CPinAnchors* anchors;
        CVector2<float> press;
        int pin;
    } cases[] = {
        {&WALL_PIN_ANCHORS, CVector2<float>(42, 821), 1},
        {&WALL_PIN_ANCHORS, CVector2<float>(77, 808), 2},
        {&WALL_PIN_ANCHORS, CVector2<float>(75, 839), 3},
        // Equally far from 1 and 2.
        {&GAME_PIN_ANCHORS, CVector2<float>(458.5f, 818), 1},
        // Equally far from 2 and 3, nearer than 1.
        {&GAME_PIN_ANCHORS, CVector2<float>(467, 790), 2},
        // Equally far from 1 and 3 (mirror of anchor 1 and 3 about their middle), 2 farther.
        {&WALL_PIN_ANCHORS, CVector2<float>(58.5f, 830), 1},
        {&GAME_PIN_ANCHORS, CVector2<float>(490, 800), 3},
        {&GAME_PIN_ANCHORS, CVector2<float>(468, 900), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pin, PickPin(*c.anchors, c.press)) << c.press.x << ", " << c.press.y;
}
