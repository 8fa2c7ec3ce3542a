// Whole level documents, as a level file or the level text of a solution
// gives them, without a window: read into a level world and saved; that text
// loaded into a new world and saved again must be the same text. A level the
// editor saves and opens again keeps every number, body and rope.
#include "fuzz/fuzzsupport.h"
#include "fuzz/levelroundtrip.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using kest_fuzz::LoadAndSave;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string first = LoadAndSave(std::string(reinterpret_cast<const char*>(data), size));
    if (first.empty()) return 0;
    const std::string second = LoadAndSave(first);
    if (second != first) {
        std::fprintf(stderr, "level_document: saved, loaded and saved again, the text differs\n--- first\n%s\n"
                             "--- second\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}
