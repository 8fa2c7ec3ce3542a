// Task loading by library name: the platform task types (window, event,
// graphics, audio) are not registered before main like the others but when
// the start-up script asks for a backend, "taskload( opengl )". Each backend
// library announces itself with one static CTaskLibraryRegistrar holding the
// function that registers its task types in the task factory; a program
// knows exactly the backends it links (the OpenGL-only program links no
// Direct3D library, so "d3d" is unknown there).
//
// A backend library must be linked whole (WHOLE_ARCHIVE or an OBJECT
// library), or the linker drops its unreferenced registrar.
//
// Registration runs during static initialisation; TaskLoad on the main thread.
#ifndef KEST_APPLICATION_TASKLOAD_TASKLOAD_H
#define KEST_APPLICATION_TASKLOAD_TASKLOAD_H

#include <string>
#include <vector>

namespace kest {

// Registers the task types of a backend; it must register with
// CTaskFactory::RegisterTaskType (or GetMakers().RegisterMaker), which keeps
// the first maker of a type name, so a second backend never replaces types
// already registered.
typedef void (*TaskLibraryLoader)();

// Registers the task types of library (exact, case-sensitive name). An
// unknown name writes "TaskLoad failed - Couldn't load task: <library>" as an
// error line and registers nothing. Loading a library again changes nothing.
void TaskLoad(const std::string& library);

// The first loader of a name stays; false for a duplicate or a null loader.
bool RegisterTaskLibrary(const std::string& library, TaskLibraryLoader loader);

// Every known library name, in name order.
std::vector<std::string> GetTaskLibraryNames();

class CTaskLibraryRegistrar
{
public:
    CTaskLibraryRegistrar(const std::string& library, TaskLibraryLoader loader)
    {
        RegisterTaskLibrary(library, loader);
    }
};

} // namespace kest

#endif
