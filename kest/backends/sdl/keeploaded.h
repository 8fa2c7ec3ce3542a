// Keeps every shared library loaded at this point loaded until the process
// ends. Only in sanitizer builds: the OpenGL driver that Mesa opens for a
// window is closed again when the video system quits, and its leaks then
// show without a module name, which no suppression can match. Kept loaded,
// their frames name the driver and the suppressions of system libraries
// hold; our own leaks stay visible.
#ifndef KEST_BACKENDS_SDL_KEEPLOADED_H
#define KEST_BACKENDS_SDL_KEEPLOADED_H

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace kest {

inline void KeepLoadedLibraries()
{
#if defined(__SANITIZE_ADDRESS__)
    // Names first: the loader's list is locked while it is walked.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace kest

#endif
