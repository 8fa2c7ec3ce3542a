/*
 * Tests address filtering with a recording launcher, then the real launch path with a script found
 * first on PATH. The first test must put the default launcher back, because the second one relies
 * on it to start a process. Both the launcher and PATH are process-wide, so each test restores
 * what it changed.
 */
#include "kest/platform/shell/shell.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

std::vector<std::vector<std::string> > theLaunches;

// Reports success without starting anything, so accepted addresses open no browser during the
// test.
bool RecordLaunch(const std::vector<std::string>& argv)
{
    theLaunches.push_back(argv);
    return true;
}

TEST(ShellTest, OnlyHttpAndHttpsAddressesReachTheBrowser)
{
    kest::SetShellLauncher(&RecordLaunch);
    kest_test::CLogCapture log;
    for (const char* refused : {"", "file:///etc/passwd", "/usr/bin/xterm", "-display", "javascript:alert(1)",
                                "ftp://example.org", "http://", "https:/example.org", "http://a b",
                                "https://example.org/\nrm", "mailto:a@example.org", " http://example.org"})
    {
        EXPECT_FALSE(kest::OpenWebAddress(refused)) << refused;
    }
    EXPECT_TRUE(theLaunches.empty());
    // One warning for each of the twelve refused addresses.
    EXPECT_EQ(log.Count("OpenWebAddress() - refused", kest::LOG_WARNING), 12);

    // Upper case in the scheme is accepted, and shell characters after it must arrive unchanged.
    for (const char* accepted : {"http://example.org", "HTTPS://example.org/a?b=1&c=$(id);d"})
    {
        EXPECT_TRUE(kest::OpenWebAddress(accepted)) << accepted;
        ASSERT_FALSE(theLaunches.empty());
        EXPECT_EQ(theLaunches.back(), (std::vector<std::string>{"xdg-open", accepted}));
    }
    kest::SetShellLauncher(nullptr);
}

TEST(ShellTest, TheBrowserGetsTheAddressAsOneArgumentWithoutAShell)
{
    // A stand-in xdg-open first on PATH writes what it was given.
    kest_test::CTempFolder folder("kest_shell");
    ASSERT_TRUE(folder.Make());
    const std::string bin = folder.GetPath();
    const std::string out = bin + "/args.txt";
    // The script writes to a temporary name and renames it, so the polling below never sees a
    // half-written file. The first field it prints is the argument count.
    ASSERT_TRUE(kest_test::WriteText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + out +
                                                             ".tmp\"\nmv \"" + out + ".tmp\" \"" + out + "\"\n"));
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);

    // ${IFS} stands where a shell command needs a blank, because a real blank would make the
    // address be refused before launch.
    const std::string address = "https://example.org/?q=`touch${IFS}" + bin + "/pwned`;$(touch${IFS}" + bin + "/pwned)";
    EXPECT_TRUE(kest::OpenWebAddress(address));
    struct stat info;
    // SpawnDetached does not wait for the script, so poll for its output, for up to 1500 * 20 ms =
    // 30 seconds.
    for (int i = 0; i < 1500 && stat(out.c_str(), &info) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(kest_test::ReadText(out), "1|" + address + "|");
    // The file would exist if a shell had expanded either substitution.
    EXPECT_NE(stat((bin + "/pwned").c_str(), &info), 0);

    // A program that is not there is reported.
    EXPECT_FALSE(kest::SpawnDetached({bin + "/no_such_program"}));
    setenv("PATH", path.c_str(), 1);
}

} // namespace
