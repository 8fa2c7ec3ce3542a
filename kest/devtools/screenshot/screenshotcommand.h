// The console command "SaveScreenshot( name [, frame] )" that both graphics
// tasks offer on their own consoles ("Gfx::SaveScreenshot( ... )"): it
// checks the arguments and queues the request in the task's screenshots, so
// both renderers answer bad input with the same texts. Frame numbers count
// the task's drawn frames from 1 at its start; without one the next frame is
// saved.
//
// Main thread only.
#ifndef KEST_DEVTOOLS_SCREENSHOT_SCREENSHOTCOMMAND_H
#define KEST_DEVTOOLS_SCREENSHOT_SCREENSHOTCOMMAND_H

#include "kest/utils/console/consolecommand.h"

#include <string>

namespace kest {

class CScreenshots;

class CCommandSaveScreenshot : public CConsoleCommand
{
public:
    // who names the task's class in the log ("CTaskGfxD3D"); framesDrawn is
    // the task's count of drawn frames. Both outlive the command.
    CCommandSaveScreenshot(const std::string& who, CScreenshots& shots, const unsigned& framesDrawn);

    // The empty text, or the error (also logged): no plain name first, a
    // frame that is no whole number from 1 on, more than two arguments, or
    // whatever the queue refuses.
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;

private:
    CCommandSaveScreenshot(const CCommandSaveScreenshot&) = delete;
    CCommandSaveScreenshot& operator=(const CCommandSaveScreenshot&) = delete;

    std::string myWho;
    CScreenshots& myShots;
    const unsigned& myFramesDrawn;
};

} // namespace kest

#endif
