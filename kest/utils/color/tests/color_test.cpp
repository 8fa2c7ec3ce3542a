/*
 * Checks how the byte colour packs into a 32-bit word, and that its pixel layout stays with the
 * object: copying, assigning and comparing touch the four channels alone.
 */
#include "kest/utils/color/color.h"

#include <gtest/gtest.h>

using Color = kest::CColor<unsigned char>;

// EXPECT_EQ does not stop at a mismatch, so one call reports every wrong channel.
static void ExpectChannels(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.GetR(), r);
    EXPECT_EQ(c.GetG(), g);
    EXPECT_EQ(c.GetB(), b);
    EXPECT_EQ(c.GetA(), a);
}

TEST(Color, PacksAndUnpacksWithDefaultMasks)
{
    EXPECT_EQ(Color(1, 2, 3, 4).Get32(), 0x04030201u);

    Color c;
    c.Set32(0x80ff2010u);
    ExpectChannels(c, 0x10, 0x20, 0xff, 0x80);

    ExpectChannels(Color(0xff00ff00u), 0, 0xff, 0, 0xff);
    EXPECT_EQ(Color(0x12345678u).Get32(), 0x12345678u);
}

TEST(Color, CopiesTakeChannelsButNotMasks)
{
    Color odd(9, 8, 7, 6);
    odd.SetMasks(0xff000000u, 0x00ff0000u, 0x0000ff00u, 0x000000ffu);
    odd.SetShifts(24, 16, 8, 0);
    // Red now sits on top: 9 << 24, 8 << 16, 7 << 8 and 6 give 0x09080706.
    EXPECT_EQ(odd.Get32(), 0x09080706u);

    // Copy construction: channels copied, masks and shifts back to the defaults.
    Color copy(odd);
    ExpectChannels(copy, 9, 8, 7, 6);
    EXPECT_EQ(copy.GetRMask(), Color::DefaultRMask);
    EXPECT_EQ(copy.GetAShift(), Color::DefaultAShift);
    EXPECT_EQ(copy.Get32(), 0x06070809u);

    // Assignment: channels copied, the target keeps its own masks and shifts.
    Color target(odd);
    target.SetMasks(0xff000000u, 0x00ff0000u, 0x0000ff00u, 0x000000ffu);
    target.SetShifts(24, 16, 8, 0);
    target = Color(1, 2, 3, 4);
    EXPECT_EQ(target.GetRShift(), 24);
    EXPECT_EQ(target.Get32(), 0x01020304u);
    // Unpacking follows the kept layout too; with the default one, r would be 0x0d.
    target.Set32(0x0a0b0c0du);
    ExpectChannels(target, 0x0a, 0x0b, 0x0c, 0x0d);

    Color plain;
    plain = odd;
    EXPECT_EQ(plain.GetRMask(), Color::DefaultRMask);
}

TEST(Color, EqualityComparesChannelsOnly)
{
    Color a(1, 2, 3, 4);
    Color b(1, 2, 3, 4);
    // Zero masks would make Set32 clear every channel, but neither comparison nor SetA reads them.
    b.SetMasks(0, 0, 0, 0);
    b.SetShifts(1, 2, 3, 4);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.SetA(5);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
}
