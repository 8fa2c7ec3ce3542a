// Whole level documents, as a level file or the level text of a solution
// gives them, without a window: read into a level world, stepped as a test
// play steps it and saved; that text loaded into a new world and saved again
// must be the same text. A level the editor saves after a test play and
// opens again keeps every number, picture, pin, body and rope. Half the
// mutations keep the text XML (fuzz/levelmutator.h), so the reader sees
// whole documents.
#include "fuzz/fuzzsupport.h"
#include "fuzz/levelmutator.h"
#include "fuzz/levelroundtrip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using kest_fuzz::LoadAndSave;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (seed % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::string mutant =
        kest_fuzz::CLevelMutator(seed).Mutate(std::string(reinterpret_cast<const char*>(data), size));
    if (mutant.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, mutant.data(), mutant.size());
    return mutant.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string first = kest_fuzz::LoadStepAndSave(std::string(reinterpret_cast<const char*>(data), size),
                                                         kest_fuzz::TEST_PLAY_STEPS);
    if (first.empty()) return 0;
    const std::string second = LoadAndSave(first);
    if (second != first) {
        std::fprintf(stderr, "level_document: stepped and saved, loaded and saved again, the text differs\n--- first\n%s\n"
                             "--- second\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}
