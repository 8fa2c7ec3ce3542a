/*
 * Reads and writes the islands of the sea map and the routes between them, and answers which line
 * is drawn from one route end to another. The two containers clear themselves before reading, then
 * take the children of the expected name in file order, each of which reads its own attributes and
 * children. FindRoute works on what was read and hands out copies, so callers can change a drawing
 * without touching the stored route.
 */
#include "quillo_full/map/islands/islanddata.h"

#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/utils/log/log.h"

#include <cerrno>
#include <cstdlib>

namespace quillo {

const char* const ISLAND_DATA_FILE = "data/map/island_data.xml";
const char* const SEA_ROUTES_FILE = "data/map/sea_routes.xml";

void IslandEntry::ReadStarAmount(const kest::CXmlNode* node)
{
    std::string text;
    // An absent attribute keeps the present value, which is 0 for a new entry, and logs nothing.
    if (!kest::XmlReadAttribute(node, "star_amount", text)) return;
    // strtoll reports overflow through errno but never sets it to zero, so an old ERANGE would
    // otherwise look like a fresh one.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        kest::CLog::GetSingletonPtr()->Warning() << "IslandEntry::Serialize() - island " << island_id
                                                 << ": star_amount \"" << text.substr(0, 32) << "\" is no number" << std::endl;
        return;
    }
    // An island no star count can reach stays shut, as it would.
    if (errno == ERANGE || value < 0 || value > MAX_ISLAND_STARS) {
        // On overflow strtoll returns the largest or smallest long long, so the sign still picks
        // the right bound.
        star_amount = value < 0 ? 0 : MAX_ISLAND_STARS;
        kest::CLog::GetSingletonPtr()->Warning() << "IslandEntry::Serialize() - island " << island_id
                                                 << ": star_amount " << text.substr(0, 32) << " taken as " << star_amount
                                                 << " (0.." << MAX_ISLAND_STARS << ")" << std::endl;
        return;
    }
    star_amount = static_cast<int>(value);
}

void IslandEntry::Serialize(kest::CXmlSerializeContext& context)
{
    // The number is read before the stars because the warnings of ReadStarAmount name the island.
    kest::XmlSerializeAttribute(context, island_id, "island_id");
    if (context.IsWriting())
        kest::XmlSerializeAttribute(context, star_amount, "star_amount");
    else
        ReadStarAmount(context.GetCurrentNode());
    kest::XmlSerialize(context, ImageFile, "ImageFile");
    kest::XmlSerialize(context, GfxPosition, "GfxPosition");
    kest::XmlSerialize(context, LockPosition, "LockPosition");
    kest::XmlSerialize(context, TextPosition, "TextPosition");
}

void CIslandList::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const IslandEntry& island : myIslands) kest::XmlWriteChild(context, island, "IslandEntry");
        return;
    }
    myIslands.clear();
    ReadChildrenNamed<IslandEntry>(context.GetCurrentNode(), "IslandEntry",
                                   [this](IslandEntry island) { myIslands.push_back(island); });
}

SeaRoute::SeaRoute() : island1(0), island2(0) {}
SeaRoute::SeaRoute(SeaRoute&& other) noexcept = default;
SeaRoute& SeaRoute::operator=(SeaRoute&& other) noexcept = default;
SeaRoute::~SeaRoute() = default;

void SeaRoute::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, island1, "island1");
    kest::XmlSerializeAttribute(context, island2, "island2");
    if (context.IsWriting()) {
        if (DrawData) kest::XmlWriteChild(context, *DrawData, "DrawData");
        return;
    }
    // A route that has been read therefore has a drawing, and points from an earlier reading
    // cannot mix with the new ones.
    DrawData.reset(new CQuilloDrawingData());
    if (context.HasChild("DrawData")) kest::XmlReadChild(context, *DrawData, "DrawData");
}

void CSeaRoutesHandler::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const SeaRoute& route : myRoutes) kest::XmlWriteChild(context, route, "SeaRoute");
        return;
    }
    Clear();
    ReadChildrenNamed<SeaRoute>(context.GetCurrentNode(), "SeaRoute", [this](SeaRoute route) { AddRoute(std::move(route)); });
}

CQuilloDrawingData* CSeaRoutesHandler::FindRoute(int a, int b) const
{
    // A route without a drawing gives an empty one, so null from FindRoute means only that no
    // route joins the two ends.
    const auto copyOf = [](const SeaRoute& route) {
        return route.DrawData ? CloneDrawingData(route.DrawData.get()) : new CQuilloDrawingData();
    };
    // The whole list is searched in the asked direction first; with 1-2 stored ahead of 2-1,
    // asking for 2 to 1 still finds the route 2-1.
    for (const SeaRoute& route : myRoutes)
        if (route.island1 == a && route.island2 == b) return copyOf(route);
    for (const SeaRoute& route : myRoutes) {
        if (route.island1 != b || route.island2 != a) continue;
        CQuilloDrawingData* copy = copyOf(route);
        ReverseDrawingPoints(copy);
        return copy;
    }
    return nullptr;
}

} // namespace quillo
