// The index of the player's saved solutions: per level (its file name in
// lower case) the statistics records of its solutions, each naming its
// solution file. Kept in "data/solution_manager.xml" (root
// "SolutionManager") in the per-user folder; a copy that cannot be read is
// set aside. Main thread only.
#ifndef QUILLO_PROGRESS_SOLUTIONMANAGER_H
#define QUILLO_PROGRESS_SOLUTIONMANAGER_H

#include "kest/designpatterns/singleton.h"
#include "quillo_full/base/progress/levelstats.h"

#include <map>
#include <string>
#include <vector>

namespace quillo {

class CSolutionManager : public kest::CStaticSingleton<CSolutionManager>
{
public:
    static const char* const INDEX_FILE;   // "data/solution_manager.xml"

    // Adds the record under the lower-cased name unless that level already
    // lists the same playback file.
    void AddSolution(const std::string& levelFile, CLevelStats record);
    bool HasSolution(const std::string& levelKey, const std::string& playbackFile) const;
    void Insert(const std::string& levelKey, const CLevelStats& record);

    // Writing: one "Solution" per record, the level file name as its key.
    // Reading replaces every record.
    void Serialize(kest::CXmlSerializeContext& context);
    bool LoadFromFile(const std::string& file);
    bool SaveToFile(const std::string& file, const std::string& rootName) const;
    // Forgets the records whose playback file is not a readable file (the
    // player deleted it), with a log line each; files are not touched.
    // Returns how many were dropped.
    int DropRecordsWithoutFile();

    const std::map<std::string, std::vector<CLevelStats>>& GetSolutions() const { return mySolutions; }

    // Kinds of solution: true when one record of the level passes the
    // kind's test; false for a level without records. Any case of the name.
    bool HasSingleObjectSolution(const std::string& levelFile) const;
    bool HasNoPinsSolution(const std::string& levelFile) const;
    bool HasOldSchoolSolution(const std::string& levelFile) const;
    bool HasNoRopesSolution(const std::string& levelFile) const;
    bool HasAwesomeSolution(const std::string& levelFile) const;

    // A copy of the level's records; empty when it has none.
    std::vector<CLevelStats> GetLevelSolutions(const std::string& levelFile) const;
    // Sets the flag on the caller's record and on the first listed record
    // of its level with the same playback file.
    void SetAwesomeMark(CLevelStats& record, bool awesome);

private:
    template <typename Test>
    bool AnySolution(const std::string& levelFile, Test test) const;

    std::map<std::string, std::vector<CLevelStats>> mySolutions;
};

} // namespace quillo

#endif
