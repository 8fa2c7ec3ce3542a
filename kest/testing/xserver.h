// X servers of a test's own. CPrivateXServer starts an Xvfb that the test
// may also take away; UseOwnDisplay gives the whole test process one and
// points DISPLAY at it, for the tests that drive a real program's window
// with xdotool: the pointer, the keyboard focus and the clipboard belong to
// a display, and tests running side by side on one display took each
// other's keys, clicks and focus (a program that loses the focus pauses).
#ifndef KEST_TESTING_XSERVER_H
#define KEST_TESTING_XSERVER_H

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kest_test {

class CPrivateXServer
{
public:
    CPrivateXServer() = default;
    CPrivateXServer(const CPrivateXServer&) = delete;
    CPrivateXServer& operator=(const CPrivateXServer&) = delete;
    ~CPrivateXServer() { Kill(); }

    // Its display name (":N"), empty when it did not start within the time.
    std::string Start(int seconds = 60)
    {
        int number[2];
        if (pipe(number) != 0) return std::string();
        const pid_t parent = getpid();
        myPid = fork();
        if (myPid == 0)
        {
            // A test killed by its time limit must not leave its server behind.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            close(number[0]);
            const int nothing = open("/dev/null", O_RDWR);
            dup2(nothing, STDIN_FILENO);
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
            const std::string fd = std::to_string(number[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(number[1]);
        // It writes the number once it takes connections; a busy machine
        // may take a while, and a server that died closes the pipe.
        std::string display;
        char c = 0;
        pollfd ready{number[0], POLLIN, 0};
        while (myPid > 0 && poll(&ready, 1, seconds * 1000) == 1 && read(number[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(number[0]);
        if (display.empty()) Kill();
        return display.empty() ? std::string() : ":" + display;
    }

    // Terminated, it drops every client and cleans up its lock and socket;
    // one that does not end within seconds is killed.
    void Kill()
    {
        if (myPid <= 0) return;
        kill(myPid, SIGTERM);
        for (int i = 0; i < 100 && waitpid(myPid, nullptr, WNOHANG) == 0; ++i) usleep(50000);
        if (waitpid(myPid, nullptr, WNOHANG) == 0)
        {
            kill(myPid, SIGKILL);
            waitpid(myPid, nullptr, 0);
        }
        myPid = -1;
    }

    // Still running (a server that ended is reaped here).
    bool Alive()
    {
        if (myPid <= 0) return false;
        if (waitpid(myPid, nullptr, WNOHANG) == 0) return true;
        myPid = -1;
        return false;
    }

private:
    pid_t myPid = -1;
};

// The X server of this test process's own, when it has one.
struct SOwnDisplay
{
    CPrivateXServer server;
    bool tried = false;
    bool own = false;

    // Starts the server and points DISPLAY at it; false when none started.
    bool Start()
    {
        const std::string display = server.Start();
        if (display.empty()) return false;
        setenv("DISPLAY", display.c_str(), 1);
        return true;
    }
};

inline SOwnDisplay& OwnDisplay()
{
    static SOwnDisplay display;
    return display;
}

// Once per process, when DISPLAY is set (a run that has X at all) and
// KEST_SHARED_DISPLAY is not: an Xvfb of this process's own becomes DISPLAY
// for the rest of it, children included. When none starts, the display
// given stays, with a line saying so. True when the display is our own.
inline bool UseOwnDisplay()
{
    SOwnDisplay& own = OwnDisplay();
    if (own.tried) return own.own;
    own.tried = true;
    const char* shared = std::getenv("KEST_SHARED_DISPLAY");
    if (!std::getenv("DISPLAY") || (shared && *shared && std::string(shared) != "0")) return false;
    own.own = own.Start();
    if (!own.own) std::fprintf(stderr, "no Xvfb of the test's own started; using DISPLAY=%s\n", std::getenv("DISPLAY"));
    return own.own;
}

// After a program could not connect: says whether our own server still
// runs and answers a client, and puts a new one in the place of one that
// does not. True when the display can be used (again).
inline bool CheckOwnDisplay()
{
    SOwnDisplay& own = OwnDisplay();
    if (!own.own) return true;
    const bool alive = own.server.Alive();
    const bool answers = alive && std::system("timeout 30 xdotool getdisplaygeometry >/dev/null 2>&1") == 0;
    std::fprintf(stderr, "the test's X server %s %s\n", std::getenv("DISPLAY"),
                 answers ? "answers" : alive ? "runs but does not answer; starting another" : "has gone; starting another");
    if (answers) return true;
    own.server.Kill();
    own.own = own.Start();
    if (!own.own) std::fprintf(stderr, "no other Xvfb started\n");
    return own.own;
}

} // namespace kest_test

#endif
