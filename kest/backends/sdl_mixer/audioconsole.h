// The audio task's console: a plain CConsole holding the task's eleven
// commands, which it owns. Made by the task's Init once the players exist,
// and deleted before them. Main thread only.
#ifndef KEST_BACKENDS_SDL_MIXER_AUDIOCONSOLE_H
#define KEST_BACKENDS_SDL_MIXER_AUDIOCONSOLE_H

#include "kest/backends/sdl_mixer/taskaudiosdlmixer.h"
#include "kest/utils/console/console.h"

#include <memory>
#include <vector>

namespace kest {

class CTaskAudioSDLMixer::CAudioConsoleImpl
{
public:
    // The task (not owned) outlives its console.
    explicit CAudioConsoleImpl(CTaskAudioSDLMixer* task);
    ~CAudioConsoleImpl();

    CConsole& GetConsole() { return myConsole; }

private:
    CAudioConsoleImpl(const CAudioConsoleImpl&) = delete;
    CAudioConsoleImpl& operator=(const CAudioConsoleImpl&) = delete;

    CTaskAudioSDLMixer* myTask;
    // Declared before the console, which only points to them, so they
    // outlive it.
    std::vector<std::unique_ptr<CConsoleCommand>> myCommands;
    CConsole myConsole;
};

} // namespace kest

#endif
