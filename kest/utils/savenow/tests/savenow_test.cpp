/*
 * Takes three writers through adding, a nested call, removal and an empty list. The list is shared
 * by the whole process, so the test removes what it added.
 */
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/savenow/savenow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

TEST(SaveNowTest, WritersRunInOrderOnceEachAndNeverInsideTheirOwnRun)
{
    kest_test::CLogCapture log;
    std::string written;
    // Starts at -1 so that the 0 checked below proves the nested call was made and turned away.
    int again = -1;
    const int a = kest::AddSaveNowWriter("options", [&written] { written += "a"; });
    // A writer that ends up in SaveNow again (an X error while writing) is
    // not run inside its own run.
    const int b = kest::AddSaveNowWriter("level list", [&written, &again] {
        written += "b";
        again = kest::SaveNow("again");
    });
    const int c = kest::AddSaveNowWriter("index", [&written] { written += "c"; });
    // The refused null writer takes no place in the list, hence 3 writers run below, not 4.
    EXPECT_EQ(kest::AddSaveNowWriter("nothing", nullptr), 0);

    EXPECT_EQ(kest::SaveNow("quit"), 3);
    EXPECT_EQ(written, "abc");
    EXPECT_EQ(again, 0);
    EXPECT_TRUE(log.Has("SaveNow() - quit"));
    EXPECT_TRUE(log.Has("SaveNow() - writing level list"));

    kest::RemoveSaveNowWriter(b);
    written.clear();
    EXPECT_EQ(kest::SaveNow("display lost"), 2);
    // Removing the middle writer leaves the others in their order.
    EXPECT_EQ(written, "ac");

    kest::RemoveSaveNowWriter(a);
    kest::RemoveSaveNowWriter(c);
    kest::RemoveSaveNowWriter(c);  // gone already: nothing
    EXPECT_EQ(kest::SaveNow("quit"), 0);
}

} // namespace
