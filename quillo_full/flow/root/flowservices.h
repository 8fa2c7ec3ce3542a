// Services that the game flow calls around its sub-tasks and levels: the
// screen fades, the mouse cursor stack and the web service. They start as
// the game's own (the fader, the cursor); the online room puts the web
// service's in (an empty entry is skipped: no web service, offline); tests put recorders in their place.
//
// Main thread only.
#ifndef QUILLO_FLOW_FLOWSERVICES_H
#define QUILLO_FLOW_FLOWSERVICES_H

#include <functional>
#include <string>

namespace quillo {

struct SFlowServices
{
    std::function<void()> clearCursorStack;
    std::function<void()> deleteCursor;
    std::function<void()> preloadFadeImages;
    std::function<void()> unloadFadeImages;
    std::function<void(unsigned ms)> fadeToBlack;
    std::function<void(unsigned ms)> fadeFromBlack;
    // The web service's download of a shared level by its checked web id.
    std::function<void(const std::string& webId)> downloadAndPlayLevel;
    // The web service's automatic login with the remembered account, and
    // the name and the web id of the player logged in ("" when nobody is).
    std::function<void()> autoLogin;
    std::function<std::string()> webUserName;
    std::function<std::string()> webUserId;
    // Writes the web file cache's index (the root task's stop).
    std::function<void()> saveWebCache;
    // The level editor's upload of a level picture: the upload box, or the
    // log-in first.
    std::function<void(const std::string& levelPicture)> uploadLevelPicture;
};

SFlowServices& GetFlowServices();
// The game's own services, as GetFlowServices starts.
SFlowServices GameFlowServices();

// Runs the service when it is installed.
inline void CallFlowService(const std::function<void()>& service)
{
    if (service) service();
}
inline void CallFlowService(const std::function<void(unsigned)>& service, unsigned ms)
{
    if (service) service(ms);
}

} // namespace quillo

#endif
