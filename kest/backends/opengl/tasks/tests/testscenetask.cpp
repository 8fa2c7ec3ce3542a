/*
 * Runs a scripted plan from the task loop while standing in as the graphics scene, and saves drawn
 * frames as PNG files. Update() advances the plan and Update(animationTime) draws and counts
 * frames; the two meet in the frame counter and the pending shot names. A shot step leaves a file
 * name for the next drawn frame, which is read at once from an OpenGL back buffer or, for a
 * software window, in the following task update. Init must come before the first update, since it
 * installs the scene and starts the stall clock.
 */
#include <GL/glew.h>

#include "kest/backends/opengl/tasks/tests/testscenetask.h"

#include "kest/application/application.h"
#include "kest/backends/opengl/surfaces/spritebatch.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/tasks/kernel.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"

#include <SDL.h>
#include <lodepng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

namespace kest_test {

namespace {

int PinDriver(struct dl_phdr_info* info, size_t, void*)
{
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    // RTLD_NOLOAD loads nothing new, it only reaches a library already in memory, and
    // RTLD_NODELETE then makes that one stay. A driver loaded after this call is not pinned.
    if (name.find("_dri.so") != std::string::npos)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Milliseconds allowed for one step, not for the whole plan: the clock restarts with every
// finished step.
const unsigned STALL_LIMIT = 60000;

} // namespace

void PinOpenGLDriver() { dl_iterate_phdr(&PinDriver, nullptr); }

CTestSceneTask::~CTestSceneTask()
{
    // Another scene may have been installed since, and that one must stay.
    if (kest::GetGfxScene() == this) kest::SetGfxScene(nullptr);
}

bool CTestSceneTask::InitWithParameters(kest::CConsoleArgs* args)
{
    SetPlan(args, 0);
    return Init();
}

void CTestSceneTask::SetPlan(const kest::CConsoleArgs* args, int first)
{
    // Null arguments leave the present plan as it is.
    if (!args) return;
    std::vector<std::string> plan;
    for (int i = first; i < args->Size(); ++i) plan.push_back(args->GetString(i));
    SetPlan(plan);
}

bool CTestSceneTask::Init()
{
    kest::SetGfxScene(this);
    PinOpenGLDriver();
    myStepStart = std::chrono::steady_clock::now();
    return true;
}

void CTestSceneTask::Update()
{
    // Comes before the plan runs, so the waiting shot step finds myShotDone set in this same
    // update.
    if (!myPresentedShot.empty())
    {
        SaveWindow(myPresentedShot);
        myPresentedShot.clear();
        myShotDone = true;
    }
    // Several steps can finish in one update; each new step counts its time and frames from here.
    while (myStep < myPlan.size() && RunStep(myPlan[myStep]))
    {
        ++myStep;
        myStepStart = std::chrono::steady_clock::now();
        myStepFrames = myFrames;
    }
    // On the wall clock: with a frame time set the program's clock runs far
    // ahead of it while a step waits for the test (a file, a key).
    if (myStep < myPlan.size() &&
        std::chrono::steady_clock::now() - myStepStart > std::chrono::milliseconds(STALL_LIMIT))
        Fail("step stalled: " + myPlan[myStep]);
}

void CTestSceneTask::Stop()
{
    if (kest::GetGfxScene() == this) kest::SetGfxScene(nullptr);
    Note("stopped after " + std::to_string(myFrames) + " frames");
}

void CTestSceneTask::Update(unsigned animationTime)
{
    // A still scene draws nothing; a shot needs a drawn frame.
    if (!myShot.empty())
        if (kest::CScreenLayer* root = kest::CScreenLayer::GetIfExists()) root->RequestFullRedraw();
    DrawFrame(animationTime);
    ++myFrames;
    if (!myShot.empty())
    {
        const SDL_Surface* window = SDL_GetVideoSurface();
        if (window && !(window->flags & SDL_OPENGL))
        {
            // A software window shows the frame only once it is presented:
            // the task's next update reads it there.
            myPresentedShot = myShot;
        }
        else
        {
            SaveBackBuffer(myShot);
            myShotDone = true;
        }
        myShot.clear();
    }
}

void CTestSceneTask::Note(const std::string& text) const
{
    *kest::CLog::GetSingletonPtr() << GetTypeName() << " - " << text << std::endl;
}

void CTestSceneTask::Fail(const std::string& text)
{
    kest::CLog::GetSingletonPtr()->Error() << GetTypeName() << "::Update() - " << text << std::endl;
    // Ends the loop in Update() too. A step passed to RunStep refers into myPlan, so its text must
    // not be read after this call.
    myPlan.clear();
    myStep = 0;
    kest::CKernel::GetSingletonPtr()->Quit();
}

bool CTestSceneTask::RunStep(const std::string& step)
{
    // An own step that leaves done alone is over at once.
    bool done = true;
    if (RunOwnStep(step, done)) return done;
    // Begun at frame 10, "frames 3" is over once myFrames reaches 13.
    if (step.compare(0, 7, "frames ") == 0)
        return myFrames - myStepFrames >= std::strtoul(step.c_str() + 7, nullptr, 10);
    if (step.compare(0, 5, "shot ") == 0)
    {
        // The step passes here at least twice: first it asks for the shot, later it finds the shot
        // taken and resets the flag for the next one.
        if (myShotDone)
        {
            myShotDone = false;
            return true;
        }
        myShot = step.substr(5);
        return false;
    }
    if (step.compare(0, 5, "wait ") == 0)
    {
        struct stat info;
        return stat(step.substr(5).c_str(), &info) == 0;
    }
    const std::string result =
        kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(step);
    Note("ran " + step + (result.empty() ? "" : " -> " + result));
    return true;
}

void CTestSceneTask::SaveWindow(const std::string& file)
{
    SDL_Surface* window = SDL_GetVideoSurface();
    if (!window) return;
    std::vector<unsigned char> image(static_cast<size_t>(window->w) * window->h * 4);
    if (SDL_MUSTLOCK(window)) SDL_LockSurface(window);
    const int bytes = window->format->BytesPerPixel;
    size_t k = 0;
    for (int y = 0; y < window->h; ++y)
    {
        const Uint8* row = static_cast<const Uint8*>(window->pixels) + y * window->pitch;
        for (int x = 0; x < window->w; ++x)
        {
            // Starts at zero because a 24-bit window fills only three of the four bytes.
            Uint32 pixel = 0;
            std::memcpy(&pixel, row + x * bytes, static_cast<size_t>(bytes));
            SDL_GetRGB(pixel, window->format, &image[k], &image[k + 1], &image[k + 2]);
            image[k + 3] = 255;
            k += 4;
        }
    }
    if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
    WritePng(file, image, window->w, window->h);
}

void CTestSceneTask::WritePng(const std::string& file, const std::vector<unsigned char>& image, int w, int h)
{
    const std::string temporary = file + ".part";
    const unsigned error = lodepng::encode(temporary, image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    // The rename runs only after a successful encode, so a half-written image never gets the final
    // name.
    if (error || std::rename(temporary.c_str(), file.c_str()) != 0)
        kest::CLog::GetSingletonPtr()->Error()
            << GetTypeName() << "::SaveBackBuffer() - cannot write " << file << std::endl;
    else
        Note("saved " + file + " " + std::to_string(w) + "x" + std::to_string(h));
}

void CTestSceneTask::SaveBackBuffer(const std::string& file)
{
    const SDL_Surface* window = SDL_GetVideoSurface();
    if (!window) return;
    const int w = window->w;
    const int h = window->h;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    kest::OpenGL_FlushSpriteBatch();
    glReadBuffer(GL_BACK);
    // Rows come without padding, as the w * 4 stride below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL rows run bottom-up.
    std::vector<unsigned char> image(pixels.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 480, image row 0 comes from pixel row 479 and image row 479 from pixel row 0.
    for (int y = 0; y < h; ++y)
        std::copy(pixels.begin() + (h - 1 - y) * row, pixels.begin() + (h - y) * row,
                  image.begin() + y * row);
    WritePng(file, image, w, h);
}

} // namespace kest_test
