#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { kest::CLog::GetSingletonPtr()->Error() << "x" << 1 << std::endl; }
