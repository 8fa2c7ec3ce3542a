/*
 * Opens the audio device through SDL_mixer and plays music and effects on it for the life of the
 * task. Start-up parameters replace the defaults, then Init opens the device, creates the two
 * players and lastly the console that drives them. After that Update has to be called regularly:
 * it moves the music on to the next title once silence has lasted long enough, and frees effects
 * that have finished. Stop undoes the start in reverse order. The players hold their sounds in the
 * class-wide caches of the data classes, which other audio tasks share.
 */
#include "kest/backends/sdl_mixer/taskaudiosdlmixer.h"

#include "kest/backends/sdl_mixer/audioconsole.h"
#include "kest/backends/sdl_mixer/sdlmixerdata.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace kest {

namespace {

// Start-up numbers SDL_mixer can take: the chunk size is SDL's 16-bit
// sample count, and a huge channel count would exhaust memory.
const int MAX_FREQUENCY = 1000000;
// SDL stores the output channel count in one unsigned byte, where 256 would wrap to 0.
const int MAX_OUTPUT_CHANNELS = 255;
const int MAX_CHUNK_SIZE = 65535;
const int MAX_MIXING_CHANNELS = 4096;

// Truncated toward zero; false for a missing value, another type, or a
// number outside low..high (NaN included).
bool ReadWhole(CConsoleArgs* args, int index, int low, int high, int& value)
{
    if (!args->IsType(index, CVariable::TYPE_NUMBER)) return false;
    // Truncation precedes the range check: 65535.7 passes as a chunk size of 65535, while a
    // frequency of 0.9 becomes 0 and is refused.
    const double number = std::trunc(args->GetNumber(index));
    // Written as a negated "inside" test so that NaN fails it. It has to precede the cast, as
    // converting an out-of-range double to int is undefined. On refusal value is left alone and
    // keeps its default.
    if (!(number >= low && number <= high)) return false;
    value = static_cast<int>(number);
    return true;
}

// Lets InitWithParameters keep a default silently when an argument is absent or explicitly none,
// and warn only about one that is present but unusable.
bool IsMissing(CConsoleArgs* args, int index)
{
    return index >= args->Size() || args->IsType(index, CVariable::TYPE_NONE);
}

// Limits a volume to 0..1: 1.7 gives 1 and -0.2 gives 0.
double ClampVolume(double volume)
{
    if (!(volume > 0)) return 0;  // NaN too
    return volume > 1 ? 1 : volume;
}

// SDL_mixer's 0..128 scale, truncated.
int MixerVolume(float volume) { return static_cast<int>(volume * MIX_MAX_VOLUME); }

std::string VersionText(const SDL_version& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

void Warn(const std::string& text) { CLog::GetSingletonPtr()->Warning() << text << std::endl; }

} // namespace

// --- task -------------------------------------------------------------------

CTaskAudioSDLMixer::CTaskAudioSDLMixer()
    : myPauseOnFocusLoss(true),
      myFrequency(DEFAULT_FREQUENCY),
      myFormat(DEFAULT_FORMAT),
      myOutputChannels(DEFAULT_OUTPUT_CHANNELS),
      myChunkSize(DEFAULT_CHUNK_SIZE),
      myMixingChannels(DEFAULT_MIXING_CHANNELS),
      mySubsystemStarted(false),
      myDeviceOpened(false)
{
}

// Has nothing left to free after Stop. The device and the SDL subsystem are closed in Stop, not
// here.
CTaskAudioSDLMixer::~CTaskAudioSDLMixer() { FreePlayers(); }

// Each parameter is judged alone: a bad one is warned about and keeps its default, and start-up
// goes on. With 44100, "S16LSB" and 2 given, the chunk size and the mixing channel count stay at
// their defaults.
bool CTaskAudioSDLMixer::InitWithParameters(CConsoleArgs* args)
{
    if (!args) return Init();
    const std::string name = GetName();
    if (!IsMissing(args, 0) && !ReadWhole(args, 0, 1, MAX_FREQUENCY, myFrequency))
        Warn(name + " 1st start-up parameter (frequency) is of wrong type, should be a number");
    if (!IsMissing(args, 1))
    {
        // The name is checked first because AudioFormatFromName would turn unknown text into
        // S16LSB without a sign.
        if (args->IsType(1, CVariable::TYPE_STRING) && IsAudioFormatName(args->GetString(1)))
            myFormat = AudioFormatFromName(args->GetString(1));
        else
            Warn(name + " 2nd start-up parameter (format) is of wrong type, should be a string");
    }
    if (!IsMissing(args, 2) && !ReadWhole(args, 2, 1, MAX_OUTPUT_CHANNELS, myOutputChannels))
        Warn(name + " 3rd start-up parameter (num_of_channels) is of wrong type, should be a "
                    "number (1 = mono, 2 = stereo)");
    if (!IsMissing(args, 3) && !ReadWhole(args, 3, 1, MAX_CHUNK_SIZE, myChunkSize))
        Warn(name + " 4th start-up parameter (chunk_size) is of wrong type, should be a number");
    // Zero is allowed here, unlike for the others; no channel then exists for effects, while music
    // does not need one.
    if (!IsMissing(args, 4) && !ReadWhole(args, 4, 0, MAX_MIXING_CHANNELS, myMixingChannels))
        Warn(name + " 5th start-up parameter (number_of_audio_channels) is of wrong type, should "
                    "be a number");
    return Init();
}

bool CTaskAudioSDLMixer::Init()
{
    // A second Init would open the device a second time.
    if (myConsole) return true;
    if (!OpenDevice()) return false;
    // The console comes last because its commands use both players unchecked. It also marks the
    // task as initialised, so it may be set only after the device has opened.
    myMusicPlayer.reset(new CMusicPlayer);
    myEffectPlayer.reset(new CEffectPlayer);
    myConsole.reset(new CAudioConsoleImpl(this));
    return true;
}

bool CTaskAudioSDLMixer::OpenDevice()
{
    CLog* log = CLog::GetSingletonPtr();
    log->Write("Initializing audio ");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
    {
        log->Write("[failed]\n");
        log->Indent();
        log->Error() << "Initializing SDL_Audio didn't seem to work." << std::endl;
        log->Error() << "Error description: " << SDL_GetError() << std::endl;
        log->Unindent();
        return false;
    }
    // Recorded at once, so that Stop shuts the subsystem down even when opening the device fails
    // further on.
    mySubsystemStarted = true;
    log->Write("[OK]\n");

    *log << "Initializing mixer API" << std::endl;
    log->Indent();
    SDL_version compiled;
    // The macro gives the version of the headers at build time and Mix_Linked_Version that of the
    // library in use; with a shared library the two can differ.
    SDL_MIXER_VERSION(&compiled);
    *log << "Compiled with SDL_mixer version: " << VersionText(compiled) << std::endl;
    *log << "Running with SDL_mixer version: " << VersionText(*Mix_Linked_Version()) << std::endl;

    const std::string parameters = std::to_string(myFrequency) + "Hz, format: " +
                                   AudioFormatName(myFormat) + ", channels: " +
                                   std::to_string(myOutputChannels) + ", chunksize: " +
                                   std::to_string(myChunkSize);
    log->Write("Opening audio device with frequency: " + parameters + "\t");
    if (Mix_OpenAudio(myFrequency, myFormat, myOutputChannels, myChunkSize) < 0)
    {
        log->Write("[failed]\n");
        log->Indent();
        log->Error() << "Mix_OpenAudio failed with parameters frequency: " << parameters
                     << std::endl;
        log->Error() << "Error description: " << SDL_GetError() << std::endl;
        log->Unindent();
        log->Unindent();  // the mixer API's level too, or every later line stays indented
        return false;
    }
    myDeviceOpened = true;
    log->Write("[OK]\n");

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Gives how many times the device has been opened, or 0 on error. The values are the actual
    // ones, which may differ from those requested; a format outside the name table is logged as
    // empty text.
    const int opened = Mix_QuerySpec(&frequency, &format, &channels);
    if (opened)
        *log << "Audio device opened " << opened << " times  with parameters frequency: "
             << frequency << "Hz, format: " << AudioFormatName(format) << ", channels: "
             << channels << std::endl;
    else
        log->Warning() << "Error in executing Mix_QuerySpec: " << SDL_GetError() << std::endl;

    char driver[256] = {0};
    // SDL returns null when no driver is initialised; the log line then ends in an empty name.
    if (!SDL_AudioDriverName(driver, sizeof(driver))) driver[0] = '\0';
    *log << "Using audiodriver: " << driver << std::endl;
    *log << "Number of audio channels allocated " << myMixingChannels << std::endl;
    Mix_AllocateChannels(myMixingChannels);
    // Music is decoded in process only, never by an outside player program.
    Mix_SetMusicCMD(nullptr);

    log->Unindent();
    log->Write("Mixer API initialized succesfully\n\n");
    return true;
}

// The console goes first, since its commands reach into the players. Both Stop and the destructor
// call this; a second call finds null pointers and does nothing.
void CTaskAudioSDLMixer::FreePlayers()
{
    myConsole.reset();
    myMusicPlayer.reset();
    myEffectPlayer.reset();
}

// Null until Init has succeeded and again after Stop. The caller must not keep the pointer past
// Stop.
CConsole* CTaskAudioSDLMixer::GetConsole() const
{
    return myConsole ? &myConsole->GetConsole() : nullptr;
}

// Returns true whether or not there was a console to run the line, so the result says nothing
// about success.
bool CTaskAudioSDLMixer::ExecuteCommand(const std::string& line)
{
    if (myConsole) ExecuteReportingErrors(myConsole->GetConsole(), line, "CTaskAudioSDLMixer::ExecuteCommand()");
    return true;
}

void CTaskAudioSDLMixer::Update()
{
    if (myMusicPlayer) myMusicPlayer->Update();
    if (myEffectPlayer) myEffectPlayer->Cleanup();
}

void CTaskAudioSDLMixer::Stop()
{
    // The players must go while the device is still open, because their destructors halt playback
    // and free SDL_mixer handles.
    FreePlayers();
    if (myDeviceOpened) Mix_CloseAudio();
    if (mySubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Clearing the flags makes a repeated Stop harmless and lets a later Init start afresh.
    myDeviceOpened = false;
    mySubsystemStarted = false;
}

void CTaskAudioSDLMixer::Pause()
{
    if (myMusicPlayer) myMusicPlayer->Pause();
    if (myEffectPlayer) myEffectPlayer->Pause();
}

void CTaskAudioSDLMixer::Resume()
{
    if (myMusicPlayer) myMusicPlayer->Resume();
    if (myEffectPlayer) myEffectPlayer->Resume();
}

// --- music player -------------------------------------------------------------

CTaskAudioSDLMixer::CMusicPlayer::CMusicPlayer()
    : myCurrent(nullptr),
      myState(STATE_STOPPED),
      myFadeTime(DEFAULT_FADE_TIME),
      myFade(true),
      myVolume(1.0f),
      myPauseCount(0),
      mySilenceStart(0)
{
}

CTaskAudioSDLMixer::CMusicPlayer::~CMusicPlayer()
{
    // Halted first: freeing the playing music would wait for its fade-out.
    Mix_HaltMusic();
    myCurrent = nullptr;
    // Empties the cache shared by the whole class, preloaded entries included, not just what this
    // player loaded.
    CSDLMixerMusicData::DestroyAll();
    myPlaylist.clear();
}

CSDLMixerMusicData* CTaskAudioSDLMixer::CMusicPlayer::GetCurrentMusic() const
{
    // Another audio task's shutdown may have freed the shared cache.
    return CSDLMixerMusicData::IsLive(myCurrent) ? myCurrent : nullptr;
}

void CTaskAudioSDLMixer::CMusicPlayer::Play(const std::string& fileName)
{
    // Takes back one Pause. Whatever count is left, the state becomes playing below, and the next
    // Pause starts counting from 1 again.
    if (myState == STATE_PAUSED) Resume();
    CSDLMixerMusicData* music = GetOrLoadMusic(fileName);
    // A file that does not load leaves the current music playing and the fade setting unused.
    if (!music) return;

    // SDL_mixer would block this thread until a fade-out in progress has
    // finished; the new music cuts it short instead.
    if (Mix_FadingMusic() == MIX_FADING_OUT) Mix_HaltMusic();
    int played;
    // The fade is good for one start only. The constructor switches it on, so the first music
    // fades in unless SetFade has said otherwise. Both calls play the file once; repeating is left
    // to Update.
    if (myFade)
    {
        played = Mix_FadeInMusicPos(music->GetMusic(), 0, myFadeTime, 0);
        myFade = false;
    }
    else
    {
        played = Mix_PlayMusic(music->GetMusic(), 0);
    }
    // A failed start is only logged. The state still becomes playing, so Update notices the
    // silence and tries the next title after the gap.
    if (played < 0)
    {
        CLog* log = CLog::GetSingletonPtr();
        log->Warning() << "Could not play music: " << fileName << std::endl;
        log->Warning() << "SDL_Mixer says: " << SDL_GetError() << std::endl;
    }

    myState = STATE_PLAYING;
    CSDLMixerMusicData* previous = GetCurrentMusic();
    // Done after the new music has started, so the old entry is no longer the one playing.
    // Replaying the same file must keep its entry, and preloaded entries stay cached for later
    // use.
    if (previous && previous != music && !previous->IsPreloaded()) delete previous;
    myCurrent = music;
}

void CTaskAudioSDLMixer::CMusicPlayer::Stop()
{
    if (myState == STATE_PLAYING)
    {
        // Mix_FadeOutMusic returns at once and the sound dies away in the mixer. The state is
        // already stopped by then, so Update does not take the end of the fade as a cue for the
        // next title.
        if (myFade)
            Mix_FadeOutMusic(myFadeTime);
        else
            Mix_HaltMusic();
    }
    myState = STATE_STOPPED;
}

// Pauses nest: after two Pauses the first Resume lowers the count to 1 and the music stays paused;
// the second brings it to 0 and the music goes on.
void CTaskAudioSDLMixer::CMusicPlayer::Pause()
{
    if (myState == STATE_PLAYING)
    {
        myPauseCount = 1;
        myState = STATE_PAUSED;
        Mix_PauseMusic();
    }
    else if (myState == STATE_PAUSED)
    {
        ++myPauseCount;
    }
}

void CTaskAudioSDLMixer::CMusicPlayer::Resume()
{
    // Keeps surplus Resumes from driving the count below zero; while the state is paused the count
    // is at least 1.
    if (myState != STATE_PAUSED) return;
    if (--myPauseCount < 1)
    {
        myState = STATE_PLAYING;
        Mix_ResumeMusic();
    }
}

// Counts as a single Pause or Resume, so music paused twice is still paused after one Toggle.
void CTaskAudioSDLMixer::CMusicPlayer::Toggle()
{
    if (myState == STATE_PAUSED)
    {
        Resume();
    }
    else if (myState == STATE_PLAYING)
    {
        myPauseCount = 1;
        myState = STATE_PAUSED;
        Mix_PauseMusic();
    }
}

void CTaskAudioSDLMixer::CMusicPlayer::Update()
{
    // SDL_mixer reports music as playing until it ends, so getting past this line means a title
    // has finished or failed to start.
    if (myState != STATE_PLAYING || Mix_PlayingMusic()) return;
    const unsigned now = CGlobalAppTimer::GetSingletonPtr()->GetTime();
    // Zero stands for "no silence noticed yet"; the first silent Update notes the time and later
    // ones measure from it.
    if (mySilenceStart == 0) mySilenceStart = now;
    // The silence must exceed PLAYLIST_GAP; a difference exactly equal to it still waits.
    if (TimeDiff(now, mySilenceStart) <= static_cast<std::int32_t>(PLAYLIST_GAP)) return;
    mySilenceStart = 0;
    Play(NextFileName());
}

std::string CTaskAudioSDLMixer::CMusicPlayer::NextFileName()
{
    if (!myPlaylist.empty())
    {
        // Moves the first name to the end without copying it, so the list goes round forever: A,
        // B, C becomes B, C, A and A is played.
        myPlaylist.splice(myPlaylist.end(), myPlaylist, myPlaylist.begin());
        return myPlaylist.back();
    }
    // Without a playlist the current music repeats. If its entry is gone as well, the result is
    // empty text.
    const CSDLMixerMusicData* current = GetCurrentMusic();
    return current ? current->GetFileName() : std::string();
}

// Neither opens the file nor starts playback: the name waits its turn in Update, which acts only
// in the playing state. Duplicates are kept and play once each per round.
void CTaskAudioSDLMixer::CMusicPlayer::AddToPlaylist(const std::string& fileName)
{
    myPlaylist.push_back(fileName);
}

// Also marks an entry that is already cached, even the one now playing, which Play will then not
// delete when the music changes.
void CTaskAudioSDLMixer::CMusicPlayer::Preload(const std::string& fileName)
{
    if (CSDLMixerMusicData* music = GetOrLoadMusic(fileName)) music->SetPreloaded(true);
}

void CTaskAudioSDLMixer::CMusicPlayer::SetVolume(double volume)
{
    myVolume = static_cast<float>(ClampVolume(volume));
    // Scaled and truncated: 0.5 gives 64 of 128, and 0.999 gives 127.
    Mix_VolumeMusic(MixerVolume(myVolume));
}

void CTaskAudioSDLMixer::CMusicPlayer::SetFade(bool fade, double ms)
{
    myFade = fade;
    const double whole = std::trunc(ms);
    // The negated test sends NaN, zero and negative times to 0. The upper limit is applied before
    // the cast, so a huge or infinite time cannot overflow the int.
    if (!(whole > 0))
        myFadeTime = 0;
    else
        myFadeTime = whole > MAX_FADE_TIME ? MAX_FADE_TIME : static_cast<int>(whole);
}

// --- effect player ------------------------------------------------------------

CTaskAudioSDLMixer::CEffectPlayer::CEffectPlayer() : myCleanupPending(false), myVolume(1.0f) {}

CTaskAudioSDLMixer::CEffectPlayer::~CEffectPlayer()
{
    // Channel -1 means all of them; they are silenced before the chunks they play are freed.
    Mix_HaltChannel(-1);
    CSDLMixerEffectData::DestroyAll();
}

void CTaskAudioSDLMixer::CEffectPlayer::Play(const std::string& fileName)
{
    CSDLMixerEffectData* effect = GetOrLoadEffect(fileName);
    if (!effect) return;
    // Takes the first free channel, plays the chunk once and sets no time limit. With every
    // channel busy the call fails, and the effect is dropped with a warning.
    if (Mix_PlayChannelTimed(-1, effect->GetChunk(), 0, -1) < 0)
    {
        CLog* log = CLog::GetSingletonPtr();
        log->Warning() << "Could not play the effect: " << fileName << std::endl;
        log->Warning() << "SDL_Mixer says: " << SDL_GetError() << std::endl;
    }
    // Set after a failed start too, because the load may have added an entry that Cleanup has to
    // remove.
    myCleanupPending = true;
}

void CTaskAudioSDLMixer::CEffectPlayer::Preload(const std::string& fileName)
{
    if (CSDLMixerEffectData* effect = GetOrLoadEffect(fileName)) effect->SetPreloaded(true);
}

void CTaskAudioSDLMixer::CEffectPlayer::Cleanup()
{
    // Waits until no channel is in use, since any of them may be playing a cached chunk. Paused
    // channels count as playing, so a pause does not get their chunks freed.
    if (!myCleanupPending || Mix_Playing(-1) != 0) return;
    CSDLMixerEffectData::DestroyNotPreloaded();
    myCleanupPending = false;
}

// No count is kept, unlike for music: one Resume restarts the channels however many Pauses came
// before.
void CTaskAudioSDLMixer::CEffectPlayer::Pause() { Mix_Pause(-1); }

void CTaskAudioSDLMixer::CEffectPlayer::Resume() { Mix_Resume(-1); }

void CTaskAudioSDLMixer::CEffectPlayer::SetVolume(double volume)
{
    myVolume = static_cast<float>(ClampVolume(volume));
    // Applies to all mixing channels at once, including effects already playing.
    Mix_Volume(-1, MixerVolume(myVolume));
}

} // namespace kest
