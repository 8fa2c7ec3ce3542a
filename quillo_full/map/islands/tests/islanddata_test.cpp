/*
 * Checks the island list and the sea routes by reading small XML texts and comparing the outcome
 * with tables of expected values. The island tests cover defaults, duplicates, the clamping of
 * star counts and its log lines, and a round trip through a node tree. The route tests cover the
 * choice between a route and its reverse, reading into a container already filled, and routes
 * without a drawing. Route builds the XML of one route, ReadText feeds it to the object under
 * test, and Points makes drawings comparable.
 */
#include "quillo_full/map/islands/islanddata.h"

#include "quillo_full/look/drawing/drawingdata.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <gtest/gtest.h>

using namespace quillo;

namespace {

// Set up at namespace scope, so the temporary home exists before the tests of this file run.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// Fills a reference instead of returning a value because ASSERT_NE needs a void function. A failed
// parse leaves only this helper; the calling test goes on with the value as it was.
template <typename T>
void ReadText(T& value, const std::string& text)
{
    kest::CXmlNode* root = kest::XmlReadString(text);
    ASSERT_NE(root, nullptr) << text;
    kest::XmlNodeToValue(root, value);
    kest::CXmlNode::FreeNode(root);
}

std::string Route(int a, int b, const std::string& points)
{
    std::string text = "<SeaRoute island1=\"" + std::to_string(a) + "\" island2=\"" + std::to_string(b) + "\">\n";
    // Without points the DrawData element is left out altogether, which gives the case of a route
    // that has no drawing in the file.
    if (!points.empty())
        text += "<DrawData version=\"1.3.1\">\n<Points>\n<DrawData>" + points + "</DrawData>\n</Points>\n</DrawData>\n";
    return text + "</SeaRoute>\n";
}

// Null and an empty drawing both come out as no points, so a test that must tell them apart has to
// check the pointer itself.
std::vector<CVector2<float>> Points(const CQuilloDrawingData* drawing)
{
    return drawing ? drawing->myPoints : std::vector<CVector2<float>>();
}

} // namespace

TEST(IslandDataTest, IslandEntriesAsRead)
{
    kest_test::CLogCapture log;
    CIslandList list;
    // Three blank entries stand in the list beforehand; if reading did not clear them, the size
    // below would be 6 and not 3.
    list.myIslands.resize(3);
    // The root's name plays no part in the reading. The second entry has no number and keeps -1,
    // the third has no stars and keeps 0, and the missing x of TextPosition stays 0.
    ReadText(list, "<Whatever>\n"
                   "<IslandEntry island_id=\"2\" star_amount=\"12\">\n<ImageFile>data/map/i2.xml</ImageFile>\n"
                   "<GfxPosition x=\"100\" y=\"-5\"/>\n<LockPosition x=\"1.5\" y=\"2\"/>\n<TextPosition y=\"-3.25\"/>\n"
                   "</IslandEntry>\n"
                   "<Other/>\n<IslandEntry star_amount=\"3\"/>\n<IslandEntry island_id=\"2\"/>\n</Whatever>\n");
    struct SExpected
    {
        int id, stars;
        std::string image;
        CVector2<int> position;
        CVector2<float> lock, text;
    };
    const SExpected expected[] = {
        {2, 12, "data/map/i2.xml", {100, -5}, {1.5f, 2.0f}, {0.0f, -3.25f}},
        {-1, 3, "", {0, 0}, {0, 0}, {0, 0}},
        {2, 0, "", {0, 0}, {0, 0}, {0, 0}},   // the same island twice: both kept
    };
    ASSERT_EQ(list.myIslands.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const IslandEntry& island = list.myIslands[i];
        EXPECT_EQ(island.island_id, expected[i].id) << i;
        EXPECT_EQ(island.star_amount, expected[i].stars) << i;
        EXPECT_EQ(island.ImageFile, expected[i].image) << i;
        EXPECT_EQ(island.GfxPosition, expected[i].position) << i;
        EXPECT_EQ(island.LockPosition, expected[i].lock) << i;
        EXPECT_EQ(island.TextPosition, expected[i].text) << i;
    }
    // A missing star_amount is no error, so the two entries that lack values must not cause a
    // warning.
    EXPECT_TRUE(log.Texts(kest::LOG_WARNING).empty());

    // Written in the order of the file and read back the same.
    CIslandList back;
    kest::CXmlNode* node = kest::XmlValueToNode(list, "IslandData");
    kest::XmlNodeToValue(node, back);
    const std::string text = kest::XmlNodeToString(node, false);
    kest::CXmlNode::FreeNode(node);
    EXPECT_LT(text.find("island_id"), text.find("star_amount")) << text;
    EXPECT_LT(text.find("ImageFile"), text.find("GfxPosition"));
    EXPECT_LT(text.find("LockPosition"), text.find("TextPosition"));
    ASSERT_EQ(back.myIslands.size(), 3u);
    EXPECT_EQ(back.myIslands[0].TextPosition, expected[0].text);
    EXPECT_EQ(back.myIslands[0].star_amount, 12);
}

TEST(IslandDataTest, StarAmountsOutOfReachAreClamped)
{
    struct SCase
    {
        const char* text;
        int stars;
        const char* logged;   // empty: no line
    };
    // 100000 is the last value taken as it stands and 100001 the first one clamped. The run of 23
    // digits does not fit a long long and so takes the overflow path to the same bound.
    const SCase cases[] = {
        {"7", 7, ""},
        {"100000", 100000, ""},
        {"100001", 100000, "star_amount 100001 taken as 100000"},
        {"99999999999999999999999", 100000, "star_amount 99999999999999999999999 taken as 100000"},
        {"-4", 0, "star_amount -4 taken as 0"},
        {"lots", 0, "star_amount \"lots\" is no number"},
    };
    for (const SCase& c : cases) {
        kest_test::CLogCapture log;
        CIslandList list;
        ReadText(list, std::string("<IslandData>\n<IslandEntry island_id=\"4\" star_amount=\"") + c.text +
                           "\"/>\n</IslandData>\n");
        ASSERT_EQ(list.myIslands.size(), 1u) << c.text;
        EXPECT_EQ(list.myIslands[0].star_amount, c.stars) << c.text;
        // An empty expected text means that no warning may appear at all, not merely that none
        // matches.
        if (*c.logged)
            EXPECT_EQ(log.Count(std::string("IslandEntry::Serialize() - island 4: ") + c.logged), 1) << c.text;
        else
            EXPECT_TRUE(log.Texts(kest::LOG_WARNING).empty()) << c.text;
    }
}

TEST(IslandDataTest, RoutesBothWays)
{
    CSeaRoutesHandler routes;
    // Stored in this order: 1-2, 12-1, 2-1, 3-1 without a drawing, and 1-2 again. The Other
    // element between them is skipped, which leaves five routes.
    ReadText(routes, "<SeaRoutesHandler>\n" + Route(1, 2, "1,1;2,2;3,3;") + Route(12, 1, "5,5;6,6;") +
                         Route(2, 1, "9,9;") + Route(3, 1, "") + "<Other/>\n" + Route(1, 2, "7,7;") +
                         "</SeaRoutesHandler>\n");
    ASSERT_EQ(routes.myRoutes.size(), 5u);
    for (const SeaRoute& route : routes.myRoutes) ASSERT_NE(route.DrawData, nullptr);
    EXPECT_TRUE(routes.myRoutes[3].DrawData->IsEmpty());

    using P = CVector2<float>;
    struct SCase
    {
        int a, b;
        bool found;
        std::vector<P> points;
    };
    // SeaExitOf(1) is 12, so going from 1 to it finds only the stored 12-1 and gets its points
    // turned round. From 1 to 3 a route is found but its drawing is empty, unlike 2 to 3, where
    // there is no route.
    const SCase cases[] = {
        {1, 2, true, {P(1, 1), P(2, 2), P(3, 3)}},   // the first of two
        {2, 1, true, {P(9, 9)}},                      // its own route before the reversed one
        {1, SeaExitOf(1), true, {P(6, 6), P(5, 5)}},  // the exit route reversed
        {SeaExitOf(1), 1, true, {P(5, 5), P(6, 6)}},
        {1, 3, true, {}},
        {2, 3, false, {}},
        {SeaExitOf(2), 2, false, {}},
    };
    for (const SCase& c : cases) {
        // FindRoute gives the copy to the caller, so it is put in a unique_ptr at once.
        std::unique_ptr<CQuilloDrawingData> copy(routes.FindRoute(c.a, c.b));
        const std::string at = std::to_string(c.a) + " to " + std::to_string(c.b);
        // The pointer is compared first, since Points would show a missing route and an empty
        // drawing alike.
        ASSERT_EQ(copy != nullptr, c.found) << at;
        EXPECT_EQ(Points(copy.get()), c.points) << at;
    }
    // The copies leave the routes as they were.
    EXPECT_EQ(Points(routes.myRoutes[1].DrawData.get()), (std::vector<P>{P(5, 5), P(6, 6)}));
}

TEST(IslandDataTest, RoutesReadTwiceAndWrittenWithoutDrawing)
{
    CSeaRoutesHandler routes;
    ReadText(routes, "<SeaRoutesHandler>\n" + Route(1, 2, "1,1;") + Route(2, 3, "2,2;") + "</SeaRoutesHandler>\n");
    // The second reading must replace the two routes of the first; if it added to them, there
    // would be three.
    ReadText(routes, "<SeaRoutesHandler>\n" + Route(4, 5, "3,3;") + "</SeaRoutesHandler>\n");
    ASSERT_EQ(routes.myRoutes.size(), 1u);
    EXPECT_EQ(routes.myRoutes[0].island1, 4);

    CSeaRoutesHandler bare;
    // A route made by hand has no drawing object, unlike one that was read, so writing it must
    // leave out the DrawData element.
    SeaRoute route;
    route.island1 = 7;
    route.island2 = SeaExitOf(7);
    bare.AddRoute(std::move(route));
    kest::CXmlNode* node = kest::XmlValueToNode(bare, "SeaRoutesHandler");
    const std::string text = kest::XmlNodeToString(node, false);
    EXPECT_EQ(text.find("DrawData"), std::string::npos) << text;
    CSeaRoutesHandler back;
    kest::XmlNodeToValue(node, back);
    kest::CXmlNode::FreeNode(node);
    ASSERT_EQ(back.myRoutes.size(), 1u);
    // The exit of island 7 is 10 x 7 + 2 = 72.
    EXPECT_EQ(back.myRoutes[0].island2, 72);
    // Reading creates an empty drawing even though the element held none.
    ASSERT_NE(back.myRoutes[0].DrawData, nullptr);
    EXPECT_TRUE(back.myRoutes[0].DrawData->IsEmpty());
}
