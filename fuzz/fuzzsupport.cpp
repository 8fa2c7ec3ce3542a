/*
 * Gives each fuzz process a temporary folder of its own for its home and its input files, and
 * image surfaces that need no window. SetUpQuietProcess comes before anything that builds a
 * scratch path, because the folder's name is empty until then. The other set-up functions call it
 * themselves, and a second call returns at once, so they can be combined. Inputs then reach the
 * parsers either as text or through a file written to the scratch folder.
 */
#include "fuzz/fuzzsupport.h"

#include "kest/utils/log/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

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
    // An empty name means not set up yet. This call also constructs the static string before
    // atexit is called below, so the string is still alive when the exit handler reads it.
    if (!ScratchFolder().empty()) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kest_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    ScratchFolder() = pattern;
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    // Error lines still pass through the log; none reaches a file.
    kest::CLog::GetSingletonPtr()->SetLogLevel(kest::LOG_ERROR + 1);
    // The folder goes, with whatever the parsers left in it, when the process
    // ends normally.
    std::atexit([] {
        std::error_code error;
        // The error_code form does not throw; an exception leaving an exit handler would end the
        // process.
        std::filesystem::remove_all(ScratchFolder(), error);
    });
}

void WorkInScratchFolder(int* argc, char*** argv)
{
    SetUpQuietProcess();
    // libFuzzer reads and writes the files and folders it was given after
    // this: relative ones must still name the same place.
    static std::vector<std::string> absolute;
    static std::vector<char*> pointers;
    const char* const pathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir=",
                                     "-merge_control_file="};
    absolute.assign(*argv, *argv + *argc);
    for (std::string& argument : absolute) {
        // Where the path begins in the argument, or npos if it holds none. From /work,
        // "-dict=a.txt" gives 6 and becomes "-dict=/work/a.txt", while "-runs=10" stays as it is.
        std::string::size_type at = std::string::npos;
        if (!argument.empty() && argument[0] != '-') at = 0;
        for (const char* flag : pathFlags)
            if (argument.compare(0, std::strlen(flag), flag) == 0) at = std::strlen(flag);
        if (at == std::string::npos || at >= argument.size() || argument[at] == '/') continue;
        argument = argument.substr(0, at) + (std::filesystem::current_path() / argument.substr(at)).string();
    }
    // argv[0] stays: it may be found through PATH.
    absolute[0] = (*argv)[0];
    pointers.clear();
    // Taken only after every string has its final text, since an assignment can move the
    // characters. Both vectors are static because argv points into them after the return.
    for (std::string& argument : absolute) pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    *argv = pointers.data();
    // Must come last: current_path above has to be the folder the process was started in.
    if (chdir(ScratchFolder().c_str()) != 0) std::abort();
}

std::string ScratchPath(const std::string& name) { return ScratchFolder() + "/" + name; }

void SetUpQuietProcessWithSurfaces()
{
    SetUpQuietProcess();
    static CFuzzFactory factory;
    kest::Gfx::SetGfxFactory(&factory);
}

void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

void WriteOnlyDataFile(const std::string& path, const std::string& data)
{
    std::error_code ignored;
    // The path is relative, so the working folder must already be the scratch folder, or another
    // "data" folder is deleted.
    std::filesystem::remove_all("data", ignored);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    WriteFile(path, data);
}

std::string WriteScratchFile(const std::string& data, const std::string& suffix)
{
    // One name per suffix: the next input with the same suffix overwrites this file.
    const std::string name = ScratchFolder() + "/scratch" + suffix;
    WriteFile(name, data);
    return name;
}

kest::IPixel* CFuzzFactory::LoadImage(const std::string& fileName, kest::CColor<unsigned char>)
{
    // A name without a dot plays the part of an image that cannot be loaded.
    if (fileName.find('.') == std::string::npos) return kest::GetNullPixel();
    int w = 64;
    int h = 64;
    for (std::string::size_type i = 0; i < fileName.size(); ++i) {
        unsigned long a = 0;
        unsigned long b = 0;
        char x = 0;
        // Tries each position until a size is found: "sheet_128x90.png" gives 128 by 90, "99999x2"
        // is cut to 4096 by 2, and a name without a size keeps 64 by 64.
        if (std::sscanf(fileName.c_str() + i, "%5lu%c%5lu", &a, &x, &b) == 3 && x == 'x') {
            w = static_cast<int>(a > 4096 ? 4096 : a);
            h = static_cast<int>(b > 4096 ? 4096 : b);
            break;
        }
    }
    return new CFuzzPixel(w, h);
}

int InitializeInScratchFolderWithSurfaces(int* argc, char*** argv)
{
    WorkInScratchFolder(argc, argv);
    SetUpQuietProcessWithSurfaces();
    return 0;
}

void ReadWithOneOf(const uint8_t* data, size_t size, std::initializer_list<Reader> readers)
{
    if (size == 0 || readers.size() == 0) return;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The first byte picks the reader and the rest is its text: with three readers, 7 picks the
    // second.
    readers.begin()[data[0] % readers.size()](text);
}

} // namespace kest_fuzz
