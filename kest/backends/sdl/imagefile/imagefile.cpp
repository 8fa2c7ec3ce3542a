#include "kest/backends/sdl/imagefile/imagefile.h"

#include "kest/utils/filesystem/filesystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

namespace kest {

namespace {

// A missing file is the caller's to tell; SDL's error text says why.
bool ReadForSdl(const std::string& fileName, std::string& bytes)
{
    if (ReadFileLimited(fileName, bytes, FILE_READ_MAX_BYTES, false)) return true;
    SDL_SetError("Couldn't read %s", fileName.c_str());
    return false;
}

} // namespace

SDL_Surface* LoadImageFile(const std::string& fileName)
{
    std::string bytes;
    if (!ReadForSdl(fileName, bytes)) return nullptr;
    const std::string::size_type dot = fileName.rfind('.');
    std::vector<char> type;
    if (dot != std::string::npos) type.assign(fileName.begin() + static_cast<long>(dot) + 1, fileName.end());
    type.push_back('\0');
    // The loader frees the source.
    return IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, type.data());
}

SDL_Surface* LoadBmpFile(const std::string& fileName)
{
    std::string bytes;
    if (!ReadForSdl(fileName, bytes)) return nullptr;
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

} // namespace kest
