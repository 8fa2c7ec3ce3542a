// Test-only task type "windowtest", linked only into the test program
// quillo_testtasks. It is the graphics scene: every drawn frame it blits one
// image into the screen surface, and it runs a plan of steps given on its
// starttask line, so an outside test can watch the real window:
//
//   starttask( windowtest, Tester, 15, "image.png", x, y, step, step, ... )
//
// The image is drawn at internal (x, y) in its own size. Steps, in order:
//   "frames N"   wait until N more frames were drawn
//   "shot FILE"  save the back buffer of the next drawn frame as PNG (before
//                the frame is presented), written whole under a temporary
//                name and then renamed
//   "wait FILE"  wait until the file exists
//   anything else runs as a line on the main console (e.g. "quit")
// A plan that stalls for 60 seconds quits the program with an error line.
#include <GL/glew.h>

#include "kest/application/application.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/platform/sdl/gfxscene.h"
#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"

#include <SDL.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

int PinDriver(struct dl_phdr_info* info, size_t, void*)
{
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    if (name.find("_dri.so") != std::string::npos)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Mesa unloads its driver when the display closes; the leak checker can
// then no longer name the driver's frames and its suppressions miss them.
void PinOpenGLDriver() { dl_iterate_phdr(&PinDriver, nullptr); }

const unsigned STALL_LIMIT = 60000;

class CWindowTestTask : public kest::CTask, public kest::IGfxScene
{
public:
    ~CWindowTestTask() override
    {
        if (kest::GetGfxScene() == this) kest::SetGfxScene(nullptr);
    }

    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        if (args)
        {
            myImageFile = args->GetString(0);
            myX = static_cast<int>(args->GetNumber(1));
            myY = static_cast<int>(args->GetNumber(2));
            for (int i = 3; i < args->Size(); ++i) myPlan.push_back(args->GetString(i));
        }
        return Init();
    }

    bool Init() override
    {
        myImage = kest::Gfx::LoadImage(myImageFile, kest::CColor<unsigned char>(255, 0, 255, 255));
        kest::SetGfxScene(this);
        PinOpenGLDriver();
        Note("loaded " + myImageFile + (myImage && !myImage->IsNull() ? "" : " (null surface)"));
        myStepStart = kest::GetGlobalTime();
        return true;
    }

    void Update() override
    {
        while (myStep < myPlan.size() && RunStep(myPlan[myStep]))
        {
            ++myStep;
            myStepStart = kest::GetGlobalTime();
            myStepFrames = myFrames;
        }
        if (myStep < myPlan.size() &&
            kest::TimeDiff(kest::GetGlobalTime(), myStepStart) > static_cast<int>(STALL_LIMIT))
        {
            kest::CLog::GetSingletonPtr()->Error()
                << "CWindowTestTask::Update() - step stalled: " << myPlan[myStep] << std::endl;
            myPlan.clear();
            kest::CKernel::GetSingletonPtr()->Quit();
        }
    }

    void Stop() override
    {
        FreeImage();
        if (kest::GetGfxScene() == this) kest::SetGfxScene(nullptr);
        Note("stopped after " + std::to_string(myFrames) + " frames");
    }

    // --- scene ---
    void UseImmediateMode() override {}
    void RequestFullRedraw() override {}
    void Release() override { FreeImage(); }

    void Update(unsigned) override
    {
        if (myImage && kest::ScreenSurface)
        {
            const kest::CRect<int> source = myImage->GetRect();
            myImage->BlitTo(kest::ScreenSurface, source,
                            kest::CRect<int>(myX, myY, source.w, source.h));
        }
        ++myFrames;
        if (!myShot.empty())
        {
            SaveBackBuffer(myShot);
            myShot.clear();
            myShotDone = true;
        }
    }

private:
    // True when the step is done.
    bool RunStep(const std::string& step)
    {
        if (step.compare(0, 7, "frames ") == 0)
            return myFrames - myStepFrames >= std::strtoul(step.c_str() + 7, nullptr, 10);
        if (step.compare(0, 5, "shot ") == 0)
        {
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

    void SaveBackBuffer(const std::string& file)
    {
        const SDL_Surface* window = SDL_GetVideoSurface();
        if (!window) return;
        const int w = window->w;
        const int h = window->h;
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // OpenGL rows run bottom-up.
        std::vector<unsigned char> image(pixels.size());
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy(pixels.begin() + (h - 1 - y) * row, pixels.begin() + (h - y) * row,
                      image.begin() + y * row);
        const std::string temporary = file + ".part";
        const unsigned error = lodepng::encode(temporary, image, w, h);
        if (error || std::rename(temporary.c_str(), file.c_str()) != 0)
            kest::CLog::GetSingletonPtr()->Error()
                << "CWindowTestTask::SaveBackBuffer() - cannot write " << file << std::endl;
        else
            Note("saved " + file + " " + std::to_string(w) + "x" + std::to_string(h));
    }

    void FreeImage()
    {
        if (myImage) kest::Gfx::FreeImage(myImage);
        myImage = nullptr;
    }

    void Note(const std::string& text) const
    {
        *kest::CLog::GetSingletonPtr() << "CWindowTestTask - " << text << std::endl;
    }

    std::string myImageFile;
    int myX = 0;
    int myY = 0;
    std::vector<std::string> myPlan;
    size_t myStep = 0;
    unsigned myStepStart = 0;
    unsigned long myStepFrames = 0;
    unsigned long myFrames = 0;
    std::string myShot;
    bool myShotDone = false;
    kest::IPixel* myImage = nullptr;
};

kest::CTaskRegistrar<CWindowTestTask> theWindowTestRegistrar("windowtest");

} // namespace
