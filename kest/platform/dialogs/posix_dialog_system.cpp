/*
 * Answers the dialog handler's questions about the machine and does its input and output, through
 * environment variables, a PATH search, child processes and the standard streams. A program is
 * looked up first, and the full path found becomes the first argument of the run, which does no
 * search of its own. A run blocks until the child has closed its output and ended. No state is
 * kept between calls.
 */
#include "kest/platform/dialogs/system_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kest {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Enough for any answer a dialog gives; the rest is read and dropped.
const size_t MAX_OUTPUT = 64 * 1024;

} // namespace

bool CPosixDialogSystem::HasDisplay()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

std::string CPosixDialogSystem::FindProgram(const std::string& name)
{
    // A slash would let the name lead out of the PATH folder it is joined to.
    if (name.empty() || name.find('/') != std::string::npos) return std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = (path && *path) ? path : "/usr/local/bin:/usr/bin:/bin";

    size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14, and 14 ends the loop.
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // Relative entries (and the empty one, the working folder) are skipped:
        // the program must not depend on where it was started.
        if (folder.empty() || folder[0] != '/') continue;

        const std::string candidate = folder + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

bool CPosixDialogSystem::RunProgram(const std::vector<std::string>& argv, std::string& output,
                                    int& exitStatus)
{
    output.clear();
    exitStatus = -1;
    if (argv.empty() || argv[0].empty()) return false;

    std::vector<char*> arguments;
    // The pointers borrow argv's strings, which outlive the spawn call.
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate on standard output loses close-on-exec, so it survives into the program while
    // both original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // Toolkit warnings would only clutter the terminal.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must come before the read loop: while the parent holds a write end, read never reports end
    // of file.
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return false;
    }

    char buffer[4096];
    // Reading goes on past the limit because a child facing a full pipe would block and never
    // exit.
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (output.size() < MAX_OUTPUT)
            output.append(buffer, std::min(static_cast<size_t>(got), MAX_OUTPUT - output.size()));
    }
    close(pipeEnds[0]);

    int status = 0;
    pid_t waited;
    do
    {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child killed by a signal leaves -1 here, yet the result is still true: it means started,
    // not succeeded.
    if (waited == child && WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
    return true;
}

bool CPosixDialogSystem::IsInputTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

void CPosixDialogSystem::WriteTerminal(const std::string& text)
{
    std::cerr << text << std::flush;
}

bool CPosixDialogSystem::ReadTerminalLine(std::string& line)
{
    if (!std::getline(std::cin, line)) return false;
    // getline removes only the newline, so "2\r\n" arrives as "2\r" and becomes "2".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

} // namespace kest
