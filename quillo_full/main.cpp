// Program entry of both deliverables. The full build runs "autoexec_d3d.txt",
// the OpenGL-only build "autoexec.txt"; a first argument replaces the script,
// further ones are ignored. The exit code is 0, or not 0 when the start
// failed (no window could open).
//
// The game's options are loaded before the script runs and saved once the
// main loop has ended, while the log still stands; so is the player's level
// list, when the game made it.
#include "kest/application/application.h"
#include "kest/platform/entry/entry.h"
#include "quillo_full/camera/camera.h"
#include "quillo_full/options/globaloptions.h"
#include "quillo_full/progress/levellist.h"

#include <string>
#include <vector>

#ifndef QUILLO_DEFAULT_SCRIPT
#error "QUILLO_DEFAULT_SCRIPT must name the start-up script"
#endif

extern "C" int SDL_main(int argc, char* argv[])
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    quillo::CGlobalOptions::GetSingletonPtr();
    int code = 0;
    {
        kest::CApplication application(args, QUILLO_DEFAULT_SCRIPT);
        code = application.Run();
        quillo::CQuilloLevelList::ShutDown();
        quillo::CGlobalOptions::ShutDown();
        quillo::CCamera::Delete();
    }
    return code;
}
