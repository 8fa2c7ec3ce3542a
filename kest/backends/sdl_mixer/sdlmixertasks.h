// The "sdl_mixer" task library: TaskLoad("sdl_mixer") registers the one
// task type "audio" (CTaskAudioSDLMixer, default construction: priority 10,
// name "AnonymousTask" until started). A type name that already has a maker
// keeps it. The library announces itself to TaskLoad from sdlmixertasks.cpp,
// which must be linked whole (it is the OBJECT library
// kest_platform_audio_tasks).
//
// Main thread only.
#ifndef KEST_BACKENDS_SDL_MIXER_SDLMIXERTASKS_H
#define KEST_BACKENDS_SDL_MIXER_SDLMIXERTASKS_H

namespace kest {

void RegisterSDLMixerTasks();

} // namespace kest

#endif
