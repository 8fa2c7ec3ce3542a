// Program entry of both deliverables. The full build runs "autoexec_d3d.txt",
// the OpenGL-only build "autoexec.txt"; a first argument replaces the script,
// further ones are ignored, except "--open <file>" and a first argument that
// is a level or solution file: that file is opened as if it were dropped on
// the window once the script has run. The exit code is 0, or not 0 when the start
// failed (no window could open).
//
// The game's options are loaded before the script runs and saved once the
// main loop has ended, while the log still stands; so is the player's level
// list, when the game made it. All the player's files are also written as
// the program begins to shut down, before any task stops, and when the X
// server is lost.
#include "kest/application/application.h"
#include "kest/platform/entry/entry.h"
#include "kest/utils/savenow/savenow.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/flow/root/droppedfile.h"
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/online/webinterface/webinterface.h"

#include <string>
#include <vector>

#ifdef QUILLO_FULL_BUILD
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#endif

#ifndef QUILLO_DEFAULT_SCRIPT
#error "QUILLO_DEFAULT_SCRIPT must name the start-up script"
#endif

#ifdef QUILLO_FULL_BUILD
namespace {

// "Game::DebugMemoryDump()": the XML node pool, the live Direct3D textures
// and their drawing buffers.
void DumpMemory()
{
    kest::CMemoryPoolObject<kest::CXmlNode, 5000>::GetPool()->Dump();
    int textures = 0;
    int helpers = 0;
    if (!kest::CAutoList<kest::CD3DTexture>::IsEmpty())
        for (const kest::CD3DTexture* texture : kest::CAutoList<kest::CD3DTexture>::GetList())
        {
            ++textures;
            if (texture->helper) ++helpers;
        }
    kest::CLog::GetSingletonPtr()->Debug() << "Number o textures: " << textures << " / " << helpers << std::endl;
}

} // namespace
#endif

extern "C" int SDL_main(int argc, char* argv[])
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    std::string openBytes;
    const std::string open = quillo::TakeFileToOpen(args, &openBytes);
    quillo::CGlobalOptions::GetSingletonPtr();
    // Written before any task stops, and when the X server is lost.
    kest::AddSaveNowWriter("the player's files", &quillo::WritePlayerFiles);
#ifdef QUILLO_FULL_BUILD
    quillo::CQuilloManagerTask::SetMemoryDump(DumpMemory);
#endif
    int code = 0;
    {
        kest::CApplication application(args, QUILLO_DEFAULT_SCRIPT);
        if (!open.empty()) quillo::OpenFileAtStart(open, openBytes);
        code = application.Run();
        // The web workers end while the log still stands.
        quillo::EndOnlineServices();
        quillo::CQuilloLevelList::ShutDown();
        quillo::CGlobalOptions::ShutDown();
        quillo::CCamera::Delete();
    }
    return code;
}
