// Reading the level map's data as the map does when it opens: the graph of
// a 200-level map (10 islands of 20 levels, paths between them), the island
// list, the sea routes with their drawn lines, the camera table and one
// camera file. The files are made once in a temporary folder; the process
// runs in the source root, where the routes' brush lies, with a processor-
// side graphics factory so that the brush's pictures load as in the game.
// Goal: <= 5 ms.
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/mapcamera/cameradata.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "bench/sourcerootmain.h"
#include "kest/utils/xml/xmlnode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Each island gets one sea exit besides its 20 levels, so the graph holds 10 * 21 = 210 entries.
// BM_ReadMapData checks its results against these two constants.
const int ISLANDS = 10;
const int LEVELS_PER_ISLAND = 20;

void Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out << text;
}

// Builds 61 points as "x,y;" text. x runs from 100 + from * 80 to 100 + to * 80 while y rises from
// 300 to 340 and falls back. From 1 to 2 that is an arc from x 180 to x 260; with from equal to
// to, x stays put and the line goes straight up and down.
std::string RoutePoints(int from, int to)
{
    std::string points;
    for (int i = 0; i <= 60; ++i) {
        const float t = i / 60.0f;
        points += std::to_string(100 + (from + (to - from) * t) * 80) + "," +
                  std::to_string(300 + std::sin(t * 3.14159f) * 40) + ";";
    }
    return points;
}

// Writes the whole set of map files when constructed and removes the folder when destroyed. The
// benchmarks hold it as a function-local static, so the files are made once per benchmark
// function, outside the timed loop, however often the library calls that function, and they go at
// program exit.
struct CMapFiles
{
    CMapFiles()
    {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/quillo_map_bench_XXXXXX";
        folder = mkdtemp(pattern);
        std::string map = "<MapData>\n";
        std::string connections;
        std::string islands = "<IslandData>\n";
        std::string routes = "<SeaRoutesHandler>\n";
        std::string table = "<IslandsAndCameras>\n";
        int id = 0;
        for (int island = 1; island <= ISLANDS; ++island) {
            // id runs on across the islands: island 1 has 0 to 20, island 2 has 21 to 41. Level 0
            // is the sea exit, with type 3 and an empty file name.
            for (int level = 0; level <= LEVELS_PER_ISLAND; ++level, ++id) {
                // The first node of each island is its sea exit.
                map += "  <LevelEntry id=\"" + std::to_string(id) + "\" type=\"" + (level ? "0" : "3") +
                       "\" island_id=\"" + std::to_string(island) + "\" >\n    <LevelFilename>" +
                       (level ? "data/levels/island" + std::to_string(island) + "_level" + std::to_string(level) + ".xml"
                              : std::string()) +
                       "</LevelFilename>\n    <GfxPosition x=\"" + std::to_string(200 + level * 180) + "\" y=\"" +
                       std::to_string(300 + (level % 3) * 120) + "\" />\n    <StarAmount>0</StarAmount>\n  </LevelEntry>\n";
                // Joins a level to the node before it. Level 0 is left out, because id - 1 would
                // then be the previous island's last level, or -1 on the first island. The islands
                // are linked by sea routes only.
                if (level)
                    connections += "  <Connection id_first=\"" + std::to_string(id - 1) + "\" id_second=\"" +
                                   std::to_string(id) + "\" />\n";
            }
            islands += "  <IslandEntry island_id=\"" + std::to_string(island) + "\" star_amount=\"" +
                       std::to_string((island - 1) * 5) + "\" >\n    <ImageFile>data/gfx/map/island" +
                       std::to_string(island) + ".xml</ImageFile>\n    <GfxPosition x=\"" + std::to_string(island * 90) +
                       "\" y=\"300\" />\n    <LockPosition x=\"0\" y=\"-40\" />\n    <TextPosition x=\"0\" y=\"60\" />\n"
                       "  </IslandEntry>\n";
            const auto route = [](int a, int b, const std::string& points) {
                return "  <SeaRoute island1=\"" + std::to_string(a) + "\" island2=\"" + std::to_string(b) +
                       "\" >\n    <DrawData version=\"1.3.1\" is_erasable=\"0\" >\n"
                       "      <Color r=\"58\" g=\"58\" b=\"68\" a=\"255\" />\n"
                       "      <BrushFile>data/gfx/quillo_brush.xml</BrushFile>\n      <CenterPoint x=\"0\" y=\"0\" />\n"
                       "      <Points><DrawData>" + points + "</DrawData></Points>\n    </DrawData>\n  </SeaRoute>\n";
            };
            // Each island has a route from an id outside the island list (12 for island 1, 102 for
            // island 10), and each but the last has one to its neighbour. That makes 10 + 9 = 19
            // routes, the 2 * ISLANDS - 1 checked after reading.
            routes += route(10 * island + 2, island, RoutePoints(island, island));
            if (island < ISLANDS) routes += route(island, island + 1, RoutePoints(island, island + 1));
            // The table stores this absolute path, so the camera file is found whatever the
            // working folder is. The routes' brush path is relative and needs the source root.
            const std::string camera = folder + "/camera_island" + std::to_string(island) + ".xml";
            table += "  <IslandCameraData island_id=\"" + std::to_string(island) + "\" camera_filename=\"" + camera +
                     "\" stars_low=\"0\" stars_high=\"100000\" />\n";
            Write(camera, "<MouseMoveCamera>\n  <WindowSize x=\"1024\" y=\"768\" />\n  <MoveBuffer x=\"60\" y=\"50\" />\n"
                          "  <MaxSpeed x=\"14\" y=\"14\" />\n  <Acceleration x=\"1.5\" y=\"1.5\" />\n"
                          "  <CameraRectLow x=\"-3000\" y=\"-200\" />\n  <CameraRectHigh x=\"300\" y=\"200\" />\n"
                          "  <CameraScale>1</CameraScale>\n</MouseMoveCamera>\n");
        }
        // The connections were collected apart so that they follow all the entries: each id they
        // name has already been listed.
        Write(folder + "/map_data.xml", map + connections + "</MapData>\n");
        Write(folder + "/island_data.xml", islands + "</IslandData>\n");
        Write(folder + "/sea_routes.xml", routes + "</SeaRoutesHandler>\n");
        Write(folder + "/islands_and_cameras.xml", table + "</IslandsAndCameras>\n");
    }
    ~CMapFiles()
    {
        const std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0) std::abort();
    }

    std::string folder;
};

// Parses a file, fills value from the tree and frees the tree. False means there was no tree, and
// value is then untouched. True does not vouch for the content, which is why the caller also
// compares counts.
template <typename T>
bool ReadInto(T& value, const std::string& file)
{
    kest::CXmlNode* root = quillo::ReadMapFile(file);
    if (!root) return false;
    kest::XmlNodeToValue(root, value);
    kest::CXmlNode::FreeNode(root);
    return true;
}

// The graph as the map view loads it.
std::vector<quillo::LevelEntry> ReadGraph(const CMapFiles& files)
{
    std::vector<quillo::LevelEntry> entries;
    // The connections are dropped on return, but reading them is part of the measured time.
    std::vector<quillo::Connection> connections;
    kest::CXmlNode* root = quillo::ReadMapFile(files.folder + "/map_data.xml");
    quillo::ReadLevelMapGraph(root, false, entries, connections);
    kest::CXmlNode::FreeNode(root);
    return entries;
}

void BM_ReadMapData(benchmark::State& state)
{
    static CMapFiles files;
    for (auto _ : state) {
        // All the receiving objects are built anew in each pass, so nothing read earlier is reused
        // from them; their construction and destruction count in the time.
        const std::vector<quillo::LevelEntry> entries = ReadGraph(files);
        quillo::CIslandList islands;
        quillo::CSeaRoutesHandler routes;
        quillo::CCameraManager cameras;
        // A pass counts only if every file was read and the graph and the routes are complete, so
        // that a fast failure cannot pass for a good time.
        if (!ReadInto(islands, files.folder + "/island_data.xml") || !ReadInto(routes, files.folder + "/sea_routes.xml") ||
            !ReadInto(cameras, files.folder + "/islands_and_cameras.xml") || !cameras.LoadCamera(5, 20) ||
            entries.size() != ISLANDS * (LEVELS_PER_ISLAND + 1) || routes.myRoutes.size() != 2 * ISLANDS - 1) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the map did not read");
            break;
        }
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ReadMapData)->Unit(benchmark::kMillisecond);

// The parts on their own, to see where the time goes.
void BM_ReadGraphOnly(benchmark::State& state)
{
    static CMapFiles files;
    for (auto _ : state) {
        const std::vector<quillo::LevelEntry> entries = ReadGraph(files);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ReadGraphOnly)->Unit(benchmark::kMillisecond);

void BM_ReadRoutesOnly(benchmark::State& state)
{
    // This static is separate from those of the other benchmarks, so each works on its own folder
    // with the same content.
    static CMapFiles files;
    for (auto _ : state) {
        quillo::CSeaRoutesHandler routes;
        ReadInto(routes, files.folder + "/sea_routes.xml");
        benchmark::DoNotOptimize(routes.myRoutes.data());
    }
}
BENCHMARK(BM_ReadRoutesOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The routes' brush and its images lie under data/.
    return RunBenchmarksInSourceRoot(argc, argv);
}
