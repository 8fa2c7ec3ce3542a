/*
 * Loads music and effect files for SDL_mixer and keeps the results in two separate per-class lists
 * that serve as caches. A request first scans the list for the name; on a miss a new entry checks
 * the file, loads it and logs any failure through SDL's error text. Entries that failed to load
 * are deleted again at once, so lookups made through the two GetOrLoad functions give entries with
 * a usable handle. The format-name table at the top is separate from this and is read in both
 * directions, name to value and value to name.
 */
#include "kest/backends/sdl_mixer/sdlmixerdata.h"

#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <SDL.h>

#include <sys/stat.h>

namespace kest {

namespace {

struct SFormatName
{
    const char* name;
    std::uint16_t value;
};

const SFormatName FORMAT_NAMES[] = {
    {"U8", AUDIO_U8},         {"S8", AUDIO_S8},         {"U16LSB", AUDIO_U16LSB},
    {"S16LSB", AUDIO_S16LSB}, {"U16MSB", AUDIO_U16MSB}, {"S16MSB", AUDIO_S16MSB},
};

const SFormatName* FindFormat(const std::string& name)
{
    // Names in the table are upper case, so raising the input makes "s16lsb" match "S16LSB".
    const std::string upper = ToUpper(name);
    for (const SFormatName& format : FORMAT_NAMES)
        if (upper == format.name) return &format;
    return nullptr;
}

// Decoders would block on a FIFO or read a device without end: only regular
// files reach SDL_mixer. The reason is left in SDL's error text.
bool IsRegularFile(const std::string& fileName)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(fileName.c_str(), &info) != 0)
    {
        // LogLoadFailure prints SDL_GetError(); without this text it would show whatever SDL error
        // happened last.
        SDL_SetError("Couldn't open %s", fileName.c_str());
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        SDL_SetError("Couldn't open %s: not a regular file", fileName.c_str());
        return false;
    }
    return true;
}

// Call it right after the failure, before another SDL call can replace the error text.
void LogLoadFailure(const char* what, const std::string& fileName)
{
    CLog* log = CLog::GetSingletonPtr();
    log->Error() << "Could not load " << what << "-file  " << fileName << std::endl;
    log->Error() << "SDL_Mixer says: " << SDL_GetError() << std::endl;
}

} // namespace

std::uint16_t AudioFormatFromName(const std::string& name)
{
    const SFormatName* format = FindFormat(name);
    return format ? format->value : AUDIO_S16LSB;
}

// Tells a real "S16LSB" from unknown text, which AudioFormatFromName cannot do because both give
// the same value.
bool IsAudioFormatName(const std::string& name) { return FindFormat(name) != nullptr; }

std::string AudioFormatName(std::uint16_t value)
{
    for (const SFormatName& format : FORMAT_NAMES)
        if (value == format.value) return format.name;
    return std::string();
}

// --- music ------------------------------------------------------------------

CSDLMixerMusicData::CSDLMixerMusicData(const std::string& fileName)
    : myFileName(fileName), myMusic(nullptr), myPreloaded(false)
{
    if (IsRegularFile(fileName)) myMusic = Mix_LoadMUS(fileName.c_str());
    if (!myMusic) LogLoadFailure("music", fileName);
}

CSDLMixerMusicData::~CSDLMixerMusicData()
{
    // Null when the load failed.
    if (myMusic) Mix_FreeMusic(myMusic);
}

CSDLMixerMusicData* CSDLMixerMusicData::Find(const std::string& fileName)
{
    if (IsEmpty()) return nullptr;
    for (CSDLMixerMusicData* entry : GetList())
        if (entry->myFileName == fileName) return entry;
    return nullptr;
}

// Compares addresses only and does not dereference entry, so it may be handed a pointer whose
// object is already gone.
bool CSDLMixerMusicData::IsLive(const CSDLMixerMusicData* entry)
{
    if (!entry || IsEmpty()) return false;
    for (const CSDLMixerMusicData* live : GetList())
        if (live == entry) return true;
    return false;
}

int CSDLMixerMusicData::Count() { return IsEmpty() ? 0 : static_cast<int>(GetList().size()); }

// Deleting an entry also takes it off the list, so the front is read afresh until none is left.
// Preloaded entries go too, and pointers kept elsewhere then dangle; IsLive is the way to test
// them.
void CSDLMixerMusicData::DestroyAll()
{
    while (!IsEmpty()) delete GetList().front();
}

CSDLMixerMusicData* GetOrLoadMusic(const std::string& fileName)
{
    if (CSDLMixerMusicData* cached = CSDLMixerMusicData::Find(fileName)) return cached;
    CSDLMixerMusicData* entry = new CSDLMixerMusicData(fileName);
    if (entry->IsLoaded()) return entry;
    // If it stayed listed, the next Find would return an entry with a null handle. With it gone, a
    // later request tries the file again.
    delete entry;
    return nullptr;
}

// --- effects ----------------------------------------------------------------

CSDLMixerEffectData::CSDLMixerEffectData(const std::string& fileName)
    : myFileName(fileName), myChunk(nullptr), myPreloaded(false)
{
    // Mix_LoadWAV_RW frees the source, also when it fails.
    if (IsRegularFile(fileName)) myChunk = Mix_LoadWAV_RW(SDL_RWFromFile(fileName.c_str(), "rb"), 1);
    if (!myChunk) LogLoadFailure("effect", fileName);
}

CSDLMixerEffectData::~CSDLMixerEffectData()
{
    // Mix_FreeChunk stops any channel still playing this chunk, so callers who want the sound
    // heard to its end must wait before deleting.
    if (myChunk) Mix_FreeChunk(myChunk);
}

CSDLMixerEffectData* CSDLMixerEffectData::Find(const std::string& fileName)
{
    if (IsEmpty()) return nullptr;
    for (CSDLMixerEffectData* entry : GetList())
        if (entry->myFileName == fileName) return entry;
    return nullptr;
}

int CSDLMixerEffectData::Count() { return IsEmpty() ? 0 : static_cast<int>(GetList().size()); }

void CSDLMixerEffectData::DestroyAll()
{
    while (!IsEmpty()) delete GetList().front();
}

void CSDLMixerEffectData::DestroyNotPreloaded()
{
    // Entries leave the list while it is being walked, so the walker takes the place of the
    // range-for used in the lookups.
    CWalker walker;
    while (CSDLMixerEffectData* entry = walker.Next())
        if (!entry->IsPreloaded()) delete entry;
}

// Works like GetOrLoadMusic but on the effect list; a file requested both as music and as effect
// is loaded once for each.
CSDLMixerEffectData* GetOrLoadEffect(const std::string& fileName)
{
    if (CSDLMixerEffectData* cached = CSDLMixerEffectData::Find(fileName)) return cached;
    CSDLMixerEffectData* entry = new CSDLMixerEffectData(fileName);
    if (entry->IsLoaded()) return entry;
    delete entry;
    return nullptr;
}

} // namespace kest
