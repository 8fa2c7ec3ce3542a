// A level shared through a service of one's own and played again after the
// service restarted: the real program logs in with a remembered log-in,
// uploads the editor's level through the editor menu and the upload box,
// and in a second run a dropped level link with the level's id downloads
// the same level from the restarted service (tools/webservice.py over its
// data folder, as a person runs it for friends, not in the tests' mode).
#include "quillo_full/online/webinterface/tests/webprogram.h"

#include "quillo_full/editor/task/tests/editormenuframe.h"
#include "kest/testing/files.h"
#include "kest/testing/frame.h"
#include "kest/testing/temphome.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kest_test::CFrame;

const char* const EDITING = "CLevelEditorTask - editing the level: data/editor/empty_level.xml";
const char* const UPLOAD_BOX = "CPopUpHandler::OpenPopUp() - box 3 opened";

size_t AppendToString(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A request to the service as a browser or the game makes it: a GET, or a
// multipart POST of text fields; the body, "" when it failed.
std::string Fetch(const std::string& url, const std::vector<std::pair<std::string, std::string> >& fields = {})
{
    std::string body;
    CURL* curl = curl_easy_init();
    if (!curl) return body;
    curl_mime* form = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    if (!fields.empty()) {
        form = curl_mime_init(curl);
        for (const auto& field : fields) {
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, field.first.c_str());
            curl_mime_data(part, field.second.c_str(), CURL_ZERO_TERMINATED);
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    }
    if (curl_easy_perform(curl) != CURLE_OK) body.clear();
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return body;
}

class SharedLevelProgramTest : public quillo_test::CWebProgramTest
{
protected:
    void TearDown() override
    {
        StopService();
        myData.Remove();
        quillo_test::CWebProgramTest::TearDown();
    }

    // The service over the data folder, on a free port of 127.0.0.1; its address.
    std::string StartService()
    {
        StopService();
        const std::string files = myData.Path("service");
        const std::string command = std::string(QUILLO_PYTHON) + " " + QUILLO_WEBSERVICE + " --data " +
                                    myData.Path("data") + " --port 0 --detach --port-file " + files +
                                    ".port --pid-file " + files + ".pid --log-file " + files +
                                    ".log --max-seconds 900 > /dev/null";
        if (std::system(command.c_str()) != 0) return std::string();
        myServiceRunning = true;
        const int port = std::atoi(kest_test::ReadText(files + ".port").c_str());
        return port > 0 ? "http://127.0.0.1:" + std::to_string(port) + "/" : std::string();
    }
    void StopService()
    {
        if (!myServiceRunning) return;
        myServiceRunning = false;
        const std::string command = std::string(QUILLO_PYTHON) + " " + QUILLO_WEBSERVICE + " --stop --pid-file " +
                                    myData.Path("service") + ".pid";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // The game's files for the service: its address, and a remembered log-in.
    void PointTheGameAt(const std::string& base)
    {
        myRun.Write("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>" + base +
                                              "</ServerAddress><UpdateServer>" + base +
                                              "update.php</UpdateServer></Server>");
        myRun.Write("version.xml", "<VersionInfo current_version=\"1.0.0\"></VersionInfo>");
        WriteRememberedLogIn("ann@example.org", "secret");
        WriteUserFile("data/dev/gameoptions.xml",
                      "<GameOptions><fullscreen>0</fullscreen><showWelcomeMessage>0</showWelcomeMessage></GameOptions>");
    }
    std::string Script() const
    {
        return quillo_test::StartingAtTheMenu(kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/autoexec.txt")) +
               "Game::gameplay_customCursorsInUse = 0\n";
    }
    // The main menu's Level editor button, until the editor says it opened.
    ::testing::AssertionResult OpenEditor()
    {
        for (int i = 0; i < 20; ++i) {
            if (myRun.LogCount(EDITING) >= 1) return ::testing::AssertionSuccess();
            Click(522, 503);
            WaitForLog(EDITING, 1, 10);
        }
        return WaitForLog(EDITING, 1, 1);
    }
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }

    kest_test::CTempFolder myData{"quillo_shared_levels"};
    bool myServiceRunning = false;
};

TEST_F(SharedLevelProgramTest, AnUploadedLevelComesBackByItsIdAfterTheServiceRestarted)
{
    ASSERT_TRUE(myData.Make());
    std::string base = StartService();
    ASSERT_FALSE(base.empty()) << "the web service did not start";
    ASSERT_NE(Fetch(base + "api_brelvox.php", {{"email", "ann@example.org"}, {"user", "Ann"},
                                               {"pass", quillo::Md5Hex("secret")}, {"subjoin", "1"}})
                  .find("success:1"),
              std::string::npos);
    PointTheGameAt(base);

    // Logged in at the menu, the editor's level goes up through the editor
    // menu's upload button and the upload box.
    ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, Script()).empty());
    ASSERT_TRUE(WaitForLog("Login successful!", 1, 120)) << Log();
    ASSERT_TRUE(OpenEditor()) << Log();
    Press("Escape");
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, quillo_test::ShowsEditorMenuAtRest, "the editor menu", 180)) << Log();
    Click(quillo_test::EDITOR_MENU_BUTTON_X, quillo_test::EDITOR_MENU_UPLOAD_Y);
    ASSERT_TRUE(WaitForLog(UPLOAD_BOX, 1, 120)) << Log();
    // The level name field has the focus; Return sends.
    Type("Shared hill");
    Press("Return");
    ASSERT_TRUE(WaitForLog("Upload successful!", 1, 120)) << Log();
    EXPECT_EQ(Quit(), 0);

    // The id the service lists the level under.
    const std::string page = Fetch(base + "index.php");
    const std::size_t at = page.find("<code>"), end = page.find("</code>", at);
    ASSERT_TRUE(at != std::string::npos && end != std::string::npos) << page;
    const std::string id = page.substr(at + 6, end - at - 6);
    ASSERT_NE(page.find("Shared hill"), std::string::npos) << page;
    const std::string shared = Fetch(base + "level.php?id=" + id);
    ASSERT_FALSE(shared.empty());
    // The picture the game sent names the level by that id.
    const std::string sent = myData.Path("sent.png");
    ASSERT_TRUE(kest_test::WriteText(sent, shared));
    EXPECT_EQ(quillo::ReadLevelWebId(sent), id);

    // The service restarts (on another port); the game, started again, gets
    // the level by its id.
    StopService();
    base = StartService();
    ASSERT_FALSE(base.empty()) << "the web service did not start again";
    PointTheGameAt(base);
    const std::string link = myRun.Path("link.png");
    ASSERT_TRUE(quillo_test::WriteLevelLink(link, id));
    ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, Script()).empty());
    ASSERT_TRUE(WaitForLog("Login successful!", 1, 120)) << Log();
    EXPECT_EQ(Drag(link), 0);
    const std::string cache = myRun.Root() + "/Quillotopia/cache/";
    ASSERT_TRUE(WaitForLog("CLevelEditorTask - editing the level: " + cache, 1, 120)) << Log();
    EXPECT_EQ(myRun.LogCount("Download failed"), 0);
    EXPECT_EQ(Quit(), 0);

    // What arrived is the level that went up, byte for byte.
    std::vector<std::string> downloaded;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        if (entry.path().extension() == ".png") downloaded.push_back(kest_test::ReadText(entry.path().string()));
    ASSERT_EQ(downloaded.size(), 1u);
    EXPECT_TRUE(downloaded[0] == shared);
}

} // namespace
