// Opening the console window on a long log: 200,000 lines (every seventh one
// wrapping), then the log view's font set and its first draws, as a console
// widget opening does. Reports the time per opening and the lines laid out
// with the font per opening (counter "laid_out").
#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/ui/console/consolelog.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_OpenConsoleOnALongLog(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    kest::CLogListenerForConsole listener;
    std::string wrapping;
    for (int i = 0; i < 30; ++i) wrapping += "wrapping ";
    for (int i = 0; i < lines; ++i)
        listener.Write((i % 7 == 0 ? wrapping : std::string("line ")) + std::to_string(i) + "\n",
                       kest::LOG_NORMAL);
    listener.GetLineCount();
    kest::CFont font;
    kest::CSystemFontLoader loader(&font, std::string());
    font.SetAlign(kest::FONT_ALIGN_LEFT);
    const long long before = listener.GetLinesLaidOut();
    long long openings = 0;
    for (auto _ : state)
    {
        // What a console widget's font and its sprite's first steps do.
        listener.SetFont(&font);
        for (int pass = 0; pass < 4; ++pass)
        {
            const int total = listener.GetTotalHeight();
            const int h = 160;
            const int y = total - h;
            if (!listener.Draw(nullptr, 0, y, 392, h, pass == 0)) break;
            if (listener.GetTotalHeight() == total) break;
        }
        listener.SetFont(nullptr);
        ++openings;
    }
    state.counters["laid_out"] =
        benchmark::Counter(static_cast<double>(listener.GetLinesLaidOut() - before) / static_cast<double>(openings));
}

BENCHMARK(BM_OpenConsoleOnALongLog)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
