#include "kest/tester/testertask.h"

#include "kest/tester/tester.h"

namespace kest {
namespace tester {

bool CTesterTask::Init()
{
    RunTests();
    return false;
}

} // namespace tester
} // namespace kest
