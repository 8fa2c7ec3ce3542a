// Start to first drawn frame of quillo_opengl and of quillo_full: runs each
// program's probe (the program with timing wrappers, startup_probe.cpp) on
// its own start-up script plus a first screen, several times, the two in
// turn, and reports where the time goes: loading the program and its
// libraries, the window (SDL, X and the GL context), the GL driver (calls
// before the first swap, and the swap; for quillo_full the first put on the
// window), the main loop's idle sleeps and our own start (everything else
// from the first static initialiser to the swap, our texture uploads
// included, without and with those sleeps). Needs DISPLAY.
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
    double load, statics, window, gl, swap, sleep, uploads, own, ownWithSleeps, total;
    int glCalls;
};

bool RunOnce(const char* probe, const std::string& script, const std::string& home, CRun& run)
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
        execl(probe, probe, script.c_str(), static_cast<char*>(nullptr));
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
    if (!(in >> constructed >> mainEntered >> swapped >> run.window >> run.gl >> run.sleep >> run.swap >> run.glCalls >>
          run.uploads))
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

struct CProgram
{
    const char* name;
    const char* probe;
    const char* script; // the program's shipped start-up script
    std::vector<CRun> done;
};

void Print(const CProgram& program, int runs)
{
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
        {"  of it our texture uploads", &CRun::uploads},
        {"our own start with the idle sleeps", &CRun::ownWithSleeps},
        {"start to first frame", &CRun::total},
    };
    std::printf("Start to first drawn frame of %s, %d runs (ms)\n", program.name, runs);
    std::printf("%-34s %8s %8s %8s\n", "", "median", "min", "max");
    for (const CRow& row : rows) {
        std::vector<double> values;
        for (const CRun& run : program.done) values.push_back(run.*row.field);
        std::printf("%-34s %8.2f %8.2f %8.2f\n", row.name, Median(values),
                    *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    }
    std::printf("GL calls timed before the swap: %d\n", program.done.back().glCalls);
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
    std::vector<CProgram> programs = {{"quillo_opengl", KEST_STARTUP_PROBE, "autoexec.txt", {}}};
#ifdef KEST_STARTUP_PROBE_FULL
    programs.push_back({"quillo_full", KEST_STARTUP_PROBE_FULL, "autoexec_d3d.txt", {}});
#endif
    for (CProgram& program : programs) {
        std::ifstream shipped(std::string(KEST_SOURCE_DIR) + "/" + program.script);
        std::ofstream out(folder + "/" + program.name + ".txt");
        out << shipped.rdbuf() << "\nstarttask( startupprobe, Probe, 20 )\n";
    }

    // The first run fills the file cache and the per-user folder; the
    // programs take turns so a busy machine weighs on both alike.
    for (int i = 0; i <= runs; ++i) {
        for (CProgram& program : programs) {
            CRun run;
            bool ok = false;
            const std::string script = folder + "/" + program.name + ".txt";
            for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = RunOnce(program.probe, script, folder, run);
            if (!ok) {
                std::fprintf(stderr, "startup_bench: the %s probe gave no figures (run %d)\n", program.name, i);
                return 1;
            }
            if (i > 0) program.done.push_back(run);
        }
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    for (const CProgram& program : programs) Print(program, runs);
    return 0;
}
