// The player's solution index ("data/solution_manager.xml") and the heads
// of solution files it is rebuilt from: read (a broken index set aside),
// asked what the level map asks of every level it lists, marked, pruned of
// records without their file, and written back.
#include "fuzz/fuzzsupport.h"

#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/base/progress/solutionrecords.h"

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        kest_fuzz::WriteScratchFile(std::string(reinterpret_cast<const char*>(data), size), ".xml");
    quillo::CSolutionManager index;
    index.LoadFromFile(path);
    std::remove((path + ".broken").c_str());
    kest_fuzz::WriteScratchFile(std::string(reinterpret_cast<const char*>(data), size), ".xml");
    quillo::LoadSolutionStats(path, index);
    std::vector<std::string> levels;
    for (const auto& level : index.GetSolutions()) levels.push_back(level.first);
    for (const std::string& level : levels) {
        quillo::HasAllSolutionKinds(level, index);
        quillo::GetMapFlagFiles(level, index);
        index.HasNoRopesSolution(level);
        std::vector<quillo::CLevelStats> records = index.GetLevelSolutions(level);
        if (!records.empty()) index.SetAwesomeMark(records.front(), true);
    }
    index.DropRecordsWithoutFile();
    index.SaveToFile(kest_fuzz::ScratchPath("index.xml"), "SolutionManager");
    return 0;
}
