#include "kest/application/taskload/taskload.h"

#include "kest/utils/log/log.h"

#include <map>

namespace kest {

namespace {

typedef std::map<std::string, TaskLibraryLoader> LoaderMap;

// Built on first use and never destroyed: registrars of other files may run
// before this file's statics are initialised.
LoaderMap& Loaders()
{
    static LoaderMap* loaders = new LoaderMap;
    return *loaders;
}

} // namespace

void TaskLoad(const std::string& library)
{
    LoaderMap::const_iterator it = Loaders().find(library);
    if (it == Loaders().end())
    {
        CLog::GetSingletonPtr()->Error() << "TaskLoad failed - Couldn't load task: " << library
                                         << std::endl;
        return;
    }
    it->second();
}

bool RegisterTaskLibrary(const std::string& library, TaskLibraryLoader loader)
{
    if (!loader) return false;
    return Loaders().emplace(library, loader).second;
}

std::vector<std::string> GetTaskLibraryNames()
{
    std::vector<std::string> names;
    for (LoaderMap::const_iterator it = Loaders().begin(); it != Loaders().end(); ++it)
        names.push_back(it->first);
    return names;
}

} // namespace kest
