#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"
#include "kest/utils/quitrequest/quitrequest.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <signal.h>
#include <string>

namespace {

// The reader logs the read it gave up.
kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

volatile std::sig_atomic_t theEarlierCalls = 0;
void EarlierHandler(int) { theEarlierCalls = theEarlierCalls + 1; }

// SDL's handler is installed first; ours goes in front of it and calls it
// on, also after it installed itself again from inside (as SDL's does), and
// installing once more does not chain ours to itself.
TEST(QuitRequestTest, TermSetsTheFlagAndStillReachesTheHandlerInstalledBefore)
{
    struct sigaction saved{};
    sigaction(SIGTERM, nullptr, &saved);
    std::signal(SIGTERM, &EarlierHandler);
    kest::SetQuitRequested(false);
    kest::InstallQuitRequestHandler();
    kest::InstallQuitRequestHandler();

    for (int n = 1; n <= 2; ++n)
    {
        kest::SetQuitRequested(false);
        std::raise(SIGTERM);
        EXPECT_TRUE(kest::IsQuitRequested());
        EXPECT_EQ(n, theEarlierCalls);
    }
    kest::SetQuitRequested(false);
    sigaction(SIGTERM, &saved, nullptr);
}

// Only the level read gives up: the files read as the program ends are read
// whole after the quit.
TEST(QuitRequestTest, AQuitEndsOnlyTheReadsThatGiveUpOnIt)
{
    std::string text = "<Level>";
    for (int i = 0; i < 1000; ++i) text += "<Body><Position x=\"1\" y=\"2\" /></Body>";
    text += "</Level>";
    for (bool quit : {false, true})
    {
        SCOPED_TRACE(quit);
        kest::SetQuitRequested(quit);
        kest::CXmlNode* whole = kest::XmlReadString(text);
        kest::CXmlNode* level = kest::XmlReadStringUnlessQuitting(text);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(1000, whole->GetChildCount());
        if (quit)
            EXPECT_EQ(level, nullptr);
        else
            EXPECT_TRUE(level && level->GetChildCount() == 1000);
        kest::CXmlNode::FreeNode(whole);
        if (level) kest::CXmlNode::FreeNode(level);
    }
    kest::SetQuitRequested(false);
}

} // namespace
