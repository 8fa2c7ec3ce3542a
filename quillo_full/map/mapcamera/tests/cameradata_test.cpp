/*
 * Checks how a camera file is chosen by island and star count, how that file is loaded into the
 * manager's camera, and how the camera bounds of a list of levels are reported. The first two
 * tests work through the manager's table, one filling it from XML and the other by hand, and then
 * look up or load by island. The report tests compare exact text, first on the returned string and
 * then on the file it is written to. Test files go into a temporary home shared by the tests, and
 * expected failures are read back from a captured log.
 */
#include "quillo_full/map/mapcamera/cameradata.h"

#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace quillo;

namespace {

// Set during static initialisation, ahead of the test bodies, so the paths built from it and the
// per-user temp folder checked in the last test lie under the same temporary home.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// Sets only place and island; the rest keeps the constructor's values, so entries made here share
// id 0.
LevelEntry At(int x, int y, int island)
{
    LevelEntry entry;
    entry.GfxPosition = CVector2<int>(x, y);
    entry.island_id = island;
    return entry;
}

// The five lines of one island in the report.
std::vector<std::string> IslandLines(const std::string& report, int island)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    // Blocks stand in island order with five lines each, so island 2 starts at index 10.
    const std::size_t first = static_cast<std::size_t>(island) * 5;
    // A report too short for the island gives an empty list, so the caller's comparison fails
    // instead of reading past the end.
    if (lines.size() < first + 5) return {};
    return std::vector<std::string>(lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(first) + 5);
}

} // namespace

TEST(CameraDataTest, CameraFileByIslandAndStars)
{
    CCameraManager manager;
    // Four rows are put in first so that the count of 5 below shows that reading replaces the
    // table; appending would give 9.
    manager.myCameraTable.resize(4);
    kest::CXmlNode* root = kest::XmlReadString(
        "<IslandsAndCameras>\n"
        "<IslandCameraData island_id=\"2\" camera_filename=\"low.xml\" stars_low=\"0\" stars_high=\"10\"/>\n"
        "<IslandCameraData island_id=\"2\" camera_filename=\"high.xml\" stars_low=\"10\" stars_high=\"100000\"/>\n"
        "<Other island_id=\"3\" camera_filename=\"other.xml\"/>\n"
        "<IslandCameraData island_id=\"3\" camera_filename=\"open.xml\" stars_low=\"5\"/>\n"
        "<IslandCameraData island_id=\"3\" camera_filename=\"later.xml\" stars_low=\"5\"/>\n"
        "<IslandCameraData camera_filename=\"sea.xml\"/>\n"
        "</IslandsAndCameras>\n");
    ASSERT_NE(root, nullptr);
    kest::XmlNodeToValue(root, manager);
    // The tree is gone before the checks run, so nothing they read from the table may still point
    // into it.
    kest::CXmlNode::FreeNode(root);
    // Five rows, because the element named Other is skipped. This has to be an ASSERT, since the
    // next lines index row 4.
    ASSERT_EQ(manager.myCameraTable.size(), 5u);
    EXPECT_EQ(manager.myCameraTable[4].island_id, 0);
    EXPECT_EQ(manager.myCameraTable[4].stars_high, 100000);

    struct SCase
    {
        int island, stars;
        const char* file;
    };
    // The lower bound counts and the upper one does not: 9 stars still take low.xml, 10 take
    // high.xml, and 100000 finds nothing. Where two rows fit, the first wins, as open.xml does
    // over later.xml. The row without an island_id serves island 0.
    const SCase cases[] = {
        {2, 0, "low.xml"},   {2, 9, "low.xml"},     {2, 10, "high.xml"}, {2, 99999, "high.xml"},
        {2, 100000, ""},     {2, -1, ""},           {3, 4, ""},          {3, 5, "open.xml"},
        {3, 99999, "open.xml"}, {0, 0, "sea.xml"}, {1, 5, ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(manager.GetCameraFile(c.island, c.stars), c.file) << c.island << " at " << c.stars;
}

TEST(CameraDataTest, CameraFilesKeepWhatTheyDoNotName)
{
    const std::string full = theHome->Path("full.xml");
    const std::string part = theHome->Path("part.xml");
    ASSERT_TRUE(kest_test::WriteText(full, "<MouseMoveCamera>\n<WindowSize x=\"800\" y=\"600\"/>\n"
                                           "<MoveBuffer x=\"20\" y=\"30\"/>\n<MaxSpeed x=\"8\" y=\"9\"/>\n"
                                           "<Acceleration x=\"0.5\" y=\"0.25\"/>\n<CameraRectLow x=\"-10\" y=\"-20\"/>\n"
                                           "<CameraRectHigh x=\"10\" y=\"20\"/>\n<CameraScale>0.75</CameraScale>\n"
                                           "</MouseMoveCamera>\n"));
    // The root is named Any here, so loading must not depend on the root's name.
    ASSERT_TRUE(kest_test::WriteText(part, "<Any>\n<MaxSpeed x=\"3\"/>\n<CameraScale>2</CameraScale>\n</Any>\n"));
    CCameraManager manager;
    // These rows keep their default star range, which has to take in the 0 stars asked for below.
    manager.myCameraTable = {IslandCameraData(), IslandCameraData(), IslandCameraData()};
    manager.myCameraTable[0].island_id = 1;
    manager.myCameraTable[0].camera_filename = full;
    manager.myCameraTable[1].island_id = 2;
    manager.myCameraTable[1].camera_filename = part;
    manager.myCameraTable[2].island_id = 3;
    manager.myCameraTable[2].camera_filename = theHome->Path("missing.xml");

    ASSERT_TRUE(manager.LoadCamera(1, 0));
    // A reference, so the checks after each later load look at the live camera and not at a
    // snapshot.
    const CMouseMoveCamera& camera = manager.myCamera;
    EXPECT_EQ(camera.myWindowSize, CVector2<float>(800, 600));
    EXPECT_EQ(camera.myMoveBuffer, CVector2<float>(20, 30));
    EXPECT_EQ(camera.myAcceleration, CVector2<float>(0.5f, 0.25f));
    EXPECT_EQ(camera.myCameraRectLow, CVector2<float>(-10, -20));
    EXPECT_EQ(camera.myCameraRectHigh, CVector2<float>(10, 20));
    EXPECT_FLOAT_EQ(camera.myCameraScale, 0.75f);

    // Has to come after the load of full.xml: the y speed of 9 and the window of 800 by 600 are
    // left over from it. A load overwrites just what its file names, down to a single attribute.
    ASSERT_TRUE(manager.LoadCamera(2, 0));
    EXPECT_EQ(camera.myMaxSpeed, CVector2<float>(3, 9));   // y not named
    EXPECT_FLOAT_EQ(camera.myCameraScale, 2.0f);
    EXPECT_EQ(camera.myWindowSize, CVector2<float>(800, 600));

    kest_test::CLogCapture log;
    EXPECT_FALSE(manager.LoadCamera(3, 0));
    EXPECT_TRUE(log.Has("Unable to open xml-file: " + theHome->Path("missing.xml")));
    EXPECT_FALSE(manager.LoadCamera(4, 0));
    EXPECT_TRUE(log.Has("CCameraManager::LoadCamera() - no camera for island 4 at 0 stars"));
    // Both failed loads, one for a missing file and one for an island without a row, must leave
    // the scale of the last good load.
    EXPECT_FLOAT_EQ(camera.myCameraScale, 2.0f);
}

TEST(CameraDataTest, BoundsReport)
{
    struct SCase
    {
        const char* what;
        std::vector<LevelEntry> entries;
        int island;
        std::vector<std::string> lines;
    };
    // What an island without levels reports: limits still at plus and minus 100000. The arithmetic
    // shows in the numbers: 101024 is 1024 + 100000, and the size -198976 is -100000 - 100000 +
    // 1024.
    const std::vector<std::string> none = {
        "island: 5", "camera_offset_min: x=\"101024\" y=\"100768\"", "camera_offset_max: x=\"-100000\" y=\"-100000\"",
        "background_pos_min: x=\"100000\" y=\"100000\"", "background_pos_max: size_x=\"-198976\" size_y=\"-199232\""};
    // The background reaches 200 by 150 beyond the outermost levels, and its size adds one 1024 by
    // 768 screen. One level at 512 starts it at 312 with a width of 0 + 1024 + 400 = 1424; levels
    // from -4000 to 4000 give 8000 + 1424 = 9424.
    const SCase cases[] = {
        {"one level in the middle", {At(512, 384, 0)}, 0,
         {"island: 0", "camera_offset_min: x=\"874\" y=\"653\"", "camera_offset_max: x=\"150\" y=\"115\"",
          "background_pos_min: x=\"312\" y=\"234\"", "background_pos_max: size_x=\"1424\" size_y=\"1068\""}},
        {"far right and far down clamp", {At(4000, 5000, 2), At(-4000, -3000, 2)}, 2,
         {"island: 2", "camera_offset_min: x=\"-1464\" y=\"-1097\"", "camera_offset_max: x=\"2510\" y=\"1884\"",
          "background_pos_min: x=\"-4200\" y=\"-3150\"", "background_pos_max: size_x=\"9424\" size_y=\"9068\""}},
        {"an island without levels", {At(512, 384, 0)}, 5, none},
        {"islands 9 and -1 are left out", {At(1, 1, 9), At(1, 1, -1)}, 5, none},
    };
    for (const SCase& c : cases) {
        const std::string report = MakeCameraBoundsReport(c.entries);
        EXPECT_EQ(IslandLines(report, c.island), c.lines) << c.what << "\n" << report;
        // Nine islands, 0 to 8, with five lines each, whatever islands the entries name.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 45) << c.what;
    }
    // Island 8 is the last one reported, and an entry on island 10 must not disturb its block.
    // Using at() makes an empty result throw instead of reading a line that is not there.
    const std::vector<LevelEntry> far = {At(5000, 0, 8), At(-1, 0, 10)};
    EXPECT_EQ(IslandLines(MakeCameraBoundsReport(far), 8).at(0), "island: 8");
}

TEST(CameraDataTest, BoundsReportGoesToThePerUserTempFolder)
{
    kest_test::CLogCapture log;
    const std::vector<LevelEntry> entries = {At(512, 384, 1)};
    ASSERT_TRUE(WriteCameraBoundsReport(entries));
    const std::string file = kest::GetUserTempPath("map_camerastuff.txt");
    // A prefix test: the file's path has to begin with the temporary home.
    EXPECT_EQ(file.compare(0, theHome->GetPath().size(), theHome->GetPath()), 0) << file;
    EXPECT_EQ(kest_test::ReadText(file), MakeCameraBoundsReport(entries));
    // A folder where the file should be: nothing written, a line, no harm.
    EXPECT_FALSE(WriteCameraBoundsReport(entries, theHome->Path("nowhere/at/all.txt")));
    EXPECT_TRUE(log.Has("WriteCameraBoundsReport() - cannot write " + theHome->Path("nowhere/at/all.txt")));
}
