// The web flows in the real program against the local web service: the main
// menu logs in silently with a remembered log-in, and a level link (a level
// picture holding only a web id) dragged onto the window by our XDND source
// downloads that level and opens it in the level editor.
#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/files.h"
#include "kest/utils/scrambler/scrambler.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/flow/root/tests/levelpicturefile.h"
#include "quillo_full/online/userinfo/userinfo.h"
#include "quillo_full/online/webapi/tests/servicehelpers.h"

#include <lodepng.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// A level link: a small picture with a "WebId" text and no level.
bool WriteLevelLink(const std::string& path, const std::string& id)
{
    std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    lodepng::State state;
    lodepng_add_text(&state.info_png, "WebId", id.c_str());
    std::vector<unsigned char> png;
    return lodepng::encode(png, pixels, 4, 4, state) == 0 && lodepng::save_file(png, path) == 0;
}

class WebFlowsProgramTest : public quillo_test::CGameProgramTest
{
protected:
    int Drag(const std::string& path) const
    {
        return std::system((std::string(KEST_XDND_SOURCE) + " " + myWindow + " '" + path + "'").c_str()) >> 8;
    }
    void WriteUserFile(const std::string& name, const std::string& text)
    {
        const std::string path = myRun.Root() + "/Quillotopia/" + name;
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        ASSERT_TRUE(kest_test::WriteText(path, text));
    }
    // The game's files for the space: its addresses, a remembered log-in
    // ("Password" is read under any language), and no welcome message,
    // which would keep the menu from logging in.
    void WriteGameFiles(const quillo_test::CServiceSpace& space)
    {
        myRun.Write("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>" + space.Base() +
                                              "</ServerAddress><UpdateServer>" + space.Base() +
                                              "update.php</UpdateServer></Server>");
        myRun.Write("version.xml", "<VersionInfo current_version=\"1.0.0\"></VersionInfo>");
        WriteUserFile("updates/userinfo.xml",
                      "<UserInfo remember_me=\"1\"><EmailAddress>" +
                          kest::ScrambleString("ann@example.org", quillo::UserInfoKey()) + "</EmailAddress><Password>" +
                          kest::ScrambleString(quillo::Md5Hex("secret"), quillo::UserInfoKey()) +
                          "</Password></UserInfo>");
        WriteUserFile("data/dev/gameoptions.xml",
                      "<GameOptions><fullscreen>0</fullscreen><resolution>640</resolution>"
                      "<showWelcomeMessage>0</showWelcomeMessage></GameOptions>");
    }
    ::testing::AssertionResult StartMenu()
    {
        if (Start(QUILLO_OPENGL_PATH, "taskload( opengl )\n"
                                      "starttask( window, Window, 1000, 640, 480, 0, 0, 0, \"Quillotopia\" )\n"
                                      "starttask( event, Event, 5 )\n"
                                      "starttask( gfx, Gfx, 50 )\n"
                                      "starttask( quillo, Game, 30, Menu )\n")
                .empty())
            return ::testing::AssertionFailure() << "the program did not start";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WebFlowsProgramTest, TheMenuLogsInAndADroppedLevelLinkDownloadsAndOpensInTheEditor)
{
    const int port = quillo_test::ServicePort();
    ASSERT_GT(port, 0) << "the web service fixture did not start";
    quillo_test::CServiceSpace space(port, quillo_test::TestSpace());
    const std::string picture = myRun.Path("shared.png");
    const std::string level = kest_test::ReadText(myRun.Path("data/levels/first_roll.xml"));
    ASSERT_FALSE(level.empty());
    ASSERT_TRUE(quillo_test::WriteLevelPictureFile(picture, level));
    ASSERT_TRUE(space.Configure(
        R"({"accounts": [{"email": "ann@example.org", "user": "Ann", "password": "secret"}], "levels": {"L5": ")" +
        Base64(kest_test::ReadText(picture)) + "\"}}"));

    WriteGameFiles(space);
    const std::string link = myRun.Path("link.png");
    ASSERT_TRUE(WriteLevelLink(link, "L5"));
    ASSERT_TRUE(StartMenu());
    ASSERT_TRUE(WaitForLog("Login successful!", 1, 120));
    EXPECT_EQ(Drag(link), 0);
    EXPECT_TRUE(WaitForLog("Drag-n-dropped: " + link + ", 3", 1, 60));
    const std::string cache = myRun.Root() + "/Quillotopia/cache/";
    // The downloaded level takes the dropped-file road: the level editor opens it.
    EXPECT_TRUE(WaitForLog("CLevelEditorTask - editing the level: " + cache, 1, 120));
    EXPECT_EQ(myRun.LogCount("Download failed"), 0);
    if (HasFailure()) std::system(("grep -n -i 'web\\|download\\|drag\\|popup\\|login' " + myRun.LogFile() + " | tail -40").c_str());
    EXPECT_EQ(Quit(), 0);

    // The level came once, with the remembered account's session.
    int downloads = 0;
    for (const std::string& line : space.Requests()) downloads += line.find("request GET /api_download.php") == 0;
    EXPECT_EQ(downloads, 1);
    space.Reset();
}

// A downloaded level whose texts are compressed shows no level marker but
// carries its own web id: dropped, it opens in the editor once, instead of
// asking for its own id from the cache over and over.
TEST_F(WebFlowsProgramTest, ACachedLevelWithCompressedTextsAndItsOwnIdOpensOnce)
{
    const int port = quillo_test::ServicePort();
    ASSERT_GT(port, 0) << "the web service fixture did not start";
    quillo_test::CServiceSpace space(port, quillo_test::TestSpace());
    ASSERT_TRUE(space.Configure(R"({"accounts": [{"email": "ann@example.org", "user": "Ann", "password": "secret"}]})"));
    WriteGameFiles(space);
    const std::string level = kest_test::ReadText(myRun.Path("data/levels/first_roll.xml"));
    ASSERT_FALSE(level.empty());
    const std::string cache = myRun.Root() + "/Quillotopia/cache/";
    const std::string cached = cache + "tempcachedL5.png";
    WriteUserFile("cache/cache_manager.xml", "<WebCache><Entry id=\"qx://L5\"><Value>" + cached +
                                                 "</Value></Entry></WebCache>");
    ASSERT_TRUE(quillo_test::WriteCompressedWebLevel(cached, level, "L5"));

    ASSERT_TRUE(StartMenu());
    ASSERT_TRUE(WaitForLog("Login successful!", 1, 120));
    EXPECT_EQ(Drag(cached), 0);
    EXPECT_TRUE(WaitForLog("CLevelEditorTask - editing the level: " + cached, 1, 120));
    EXPECT_EQ(myRun.LogCount("Drag-n-dropped: "), 1);
    EXPECT_EQ(myRun.LogCount("Drag-n-dropped: " + cached + ", 1"), 1);
    if (HasFailure()) std::system(("grep -n -i 'web\\|download\\|drag\\|popup\\|login' " + myRun.LogFile() + " | tail -40").c_str());
    EXPECT_EQ(Quit(), 0);
    int downloads = 0;
    for (const std::string& line : space.Requests()) downloads += line.find("request GET /api_download.php") == 0;
    EXPECT_EQ(downloads, 0);
    space.Reset();
}

} // namespace
