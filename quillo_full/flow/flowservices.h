// Services of the game foundation that the game flow calls around its
// sub-tasks and levels: screen fades and the mouse cursor stack, and the
// web service. The modules that provide them install themselves here;
// until one does, its entry is empty and the flow goes on without it.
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
    std::function<void()> preloadFadeImages;
    std::function<void()> unloadFadeImages;
    std::function<void(unsigned ms)> fadeToBlack;
    std::function<void(unsigned ms)> fadeFromBlack;
    // The web service's download of a shared level by its checked web id.
    std::function<void(const std::string& webId)> downloadAndPlayLevel;
};

SFlowServices& GetFlowServices();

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
