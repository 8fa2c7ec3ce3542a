// Loaded sounds of the audio task, and SDL's sample-format names.
//
// CSDLMixerMusicData and CSDLMixerEffectData each hold one file loaded
// through SDL_mixer. Every live entry is listed in its class's CAutoList,
// which is the cache: GetOrLoadMusic/GetOrLoadEffect find an entry by its
// exact file name or load a new one. Whoever creates an entry deletes it;
// deleting it frees the SDL_mixer handle. A file name is only ever opened
// for reading, and only when it names a regular file.
//
// Main thread only; SDL_mixer's audio thread sees the handles through
// SDL_mixer's own locking.
#ifndef KEST_BACKENDS_SDL_MIXER_SDLMIXERDATA_H
#define KEST_BACKENDS_SDL_MIXER_SDLMIXERDATA_H

#include "kest/utils/containers/autolist.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <string>

namespace kest {

// The value of a format name ("U8", "S8", "U16LSB", "S16LSB", "U16MSB",
// "S16MSB", any letter case); 0x8010 (S16LSB) for any other text.
std::uint16_t AudioFormatFromName(const std::string& name);
bool IsAudioFormatName(const std::string& name);
// The name of a format value; the empty text for an unknown value.
std::string AudioFormatName(std::uint16_t format);

class CSDLMixerMusicData : public CAutoList<CSDLMixerMusicData>
{
public:
    // Loads the file at once; IsLoaded() tells whether that worked (a
    // failure is logged).
    explicit CSDLMixerMusicData(const std::string& fileName);
    ~CSDLMixerMusicData() override;

    const std::string& GetFileName() const { return myFileName; }
    Mix_Music* GetMusic() const { return myMusic; }
    bool IsLoaded() const { return myMusic != nullptr; }
    bool IsPreloaded() const { return myPreloaded; }
    void SetPreloaded(bool preloaded) { myPreloaded = preloaded; }

    // The live entry of that exact file name, or null.
    static CSDLMixerMusicData* Find(const std::string& fileName);
    // True while entry is a live entry (it may have been deleted since).
    static bool IsLive(const CSDLMixerMusicData* entry);
    static int Count();
    static void DestroyAll();

private:
    CSDLMixerMusicData(const CSDLMixerMusicData&) = delete;
    CSDLMixerMusicData& operator=(const CSDLMixerMusicData&) = delete;

    std::string myFileName;
    Mix_Music* myMusic;
    bool myPreloaded;
};

class CSDLMixerEffectData : public CAutoList<CSDLMixerEffectData>
{
public:
    explicit CSDLMixerEffectData(const std::string& fileName);
    ~CSDLMixerEffectData() override;

    const std::string& GetFileName() const { return myFileName; }
    Mix_Chunk* GetChunk() const { return myChunk; }
    bool IsLoaded() const { return myChunk != nullptr; }
    bool IsPreloaded() const { return myPreloaded; }
    void SetPreloaded(bool preloaded) { myPreloaded = preloaded; }

    static CSDLMixerEffectData* Find(const std::string& fileName);
    static int Count();
    static void DestroyAll();
    // Deletes every entry that is not preloaded.
    static void DestroyNotPreloaded();

private:
    CSDLMixerEffectData(const CSDLMixerEffectData&) = delete;
    CSDLMixerEffectData& operator=(const CSDLMixerEffectData&) = delete;

    std::string myFileName;
    Mix_Chunk* myChunk;
    bool myPreloaded;
};

// The cached entry of the file, or a new one. A file that does not load
// leaves no entry: the result is then null.
CSDLMixerMusicData* GetOrLoadMusic(const std::string& fileName);
CSDLMixerEffectData* GetOrLoadEffect(const std::string& fileName);

} // namespace kest

#endif
