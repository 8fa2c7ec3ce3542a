// Small file helpers for tests: whole texts and lines, written and read as
// they are (binary, no conversion of line ends). A failure gives the empty
// result or false; the test's own assertions then show it.
#ifndef KEST_TESTING_FILES_H
#define KEST_TESTING_FILES_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace kest_test {

inline bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The lines without their "\n".
inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.c_str());
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// For the life of the guard a call that blocks (opening a pipe that has no
// writer) ends the test program with a failure instead of hanging the suite.
class CHangGuard
{
public:
    explicit CHangGuard(unsigned seconds = 60)
    {
        std::signal(SIGALRM, [](int) {
            static const char text[] = "CHangGuard: a call blocked, the test hangs\n";
            (void)!::write(2, text, sizeof(text) - 1);
            std::_Exit(1);
        });
        ::alarm(seconds);
    }
    ~CHangGuard()
    {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
    CHangGuard(const CHangGuard&) = delete;
    CHangGuard& operator=(const CHangGuard&) = delete;
};

} // namespace kest_test

#endif
