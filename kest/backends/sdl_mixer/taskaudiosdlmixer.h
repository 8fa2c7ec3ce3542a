// The audio task: music and sound effects through SDL_mixer, registered as
// the task type "audio" by TaskLoad("sdl_mixer"). Started as "Audio", it is
// driven by namespace lines such as "Audio::PlayEffect( data/sfx/pop.ogg )",
// which run on the task's own plain CConsole. Every command answers the
// empty text; problems go to the log as warnings.
//
// Music plays one file at a time, once, then the playlist goes on 2 s after
// it ended; effects play on SDL_mixer's channels. The task owns its music
// player, effect player and console (made by Init, freed by Stop and the
// destructor), and the players own the cached sounds (sdlmixerdata.h).
//
// Main thread only; SDL_mixer mixes on its own audio thread.
#ifndef KEST_BACKENDS_SDL_MIXER_TASKAUDIOSDLMIXER_H
#define KEST_BACKENDS_SDL_MIXER_TASKAUDIOSDLMIXER_H

#include "kest/tasks/task.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace kest {

class CConsole;
class CSDLMixerMusicData;

class CTaskAudioSDLMixer : public CTask
{
public:
    class CMusicPlayer;
    class CEffectPlayer;
    class CAudioConsoleImpl;

    static const int DEFAULT_FREQUENCY = 22050;
    static const std::uint16_t DEFAULT_FORMAT = 0x8010;  // S16LSB
    static const int DEFAULT_OUTPUT_CHANNELS = 2;
    static const int DEFAULT_CHUNK_SIZE = 2048;
    static const int DEFAULT_MIXING_CHANNELS = 8;

    CTaskAudioSDLMixer();  // priority 10, "AnonymousTask"
    ~CTaskAudioSDLMixer() override;

    // By position: frequency (Hz), format name, output channels (1 mono,
    // 2 stereo), chunk size (bytes), mixing channels. A missing argument keeps
    // the default; a wrong or unusable one keeps it and logs a warning.
    bool InitWithParameters(CConsoleArgs* args) override;
    // Opens the audio device; false (no players, no console) when it fails.
    bool Init() override;
    void Update() override;
    // Frees every sound and closes the device.
    void Stop() override;
    void Pause() override;
    void Resume() override;
    // Runs the line on the audio console; true also without a console.
    bool ExecuteCommand(const std::string& line) override;
    bool PauseOnFocusLoss() const override { return myPauseOnFocusLoss; }

    // Null before a successful Init and after Stop.
    CMusicPlayer* GetMusicPlayer() const { return myMusicPlayer.get(); }
    CEffectPlayer* GetEffectPlayer() const { return myEffectPlayer.get(); }
    CConsole* GetConsole() const;

    int GetFrequency() const { return myFrequency; }
    std::uint16_t GetFormat() const { return myFormat; }
    int GetOutputChannels() const { return myOutputChannels; }
    int GetChunkSize() const { return myChunkSize; }
    int GetMixingChannels() const { return myMixingChannels; }

private:
    bool OpenDevice();
    void FreePlayers();

    std::unique_ptr<CMusicPlayer> myMusicPlayer;
    std::unique_ptr<CEffectPlayer> myEffectPlayer;
    std::unique_ptr<CAudioConsoleImpl> myConsole;
    bool myPauseOnFocusLoss;
    int myFrequency;
    std::uint16_t myFormat;
    int myOutputChannels;
    int myChunkSize;
    int myMixingChannels;
    // What this task opened, so that Stop closes no one else's device.
    bool mySubsystemStarted;
    bool myDeviceOpened;
};

class CTaskAudioSDLMixer::CMusicPlayer
{
public:
    enum EState { STATE_PAUSED = 0, STATE_PLAYING = 1, STATE_STOPPED = 2 };

    static const int DEFAULT_FADE_TIME = 3000;
    // Silence after the end of a music before the playlist goes on.
    static const unsigned PLAYLIST_GAP = 2000;

    CMusicPlayer();
    // Halts the music and frees every cached music.
    ~CMusicPlayer();

    // Plays the file once, fading in when the fade flag is set (which the
    // start clears). A file that does not load changes nothing.
    void Play(const std::string& fileName);
    // Fades out when the fade flag is set, else halts; only playing music.
    void Stop();
    void Pause();
    void Resume();
    void Toggle();
    // Goes on with the playlist once the music has ended.
    void Update();

    void AddToPlaylist(const std::string& fileName);
    void Preload(const std::string& fileName);
    // Clamped to 0..1.
    void SetVolume(double volume);
    // ms clamped to 0..MAX_FADE_TIME.
    void SetFade(bool fade, double ms);

    int GetState() const { return myState; }
    int GetFadeTime() const { return myFadeTime; }
    bool GetFadeFlag() const { return myFade; }
    float GetVolume() const { return myVolume; }
    int GetPauseCount() const { return myPauseCount; }
    unsigned GetSilenceStart() const { return mySilenceStart; }
    const std::list<std::string>& GetPlaylist() const { return myPlaylist; }
    // Null when no music was started (or it is gone).
    CSDLMixerMusicData* GetCurrentMusic() const;

    static const int MAX_FADE_TIME = 24 * 60 * 60 * 1000;

private:
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    std::string NextFileName();

    CSDLMixerMusicData* myCurrent;
    int myState;
    int myFadeTime;
    bool myFade;
    float myVolume;
    int myPauseCount;
    unsigned mySilenceStart;
    std::list<std::string> myPlaylist;
};

class CTaskAudioSDLMixer::CEffectPlayer
{
public:
    CEffectPlayer();
    // Halts every channel and frees every cached effect.
    ~CEffectPlayer();

    // Plays the file on the first free channel.
    void Play(const std::string& fileName);
    void Preload(const std::string& fileName);
    // Frees the effects that are not preloaded once no channel plays.
    void Cleanup();
    void Pause();
    void Resume();
    // Clamped to 0..1.
    void SetVolume(double volume);

    bool IsCleanupPending() const { return myCleanupPending; }
    float GetVolume() const { return myVolume; }

private:
    CEffectPlayer(const CEffectPlayer&) = delete;
    CEffectPlayer& operator=(const CEffectPlayer&) = delete;

    bool myCleanupPending;
    float myVolume;
};

} // namespace kest

#endif
