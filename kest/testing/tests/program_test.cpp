// CProgramRun starts a program again only when it could not connect to the
// X server, and only twice in a test: an X error on a connection that stood
// ends the run as it is, and a third refusal fails the test.
#include "kest/testing/program.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A stand-in program that writes the line on stderr and ends with 1.
kest_test::Strings Failing(const std::string& line)
{
    return {"-c", "echo \"$0\" >&2; exit 1", line};
}

TEST(ProgramRunTest, AnXErrorIsNotRetriedAndARefusedConnectionOnlyTwice)
{
    kest_test::CProgramRun run("kest_program_run");
    ASSERT_TRUE(run.Make());

    const kest_test::SProgramResult xError =
        run.RunWithWindow("/bin/sh", Failing("X Error of failed request:  BadWindow (invalid Window parameter)"));
    EXPECT_EQ(xError.exitCode, 1);
    EXPECT_EQ(run.Restarts(), 0);

    for (const char* refusal : {"CTaskWindowSDL::Init() - the video system did not start: Couldn't open X11 display",
                                "Xlib: connection to \":1.0\" refused by server"})
    {
        kest_test::CProgramRun refused("kest_program_run");
        ASSERT_TRUE(refused.Make());
        SCOPED_TRACE(refusal);
        EXPECT_NONFATAL_FAILURE(refused.RunWithWindow("/bin/sh", Failing(refusal)), "only 2 restarts are allowed");
        EXPECT_EQ(refused.Restarts(), 3);
    }
}

// A test's own X server that went is replaced by another, which a client
// can reach under the new DISPLAY.
TEST(ProgramRunTest, AnOwnXServerThatWentIsReplaced)
{
    if (!std::getenv("DISPLAY") || !kest_test::UseOwnDisplay())
    {
        const char* required = std::getenv("KEST_REQUIRE_WINDOW");
        if (required && std::string(required) != "0") GTEST_FAIL() << "no X server of the test's own";
        GTEST_SKIP() << "no X server of the test's own";
    }
    const std::string before = std::getenv("DISPLAY");
    kest_test::OwnDisplay().server.Kill();
    ASSERT_TRUE(kest_test::CheckOwnDisplay());
    EXPECT_EQ(std::system("timeout 30 xdotool getdisplaygeometry >/dev/null 2>&1"), 0)
        << "DISPLAY " << before << " -> " << std::getenv("DISPLAY");
}

} // namespace
