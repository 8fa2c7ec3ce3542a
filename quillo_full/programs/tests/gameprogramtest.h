// The game's end-to-end tests on the real test program quillo_testtasks:
// the game's data files a test needs are copied into the run's folder, and
// the start-up script opens the OpenGL window and starts one test task type
// on a plan of steps, ending with "quit". Needs QUILLO_DATA_DIR besides what
// programtest.h needs.
#ifndef QUILLO_TESTS_GAMEPROGRAMTEST_H
#define QUILLO_TESTS_GAMEPROGRAMTEST_H

#include "kest/backends/opengl/tasks/tests/programtest.h"

#include <string>
#include <vector>

namespace quillo_test {

class CGameProgramTest : public kest_program_test::CProgramTest
{
protected:
    // Names relative to the game's data folder ("gfx/the_ball.png").
    void CopyGameData(const std::vector<std::string>& files)
    {
        for (const std::string& file : files)
            ASSERT_TRUE(myRun.Copy(std::string(QUILLO_DATA_DIR) + "/" + file, "data/" + file)) << file;
    }

    // plan: the quoted steps, comma separated; the task runs under name,
    // and the lines after follow the starttask line. The clock moves by 17 ms
    // a frame (setframetime), so fades, timers and the game's fixed steps
    // come at the same frames on a busy machine as on an idle one.
    std::string Script(const std::string& taskType, const std::string& plan, const std::string& name = "Tester",
                       const std::string& after = std::string()) const
    {
        return "setframetime( 17 )\n"
               "taskload( opengl )\n"
               "starttask( window, Window, 1000, 1024, 768, 0, 0, 1, \"" +
               myCaption +
               "\", \"icon32.bmp\" )\n"
               "starttask( event, Event, 5 )\n"
               "starttask( gfx, Gfx, 20 )\n"
               "starttask( " +
               taskType + ", " + name + ", 15, " + plan + ", \"quit\" )\n" + after;
    }
};

} // namespace quillo_test

#endif
