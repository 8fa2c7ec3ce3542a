/*
 * Drives the web client against the local test service over real HTTP, and checks what it sends,
 * what it hands back and what it logs. A test points a client at its own space of the service, may
 * configure faults there, starts a request that runs on a worker thread, and then waits: with
 * WaitForResult() for log-ins, accounts and uploads, with WaitForWorkers() for downloads.
 * Afterwards it compares the client's state with the service's record of requests. Transfer limits
 * and the log are shared by the whole process, so the fixture sets them up and puts them back
 * around each test.
 */
#include "quillo_full/online/webapi/webapi.h"

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/program.h"
#include "kest/testing/temphome.h"
#include "kest/utils/scrambler/scrambler.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/online/webapi/tests/servicehelpers.h"
#include "quillo_full/online/webapi/webtransfer.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using quillo_test::CServiceSpace;
using Clock = std::chrono::steady_clock;

// Initialised before main() runs, so the temporary home is in place before the first test asks for
// a per-user path.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// The level text that the test pictures carry; downloads are compared by it.
const char* const kLevel = "<Level version=\"1.8.0\"><LevelData><Name>Hill</Name></LevelData></Level>";

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A test against its own space of the local service, with a client on a
// server file that points there.
class WebApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myPort = quillo_test::ServicePort();
        ASSERT_GT(myPort, 0) << "the web service fixture did not start (QUILLO_WEBSERVICE_PORT_FILE)";
        mySpace.reset(new CServiceSpace(myPort, quillo_test::TestSpace()));
        ASSERT_TRUE(myFolder.Make());
        // MakeClient() writes its server file into this folder.
        std::filesystem::create_directories(myFolder.GetPath() + "/updates");
        // Generous for a busy machine; the stall tests shorten them.
        quillo::STransferLimits limits;
        limits.postTimeoutMs = 30000;
        limits.downloadTimeoutMs = 30000;
        // The limits belong to the process and not to one client, which is why TearDown() restores
        // the defaults.
        quillo::SetTransferLimits(limits);
        myLog.reset(new kest_test::CLogCapture);
    }
    void TearDown() override
    {
        // The client goes first, while the log capture that its workers may write to still exists.
        myApi.reset();
        myLog.reset();
        quillo::SetTransferLimits(quillo::STransferLimits());
        // TearDown() runs even when SetUp() stopped at the port check, and then there is no space
        // yet.
        if (mySpace) mySpace->Reset();
    }

    std::string Path(const std::string& name) const { return myFolder.GetPath() + "/" + name; }

    // The server file as a player's own server would have it.
    void MakeClient(const std::string& serviceAddress)
    {
        // crypted="0" marks the addresses as plain text. The address has to end in "/", because
        // "update.php" is joined straight to it.
        kest_test::WriteText(Path("updates/server.xml"),
                             "<Server crypted=\"0\"><ServerAddress>" + serviceAddress +
                                 "</ServerAddress><UpdateServer>" + serviceAddress +
                                 "update.php</UpdateServer></Server>");
        // Replaces an earlier client, so one test can move from a dead address to the real
        // service.
        myApi.reset(new quillo::CWebApi(Path("updates/server.xml")));
    }
    void MakeClient() { MakeClient(mySpace->Base()); }

    // Polls as the main loop would; false when nothing came in time.
    bool WaitForResult(double seconds = 60)
    {
        const Clock::time_point start = Clock::now();
        while (SecondsSince(start) < seconds) {
            // The worker's outcome is collected by this poll on the test's thread, so tests read
            // the user, the result and the error after it has returned true.
            if (myApi->PollResult()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool WaitForWorkers(double seconds = 60)
    {
        // The wait for downloads, whose end never makes PollResult() true. With no worker left it
        // returns at once.
        const Clock::time_point start = Clock::now();
        while (myApi->GetLiveWorkers() > 0) {
            if (SecondsSince(start) > seconds) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    void AddAccount()
    {
        // ASSERT_TRUE can only stand in a function that returns void, so this helper and LogIn()
        // return nothing; MakeLevelPicture() returns a path and uses EXPECT_TRUE.
        ASSERT_TRUE(mySpace->Configure(
            R"({"accounts": [{"email": "ann@example.org", "user": "Ann", "password": "secret"}]})"));
    }
    void LogIn()
    {
        AddAccount();
        // Leaves one request on record, so tests that start with LogIn() count their own posts
        // from the second.
        myApi->LoginWithPassword("ann@example.org", "secret");
        ASSERT_TRUE(WaitForResult());
        ASSERT_TRUE(myApi->GetWebUser().loggedIn);
    }

    std::string MakeLevelPicture(const std::string& name)
    {
        // Twice the level picture's size in each direction, so the source does not already have
        // the final measures.
        kest::CPixelBuffer buffer(quillo::LEVEL_PICTURE_WIDTH * 2, quillo::LEVEL_PICTURE_HEIGHT * 2);
        // Gives neighbouring pixels different values. The y part wraps within its byte: y = 86
        // gives 258 & 255 = 2. The x part is not masked: x = 37 gives 259, or 0x103, so it carries
        // from bits 8 to 15 into the byte above.
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x) buffer.At(x, y) = 0xff000000u | (x * 7u) << 8 | (y * 3u & 255u);
        const std::string path = Path(name);
        EXPECT_TRUE(quillo::WriteLevelPicture(path, kLevel, {&buffer, buffer.width, buffer.height}));
        return path;
    }

    // Files of the folder other than the ones named.
    std::vector<std::string> OtherFiles(const std::vector<std::string>& known) const
    {
        std::vector<std::string> others;
        // Looks at the top level and at regular files only, so the "updates" folder is not
        // reported. The download tests use it to show that no partial or temporary file stays
        // behind.
        for (const auto& entry : std::filesystem::directory_iterator(myFolder.GetPath())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }

    // Nothing secret ever reaches the log.
    void ExpectNotLogged(const std::string& secret) const
    {
        // An empty text is found at the start of any line, so without this the check would fail
        // for no reason.
        if (secret.empty()) return;
        for (const auto& line : myLog->lines) EXPECT_EQ(line.first.find(secret), std::string::npos) << line.first;
    }

    int myPort = 0;
    std::unique_ptr<CServiceSpace> mySpace;
    kest_test::CTempFolder myFolder{"quillo_webapi"};
    std::unique_ptr<kest_test::CLogCapture> myLog;
    // Declared after the log capture, so it would also be destroyed before it if TearDown() did
    // not reset both.
    std::unique_ptr<quillo::CWebApi> myApi;
};

TEST_F(WebApiTest, LogInSendsTheDigestAndWrongPasswordFails)
{
    MakeClient();
    AddAccount();
    myApi->LoginWithPassword("ann@example.org", "secret");
    ASSERT_TRUE(WaitForResult());
    // A copy, because the failed log-in further down replaces the client's user, and the first
    // session is still needed for the log check at the end.
    const quillo::WebUser user = myApi->GetWebUser();
    EXPECT_TRUE(user.loggedIn);
    EXPECT_TRUE(user.valid);
    EXPECT_EQ(user.userName, "Ann");
    EXPECT_EQ(user.email, "ann@example.org");
    EXPECT_FALSE(user.userId.empty());
    EXPECT_FALSE(user.gameSession.empty());
    EXPECT_FALSE(myApi->GetLastError().flag);

    const std::vector<std::vector<std::string> > logins = mySpace->PartsOf("/api_brelvox.php");
    ASSERT_EQ(logins.size(), 1u);
    // The parts are compared in the order in which they were sent, not just by name.
    EXPECT_EQ(logins[0], (std::vector<std::string>{"email", "pass", "sublogin"}));
    const std::string pass = mySpace->PartValue("pass");
    EXPECT_EQ(pass, quillo::Md5Hex("secret"));
    EXPECT_EQ(pass.size(), 32u);
    EXPECT_EQ(pass.find_first_not_of("0123456789abcdef"), std::string::npos) << pass;

    // A wrong password: the reply came, so there is no error, only no user.
    myApi->LoginWithPassword("ann@example.org", "wrong");
    ASSERT_TRUE(WaitForResult());
    EXPECT_FALSE(myApi->GetWebUser().loggedIn);
    EXPECT_FALSE(myApi->GetWebUser().valid);
    EXPECT_FALSE(myApi->GetLastError().flag);
    // PartValue() takes the last request that has the part, so this is the second log-in's digest.
    EXPECT_EQ(mySpace->PartValue("pass"), quillo::Md5Hex("wrong"));

    ExpectNotLogged(user.gameSession);
    ExpectNotLogged(pass);
}

TEST_F(WebApiTest, CreateAccountAndADuplicate)
{
    MakeClient();
    // The caller passes the digest itself here, whereas LoginWithPassword() takes the typed
    // password and sends its digest.
    myApi->CreateAccount("bo@example.org", "Bo", quillo::Md5Hex("pw"));
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(myApi->GetLastResult().code, quillo::WEB_CALL_SUCCESS);
    EXPECT_FALSE(myApi->GetLastResult().data.empty());
    EXPECT_FALSE(myApi->GetLastError().flag);
    EXPECT_EQ(mySpace->PartsOf("/api_brelvox.php").at(0),
              (std::vector<std::string>{"email", "user", "pass", "subjoin"}));

    myApi->CreateAccount("bo@example.org", "Bo", quillo::Md5Hex("pw"));
    ASSERT_TRUE(WaitForResult());
    // A refusal that the service spells out gives WEB_CALL_FAILED; a reply that never came gives
    // WEB_CALL_NOTHING, as the transport tests show.
    EXPECT_EQ(myApi->GetLastResult().code, quillo::WEB_CALL_FAILED);
    EXPECT_TRUE(myApi->GetLastError().flag);
    EXPECT_EQ(myApi->GetLastError().text, "* already in use\n* try another\n");

    // The new account logs in with that digest.
    myApi->Login("bo@example.org", quillo::Md5Hex("pw"));
    ASSERT_TRUE(WaitForResult());
    EXPECT_TRUE(myApi->GetWebUser().loggedIn);
}

TEST_F(WebApiTest, UploadInTwoStepsThenDownloadByteForByte)
{
    MakeClient();
    LogIn();
    const std::string level = MakeLevelPicture("level.png");
    myApi->UploadLevel(level, "Hill", "", "ball,hill");
    ASSERT_TRUE(WaitForResult());
    ASSERT_EQ(myApi->GetLastResult().code, quillo::WEB_CALL_SUCCESS) << myApi->GetLastError().text;
    const std::string levelId = myApi->GetLastResult().data;
    ASSERT_FALSE(levelId.empty());

    // Step 1 without the empty description; step 2 with its files last.
    const std::vector<std::vector<std::string> > posts = mySpace->PartsOf("/api_brelvox.php");
    // Three posts: the log-in and the two upload steps.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[1], (std::vector<std::string>{"id", "session", "levelname", "tags", "subupload_part1"}));
    EXPECT_EQ(posts[2], (std::vector<std::string>{"id", "session", "upload_id", "upload_session", "subupload_part2",
                                                  "file<", "thumbnail<"}));
    // The level was rewritten with its upload id before it went, and after
    // it with the id the service serves it under.
    EXPECT_EQ(quillo::ReadLevelWebId(level), levelId);
    EXPECT_FALSE(quillo::ReadLevelFile(level).empty());

    // Downloaded twice before one poll: both paths come, the same bytes,
    // the level as it was sent.
    const std::string first = Path("first.png"), second = Path("second.png");
    myApi->StartDownload(myApi->GetLevelDownloadUrl(levelId), first);
    myApi->StartDownload(myApi->GetLevelDownloadUrl(levelId), second);
    ASSERT_TRUE(WaitForWorkers());
    // Downloads never answer a poll as a log-in's or an upload's outcome.
    EXPECT_FALSE(myApi->PollResult());
    std::vector<std::string> files = myApi->TakeDownloadedFiles();
    // The two downloads run side by side and may finish in either order. Sorted, "first.png" comes
    // before "second.png", as in the expected list.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{first, second}));
    // Taking the list empties it, so a path is handed out once.
    EXPECT_TRUE(myApi->TakeDownloadedFiles().empty());
    EXPECT_EQ(kest_test::ReadText(first), kest_test::ReadText(second));
    // The local file was rewritten after it was sent, so it is compared by its level text; only
    // the two downloads can be compared byte for byte.
    EXPECT_EQ(quillo::ReadLevelFile(first), quillo::ReadLevelFile(level));
    EXPECT_EQ(OtherFiles({"level.png", "first.png", "second.png"}), std::vector<std::string>());

    ExpectNotLogged(myApi->GetWebUser().gameSession);
}

TEST_F(WebApiTest, RefusedFirstStepSendsNoSecondAndLeavesTheLevel)
{
    MakeClient();
    LogIn();
    const std::string level = MakeLevelPicture("level.png");
    // Kept to show that a refused first step does not write the upload id into the level.
    const std::string before = kest_test::ReadText(level);
    // The service answers step 1 with a refusal of its own making; its "reason:" line must come
    // back as one line with "* " in front.
    ASSERT_TRUE(mySpace->Configure(
        R"({"faults": {"upload1": {"body": "error:1\nreason:upload limit reached\n"}}})"));
    myApi->UploadLevel(level, "Hill", "Steep", "");
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(myApi->GetLastResult().code, quillo::WEB_CALL_FAILED);
    EXPECT_TRUE(myApi->GetLastError().flag);
    EXPECT_EQ(myApi->GetLastError().text, "* upload limit reached\n");
    EXPECT_EQ(mySpace->PartsOf("/api_brelvox.php").size(), 2u);  // log-in and step 1
    EXPECT_EQ(kest_test::ReadText(level), before);

    // A file that is no level picture is not sent after an accepted step 1.
    ASSERT_TRUE(mySpace->Configure(R"({"faults": {"upload1": null}})"));
    kest_test::WriteText(Path("notes.txt"), "Game::Quit()\n");
    myApi->UploadLevel(Path("notes.txt"), "Hill", "", "");
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(myApi->GetLastResult().code, quillo::WEB_CALL_FAILED);
    EXPECT_EQ(myApi->GetLastError().text, "* the level file cannot be read\n");
    EXPECT_EQ(mySpace->PartsOf("/api_brelvox.php").size(), 3u);  // and step 1 again
    EXPECT_EQ(kest_test::ReadText(Path("notes.txt")), "Game::Quit()\n");

    // Not logged in: nothing is sent and nothing posted.
    quillo::CWebApi fresh(Path("updates/server.xml"));
    // This client has no user of its own, although the other client is logged in to the same
    // space.
    fresh.UploadLevel(level, "Hill", "", "");
    const Clock::time_point start = Clock::now();
    // WaitForWorkers() watches the fixture's client, so this second one needs a loop of its own.
    while (fresh.GetLiveWorkers() > 0 && SecondsSince(start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fresh.PollResult());
    EXPECT_TRUE(myLog->Has("You have to be logged in to upload levels", kest::LOG_ERROR));
    // Still the log-in, the refused step 1 and the accepted step 1.
    EXPECT_EQ(mySpace->PartsOf("/api_brelvox.php").size(), 3u);
}

TEST_F(WebApiTest, FailedDownloadsDeliverNothing)
{
    MakeClient();
    LogIn();
    const struct
    {
        const char* what;
        const char* fault;  // of the download route, or null
        const char* levelId;
        // Texts that begin with "Error:" carry libcurl's result code: 1 for a protocol that is not
        // allowed, 23 for a write callback that refused the data, 52 for a connection closed
        // without a reply. The cap of 33554432 bytes is 32 MiB, well under the 104857600 bytes
        // offered.
        const char* logged;
    } cases[] = {
        {"unknown level (404)", nullptr, "L999", "the service answered 404"},
        {"not a level picture", R"({"body": "<html>hello</html>", "status": 200})", "L1",
         "the file is no level picture"},
        {"redirect to file:", R"({"redirect": "file:///etc/passwd"})", "L1", "Error: [1] - "},
        {"100 MB body", R"({"huge": 104857600})", "L1", "Error: [23] - the reply is larger than 33554432 bytes"},
        {"dropped connection", R"({"drop": true})", "L1", "Error: [52] - "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault) {
            // The row's fault is spliced in as raw JSON. The 404 row sets none, since its level id
            // is unknown to the service anyway.
            ASSERT_TRUE(mySpace->Configure(std::string(R"({"faults": {"download": )") + c.fault + "}}"));
        }
        const std::string target = Path("level.png");
        const Clock::time_point start = Clock::now();
        // The number returned here ties the outcome below to this request.
        const int request = myApi->StartDownload(myApi->GetLevelDownloadUrl(c.levelId), target);
        EXPECT_GT(request, 0);
        ASSERT_TRUE(WaitForWorkers());
        EXPECT_LT(SecondsSince(start), 30.0);
        EXPECT_FALSE(myApi->PollResult());
        // The failure is posted at once, for its own request.
        const std::vector<quillo::SDownloadOutcome> outcomes = myApi->TakeDownloadOutcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].request, request);
        EXPECT_EQ(outcomes[0].path, target);
        EXPECT_FALSE(outcomes[0].ok);
        EXPECT_FALSE(outcomes[0].reason.empty());
        // Ours are told as they are; libcurl's in its own words.
        if (std::string(c.logged).compare(0, 6, "Error:") != 0) {
            EXPECT_EQ(outcomes[0].reason, c.logged);
        }
        EXPECT_FALSE(std::filesystem::exists(target));
        // The working file of a failed download has to be gone too, not only the target.
        EXPECT_EQ(OtherFiles({}), std::vector<std::string>());
        EXPECT_TRUE(myLog->Has(c.logged, kest::LOG_ERROR));
        // Cleared at the end of each row, so that no fault reaches the next one.
        ASSERT_TRUE(mySpace->Configure(R"({"faults": {"download": null}})"));
    }
    ExpectNotLogged(myApi->GetWebUser().gameSession);
}

TEST_F(WebApiTest, TransportErrors)
{
    // Nothing listens on port 1: the error buffer's text comes back.
    MakeClient("http://127.0.0.1:1/");
    myApi->LoginWithPassword("ann@example.org", "secret");
    ASSERT_TRUE(WaitForResult());
    EXPECT_FALSE(myApi->GetWebUser().loggedIn);
    EXPECT_TRUE(myApi->GetLastError().flag);
    // rfind() from position 0 matches only at the start. What libcurl writes after the port is
    // left open.
    EXPECT_EQ(myApi->GetLastError().text.rfind("Failed to connect to 127.0.0.1 port 1", 0), 0u)
        << myApi->GetLastError().text;
    // 7 is libcurl's code for a failed connection; the log joins the code and the text, while
    // GetLastError() holds the text alone.
    EXPECT_TRUE(myLog->Has("Error: [7] - Failed to connect to 127.0.0.1 port 1", kest::LOG_ERROR));

    // A create-account reply that never came posts code 0 with the error.
    myApi->CreateAccount("a@b.c", "A", quillo::Md5Hex("x"));
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(myApi->GetLastResult().code, quillo::WEB_CALL_NOTHING);
    EXPECT_TRUE(myApi->GetLastError().flag);

    // A reply past the 1 MiB cap is refused.
    MakeClient();
    // 104857600 bytes is a hundred times the cap of 1048576, so the transfer has to be stopped on
    // the way.
    ASSERT_TRUE(mySpace->Configure(R"({"faults": {"login": {"huge": 104857600}}})"));
    myApi->LoginWithPassword("ann@example.org", "secret");
    ASSERT_TRUE(WaitForResult());
    EXPECT_FALSE(myApi->GetWebUser().loggedIn);
    EXPECT_TRUE(myApi->GetLastError().flag);
    EXPECT_EQ(myApi->GetLastError().text, "the reply is larger than 1048576 bytes");
}

// An error page, a redirection or an HTML answer to a POST is no reply: a
// transport-style failure that says the status.
TEST_F(WebApiTest, AnErrorStatusToAPostIsAFailureThatSaysIt)
{
    MakeClient();
    AddAccount();
    // The first and last bodies would read as successes if the status were ignored. The
    // redirection leads to port 1, where nothing listens: a client that followed it would report a
    // failed connection and not the 302.
    const struct
    {
        const char* fault;
        const char* text;
    } cases[] = {
        {R"({"status": 500, "body": "<html>id:1\ngame_session:s\nusername:A\nemail:a\nlogged_in:1</html>"})",
         "the service answered 500"},
        {R"({"redirect": "http://127.0.0.1:1/"})", "the service answered 302"},
        {R"({"status": 404, "body": "success:1\n"})", "the service answered 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The "*" fault covers both requests below, the log-in and the new account.
        ASSERT_TRUE(mySpace->Configure(std::string(R"({"faults": {"*": )") + c.fault + "}}"));
        myApi->LoginWithPassword("ann@example.org", "secret");
        ASSERT_TRUE(WaitForResult());
        EXPECT_FALSE(myApi->GetWebUser().loggedIn);
        EXPECT_TRUE(myApi->GetLastError().flag);
        EXPECT_EQ(myApi->GetLastError().text, c.text);
        EXPECT_TRUE(myLog->Has(std::string("CWebApi::LoginWorker() - ") + c.text, kest::LOG_ERROR));

        myApi->CreateAccount("bo@example.org", "Bo", quillo::Md5Hex("pw"));
        ASSERT_TRUE(WaitForResult());
        // No reply was accepted, so the code is WEB_CALL_NOTHING even in the row whose body says
        // "success:1".
        EXPECT_EQ(myApi->GetLastResult().code, quillo::WEB_CALL_NOTHING);
        EXPECT_TRUE(myApi->GetLastError().flag);
        EXPECT_EQ(myApi->GetLastError().text, c.text);
    }
}

TEST_F(WebApiTest, StalledServiceEndsWithinTheTimeOut)
{
    // Two limits can end the stall: 2 seconds of too little data, or 3 seconds in all. Both give
    // libcurl's code 28, so the test does not depend on which one strikes first.
    quillo::STransferLimits limits;
    limits.lowSpeedSeconds = 2;
    limits.postTimeoutMs = 3000;
    limits.downloadTimeoutMs = 3000;
    quillo::SetTransferLimits(limits);
    MakeClient();
    // Logs in before the stall is configured, so that the later log-in is the one that hangs.
    LogIn();
    ASSERT_TRUE(mySpace->Configure(R"({"faults": {"login": {"delay": 120}, "download": {"delay": 120}}})"));
    Clock::time_point start = Clock::now();
    myApi->LoginWithPassword("ann@example.org", "secret");
    ASSERT_TRUE(WaitForResult());
    const double took = SecondsSince(start);
    // The lower bound shows that the client really waited and did not fail at once. The upper one
    // leaves room for a slow machine, yet is far below the 120 seconds of the stall.
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 20.0);
    EXPECT_TRUE(myApi->GetLastError().flag);
    // The failed attempt also ends the earlier log-in.
    EXPECT_FALSE(myApi->GetWebUser().loggedIn);
    EXPECT_TRUE(myLog->Has("Error: [28] - ", kest::LOG_ERROR));

    start = Clock::now();
    myApi->StartDownload(myApi->GetLevelDownloadUrl("L1"), Path("level.png"));
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_LT(SecondsSince(start), 20.0);
    EXPECT_FALSE(myApi->PollResult());
    EXPECT_FALSE(std::filesystem::exists(Path("level.png")));
}

// The singleton on the working folder's server file, its addresses
// scrambled with the build's key ("crypted" left out).
TEST_F(WebApiTest, ClientOnAScrambledServerFile)
{
    // There is no MakeClient() here: myApi stays empty, and the test polls the singleton in its
    // own loop in place of WaitForResult().
    AddAccount();
    const std::string base = mySpace->Base();
    kest_test::WriteText(Path("updates/server.xml"),
                         "<Server><ServerAddress>" + kest::ScrambleString(base, quillo::ServerFileKey()) +
                             "</ServerAddress><UpdateServer>" +
                             kest::ScrambleString(base + "update.php", quillo::ServerFileKey()) +
                             "</UpdateServer></Server>");
    // Entered before the singleton is first asked for, since that client finds its server file
    // through the working folder.
    kest_test::CWorkingFolder here(myFolder.GetPath());
    quillo::CWebApiData* data = quillo::CWebApiData::GetSingletonPtr();
    EXPECT_EQ(data->GetServerAddress().serverAddress, base);
    EXPECT_EQ(data->GetServerAddress().updateServer, base + "update.php");
    data->LoginWithPassword("ann@example.org", "secret");
    const Clock::time_point start = Clock::now();
    while (!data->PollResult() && SecondsSince(start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(data->GetWebUser().loggedIn);
    EXPECT_EQ(data->GetLevelDownloadUrl("L1"),
              base + "api_download.php?id=" + data->GetWebUser().userId +
                  "&session=" + data->GetWebUser().gameSession + "&level_id=L1");
    // Ended by hand, because TearDown() only resets the fixture's own client and the singleton
    // would outlive this test's folder.
    quillo::CWebApiData::ShutDown();
    EXPECT_FALSE(quillo::CWebApiData::Exists());
}

// A shut-down while a worker waits on a stalled service ends it at once,
// and the worker neither logs nor posts afterwards.
TEST_F(WebApiTest, ShutDownAbortsAWaitingWorker)
{
    MakeClient();
    // No account is needed, as the log-in never gets an answer.
    ASSERT_TRUE(mySpace->Configure(R"({"faults": {"login": {"delay": 120}}})"));
    myApi->LoginWithPassword("ann@example.org", "secret");
    const Clock::time_point wait = Clock::now();
    // Waits until the service has the request on record. Without this the shut-down could come
    // before the transfer began, and the test would not show that a waiting one is cut off.
    while (mySpace->PartsOf("/api_brelvox.php").empty() && SecondsSince(wait) < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(myApi->GetLiveWorkers(), 1);
    // Cleared so that the check for an empty log covers only what the shut-down itself causes.
    myLog->Clear();
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(myApi->ShutDown());
    // Far below the stall's 120 seconds and the 30 seconds of the fixture's time-out, so only an
    // abort can be this quick.
    EXPECT_LT(SecondsSince(start), 2.5);
    EXPECT_EQ(myApi->GetLiveWorkers(), 0);
    EXPECT_FALSE(myApi->PollResult());
    EXPECT_TRUE(myLog->lines.empty());
    // A request after the end is dropped with a line.
    myApi->LoginWithPassword("ann@example.org", "secret");
    EXPECT_TRUE(myLog->Has("the client has ended", kest::LOG_ERROR));
}

TEST_F(WebApiTest, ProgramEndingWhileAWorkerWaitsExitsSoonAndCleanly)
{
    ASSERT_TRUE(mySpace->Configure(R"({"faults": {"login": {"delay": 120}}})"));
    // Runs as a program of its own, because what is tested is the end of a process with a worker
    // still waiting.
    kest_test::CProgramRun run("quillo_exitprobe");
    ASSERT_TRUE(run.Make());
    ASSERT_TRUE(run.Write("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>" + mySpace->Base() +
                                                    "</ServerAddress><UpdateServer>" + mySpace->Base() +
                                                    "update.php</UpdateServer></Server>"));
    ASSERT_TRUE(run.Write("version.xml", "<VersionInfo current_version=\"1.0.0\"></VersionInfo>"));
    // The probe gets the same space, so that it can see its own log-in arrive there before it
    // ends.
    ASSERT_TRUE(run.Start(QUILLO_EXITPROBE, {mySpace->Base()}));
    // The probe writes this line just before main() returns, so the clock below times the exit and
    // not the start or the wait.
    ASSERT_TRUE(run.WaitForLog("exitprobe: ending", 1, 60));
    const Clock::time_point ending = Clock::now();
    const int code = run.Finish(30);
    const double took = SecondsSince(ending);
    const kest_test::SProgramResult result = run.Result(code);
    EXPECT_EQ(code, 0);
    EXPECT_LT(took, 3.0);
    // Sanitizer reports appear in the error output, so this check has effect in builds made with
    // one.
    EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
    // One log-in was sent. The probe's own polling goes to the control route and is not counted
    // under this path.
    EXPECT_EQ(mySpace->PartsOf("/api_brelvox.php").size(), 1u);
    // A transfer cut off by the program's end is not logged as an error.
    EXPECT_TRUE(result.With("Error:").empty());
}

// The query escape agrees with libcurl's own.
TEST(WebTransferTest, EscapeMatchesLibcurl)
{
    // Covers the empty text, characters that stay as they are, reserved ones, the two bytes of a
    // UTF-8 letter, control characters, the percent sign and quotes. For example, "a b&c" becomes
    // "a%20b%26c" and "100%" becomes "100%25".
    for (const std::string value : {"", "abc", "a b&c=d/e?f#g", "\xc3\xa9\x01\x7f~._-", "100%", "\"';)"}) {
        char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        ASSERT_NE(escaped, nullptr);
        EXPECT_EQ(quillo::EscapeUrlValue(value), escaped) << value;
        // libcurl allocated the text, so it has to be given back through curl_free().
        curl_free(escaped);
    }
}

} // namespace
