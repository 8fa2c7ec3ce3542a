#include "kest/utils/filesystem/filesystem.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { EXPECT_EQ(kest::GetFolder("a/b"), "a"); }
