// Loading a level picture of 100 bodies, from the file to a level world
// ready to step: the PNG read and checked, its level text parsed, the world
// rebuilt from the document (bodies, shapes, bridges with their drawings).
// Headless: the drawings' pictures are not stamped (no graphics factory);
// the renderer's own benchmark measures that.
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"
#include "quillo_full/world/testing.h"

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const LEVEL_FILE = "level100.png";

// 100 boxes and polygons in rows, each carrying the stroke it was drawn with.
void WriteLevel()
{
    quillo::CPhysicsTask task;
    for (int i = 0; i < 100; ++i) {
        const CVector2<float> at(-15 + (i % 10) * 3.0f, -12 + (i / 10) * 2.5f);
        std::vector<CVector2<float> > outline;
        for (int k = 0; k < 6; ++k)
            outline.push_back(CVector2<float>(std::cos(k * 1.047f) * (0.6f + 0.1f * (i % 3)), std::sin(k * 1.047f)));
        b2Body* body = i % 2 ? task.AddObject(at, 0.1f * i, CVector2<float>(1.2f, 0.8f), 0, false, false, outline)
                             : task.AddPolygonObject(at, 0.1f * i, outline, 2, false, false);
        quillo::CQuilloGraphicsBridge* bridge = quillo::GetBridge(body);
        if (!bridge) continue;
        std::vector<CVector2<float> > stroke;
        for (int k = 0; k <= 40; ++k) stroke.push_back(CVector2<float>(at.x * 32 + k, at.y * 32 + 10 * std::sin(k * 0.3f)));
        bridge->AddDrawingData(new quillo::CQuilloDrawingData(stroke, kest::CColor<unsigned char>(40, 52, 160, 255),
                                                              CVector2<int>(512, 384)));
    }
    kest::CXmlNode* level = task.SaveToXml();
    const std::string text = kest::XmlNodeToString(level, true);
    kest::CXmlNode::FreeNode(level);
    kest::CPixelBuffer pixels(512, 384);
    quillo::CLevelImage image;
    image.buffer = &pixels;
    image.width = 512;
    image.height = 384;
    if (!quillo::WriteLevelPicture(LEVEL_FILE, text, image)) std::abort();
}

void LoadPngLevel(benchmark::State& state)
{
    std::unique_ptr<quillo::CPhysicsTask> task(new quillo::CPhysicsTask);
    for (auto _ : state) {
        kest::CXmlNode* level = quillo::ParseLevelFile(LEVEL_FILE);
        task->LoadFromXml(level);
        kest::CXmlNode::FreeNode(level);
        benchmark::DoNotOptimize(quillo::CWorldTestAccess(*task).GetWorld()->GetBodyCount());
    }
    state.counters["bodies"] = quillo::CWorldTestAccess(*task).GetWorld()->GetBodyCount();
    state.counters["file_kb"] = std::filesystem::file_size(LEVEL_FILE) / 1024.0;
}

BENCHMARK(LoadPngLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // The options store writes its default files into the working folder;
    // the brushes come from our data.
    std::string folder = "/tmp/levelpicture_bench_XXXXXX";
    if (!mkdtemp(&folder[0]) || chdir(folder.c_str()) != 0) return 1;
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    std::filesystem::create_directories("data");
    std::filesystem::create_directory_symlink(std::string(KEST_SOURCE_DIR) + "/data/gfx", "data/gfx");
    WriteLevel();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
