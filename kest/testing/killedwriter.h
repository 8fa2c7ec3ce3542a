// The moving half of a kill test: a program that writes a file over and
// over is started, let write at least once, and killed at a random moment
// of a later write. The test then checks that the file is whole.
#ifndef KEST_TESTING_KILLEDWRITER_H
#define KEST_TESTING_KILLEDWRITER_H

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kest_test {

// Runs program in folder until file exists (30 s at most), then up to
// 20 ms more, and kills it; a failure when it ended by itself.
inline ::testing::AssertionResult KillWhileWriting(const std::string& program, const std::string& folder,
                                                   const std::string& file, std::mt19937& rng)
{
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(3);
    }
    const auto start = std::chrono::steady_clock::now();
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "waitpid failed";
    if (!WIFSIGNALED(status)) return ::testing::AssertionFailure() << "the writer ended by itself, status " << status;
    return ::testing::AssertionSuccess();
}

} // namespace kest_test

#endif
