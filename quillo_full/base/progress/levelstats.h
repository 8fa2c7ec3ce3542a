// How one level was played: time and counts of drawn, erased and clicked
// things. One global record collects the level being played; a copy goes into
// every solution file ("LevelStats") and the solution index keeps one per
// solution, with the file names that only those copies carry.
#ifndef QUILLO_PROGRESS_LEVELSTATS_H
#define QUILLO_PROGRESS_LEVELSTATS_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/xml/xmlserialize.h"

#include <string>

namespace quillo {

class CLevelStats : public kest::CSingleton<CLevelStats>
{
public:
    CLevelStats();
    CLevelStats(const CLevelStats&) = default;
    CLevelStats& operator=(const CLevelStats&) = default;

    // Counters, the flag and the playback file back to their defaults; the
    // level file name stays.
    void Reset();

    // The eight attributes; with myWithFileNames also the children
    // "LevelFilename", "PlaybackFile" and "Version". Absent items are kept.
    void Serialize(kest::CXmlSerializeContext& context);

    unsigned int myTime;   // milliseconds
    int myDrawnObjects;
    int myDrawnRopes;
    int myClickedBall;
    int myDrawnPins;
    int myDrawingUnderTheBall;
    int myErasedObjects;
    bool myHasAwesomeSolution;
    std::string myLevelFilename;
    std::string myVersion;
    std::string myPlaybackFile;
    // Never written itself.
    bool myWithFileNames;
};

} // namespace quillo

#endif
