// The log in in the real programs against the local web service, played
// with xdotool and judged by screenshots: the menu's first scene opens the
// login box by itself (nothing is remembered) and Escape puts it away; the
// menu's login button opens it again; an e-mail address and a wrong
// password typed in give the message box, whose Return brings the login
// box back with the address kept; the right password logs in, and the
// menu's login button then shows the player's name. A remembered address
// shows once in its field, the keys go to the password, and a click at the
// field's right end adds to the address there. The log is read only to say
// what went wrong.
#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"
#include "kest/utils/scrambler/scrambler.h"
#include "quillo_full/online/userinfo/userinfo.h"
#include "quillo_full/online/webapi/tests/servicehelpers.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;
using quillo_test::CountInternal;

bool IsInk(const SColour& c) { return quillo_test::Brightness(c) < 110; }
bool IsCard(const SColour& c) { return c.r > 235 && c.g > 215 && c.g < 240 && c.b > 175 && c.b < 210; }
bool IsGreen(const SColour& c) { return c.g > c.r + 30 && c.g > c.b + 20 && c.g < 200; }
bool IsBlue(const SColour& c) { return c.b > c.r + 40 && c.b > c.g + 10 && c.b < 220; }
bool IsYellow(const SColour& c) { return c.r > 150 && c.g > 110 && c.b < 100 && c.r > c.b + 80; }

// The menu's login button, top right.
const int LOGIN_X = 800, LOGIN_Y = 16, LOGIN_W = 200, LOGIN_H = 50;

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

class LoginProgramTest : public quillo_test::CGameProgramTest,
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

    // The menu scene with no box over it.
    static bool ShowsMenu(const CFrame& f)
    {
        return CountInternal(f, 261, 460, 522, 20, IsGreen) > 40 && CountInternal(f, 261, 590, 522, 20, IsBlue) > 40 &&
               CountInternal(f, 300, 270, 420, 230, IsCard) < 300;
    }
    // The login box: its yellow play-offline and green log-in buttons.
    static bool ShowsLoginBox(const CFrame& f)
    {
        return CountInternal(f, 340, 490, 130, 20, IsYellow) > 15 && CountInternal(f, 610, 490, 90, 20, IsGreen) > 15;
    }
    // The message box: the wider card, its green OK under the text, and no
    // login box.
    static bool ShowsLoginButton(const CFrame& f)
    {
        return CountInternal(f, LOGIN_X + 10, LOGIN_Y + 30, LOGIN_W - 20, 20, IsBlue) > 15;
    }
    // Ink inside the e-mail field, below its label.
    static bool ShowsTypedAddress(const CFrame& f) { return CountInternal(f, 356, 370, 134, 16, IsInk) > 20; }
    static bool ShowsMessage(const CFrame& f)
    {
        return CountInternal(f, 254, 300, 18, 100, IsCard) > 300 && CountInternal(f, 465, 400, 95, 18, IsGreen) > 15 &&
               !ShowsLoginBox(f);
    }
};

TEST_P(LoginProgramTest, TheLoginButtonLogsInAndAWrongPasswordIsTold)
{
    const int port = quillo_test::ServicePort();
    ASSERT_GT(port, 0) << "the web service fixture did not start";
    // A space of its own for each program (the test's name holds a "/").
    quillo_test::CServiceSpace space(port, std::string("loginprogram-") + GetParam().second + "-" +
                                               std::to_string(getpid()));
    ASSERT_TRUE(space.Configure(R"({"accounts": [{"email": "ann@example.org", "user": "Ann", "password": "secret"}]})"));
    myRun.Write("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>" + space.Base() +
                                          "</ServerAddress><UpdateServer>" + space.Base() +
                                          "update.php</UpdateServer></Server>");
    myRun.Write("version.xml", "<VersionInfo current_version=\"1.0.0\"></VersionInfo>");
    // A player who plays online and is remembered nowhere.
    ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/dev/gameoptions.xml",
                                     "<GameOptions><playOffline>0</playOffline></GameOptions>\n"));

    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    CFrame frame;
    // A software renderer under the sanitizers starts slowly on a busy
    // machine. The login button beside the box, faded in, says "Log in".
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return ShowsLoginBox(f) && ShowsLoginButton(f); },
                            "the login box of the first scene", 180))
        << Log();
    const std::vector<bool> logInLabel = InkMask(frame, LOGIN_X, LOGIN_Y, LOGIN_W, LOGIN_H);
    // Escape is dropped while the box slides; again until it has gone.
    for (int i = 0; i < 20 && !ShowsMenu(frame); ++i)
    {
        Press("Escape");
        WaitForShot(frame, ShowsMenu, "the menu", 3);
    }
    ASSERT_TRUE(ShowsMenu(frame)) << Log();
    // The login button (the menu takes clicks again once the box has
    // left the screen); the focus is in the e-mail field.
    for (int i = 0; i < 10 && !ShowsLoginBox(frame); ++i)
    {
        Click(LOGIN_X + LOGIN_W / 2, LOGIN_Y + LOGIN_H / 2);
        WaitForShot(frame, ShowsLoginBox, "the login box", 6);
    }
    ASSERT_TRUE(ShowsLoginBox(frame)) << Log();
    // Keys typed while the box still slides in are dropped: the address is
    // typed again until its field shows it, after a click in the field, as a
    // player whose keys went nowhere would.
    bool typed = false;
    for (int i = 0; i < 3 && !typed; ++i)
    {
        if (i > 0) Click(423, 377);
        Type("ann@example.org");
        typed = WaitForShot(frame, ShowsTypedAddress, "the typed address", 30);
    }
    ASSERT_TRUE(typed) << Log();
    Press("Tab");
    Type("wrong");
    Press("Return");
    ASSERT_TRUE(WaitForShot(frame, ShowsMessage, "the wrong password's message", 90)) << Log();

    // Its OK (Return) brings the login box back, the focus in the password.
    // A Return too many would log in again with the wrong password: on a busy
    // machine the box is waited for long before Return is pressed again.
    for (int i = 0; i < 4 && !ShowsLoginBox(frame); ++i)
    {
        Press("Return");
        WaitForShot(frame, ShowsLoginBox, "the login box again", 30);
    }
    ASSERT_TRUE(ShowsLoginBox(frame)) << Log();
    Type("secret");
    Press("Return");
    ASSERT_TRUE(WaitForShot(frame,
                            [&logInLabel](const CFrame& f) {
                                return ShowsMenu(f) &&
                                       Differences(logInLabel, InkMask(f, LOGIN_X, LOGIN_Y, LOGIN_W, LOGIN_H)) > 60;
                            },
                            "the menu with the player's name", 90))
        << Log();
    EXPECT_EQ(Quit(), 0);
}

// A remembered address (without its password) comes once into its field
// and the focus into the password field: what the player types there stays
// out of the address. A click in the field right of the address's shown
// part puts the caret under the pointer, and a key typed then goes there;
// Escape closes the box, which remembers what its address field holds.
TEST_P(LoginProgramTest, ARememberedAddressStaysOnceInItsField)
{
    const std::string remembered = "tester@example.org";
    ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/dev/gameoptions.xml",
                                     "<GameOptions><playOffline>0</playOffline></GameOptions>\n"));
    const std::string info = myRun.Root() + "/Quillotopia/updates/userinfo.xml";
    std::error_code error;
    std::filesystem::create_directories(myRun.Root() + "/Quillotopia/updates", error);
    ASSERT_FALSE(error) << error.message();
    myRun.Write("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>http://127.0.0.1:9/</ServerAddress>"
                                      "</Server>");
    ASSERT_TRUE(kest_test::WriteText(info, "<UserInfo remember_me=\"0\"><EmailAddress>" +
                                               kest::ScrambleString(remembered, quillo::UserInfoKey()) +
                                               "</EmailAddress></UserInfo>"));
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    CFrame frame, again;
    // The labels stand whole above their fields (17 rows below the labels'
    // tops), with paper in the rows just over the fields; a busy machine
    // may show the box still coming in, in two screenshots alike.
    const auto laidOut = [](const CFrame& f) {
        return ShowsLoginBox(f) && CountInternal(f, 349, 350, 322, 9, IsInk) > 20 &&
               CountInternal(f, 349, 360, 322, 5, IsInk) == 0;
    };
    ASSERT_TRUE(WaitForShotAtRest(again, laidOut,
                                  "the login box of the first scene at rest, its labels whole above their fields"))
        << Log();
    ASSERT_TRUE(ShowsTypedAddress(again)) << "no remembered address in its field";
    Type("secret");
    // The password field shows six stars; then the click in the address
    // field's right margin, beside the text's own rectangle.
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return CountInternal(f, 533, 370, 134, 16, IsInk) > 10; },
                            "the typed password", 60))
        << Log();
    Click(492, 378);
    Type("q");
    ASSERT_TRUE(WaitForShot(frame, [&again](const CFrame& f) {
        return quillo_test::DifferingInternal(f, again, 349, 365, 148, 26) > 0;
    }, "the address with the key typed after it", 60))
        << Log();
    for (int i = 0; i < 20 && !ShowsMenu(frame); ++i)
    {
        Press("Escape");
        WaitForShot(frame, ShowsMenu, "the menu", 3);
    }
    ASSERT_TRUE(ShowsMenu(frame)) << Log();
    EXPECT_EQ(Quit(), 0);
    const std::string text = kest_test::ReadText(info);
    const std::string::size_type from = text.find("<EmailAddress>"), to = text.find("</EmailAddress>");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << text;
    std::string scrambled;
    for (char c : text.substr(from + 14, to - from - 14))
        if (!std::isspace(static_cast<unsigned char>(c))) scrambled += c;
    // The address once, with the key where the caret stood: under the
    // pointer, the character at the field's right edge as the field shows
    // the address (not its start, where a click beside the text's own
    // rectangle once put it).
    const std::string kept = kest::UnscrambleString(scrambled, quillo::UserInfoKey());
    const std::string::size_type typed = kept.find('q');
    ASSERT_NE(typed, std::string::npos) << kept;
    EXPECT_GT(typed, 0u) << kept;
    EXPECT_EQ(kept.substr(0, typed) + kept.substr(typed + 1), remembered) << kept;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LoginProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
