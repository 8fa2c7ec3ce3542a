/*
 * Samples the numeric filters at single points, covering the shared instances, the separately made
 * ones and input beyond 1.
 */
#include "quillo_full/base/animation/numericfilter.h"

#include <gtest/gtest.h>

using namespace quillo;

TEST(NumericFilter, ShapesAndClamping)
{
    INumericFilter* smooth = CreateNumericFilter(1);
    INumericFilter* upDown = CreateNumericFilter(2);
    ASSERT_TRUE(smooth && upDown);
    EXPECT_EQ(CreateNumericFilter(1), smooth);  // shared
    EXPECT_EQ(CreateNumericFilter(3), nullptr);
    EXPECT_EQ(MakeNumericFilter(0), nullptr);
    EXPECT_EQ(MakeNumericFilter(2)->GetFilterType(), 2);

    EXPECT_NEAR(smooth->Filter(0, false), 0, 1e-6);
    EXPECT_NEAR(smooth->Filter(0.5f, false), 0.5f, 1e-6);
    EXPECT_NEAR(smooth->Filter(1, false), 1, 1e-6);
    EXPECT_LT(smooth->Filter(0.1f, false), 0.1f);  // slow at the start
    EXPECT_NEAR(upDown->Filter(0.5f, false), 1, 1e-6);
    EXPECT_NEAR(upDown->Filter(1, false), 0, 1e-6);
    // The samples fit 4t(1 - t), so 1.5 gives 4 * 1.5 * -0.5 = -3; with the flag set the result is
    // held at 0.
    EXPECT_NEAR(upDown->Filter(1.5f, false), -3, 1e-5);
    EXPECT_EQ(upDown->Filter(1.5f, true), 0);

    CFilterWaitTill wait(0.5f);
    EXPECT_EQ(wait.Filter(0.25f, false), 0);
    // The wait ends at 0.5 and the rest is stretched to 0..1: 0.25 / 0.5 = 0.5.
    EXPECT_NEAR(wait.Filter(0.75f, false), 0.5f, 1e-6);
    EXPECT_NEAR(wait.Filter(1, false), 1, 1e-6);
    EXPECT_EQ(wait.GetFilterType(), -1);
}
