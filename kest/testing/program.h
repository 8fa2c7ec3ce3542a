// Running a real program from a test. CProgramRun owns a fresh folder under
// /tmp that is the program's HOME and XDG_DATA_HOME, with the working folder
// "work" inside it; the program runs there on the arguments given (usually a
// start-up script written with Write), its stderr goes to a file that is read
// back (and echoed, so sanitizer reports show in the test output), and its
// log is read once it has ended. A program still running when the object
// goes is killed, and the folder is removed.
//
// The child gets SDL's dummy audio driver and, in the sanitizer build, the
// project's leak suppressions; SetEnv/UnsetEnv change its environment
// further (e.g. SDL_VIDEODRIVER=dummy for runs without a window).
//
// For programs that open a window under an X display: StartWithWindow and
// RunWithWindow start again a program whose connection the busy X server
// refused (twice per test, the server replaced when it went: a third
// refusal fails it; an X error after the connection stood is never
// retried), and the log of a running program is read with LogCount,
// LogLine and WaitForLog. Both run on the test's own
// X server (UseOwnDisplay). Also here: Output() of a
// shell command and FindWindow() by caption with xdotool.
#ifndef KEST_TESTING_PROGRAM_H
#define KEST_TESTING_PROGRAM_H

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/testing/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kest_test {

using Strings = std::vector<std::string>;

// The standard output of a shell command, without its last line end.
inline std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe)) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// What a program left behind: its exit code (-1 when it had to be killed,
// 128 + signal when a signal ended it), its log lines after the five-line
// header, and what it wrote on stderr.
struct SProgramResult
{
    int exitCode = -1;
    Strings log;
    std::string errors;

    bool Has(const std::string& line) const { return Count(line) > 0; }
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    // Lines that contain text, in order.
    Strings With(const std::string& text) const
    {
        Strings found;
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }
};

class CProgramRun
{
public:
    explicit CProgramRun(const std::string& prefix = "kest_program") : myFolder(prefix) {}
    ~CProgramRun() { Kill(); }
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;

    // A fresh home with an empty working folder; false when none was made.
    bool Make()
    {
        Kill();
        if (!myFolder.Make()) return false;
        return mkdir(Work().c_str(), 0700) == 0;
    }

    const std::string& Root() const { return myFolder.GetPath(); }
    std::string Work() const { return Root() + "/work"; }
    // A file under the working folder.
    std::string Path(const std::string& name) const { return Work() + "/" + name; }
    std::string LogFile() const { return Root() + "/Quillotopia/log.txt"; }

    // Writes a file under the working folder, making its folders.
    bool Write(const std::string& name, const std::string& text) const
    {
        const std::string path = Path(name);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        return WriteText(path, text);
    }
    // Copies a file (e.g. test data) to name under the working folder.
    bool Copy(const std::string& from, const std::string& name) const
    {
        std::ifstream in(from.c_str(), std::ios::binary);
        return in.good() && Write(name, ReadText(from));
    }

    void SetEnv(const std::string& name, const std::string& value) { myEnv[name] = value; }
    void UnsetEnv(const std::string& name) { myEnv[name] = Unset(); }

    // Starts the program in the working folder; the log of an earlier run is
    // removed first (a run that logs nothing leaves no file).
    bool Start(const std::string& program, const Strings& args = Strings())
    {
        Kill();
        std::remove(LogFile().c_str());
        std::remove(ErrorFile().c_str());
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        myChild = fork();
        if (myChild == 0) Exec(words);
        return myChild > 0;
    }

    // The exit code once the program ends by itself within the time, else
    // it is killed and -1 comes back.
    int Finish(int seconds = 60)
    {
        if (myChild <= 0) return -1;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        pid_t ended;
        while ((ended = waitpid(myChild, &status, WNOHANG)) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                Kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        myChild = -1;
        if (ended < 0) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Looks without reaping, so Finish still gets the exit code.
    bool Running() const
    {
        if (myChild <= 0) return false;
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(myChild), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

    // Sends the running program a signal (SIGTERM: SDL turns it into a quit).
    bool Signal(int signal) const { return myChild > 0 && kill(myChild, signal) == 0; }
    // The running program's process id (to find what it starts); -1 when none runs.
    pid_t Pid() const { return myChild; }

    // Holds the running program still (SIGSTOP); true once it has stopped.
    // Resume lets it go on.
    bool Hold(int seconds = 30) const
    {
        if (!Signal(SIGSTOP)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (State() != 'T')
        {
            if (!Running() || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Resume() const { return Signal(SIGCONT); }

    // The processor time the program has used, in clock ticks (user and
    // system, all its threads); -1 when unknown.
    long CpuTicks() const
    {
        std::ifstream stat("/proc/" + std::to_string(myChild) + "/stat");
        std::string text;
        std::getline(stat, text);
        const std::string::size_type name = text.rfind(')');
        if (name == std::string::npos) return -1;
        std::istringstream fields(text.substr(name + 2));
        std::string field;
        long user = -1, system = -1;
        // State is field 3; user and system time are fields 14 and 15.
        for (int i = 3; i <= 15 && fields >> field; ++i)
        {
            if (i == 14) user = std::atol(field.c_str());
            if (i == 15) system = std::atol(field.c_str());
        }
        return user < 0 || system < 0 ? -1 : user + system;
    }

    // The program's state letter in /proc ('T' stopped), 0 when unknown.
    char State() const
    {
        std::ifstream stat("/proc/" + std::to_string(myChild) + "/stat");
        std::string text;
        std::getline(stat, text);
        const std::string::size_type name = text.rfind(')');
        return name != std::string::npos && name + 2 < text.size() ? text[name + 2] : 0;
    }

    void Kill()
    {
        if (myChild <= 0) return;
        kill(myChild, SIGKILL);
        waitpid(myChild, nullptr, 0);
        myChild = -1;
    }

    // What the last run left (call after Finish).
    SProgramResult Result(int exitCode) const
    {
        SProgramResult result;
        result.exitCode = exitCode;
        const Strings lines = ReadLines(LogFile());
        if (lines.size() > 5) result.log.assign(lines.begin() + 5, lines.end());
        result.errors = ReadText(ErrorFile());
        if (!result.errors.empty()) std::fputs(result.errors.c_str(), stderr);
        return result;
    }

    // Starts the program, waits for its end and reads what it left.
    SProgramResult Run(const std::string& program, const Strings& args = Strings(), int seconds = 60)
    {
        if (!Start(program, args))
        {
            ADD_FAILURE() << "CProgramRun::Run() - could not start " << program;
            return SProgramResult();
        }
        const int code = Finish(seconds);
        if (code == -1) ADD_FAILURE() << program << " did not end within " << seconds << " s";
        return Result(code);
    }

    // Writes the script to "script.txt" and runs the program on it.
    SProgramResult RunScript(const std::string& program, const std::string& script, int seconds = 60)
    {
        Write("script.txt", script);
        return Run(program, {"script.txt"}, seconds);
    }

    // Run for a program that opens a window: a busy X server now and then
    // refuses a program's connection, which then ends at once with its
    // start-up error; it is started again (see Restart).
    SProgramResult RunWithWindow(const std::string& program, const Strings& args = Strings(), int seconds = 60)
    {
        UseOwnDisplay();
        SProgramResult result = Run(program, args, seconds);
        while (ConnectionRefused(result) && Restart(program)) result = Run(program, args, seconds);
        return result;
    }

    // RunScript, started again as RunWithWindow does.
    SProgramResult RunScriptWithWindow(const std::string& program, const std::string& script, int seconds = 60)
    {
        Write("script.txt", script);
        return RunWithWindow(program, {"script.txt"}, seconds);
    }

    // Starts the program on the script (as "script.txt") and waits until a
    // window of that caption shows; its id, or empty when the program ended
    // or none showed within the time. A start the X server refused is tried
    // again, as in RunScriptWithWindow. The caption must hold no single quote.
    // More arguments follow the script's name.
    std::string StartWithWindow(const std::string& program, const std::string& script, const std::string& caption,
                                int seconds = 60, const Strings& more = Strings())
    {
        UseOwnDisplay();
        Strings args{"script.txt"};
        args.insert(args.end(), more.begin(), more.end());
        for (;;)
        {
            Write("script.txt", script);
            if (!Start(program, args)) return std::string();
            const std::string window = WaitForWindow(caption, seconds);
            if (!window.empty()) return window;
            const bool ended = !Running();
            const SProgramResult result = Result(Finish(ended ? 60 : 0));
            if (!ended || !ConnectionRefused(result))
            {
                // Why it never showed its window, for the failing test's output.
                std::fprintf(stderr, "%s ended without its window (exit %d): %s\n", program.c_str(),
                             result.exitCode, result.errors.c_str());
                return std::string();
            }
            if (!Restart(program)) return std::string();
        }
    }

    // How often a program of this run was started again because the X
    // server refused its connection.
    int Restarts() const { return myRestarts; }

    // Lines of the log so far (the header included) that hold the text.
    int LogCount(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : ReadLines(LogFile()))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // The first log line holding the text, from the text on; empty if none.
    std::string LogLine(const std::string& text) const
    {
        for (const std::string& line : ReadLines(LogFile()))
        {
            const size_t at = line.find(text);
            if (at != std::string::npos) return line.substr(at);
        }
        return std::string();
    }

    // Waits until count lines of the log hold the text.
    ::testing::AssertionResult WaitForLog(const std::string& text, int count = 1, int seconds = 60) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int seen = 0;
        while ((seen = LogCount(text)) < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "the log showed \"" << text << "\" " << seen
                                                     << " time(s), not " << count << ", within " << seconds
                                                     << " s";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionSuccess();
    }

private:
    // A busy server may refuse a connection now and then, and a server that
    // went is replaced (CheckOwnDisplay); more refusals than this mean
    // something else is wrong.
    static constexpr int MAX_RESTARTS = 2;

    // The program could not open its connection to the X server (SDL's
    // start-up failed, or Xlib was refused). An X error on a connection
    // that stood is the program's own and is never a reason to retry.
    static bool ConnectionRefused(const SProgramResult& result)
    {
        for (const char* refusal : {"the video system did not start", "Couldn't open X11 display",
                                    "refused by server", "Maximum number of clients reached"})
            if (result.errors.find(refusal) != std::string::npos) return true;
        return false;
    }

    // Counts a restart after a refused connection, looks at the X server
    // and waits a moment, longer each time; false (and a failure of the
    // test) when it would be one too many or no server can be had.
    bool Restart(const std::string& program)
    {
        ++myRestarts;
        if (myRestarts > MAX_RESTARTS)
        {
            ADD_FAILURE() << "the X server refused " << program << " " << myRestarts << " times in this test; only "
                          << MAX_RESTARTS << " restarts are allowed";
            return false;
        }
        std::fprintf(stderr, "%s could not connect to the X server; starting it again\n", program.c_str());
        if (!CheckOwnDisplay())
        {
            ADD_FAILURE() << "no X server could be had for " << program;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 * myRestarts));
        return true;
    }

    // Polls for the window while the program runs.
    std::string WaitForWindow(const std::string& caption, int seconds) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Running() && std::chrono::steady_clock::now() < deadline)
        {
            const std::string window =
                Output("xdotool search --onlyvisible --name '^" + caption + "$' 2>/dev/null | head -n 1");
            if (!window.empty()) return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    }

    static const std::string& Unset()
    {
        static const std::string unset(1, '\0');
        return unset;
    }
    std::string ErrorFile() const { return Root() + "/stderr.txt"; }

    // In the child: never returns.
    [[noreturn]] void Exec(const std::vector<std::string>& words) const
    {
        if (chdir(Work().c_str()) != 0) _exit(126);
        const int errors = open(ErrorFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors >= 0)
        {
            dup2(errors, STDERR_FILENO);
            close(errors);
        }
        // No terminal to read from: a program must not wait on one.
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0)
        {
            dup2(nothing, STDIN_FILENO);
            close(nothing);
        }
        setenv("HOME", Root().c_str(), 1);
        setenv("XDG_DATA_HOME", Root().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#ifdef KEST_LSAN_SUPPRESSIONS
        // The leaks of the libraries' own start-up are theirs (the test run
        // sets this too); the list of what was hidden shows in the output.
        setenv("LSAN_OPTIONS", "suppressions=" KEST_LSAN_SUPPRESSIONS ":print_suppressions=1", 0);
        // No X input method: its leak in libX11 cannot be told from ours.
        setenv("XMODIFIERS", "@im=kest_none", 0);
#endif
        for (const auto& entry : myEnv)
        {
            if (entry.second == Unset())
                unsetenv(entry.first.c_str());
            else
                setenv(entry.first.c_str(), entry.second.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }

    CTempFolder myFolder;
    std::map<std::string, std::string> myEnv;
    pid_t myChild = -1;
    int myRestarts = 0;
};

// The id of the first window whose whole name is caption (empty when none
// shows within the time). The caption must hold no single quote.
inline std::string FindWindow(const std::string& caption, int seconds = 30)
{
    return Output("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" +
                  caption + "$' 2>/dev/null | head -n 1");
}

} // namespace kest_test

#endif
