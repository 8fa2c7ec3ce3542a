// The web flows in the real program against the local web service: the main
// menu logs in silently with a remembered log-in, and a level link (a level
// picture holding only a web id) dragged onto the window by our XDND source
// downloads that level and opens it in the level editor.
#include "quillo_full/online/webinterface/tests/webprogram.h"

#include "kest/testing/files.h"
#include "quillo_full/flow/root/tests/levelpicturefile.h"
#include "quillo_full/online/webapi/tests/servicehelpers.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

class WebFlowsProgramTest : public quillo_test::CWebProgramTest
{
protected:
    // The game's files for the space: its addresses, a remembered log-in,
    // and no welcome message, which would keep the menu from logging in.
    void WriteGameFiles(const quillo_test::CServiceSpace& space, int width = 640)
    {
        myRun.Write("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>" + space.Base() +
                                              "</ServerAddress><UpdateServer>" + space.Base() +
                                              "update.php</UpdateServer></Server>");
        myRun.Write("version.xml", "<VersionInfo current_version=\"1.0.0\"></VersionInfo>");
        WriteRememberedLogIn("ann@example.org", "secret");
        WriteUserFile("data/dev/gameoptions.xml",
                      "<GameOptions><fullscreen>0</fullscreen><resolution>" + std::to_string(width) +
                          "</resolution><showWelcomeMessage>0</showWelcomeMessage></GameOptions>");
    }
    // With input, the keyboard, the mouse and the widgets take a player's
    // keys and clicks as the shipped script has them.
    ::testing::AssertionResult StartMenu(bool input = false)
    {
        const std::string size = input ? "1024, 768" : "640, 480";
        const std::string tasks = input ? "starttask( keyboard, Keyboard, 10 )\n"
                                          "starttask( mouse, Mouse, 10 )\n"
                                          "starttask( ui, UI, 10 )\n"
                                          "Keyboard::BindOnDown( escape, \"Game::EscPressed()\" )\n"
                                          "Keyboard::BindOnDown( return, \"Game::EnterPressed()\" )\n"
                                        : "";
        if (Start(QUILLO_OPENGL_PATH, "taskload( opengl )\n"
                                      "starttask( window, Window, 1000, " + size + ", 0, 0, 0, \"Quillotopia\" )\n"
                                      "starttask( event, Event, 5 )\n"
                                      "starttask( gfx, Gfx, 50 )\n" + tasks +
                                      "starttask( quillo, Game, 30, Menu )\n")
                .empty())
            return ::testing::AssertionFailure() << "the program did not start";
        return ::testing::AssertionSuccess();
    }
    // This test's space of the running service, with Ann's account and
    // what more (JSON members after it) the test gives.
    ::testing::AssertionResult OpenSpace(const std::string& more = "")
    {
        const int port = quillo_test::ServicePort();
        if (port <= 0) return ::testing::AssertionFailure() << "the web service fixture did not start";
        mySpace.reset(new quillo_test::CServiceSpace(port, quillo_test::TestSpace()));
        if (!mySpace->Configure(
                R"({"accounts": [{"email": "ann@example.org", "user": "Ann", "password": "secret"}])" + more + "}"))
            return ::testing::AssertionFailure() << "the service space could not be configured";
        return ::testing::AssertionSuccess();
    }
    // Ends the program (the log's online lines shown after a failure) and
    // forgets the space; how many levels it was asked for.
    int QuitAndCountDownloads(quillo_test::CServiceSpace& space)
    {
        if (HasFailure())
            std::system(("grep -n -i 'web\\|download\\|drag\\|popup\\|login' " + myRun.LogFile() + " | tail -40").c_str());
        EXPECT_EQ(Quit(), 0);
        int downloads = 0;
        for (const std::string& line : space.Requests()) downloads += line.find("request GET /api_download.php") == 0;
        space.Reset();
        return downloads;
    }

    std::unique_ptr<quillo_test::CServiceSpace> mySpace;
};

TEST_F(WebFlowsProgramTest, TheMenuLogsInAndADroppedLevelLinkDownloadsAndOpensInTheEditor)
{
    const std::string picture = myRun.Path("shared.png");
    const std::string level = kest_test::ReadText(myRun.Path("data/levels/first_roll.xml"));
    ASSERT_FALSE(level.empty());
    ASSERT_TRUE(quillo_test::WriteLevelPictureFile(picture, level));
    ASSERT_TRUE(OpenSpace(R"(, "levels": {"L5": ")" + Base64(kest_test::ReadText(picture)) + "\"}"));
    quillo_test::CServiceSpace& space = *mySpace;

    WriteGameFiles(space);
    const std::string link = myRun.Path("link.png");
    ASSERT_TRUE(quillo_test::WriteLevelLink(link, "L5"));
    ASSERT_TRUE(StartMenu());
    ASSERT_TRUE(WaitForLog("Login successful!", 1, 120));
    EXPECT_EQ(Drag(link), 0);
    EXPECT_TRUE(WaitForLog("Drag-n-dropped: " + link + ", 3", 1, 60));
    const std::string cache = myRun.Root() + "/Quillotopia/cache/";
    // The downloaded level takes the dropped-file road: the level editor opens it.
    EXPECT_TRUE(WaitForLog("CLevelEditorTask - editing the level: " + cache, 1, 120));
    EXPECT_EQ(myRun.LogCount("Download failed"), 0);
    // The level came once, with the remembered account's session.
    EXPECT_EQ(QuitAndCountDownloads(space), 1);
}

// A downloaded level whose texts are compressed shows no level marker but
// carries its own web id: dropped, it opens in the editor once, instead of
// asking for its own id from the cache over and over.
TEST_F(WebFlowsProgramTest, ACachedLevelWithCompressedTextsAndItsOwnIdOpensOnce)
{
    ASSERT_TRUE(OpenSpace());
    quillo_test::CServiceSpace& space = *mySpace;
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
    EXPECT_EQ(QuitAndCountDownloads(space), 0);
}

// The player shares a level from the editor's menu and is shown the id the
// service serves it under; the level's picture carries that id, and a link
// made of it downloads the level and opens it.
TEST_F(WebFlowsProgramTest, ALevelSharedFromTheEditorDownloadsByTheIdTheGameKeeps)
{
    ASSERT_TRUE(OpenSpace());
    quillo_test::CServiceSpace& space = *mySpace;
    WriteGameFiles(space, 1024);
    const std::string mine = myRun.Path("mine.xml");
    ASSERT_TRUE(kest_test::WriteText(mine, kest_test::ReadText(myRun.Path("data/levels/first_roll.xml"))));

    ASSERT_TRUE(StartMenu(true));
    ASSERT_TRUE(WaitForLog("Login successful!", 1, 120));
    EXPECT_EQ(Drag(mine), 0);
    ASSERT_TRUE(WaitForLog("CLevelEditorTask - editing the level: " + mine, 1, 120));
    // Escape opens the editor menu once the editor takes keys (one before is
    // lost); on a slow machine the menu may open after the next Escape was
    // pressed, which closes it again: until it stands open.
    const std::string menuOpens = "CLevelEditorTask - the editor menu opens";
    const std::string menuGone = "CLevelEditorTask - the editor menu has gone";
    const auto menuOpen = [&] { return myRun.LogCount(menuOpens) > myRun.LogCount(menuGone); };
    for (int i = 0; i < 30 && !menuOpen(); ++i)
    {
        Press("Escape");
        WaitForLog(menuOpens, myRun.LogCount(menuOpens) + 1, 5);
    }
    ASSERT_TRUE(menuOpen()) << kest_test::ReadText(myRun.LogFile());
    // The menu's Upload level button; a click while the menu still slides
    // in is lost, so until the upload box says it opened (given time to, so
    // that a second click does not land in the box).
    const std::string uploadBox = "CPopUpHandler::OpenPopUp() - box 3 opened";
    for (int i = 0; i < 30 && myRun.LogCount(uploadBox) == 0; ++i)
    {
        Click(511, 394);
        WaitForLog(uploadBox, 1, 4);
    }
    ASSERT_TRUE(WaitForLog(uploadBox, 1, 1)) << kest_test::ReadText(myRun.LogFile());
    Type("Tower");
    Press("Return");
    ASSERT_TRUE(WaitForLog("Upload successful!", 1, 120)) << kest_test::ReadText(myRun.LogFile());

    // The picture the editor sent carries the id the service keeps the level under.
    std::string picture;
    for (const auto& entry : std::filesystem::directory_iterator(myRun.Root() + "/Quillotopia/temp"))
        if (entry.path().filename().string().find("qxl.png") != std::string::npos) picture = entry.path().string();
    ASSERT_FALSE(picture.empty());
    const std::string id = quillo::ReadLevelWebId(picture);
    ASSERT_FALSE(id.empty());
    const std::string link = myRun.Path("shared_link.png");
    ASSERT_TRUE(quillo_test::WriteLevelLink(link, id));
    EXPECT_EQ(Drag(link), 0);
    EXPECT_TRUE(WaitForLog("CLevelEditorTask - editing the level: " + myRun.Root() + "/Quillotopia/cache/", 1, 120));
    EXPECT_EQ(myRun.LogCount("Download failed"), 0);
    EXPECT_EQ(QuitAndCountDownloads(space), 1);
}

} // namespace
