// Start to first drawn frame of quillo_opengl: runs the probe (the program
// with timing wrappers, startup_probe.cpp) on its own start-up script plus a
// first screen, several times, and reports where the time goes: loading the
// program and its libraries, the window (SDL, X and the GL context), the GL
// driver (calls before the first swap, and the swap), the main loop's idle
// sleeps and our own start (everything else from the first static
// initialiser to the swap, without and with those sleeps). Needs DISPLAY.
//   startup_bench [RUNS]
#include "bench/benchclock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kest_bench::MonotonicMs;

struct CRun
{
    double load, statics, window, gl, swap, sleep, own, ownWithSleeps, total;
    int glCalls;
};

bool RunOnce(const std::string& script, const std::string& home, CRun& run)
{
    int channel[2];
    if (pipe(channel) != 0) return false;
    const double start = MonotonicMs();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(channel[0]);
        if (chdir(KEST_SOURCE_DIR) != 0) _exit(126);
        setenv("KEST_STARTUP_FD", std::to_string(channel[1]).c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A probe that never draws ends all the same (the timer outlives exec).
        alarm(60);
        execl(KEST_STARTUP_PROBE, KEST_STARTUP_PROBE, script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    double constructed = 0, mainEntered = 0, swapped = 0;
    std::istringstream in(text);
    if (!(in >> constructed >> mainEntered >> swapped >> run.window >> run.gl >> run.sleep >> run.swap >> run.glCalls))
        return false;
    run.load = constructed - start;
    run.statics = mainEntered - constructed;
    run.total = swapped - start;
    run.own = run.statics + (swapped - mainEntered) - run.window - run.gl - run.swap - run.sleep;
    run.ownWithSleeps = run.own + run.sleep;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "startup_bench: DISPLAY is not set\n");
        return 1;
    }
    char pattern[] = "/tmp/kest_startup_bench_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string script = folder + "/startup.txt";
    {
        std::ifstream program(std::string(KEST_SOURCE_DIR) + "/autoexec.txt");
        std::ofstream out(script);
        out << program.rdbuf() << "\nstarttask( startupprobe, Probe, 20 )\n";
    }

    std::vector<CRun> done;
    // The first run fills the file cache and the per-user folder.
    for (int i = 0; i <= runs; ++i) {
        CRun run;
        bool ok = false;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = RunOnce(script, folder, run);
        if (!ok) {
            std::fprintf(stderr, "startup_bench: the probe gave no figures (run %d)\n", i);
            return 1;
        }
        if (i > 0) done.push_back(run);
    }
    std::system(("rm -rf '" + folder + "'").c_str());

    struct CRow
    {
        const char* name;
        double CRun::*field;
    } rows[] = {
        {"program and libraries loaded", &CRun::load},
        {"window (SDL, X, GL context)", &CRun::window},
        {"GL driver calls before the swap", &CRun::gl},
        {"first swap", &CRun::swap},
        {"main loop idle sleeps", &CRun::sleep},
        {"our own start", &CRun::own},
        {"  of it static initialisers", &CRun::statics},
        {"our own start with the idle sleeps", &CRun::ownWithSleeps},
        {"start to first frame", &CRun::total},
    };
    std::printf("Start to first drawn frame of quillo_opengl, %d runs (ms)\n", runs);
    std::printf("%-34s %8s %8s %8s\n", "", "median", "min", "max");
    for (const CRow& row : rows) {
        std::vector<double> values;
        for (const CRun& run : done) values.push_back(run.*row.field);
        std::printf("%-34s %8.2f %8.2f %8.2f\n", row.name, Median(values),
                    *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    }
    std::printf("GL calls timed before the swap: %d\n", done.back().glCalls);
    return 0;
}
