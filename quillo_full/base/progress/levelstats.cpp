/*
 * Holds the counters kept for one level and passes them through a single Serialize for reading and
 * writing, so the names given there are the file format.
 */
#include "quillo_full/base/progress/levelstats.h"

namespace quillo {

CLevelStats::CLevelStats()
    : myTime(0), myDrawnObjects(0), myDrawnRopes(0), myClickedBall(0), myDrawnPins(0),
      myDrawingUnderTheBall(0), myErasedObjects(0), myHasAwesomeSolution(false),
      myVersion("1.0.0"), myWithFileNames(false)
{
}

void CLevelStats::Reset()
{
    // The assignment below resets every member, including the playback file and myWithFileNames,
    // so the level name has to be carried across it.
    const std::string level = myLevelFilename;
    *this = CLevelStats();
    myLevelFilename = level;
}

void CLevelStats::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myTime, "time");
    kest::XmlSerializeAttribute(context, myDrawnObjects, "drawn_objects");
    kest::XmlSerializeAttribute(context, myDrawnRopes, "drawn_ropes");
    kest::XmlSerializeAttribute(context, myClickedBall, "clicked_ball");
    kest::XmlSerializeAttribute(context, myDrawnPins, "drawn_pins");
    kest::XmlSerializeAttribute(context, myDrawingUnderTheBall, "drawing_under_the_ball");
    kest::XmlSerializeAttribute(context, myErasedObjects, "erased_objects");
    kest::XmlSerializeAttribute(context, myHasAwesomeSolution, "has_awesome_solution");
    // The flag itself is not stored, so a reader has to set it beforehand to get the three names
    // back.
    if (!myWithFileNames) return;
    kest::XmlSerialize(context, myLevelFilename, "LevelFilename");
    kest::XmlSerialize(context, myPlaybackFile, "PlaybackFile");
    kest::XmlSerialize(context, myVersion, "Version");
}

} // namespace quillo
