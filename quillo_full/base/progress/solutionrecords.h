// What the level map learns from the solution index: the flags a level box
// shows and whether all three kinds of solution are there, plus the records
// read back from the solution files in a folder ("My Solutions"), so a
// solution whose index entry was lost is known again. Main thread only.
#ifndef QUILLO_PROGRESS_SOLUTIONRECORDS_H
#define QUILLO_PROGRESS_SOLUTIONRECORDS_H

#include <string>
#include <utility>

namespace quillo {

class CLevelStats;
class CSolutionManager;

extern const char* const SOLUTION_FILE_VERSION;   // "1.2.0": the solution files this game writes

extern const char* const MAP_FLAG_SINGLE;    // "data/gfx/ui/map_flag_single.xml"
extern const char* const MAP_FLAG_NO_PINS;   // old school
extern const char* const MAP_FLAG_AWESOME;
extern const char* const MAP_FLAG_ALL;       // all three kinds

// A single-object, an old-school and an awesome solution: the bonus star.
bool HasAllSolutionKinds(const std::string& levelFile, const CSolutionManager& manager);
bool HasAllSolutionKinds(const std::string& levelFile);

// No, one or two flags in the order single object, old school, awesome;
// all three kinds give the all flag alone. Unused places are empty.
std::pair<std::string, std::string> GetMapFlagFiles(const std::string& levelFile, const CSolutionManager& manager);
std::pair<std::string, std::string> GetMapFlagFiles(const std::string& levelFile);

// The index record of a solution just written to file: the play's counts,
// the file, and the version that file carries, as a later scan reads it.
CLevelStats MakeSolutionRecord(const CLevelStats& stats, const std::string& file);

// LoadSolutionStats for every folder/*.xml, in name order. First the
// temporaries that killed saves of solutions left there are removed (only
// files named as those are).
void LoadSolutionsFromFolder(const std::string& folder, CSolutionManager& manager);
// Reads the head of one solution file (root tag, "Level", "LevelStats") and
// adds its record under the level it names, unless the manager lists it
// already. Players share these files: at most the first megabyte is read,
// in lines of at most 64 KB. A file of a version before "1.2.0" (versions
// compare as text, so "1.10.0" is refused), one without complete statistics,
// an unusable level name, a head too long or a file that cannot be read
// adds nothing and gives the line "Can't load solution: <file>, because
// <reason>". True when the file gave a record (listed before or not).
bool LoadSolutionStats(const std::string& file, CSolutionManager& manager);
// The record LoadSolutionStats would add, without adding it: false (with
// the same log line) when the file gives none.
bool ReadSolutionRecord(const std::string& file, CLevelStats& record);

} // namespace quillo

#endif
