// The islands of the sea map and the sea routes between them.
// "data/map/island_data.xml" (root "IslandData") lists the islands: number,
// image, place on the sea map, the stars that open it and where its lock and
// text stand. "data/map/sea_routes.xml" (root "SeaRoutesHandler") lists the
// routes: the two ends and the drawn line. An end is an island number, or
// 10 x n + 2 for the sea exit of island n. Nothing in the game writes either
// file. Main thread only.
#ifndef QUILLO_MAP_ISLANDS_ISLANDDATA_H
#define QUILLO_MAP_ISLANDS_ISLANDDATA_H

#include "kest/utils/math/vector2.h"
#include "kest/utils/xml/xmlserialize.h"

#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CQuilloDrawingData;

extern const char* const ISLAND_DATA_FILE;   // "data/map/island_data.xml"
extern const char* const SEA_ROUTES_FILE;    // "data/map/sea_routes.xml"

// The route end that stands for the sea exit of an island.
inline int SeaExitOf(int island) { return 10 * island + 2; }

// The star counts of the camera table end here too.
const int MAX_ISLAND_STARS = 100000;

struct IslandEntry
{
    IslandEntry() : island_id(-1), star_amount(0) {}
    // Attributes island_id, star_amount; children ImageFile, GfxPosition,
    // LockPosition, TextPosition.
    void Serialize(kest::CXmlSerializeContext& context);

    // A star_amount outside 0..MAX_ISLAND_STARS is clamped, with a log line.
    void ReadStarAmount(const kest::CXmlNode* node);

    int island_id;
    int star_amount;   // stars the player needs for the island to open
    std::string ImageFile;
    CVector2<int> GfxPosition;
    CVector2<float> LockPosition;   // offsets from the island's image
    CVector2<float> TextPosition;
};

// The island list, in file order ("IslandEntry" children; others skipped).
class CIslandList
{
public:
    void Serialize(kest::CXmlSerializeContext& context);
    std::vector<IslandEntry> myIslands;
};

class SeaRoute
{
public:
    SeaRoute();
    // Out of line: the drawing's type is only declared here.
    SeaRoute(SeaRoute&& other) noexcept;
    SeaRoute& operator=(SeaRoute&& other) noexcept;
    ~SeaRoute();

    // Attributes island1, island2 and the child "DrawData" when there is a
    // drawing. Reading replaces the drawing by a new one, empty when the
    // element has none.
    void Serialize(kest::CXmlSerializeContext& context);

    int island1;
    int island2;
    std::unique_ptr<CQuilloDrawingData> DrawData;
};

// The routes in file order; a route serves both directions.
class CSeaRoutesHandler
{
public:
    // Reading empties the container first (the old drawings go with it).
    void Serialize(kest::CXmlSerializeContext& context);
    void Clear() { myRoutes.clear(); }
    // The route's drawing passes into the container.
    void AddRoute(SeaRoute route) { myRoutes.push_back(std::move(route)); }

    // A copy of the drawing of the first route from a to b, else of the
    // first from b to a with its points reversed; null when none. The
    // caller owns it.
    CQuilloDrawingData* FindRoute(int a, int b) const;

    std::vector<SeaRoute> myRoutes;
};

} // namespace quillo

#endif
