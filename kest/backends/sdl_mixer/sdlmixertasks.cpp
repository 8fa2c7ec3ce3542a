/*
 * Registers CTaskAudioSDLMixer with the task factory as "audio"; the static registrar passes the
 * registering function on under the library name "sdl_mixer".
 */
#include "kest/backends/sdl_mixer/sdlmixertasks.h"

#include "kest/backends/sdl_mixer/taskaudiosdlmixer.h"
#include "kest/application/taskload/taskload.h"
#include "kest/tasks/taskfactory.h"

namespace kest {

void RegisterSDLMixerTasks()
{
    CTaskFactory::GetSingletonPtr()->RegisterTaskType<CTaskAudioSDLMixer>("audio");
}

namespace {
CTaskLibraryRegistrar theSDLMixerLibrary("sdl_mixer", &RegisterSDLMixerTasks);
}

} // namespace kest
