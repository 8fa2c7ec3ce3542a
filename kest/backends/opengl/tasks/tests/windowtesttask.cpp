// Test-only task type "windowtest", linked only into the test program
// quillo_testtasks. It is the graphics scene: every drawn frame it blits one
// image into the screen surface, and it runs a plan of steps given on its
// starttask line (the common steps of testscenetask.h):
//
//   starttask( windowtest, Tester, 15, "image.png", x, y, step, step, ... )
//
// The image is drawn at internal (x, y) in its own size.
#include "kest/backends/opengl/tasks/tests/testscenetask.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/consoleargs.h"

#include <string>
#include <vector>

namespace {

class CWindowTestTask : public kest_test::CTestSceneTask
{
public:
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        if (args)
        {
            myImageFile = args->GetString(0);
            myX = static_cast<int>(args->GetNumber(1));
            myY = static_cast<int>(args->GetNumber(2));
            std::vector<std::string> plan;
            for (int i = 3; i < args->Size(); ++i) plan.push_back(args->GetString(i));
            SetPlan(plan);
        }
        return Init();
    }

    bool Init() override
    {
        myImage = kest::Gfx::LoadImage(myImageFile, kest::CColor<unsigned char>(255, 0, 255, 255));
        const bool result = CTestSceneTask::Init();
        Note("loaded " + myImageFile + (myImage && !myImage->IsNull() ? "" : " (null surface)"));
        return result;
    }

    void Stop() override
    {
        FreeImage();
        CTestSceneTask::Stop();
    }

    void Release() override { FreeImage(); }

protected:
    void DrawFrame(unsigned) override
    {
        if (myImage && kest::ScreenSurface)
        {
            const kest::CRect<int> source = myImage->GetRect();
            myImage->BlitTo(kest::ScreenSurface, source,
                            kest::CRect<int>(myX, myY, source.w, source.h));
        }
    }

    const char* GetTypeName() const override { return "CWindowTestTask"; }

private:
    void FreeImage()
    {
        if (myImage) kest::Gfx::FreeImage(myImage);
        myImage = nullptr;
    }

    std::string myImageFile;
    int myX = 0;
    int myY = 0;
    kest::IPixel* myImage = nullptr;
};

kest::CTaskRegistrar<CWindowTestTask> theWindowTestRegistrar("windowtest");

} // namespace
