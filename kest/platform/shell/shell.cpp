/*
 * Launches the desktop's browser for an http or https address. An address first passes a syntax
 * check, then goes as one argument to xdg-open, through the installed launcher or, when none is
 * set, through a double fork and exec. The launcher pointer is the state shared between calls and
 * is read without a lock. A true result means that the program was started, not that a page
 * appeared.
 */
#include "kest/platform/shell/shell.h"

#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kest {

namespace {

ShellLauncher theLauncher = nullptr;

// Only the text is lowered, so the prefix has to be passed in lower case.
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && ToLower(text.substr(0, prefix.size())) == prefix;
}

} // namespace

bool IsWebAddress(const std::string& address)
{
    std::size_t rest = 0;
    if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else
        return false;
    if (address.size() == rest) return false;
    // The unsigned type matters: where plain char is signed, UTF-8 bytes from 0x80 up would be
    // negative and fail the comparison with 0x20.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool OpenWebAddress(const std::string& address)
{
    if (!IsWebAddress(address))
    {
        CLog::GetSingletonPtr()->Warning() << "OpenWebAddress() - refused, not an http or https address: \""
                                           << address << "\"" << std::endl;
        return false;
    }
    const std::vector<std::string> argv = {"xdg-open", address};
    const bool started = theLauncher ? theLauncher(argv) : SpawnDetached(argv);
    if (!started)
        CLog::GetSingletonPtr()->Error() << "OpenWebAddress() - could not start xdg-open for " << address << std::endl;
    return started;
}

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the exec attempt. The array is
    // built before the fork, so the children need not allocate.
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);

    // The exec's outcome comes back through a pipe that closes on success.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    // Started twice so that the program is nobody's child here and leaves
    // no zombie behind; the parent waits only for the short-lived middle one.
    const pid_t middle = fork();
    if (middle < 0)
    {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0)
    {
        close(report[0]);
        const pid_t child = fork();
        if (child == 0)
        {
            // A session of its own detaches the program from the game's terminal and process
            // group.
            setsid();
            execvp(args[0], args.data());
            const int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            // Unlike exit(), this runs no exit handlers and flushes no stdio buffers copied from
            // the parent.
            _exit(127);
        }
        _exit(child < 0 ? 1 : 0);
    }
    // The parent's write end must be closed before the read below, or end of file would never
    // arrive.
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    close(report[0]);
    // Zero bytes read means the exec closed the pipe; a failed exec delivers its errno instead. A
    // failed second fork also gives end of file, so the middle process's status is needed as well.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

void SetShellLauncher(ShellLauncher launcher) { theLauncher = launcher; }

} // namespace kest
