// The hand-drawn lines between the level boxes of an island: a road still
// closed is a light wobbly outline, one leading on from a completed level a
// dark scribble, and the road just opened by the level the player solved is
// scribbled in later over its light outline (the path). The island view
// renders the two drawings built here; map editing adds connections through
// AddConnectionOnce. Main thread only.
#ifndef QUILLO_MAP_CONNECTIONS_CONNECTIONLINES_H
#define QUILLO_MAP_CONNECTIONS_CONNECTIONLINES_H

#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/utils/math/vector2.h"
#include "kest/utils/smartptr/smartptr.h"

#include <string>
#include <vector>

namespace quillo {

class CQuilloDrawingDataCollection;

// The ends are pulled in by this much, so a line starts at a box's edge.
const float CONNECTION_END_GAP = 32.5f;

// Start and end pulled in by CONNECTION_END_GAP, a wandering line between.
// Boxes too close for one step (or equal) give the straight line from start
// to end.
std::vector<CVector2<float> > MakeWobblyLine(const CVector2<int>& a, const CVector2<int>& b);
// Zig-zag strokes along the wobbly line of a and b.
std::vector<CVector2<float> > MakeScribbleLine(const CVector2<int>& a, const CVector2<int>& b);

enum EConnectionLook
{
    CONNECTION_SKIPPED = 0,   // an index out of range, or off the shown island
    CONNECTION_LIGHT,
    CONNECTION_DARK,
    CONNECTION_PATH           // light now, scribbled in after the path delay
};

// How the connection is drawn on island (-1: every island), levelName
// being the level just played. With swapped set the line runs from second to
// first (the path starts at the level just played).
EConnectionLook ClassifyConnection(const std::vector<LevelEntry>& levels, const Connection& connection,
                                   int island, const std::string& levelName, bool* swapped = nullptr);

struct SConnectionDrawings
{
    kest::CSmartPtr<CQuilloDrawingDataCollection> lines;
    kest::CSmartPtr<CQuilloDrawingDataCollection> path;
};

// Both drawings, one member per drawn connection (lines) and per path
// connection (path), in connection order.
SConnectionDrawings BuildConnectionDrawings(const std::vector<LevelEntry>& levels,
                                            const std::vector<Connection>& connections, int island,
                                            const std::string& levelName);

// Map editing: adds (pressed, released) unless they are the same level or
// already joined in either order. True when it was added.
bool AddConnectionOnce(std::vector<Connection>& connections, int pressed, int released);

} // namespace quillo

#endif
