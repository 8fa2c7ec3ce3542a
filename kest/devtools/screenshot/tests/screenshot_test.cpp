/*
 * Checks the name rule, the request queue and the writing of PNG files through the public
 * functions. The queue test passes frame numbers by hand, so it needs no renderer. The writing
 * test saves a tiny picture below a temporary home folder, decodes the file again and compares the
 * pixels. Both count log lines through a capture, because a refusal has to show up in the log as
 * well as in the result.
 */
#include "kest/devtools/screenshot/screenshot.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <lodepng.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

TEST(ScreenshotTest, OnlyPlainPngNamesAreTaken)
{
    for (const char* good : {"a.png", "replay_2-late.v1.png", "A.png"})
        EXPECT_TRUE(kest::IsScreenshotName(good)) << good;
    // 61 letters and the 4 of ".png" make 65, one more than allowed. The last check of this test
    // drops one letter and so tests the longest good name, 64.
    const std::string long65 = std::string(61, 'a') + ".png";
    for (const std::string& bad :
         {std::string(), std::string(".png"), std::string("..png"), std::string(".hidden.png"),
          std::string("../x.png"), std::string("a/b.png"), std::string("/tmp/x.png"), std::string("shot.PNG"),
          std::string("shot.txt"), std::string("shot.png.sh"), std::string("a b.png"), std::string("a\n.png"),
          std::string("a\\b.png"), std::string("~.png"), long65})
        EXPECT_FALSE(kest::IsScreenshotName(bad)) << bad;
    EXPECT_TRUE(kest::IsScreenshotName(long65.substr(1)));
}

TEST(ScreenshotTest, RequestsComeDueAtTheirFrameAndRefusalsAreLogged)
{
    kest_test::CLogCapture log;
    kest::CScreenshots shots;
    EXPECT_EQ(shots.Request("late.png", 40, 10), "");
    EXPECT_EQ(shots.Request("next.png", 0, 10), "");
    EXPECT_EQ(shots.Request("same.png", 10, 10), "");
    EXPECT_NE(shots.Request("past.png", 9, 10), "");
    EXPECT_NE(shots.Request("../up.png", 40, 10), "");
    // A name of any length: the log shows its start.
    const std::string huge(100000, 'x');
    // The name is cut to 128 characters before it goes into the message, so the whole text stays
    // well below 300.
    EXPECT_LT(shots.Request(huge + ".png", 40, 10).size(), 300u);
    // The three are the past frame, the path and the huge name; the accepted requests log no
    // error.
    EXPECT_EQ(log.Count("CScreenshots::Request() - ", kest::LOG_ERROR), 3);
    for (const std::string& line : log.Texts(kest::LOG_ERROR)) EXPECT_LT(line.size(), 300u);

    EXPECT_FALSE(shots.IsDue(9));
    EXPECT_TRUE(shots.IsDue(10));
    // The 0 given for next.png was stored as frame 10, so it comes out together with same.png, in
    // the order of asking. late.png waits for frame 40.
    EXPECT_EQ(shots.TakeDue(10), (std::vector<std::string>{"next.png", "same.png"}));
    EXPECT_FALSE(shots.IsDue(39));
    // A frame that was never drawn (the task skipped it) is saved with the next.
    EXPECT_EQ(shots.TakeDue(41), std::vector<std::string>{"late.png"});
    EXPECT_TRUE(shots.IsEmpty());

    // The queue takes the same name again and again: repeated names are only merged in Save. The
    // 64 requests fill it, and the one after the loop is refused.
    for (std::size_t i = 0; i < kest::CScreenshots::MAX_PENDING; ++i) EXPECT_EQ(shots.Request("x.png", 100, 1), "");
    EXPECT_NE(shots.Request("x.png", 100, 1), "");

    // A stopped task saves nothing more: what waited is reported lost, and
    // later requests are refused until it starts again.
    log.Clear();
    shots.Close();
    EXPECT_TRUE(shots.IsEmpty());
    // One line for each waiting request, even though they share name and frame.
    EXPECT_EQ(log.Count("CScreenshots::Close() - x.png is not saved: frame 100 was not drawn", kest::LOG_ERROR),
              static_cast<int>(kest::CScreenshots::MAX_PENDING));
    // The request itself is a good one, so only the closed queue can be the reason for the
    // refusal.
    EXPECT_NE(shots.Request("late.png", 0, 1).find("the graphics task has stopped"), std::string::npos);
    EXPECT_TRUE(shots.IsEmpty());
    shots.Open();
    EXPECT_EQ(shots.Request("late.png", 0, 1), "");
}

TEST(ScreenshotTest, SavesThePictureTopRowFirstInThePerUserFolder)
{
    kest_test::CLogCapture log;
    // Two rows as OpenGL reads them: the bottom row (blue) comes first.
    const std::vector<unsigned char> bottomUp = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    // A name asked twice is written once, a bad one not at all.
    ASSERT_EQ(kest::CScreenshots::Save({"pair.png", "../up.png", "pair.png"}, 7, bottomUp, 2, 2), 1);
    const std::string path = theHome->Path("Quillotopia/screenshots/pair.png");
    EXPECT_EQ(log.Count("CScreenshots::Save() - frame 7 saved to " + path), 1);
    EXPECT_EQ(log.Count("CScreenshots::Save() - no picture to save as ../up.png", kest::LOG_ERROR), 1);
    std::vector<unsigned char> pixels;
    unsigned w = 0, h = 0;
    ASSERT_EQ(lodepng::decode(pixels, w, h, path), 0u);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 2u);
    // Red and green, the second half of the input, now come first and the two blue pixels last:
    // the file has the top row first.
    EXPECT_EQ(pixels, (std::vector<unsigned char>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    struct stat info;
    // No ".part" file may be left beside the finished picture.
    EXPECT_NE(stat((path + ".part").c_str(), &info), 0);

    log.Clear();
    // Width 3 and height 2 need 3 * 4 * 2 = 24 bytes, but only 16 are given. The next call fails
    // on its zero size, which makes two error lines in all.
    EXPECT_EQ(kest::CScreenshots::Save({"short.png"}, 7, bottomUp, 3, 2), 0);
    EXPECT_EQ(kest::CScreenshots::Save({"none.png"}, 7, {}, 0, 0), 0);
    EXPECT_EQ(log.Count("CScreenshots::Save() - no picture to save as ", kest::LOG_ERROR), 2);
}

} // namespace
