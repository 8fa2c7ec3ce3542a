// The task type "unittest": starting it runs every registered engine test and
// writes the report; the task then stays parked (its Init answers false), so a
// second start writes a second report.
#ifndef KEST_TESTER_TESTERTASK_H
#define KEST_TESTER_TESTERTASK_H

#include "kest/tasks/task.h"

namespace kest {
namespace tester {

class CTesterTask : public CTask
{
public:
    bool Init() override;
    void Update() override {}
};

} // namespace tester
} // namespace kest

#endif
