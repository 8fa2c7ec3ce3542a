// CTestSceneTask: the common part of the test-only task types of the test
// program quillo_testtasks ("windowtest", "spritetest"). Such a task installs
// itself as the graphics scene (gfxscene.h), so it sees every drawn frame
// before it is presented, and runs a plan of steps given on its starttask
// line, so an outside test can watch the real window. Steps every such task
// knows:
//
//   "frames N"   wait until N more frames were drawn
//   "shot FILE"  save the next drawn frame as PNG (an OpenGL window's back
//                buffer before the frame is presented, a software window once
//                it is), written whole under a temporary name and then
//                renamed
//   "wait FILE"  wait until the file exists
//   anything else that the task type does not know runs as a line on the
//   main console (e.g. "quit")
//
// A plan that stalls for 60 seconds (of the wall clock) quits the program
// with an error line.
// Main thread only.
#ifndef KEST_BACKENDS_OPENGL_TASKS_TESTS_TESTSCENETASK_H
#define KEST_BACKENDS_OPENGL_TASKS_TESTS_TESTSCENETASK_H

#include "kest/backends/sdl/gfxscene.h"
#include "kest/tasks/task.h"

#include <chrono>
#include <string>
#include <vector>

namespace kest_test {

// Mesa unloads its driver when the display closes; the leak checker can then
// no longer name the driver's frames and its suppressions miss them. This
// keeps every loaded driver in memory to the end of the process.
void PinOpenGLDriver();

class CTestSceneTask : public kest::CTask, public kest::IGfxScene
{
public:
    ~CTestSceneTask() override;

    // Every argument is a step of the plan; then Init.
    bool InitWithParameters(kest::CConsoleArgs* args) override;
    // Installs the scene and pins the driver; true.
    bool Init() override;
    // Runs the plan as far as it goes.
    void Update() override;
    // Uninstalls the scene.
    void Stop() override;

    // --- scene: empty unless a task type draws ---
    void UseImmediateMode() override {}
    void RequestFullRedraw() override {}
    void Release() override {}
    // Draws the frame (DrawFrame), counts it and takes a pending shot.
    void Update(unsigned animationTime) override;

protected:
    // The task type's own steps: false when the step is not one of them;
    // otherwise done tells whether the step is over.
    virtual bool RunOwnStep(const std::string& step, bool& done)
    {
        (void)step;
        (void)done;
        return false;
    }
    virtual void DrawFrame(unsigned animationTime) { (void)animationTime; }

    void SetPlan(const std::vector<std::string>& plan) { myPlan = plan; }
    // The arguments from first on, as texts.
    void SetPlan(const kest::CConsoleArgs* args, int first);
    unsigned long GetFrames() const { return myFrames; }
    // A normal log line "<type name> - text".
    void Note(const std::string& text) const;
    // An error line and the program quits; the plan stops.
    void Fail(const std::string& text);
    virtual const char* GetTypeName() const = 0;

private:
    // True when the step is done.
    bool RunStep(const std::string& step);
    // The OpenGL back buffer, before the frame is presented.
    void SaveBackBuffer(const std::string& file);
    // A software window (the Direct3D backend) once the frame is presented.
    void SaveWindow(const std::string& file);
    void WritePng(const std::string& file, const std::vector<unsigned char>& image, int w, int h);

    std::vector<std::string> myPlan;
    size_t myStep = 0;
    std::chrono::steady_clock::time_point myStepStart;
    unsigned long myStepFrames = 0;
    unsigned long myFrames = 0;
    std::string myShot;
    std::string myPresentedShot;
    bool myShotDone = false;
};

} // namespace kest_test

#endif
