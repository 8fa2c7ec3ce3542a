#include "fuzz/fuzzsupport.h"

#include "kest/utils/log/log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kest_fuzz {

namespace {

std::string& ScratchFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

void SetUpQuietProcess()
{
    if (!ScratchFolder().empty()) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kest_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    ScratchFolder() = pattern;
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    // Error lines still pass through the log; none reaches a file.
    kest::CLog::GetSingletonPtr()->SetLogLevel(kest::LOG_ERROR + 1);
    // The folder goes when the process ends normally.
    std::atexit([] {
        const std::string command = ScratchFolder();
        std::remove((command + "/scratch.xml").c_str());
        std::remove((command + "/scratch.ogf").c_str());
        std::remove((command + "/scratch.txt").c_str());
        std::remove((command + "/Quillotopia/log.txt").c_str());
        rmdir((command + "/Quillotopia").c_str());
        rmdir(command.c_str());
    });
}

void SetUpQuietProcessWithSurfaces()
{
    SetUpQuietProcess();
    static CFuzzFactory factory;
    kest::Gfx::SetGfxFactory(&factory);
}

std::string WriteScratchFile(const std::string& data, const std::string& suffix)
{
    const std::string name = ScratchFolder() + "/scratch" + suffix;
    std::ofstream(name.c_str(), std::ios::binary | std::ios::trunc).write(data.data(),
                                                                         static_cast<std::streamsize>(data.size()));
    return name;
}

kest::IPixel* CFuzzFactory::LoadImage(const std::string& fileName, kest::CColor<unsigned char>)
{
    if (fileName.find('.') == std::string::npos) return kest::GetNullPixel();
    int w = 64;
    int h = 64;
    for (std::string::size_type i = 0; i < fileName.size(); ++i) {
        unsigned long a = 0;
        unsigned long b = 0;
        char x = 0;
        if (std::sscanf(fileName.c_str() + i, "%5lu%c%5lu", &a, &x, &b) == 3 && x == 'x') {
            w = static_cast<int>(a > 4096 ? 4096 : a);
            h = static_cast<int>(b > 4096 ? 4096 : b);
            break;
        }
    }
    return new CFuzzPixel(w, h);
}

} // namespace kest_fuzz
