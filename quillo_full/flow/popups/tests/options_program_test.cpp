// The options box in the real programs, played with xdotool and judged by
// screenshots: opened from the main menu, a click on the music slider turns
// the music down and a click on the next-language arrow switches to Finnish;
// the box goes with Close, the language notice with Return. After a restart
// with the same home the menu's labels are Finnish and the music slider
// still stands low, and a window size stored in the options is the
// window's size at the next start. The log is read only to say what went
// wrong.
#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <string>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

int Brightness(const SColour& c) { return (c.r + c.g + c.b) / 3; }
bool IsInk(const SColour& c) { return Brightness(c) < 110; }
// The warm paper of the cards the boxes are drawn on.
bool IsCard(const SColour& c) { return c.r > 235 && c.g > 215 && c.g < 240 && c.b > 175 && c.b < 210; }
bool IsBlue(const SColour& c) { return c.b > c.r + 40 && c.b > c.g + 10 && c.b < 220; }
bool IsGreen(const SColour& c) { return c.g > c.r + 30 && c.g > c.b + 20 && c.g < 200; }

template <class Predicate>
int CountInternal(const CFrame& frame, int x0, int y0, int w, int h, Predicate is)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += is(frame.AtInternal(x, y));
    return n;
}

// Where the ink lies in a rectangle, pixel by pixel.
std::vector<bool> InkMask(const CFrame& frame, int x0, int y0, int w, int h)
{
    std::vector<bool> mask;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) mask.push_back(IsInk(frame.AtInternal(x, y)));
    return mask;
}

int Differences(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// The box at rest at (276, 110); its parts in screen pixels.
const int MUSIC_SLIDER_X = 523, MUSIC_SLIDER_Y = 264, SLIDER_W = 167, SLIDER_H = 34;
const int NEXT_LANGUAGE_X = 686, NEXT_LANGUAGE_Y = 186;
const int CLOSE_X = 657, CLOSE_Y = 583;
// The language button's label, and the menu's New game label.
const int LANGUAGE_LABEL_X = 540, LANGUAGE_LABEL_Y = 168, LANGUAGE_LABEL_W = 120, LANGUAGE_LABEL_H = 30;
const int NEW_GAME_X = 300, NEW_GAME_Y = 432, NEW_GAME_W = 444, NEW_GAME_H = 32;

class OptionsProgramTest : public quillo_test::CGameProgramTest,
                           public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    // The shipped script, past the first start's welcome and logo.
    std::string Script() const
    {
        std::string script = kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second);
        const std::string first = "starttask( quillo, Game, 30, Menu, 1 )";
        const std::string::size_type at = script.find(first);
        if (at != std::string::npos) script.replace(at, first.size(), "starttask( quillo, Game, 30, Menu )");
        return script;
    }
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }

    static bool ShowsMenu(const CFrame& f)
    {
        return CountInternal(f, 261, 460, 522, 20, IsGreen) > 150 && CountInternal(f, 261, 590, 522, 20, IsBlue) > 150 &&
               CountInternal(f, 300, 130, 420, 480, IsCard) < 1000;
    }
    // The box at rest: its card fills the middle.
    static bool ShowsOptions(const CFrame& f) { return CountInternal(f, 290, 130, 440, 480, IsCard) > 80000; }
    // The blue fill of the music slider, in pixels.
    static int MusicFill(const CFrame& f)
    {
        return CountInternal(f, MUSIC_SLIDER_X, MUSIC_SLIDER_Y, SLIDER_W, SLIDER_H, IsBlue);
    }
    // The message box's card under the menu's title, without the options.
    static bool ShowsNotice(const CFrame& f)
    {
        return CountInternal(f, 260, 260, 500, 140, IsCard) > 50000 && CountInternal(f, 300, 450, 420, 150, IsCard) < 3000;
    }
};

TEST_P(OptionsProgramTest, MusicVolumeAndLanguageChangeAndAreKept)
{
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    CFrame frame;
    // A software renderer under the sanitizers starts slowly on a busy machine.
    ASSERT_TRUE(WaitForShot(frame, ShowsMenu, "the menu", 180)) << Log();
    const std::vector<bool> english = InkMask(frame, NEW_GAME_X, NEW_GAME_Y, NEW_GAME_W, NEW_GAME_H);

    Click(522, 585);
    ASSERT_TRUE(WaitForShot(frame, ShowsOptions, "the options box")) << Log();
    // The box may still be settling; a shot of it at rest.
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return ShowsOptions(f) && MusicFill(f) > 600; },
                            "the music slider full"))
        << Log();
    const int fullMusic = MusicFill(frame);
    const std::vector<bool> languageBefore =
        InkMask(frame, LANGUAGE_LABEL_X, LANGUAGE_LABEL_Y, LANGUAGE_LABEL_W, LANGUAGE_LABEL_H);

    // Down to about a tenth.
    Click(MUSIC_SLIDER_X + 16, MUSIC_SLIDER_Y + SLIDER_H / 2);
    ASSERT_TRUE(WaitForShot(frame, [fullMusic](const CFrame& f) { return MusicFill(f) * 4 < fullMusic; },
                            "the music slider low"))
        << Log();
    const int lowMusic = MusicFill(frame);

    Click(NEXT_LANGUAGE_X, NEXT_LANGUAGE_Y);
    ASSERT_TRUE(WaitForShot(frame,
                            [&languageBefore](const CFrame& f) {
                                return Differences(languageBefore, InkMask(f, LANGUAGE_LABEL_X, LANGUAGE_LABEL_Y,
                                                                           LANGUAGE_LABEL_W, LANGUAGE_LABEL_H)) > 60;
                            },
                            "the language button relabelled"))
        << Log();

    Click(CLOSE_X, CLOSE_Y);
    ASSERT_TRUE(WaitForShot(frame, ShowsNotice, "the language notice")) << Log();
    // Return closes the notice once it rests.
    for (int i = 0; i < 20 && !ShowsMenu(frame); ++i)
    {
        Press("Return");
        WaitForShot(frame, ShowsMenu, "the menu again", 2);
    }
    ASSERT_TRUE(ShowsMenu(frame)) << Log();
    EXPECT_EQ(Quit(), 0);

    // The same home again: Finnish labels, the music still low.
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    ASSERT_TRUE(WaitForShot(frame, ShowsMenu, "the menu of the second start", 180)) << Log();
    EXPECT_GT(Differences(english, InkMask(frame, NEW_GAME_X, NEW_GAME_Y, NEW_GAME_W, NEW_GAME_H)), 100)
        << "the New game label is not in another language";
    Click(522, 585);
    ASSERT_TRUE(WaitForShot(frame, [lowMusic](const CFrame& f) { return ShowsOptions(f) && MusicFill(f) <= lowMusic + 40; },
                            "the options box with the music low"))
        << Log();
    EXPECT_EQ(Quit(), 0);
}

// The size the options box stored comes back with the next start.
TEST_P(OptionsProgramTest, TheStoredWindowSizeComesBackAtTheNextStart)
{
    ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/dev/gameoptions.xml",
                                     "<GameOptions><playOffline>1</playOffline><resolution>640</resolution>"
                                     "<resolutionY>0</resolutionY></GameOptions>\n"));
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return f.Width() == 640 && f.Height() == 480; },
                            "a window of 640 x 480", 180))
        << "the window is " << frame.Width() << " x " << frame.Height() << "; " << Log();
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, OptionsProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
