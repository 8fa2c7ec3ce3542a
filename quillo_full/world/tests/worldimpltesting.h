// The world's own tests: the shared fixture plus the implementation of the
// level world, which only tests inside the world may look at.
#ifndef QUILLO_WORLD_TESTS_WORLDIMPLTESTING_H
#define QUILLO_WORLD_TESTS_WORLDIMPLTESTING_H

#include "quillo_full/world/core/internal/physicstaskimpl.h"
#include "quillo_full/world/tests/worldtesting.h"

namespace quillo_test {

class WorldImplTest : public WorldTest
{
protected:
    typedef quillo::CPhysicsTask::CPhysicsTaskImpl Impl;

    void OnTaskMade() override { impl = myTask->GetImpl(); }

    Impl* impl = nullptr;
};

} // namespace quillo_test

#endif
