// The web flows against the local web service (real HTTP): the console
// lines that log in, create an account, upload, download and play say to
// the root task, in order, and what hostile replies can and cannot do.
#include "quillo_full/online/webinterface/webinterface.h"

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/online/updater/updatedownloader.h"
#include "quillo_full/online/webapi/tests/servicehelpers.h"
#include "quillo_full/online/webapi/webapi.h"
#include "quillo_full/online/webapi/webtransfer.h"
#include "quillo_full/online/webcache/webfilecache.h"
#include "quillo_full/base/utils/tests/recordargs.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using quillo::CWebInterface;
using quillo_test::CServiceSpace;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// MakeLevelPicture stores this text in a picture, and the upload test compares what ReadLevelFile
// gives back with it, so writing the web id into the file must leave the level text as it was.
const char* const kLevel = "<Level version=\"1.8.0\"><LevelData><Name>Hill</Name></LevelData></Level>";
const char* const kEmail = "ann@example.org";

// Builds the expected console line: Popup({"popup_upload", "a.png"}) gives
// Game::OpenPopUp("popup_upload", "a.png"). Nothing is escaped, so an argument that holds a double
// quote would give a line whose quotes don't pair up.
std::string Popup(const Strings& args)
{
    std::string line = "Game::OpenPopUp(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", \"" : "\"") + args[i] + "\"";
    return line + ")";
}
// Expected texts go through the same lookup as the game's, so the tests compare keys and not the
// wording of one language.
std::string L(const char* key) { return quillo::Localize(key); }

const std::string kLoginBox = "Game::OpenPopUp(\"popup_login\")";
// The lines of a successful log in, in their order. The middle one is expected when automatic
// updates are on; without them the tests list elements 0 and 2.
const std::string kLoggedInLines[] = {"Game::ClosePopUp();Game::RefreshLogin()",
                                      "StartTask( \"updatedownloader\", \"UpdateDownloader\" )",
                                      "Game::RefreshLogin()"};

// Runs the real interface against a space of the local service. Console lines are recorded in
// myLines and not executed, and the poller moves when a test steps it. Two clocks matter here: the
// game clock is fake and drives the poller, while the transfers run on worker threads in real
// time.
class WebInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int port = quillo_test::ServicePort();
        ASSERT_GT(port, 0) << "the web service fixture did not start";
        mySpace.reset(new CServiceSpace(port, quillo_test::TestSpace()));
        ASSERT_TRUE(myWork.Make(mySpace->Base()));
        ASSERT_TRUE(mySpace->Configure(
            R"({"accounts": [{"email": "ann@example.org", "user": "Ann", "password": "secret"}]})"));
        kest_test::CFakeClock::Install(1000);
        quillo::STransferLimits limits;
        // These limits are real time and lie under the 60 seconds that PumpUntil waits, so a stuck
        // transfer ends by itself before the test gives up on it.
        limits.postTimeoutMs = 30000;
        limits.downloadTimeoutMs = 30000;
        quillo::SetTransferLimits(limits);
        quillo::ForgetUpdateCheckForTests();
        // Off by default here, so that a log in gives two lines; a test that wants the update
        // task's line turns it on.
        Options().automaticUpdates = false;
        Options().playOffline = false;
        // The runner keeps a pointer to this fixture, so TearDown has to take it out again before
        // the fixture is gone.
        CWebInterface::SetLineRunner([this](const std::string& line) { myLines.push_back(line); });
        myLog.reset(new kest_test::CLogCapture);
    }
    void TearDown() override
    {
        // The interface goes first, while the web API, the cache and the line runner it works with
        // still exist; the runner is taken out after them.
        CWebInterface::Delete();
        kest::RunFakeThreads(0);
        quillo::CWebApiData::ShutDown();
        quillo::ShutDownUpdateWorkers();
        quillo::CWebFileCache::Delete();
        CWebInterface::SetLineRunner(nullptr);
        quillo::SetTransferLimits(quillo::STransferLimits());
        // Drops the options object, so that a test's changes to it don't carry over into the next
        // test.
        quillo::CGlobalOptions::Delete();
        myLog.reset();
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, and without a
        // service port the space was not yet created.
        if (mySpace) mySpace->Reset();
        myWork.Remove();
    }

    static quillo::GameOptions& Options() { return *quillo::CGlobalOptions::GetSingletonPtr()->myGame; }
    // Fetched anew at each use: some tests delete the interface midway to stand for a restart of
    // the game, and the next call here gives a fresh one. A pointer kept across the deletion would
    // dangle.
    static CWebInterface* Web() { return CWebInterface::GetSingletonPtr(); }
    // Hands over the lines recorded since the last call and leaves the list empty, so each
    // expectation covers just the step before it. A bare Take() throws away lines a test doesn't
    // look at, such as the "connecting" box.
    Strings Take()
    {
        Strings taken;
        taken.swap(myLines);
        return taken;
    }
    // Poller steps, 10 ms of game time each, until done (or a minute of
    // real time went by).
    bool PumpUntil(const std::function<bool()>& done)
    {
        const Clock::time_point start = Clock::now();
        while (!done())
        {
            // The limit is on real time because the fake clock moves however slowly the service
            // answers.
            if (Clock::now() - start > std::chrono::seconds(60)) return false;
            // Each step adds 10 ms of game time but sleeps for at least 2 ms, so game time runs at
            // most about five times as fast as real time. The twenty seconds a download is given
            // are 2000 steps, at least four real seconds.
            kest_test::CFakeClock::Now() += 10;
            kest::RunFakeThreads(0);
            // Gives the worker threads time to carry on with their requests between two steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Call it after an operation has begun: with nothing pending it returns true at once, without
    // a single poller step.
    bool PumpUntilHandled()
    {
        return PumpUntil([] { return Web()->GetPendingOperation() == CWebInterface::PENDING_NONE; });
    }
    // Waits for the transfer threads to end without moving the game clock or stepping the poller.
    // The reply has then arrived but is not yet handled, which lets a test separate the two
    // moments.
    bool WaitForWorkers()
    {
        const Clock::time_point start = Clock::now();
        while (quillo::CWebApiData::GetSingletonPtr()->GetApi().GetLiveWorkers() > 0)
        {
            if (Clock::now() - start > std::chrono::seconds(60)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Logs in and throws away the lines that gives, so the caller starts with an empty list. A
    // failed ASSERT here leaves this helper, not the test that called it.
    void LogIn()
    {
        Web()->Login(kEmail, "secret", false);
        ASSERT_TRUE(PumpUntilHandled());
        ASSERT_TRUE(quillo::CWebApiData::GetSingletonPtr()->GetWebUser().loggedIn);
        Take();
    }
    // Counts what the service itself recorded for the path, so a zero shows that a flow stopped
    // before the network. Loops that reuse the space compare with an earlier count.
    int RequestsTo(const std::string& path) const { return static_cast<int>(mySpace->PartsOf(path).size()); }
    std::string MakeLevelPicture(const std::string& name)
    {
        kest::CPixelBuffer buffer(quillo::LEVEL_PICTURE_WIDTH * 2, quillo::LEVEL_PICTURE_HEIGHT * 2);
        // Gives neighbouring pixels different colours under a full top byte. From x = 37 on, x * 7
        // no longer fits in one byte and runs into the next one up: at x = 100, y = 100 the parts
        // are 0x2bc and 44, so the pixel is 0xff02bc2c.
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x) buffer.At(x, y) = 0xff000000u | (x * 7u) << 8 | (y * 3u & 255u);
        const std::string path = myWork.Folder().Path(name);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(quillo::WriteLevelPicture(path, kLevel, {&buffer, buffer.width, buffer.height}));
        return path;
    }
    // Uploads a level picture logged in; its id on the service.
    std::string UploadedLevelId()
    {
        const std::string file = MakeLevelPicture("up.png");
        Web()->Upload(file, "Hill", "a hill", "easy");
        EXPECT_TRUE(PumpUntilHandled());
        const Strings lines = Take();
        const std::string link = "view.php?id=";
        // The box with the link is the last line, after the "connecting" box.
        const std::string last = lines.empty() ? std::string() : lines.back();
        const std::size_t at = last.find(link);
        // The link is the box's last argument, so the line ends with the id, a quote and a
        // bracket; the final 2 cuts those off. From a line ending in view.php?id=L1") the result
        // is L1. A failure box holds no link and gives an empty string, which the caller has to
        // check.
        return at == std::string::npos ? std::string() : last.substr(at + link.size(), last.size() - at - link.size() - 2);
    }

    std::unique_ptr<CServiceSpace> mySpace;
    quillo_test::CServiceWorkFolder myWork;
    Strings myLines;
    std::unique_ptr<kest_test::CLogCapture> myLog;
};

TEST_F(WebInterfaceTest, LoginChecksTheFormThenReportsAFailureAndASuccessInOrder)
{
    // Both fields are empty, yet just the first message comes: the e-mail is checked before the
    // password.
    Web()->Login("", "", false);
    EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L("LOL_PLEASE_ENTER_A"), "Game::OpenPopUp(popup_login)"})}));
    Web()->Login(kEmail, "", false);
    EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L("LOL_PLEASE_ENTER_YOUR"), "Game::OpenPopUp(popup_login)"})}));
    EXPECT_EQ(RequestsTo("/api_brelvox.php"), 0);

    // A command waiting for the log in survives a failed one.
    const std::string level = myWork.Folder().Path("mine.png");
    // Logged out, this opens the log-in box and keeps the command. The failed log in below leaves
    // it waiting, and the successful one runs it after its own lines.
    Web()->UploadLevel(level);
    EXPECT_EQ(Take(), (Strings{kLoginBox}));
    Web()->Login(kEmail, "wrong", false);
    EXPECT_EQ(Take(), (Strings{Popup({"popup_connecting", L("LOL_CONNECTING_TO..."), kEmail})}));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L("LOL_SORRY,_EMAIL_ADDRESS"), "Game::OpenPopUp(popup_login)"})}));
    EXPECT_TRUE(myLog->Has("Login failed :("));

    Options().automaticUpdates = true;
    Web()->Login(kEmail, "secret", false);
    Take();
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(Take(), (Strings{kLoggedInLines[0], kLoggedInLines[1], kLoggedInLines[2], Popup({"popup_upload", level})}));
    // The waiting command is cleared once it has run; otherwise the next log in would open the
    // upload box again.
    EXPECT_EQ(Web()->GetPendingCommand(), "");
    EXPECT_TRUE(myLog->Has("Login successful!"));
    // The upload box comes at once now.
    Web()->UploadLevel(level);
    EXPECT_EQ(Take(), (Strings{Popup({"popup_upload", level})}));
}

// What the game and the editor learn of the player: nobody before the log
// in, then the account's name and its web id (a saved level's author).
TEST_F(WebInterfaceTest, TheFlowServicesGiveTheLoggedInPlayersNameAndWebId)
{
    quillo::SFlowServices& services = quillo::GetFlowServices();
    // The services are one shared table, so the test puts the old contents back at its end. It
    // uses EXPECT throughout, since a failed ASSERT would return before that last line.
    const quillo::SFlowServices saved = services;
    quillo::InstallWebFlowServices();
    EXPECT_EQ(services.webUserName(), "");
    EXPECT_EQ(services.webUserId(), "");
    LogIn();
    const quillo::WebUser user = quillo::CWebApiData::GetSingletonPtr()->GetWebUser();
    EXPECT_EQ(services.webUserName(), "Ann");
    EXPECT_FALSE(user.userId.empty());
    // The id has to differ from the name, or a service that mixed up the two would pass the next
    // check.
    EXPECT_NE(user.userId, user.userName);
    EXPECT_EQ(services.webUserId(), user.userId);
    services = saved;
}

TEST_F(WebInterfaceTest, WithoutAutomaticUpdatesTheLoginStartsNoUpdateTask)
{
    LogIn();
    Options().automaticUpdates = false;
    // LogIn() threw its lines away, so a second log in is made to look at them. Being logged in
    // already doesn't stop it.
    Web()->Login(kEmail, "secret", false);
    Take();
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(Take(), (Strings{kLoggedInLines[0], kLoggedInLines[2]}));
}

TEST_F(WebInterfaceTest, RememberMeLogsInSilentlyAtTheNextStartAndForgettingAsksAgain)
{
    Web()->RememberLogin(kEmail, "secret", true);
    // Stands for a restart: the new interface has to find the log in that was stored, not the one
    // held in memory.
    CWebInterface::Delete();
    Web()->AutoLogin();
    EXPECT_EQ(Web()->GetPendingOperation(), CWebInterface::PENDING_SILENT_LOGIN);
    ASSERT_TRUE(PumpUntilHandled());
    // The silent log in opens no "connecting" box, so these two lines are all there is.
    EXPECT_EQ(Take(), (Strings{kLoggedInLines[0], kLoggedInLines[2]}));
    // Logged in: nothing more to do.
    Web()->AutoLogin();
    EXPECT_TRUE(Take().empty());

    // Ends the session as well; while the player is logged in, AutoLogin does nothing and the box
    // would not come.
    quillo::CWebApiData::ShutDown();
    Web()->RememberLogin(kEmail, "secret", false);
    CWebInterface::Delete();
    EXPECT_EQ(Web()->GetUserInfo().password, "");
    Web()->AutoLogin();
    EXPECT_EQ(Take(), (Strings{kLoginBox}));
}

TEST_F(WebInterfaceTest, PlayingOfflineMakesNoRequestAtTheStart)
{
    Web()->RememberLogin(kEmail, "secret", true);
    // A log in is remembered here, so it is this option that keeps AutoLogin from both the request
    // and the log-in box.
    Options().playOffline = true;
    CWebInterface::Delete();
    Web()->AutoLogin();
    EXPECT_EQ(Web()->GetPendingOperation(), CWebInterface::PENDING_NONE);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(mySpace->Requests().empty());
}

TEST_F(WebInterfaceTest, RegisteringChecksTheFormShowsTheServicesErrorsAndWelcomesAfterTheLogin)
{
    struct
    {
        Strings form;
        bool terms;
        const char* message;
    } cases[] = {
        {{"", "Bo", "pw", "pw"}, true, "LOL_PLEASE_ENTER_A"},
        {{"bo@example.org", "Bo", "", ""}, true, "LOL_PLEASE_ENTER_AT"},
        // The passwords are compared before the user name is looked at.
        {{"bo@example.org", "", "pw", "px"}, true, "LOL_SORRY,_BUT_YOUR"},
        {{"bo@example.org", "", "pw", "pw"}, true, "LOL_PLEASE_ENTER_YOUR_2"},
        {{"bo@example.org", "Bo", "pw", "pw"}, false, "LOL_SORRY_BUT_YOU"},
    };
    for (const auto& c : cases)
    {
        // The form holds the e-mail, the user name, the password and its repetition. The last case
        // fills in all of them correctly, so that the unaccepted terms are what is left to
        // complain about.
        Web()->CreateAccount(c.form[0], c.form[1], c.form[2], c.form[3], c.terms, false);
        EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L(c.message), "Game::OpenPopUp(popup_register)"})}));
    }
    EXPECT_EQ(RequestsTo("/api_brelvox.php"), 0);

    // A duplicate e-mail: the service's texts, and the soft reopen.
    Web()->CreateAccount(kEmail, "Ann2", "pw", "pw", true, true);
    EXPECT_EQ(Take(), (Strings{Popup({"popup_connecting", L("LOL_CREATING_AN_ACCOUNT..."), ""})}));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", "* already in use\n* try another\n",
                                      "Game::OpenPopUpSoft(popup_register, 543, 371)"})}));
    EXPECT_TRUE(myLog->Has("Register failed :["));

    Web()->CreateAccount("bo@example.org", "Bo", "pw", "pw", true, false);
    Take();
    // Waits for the end of this one operation. PumpUntilHandled would run on through the silent
    // log in that follows directly, and the state between the two could not be checked.
    ASSERT_TRUE(PumpUntil([] { return Web()->GetPendingOperation() != CWebInterface::PENDING_CREATE_ACCOUNT; }));
    // The account's own silent log in, then the welcome.
    EXPECT_EQ(Web()->GetPendingOperation(), CWebInterface::PENDING_SILENT_LOGIN);
    EXPECT_TRUE(Take().empty());
    ASSERT_TRUE(PumpUntilHandled());
    const std::string welcome = Popup({"popup_messagebox", L("LOL_YOUR_ACCOUNT_HAS"), "Game::SkipRegisteration()",
                                       L("LOL_NEW_ACCOUNT!")});
    // The welcome line has a space before its closing bracket, which Popup doesn't write, so the
    // last character is replaced by " )".
    EXPECT_EQ(Take(), (Strings{kLoggedInLines[0], kLoggedInLines[2], welcome.substr(0, welcome.size() - 1) + " )"}));
    EXPECT_EQ(quillo::CWebApiData::GetSingletonPtr()->GetWebUser().userName, "Bo");
}

TEST_F(WebInterfaceTest, UploadedLevelIsSharedAndThenDownloadedPlayedAndPlayedAgainFromTheCache)
{
    // Logged out: the log in first, then the same download.
    Web()->DownloadAndPlayLevel("L1");
    EXPECT_EQ(Take(), (Strings{kLoginBox}));
    EXPECT_EQ(Web()->GetPendingCommand(), "Game::DownloadAndPlayLevel(L1)");
    // Not logged in, the upload box's send does nothing.
    Web()->Upload(MakeLevelPicture("early.png"), "Hill", "", "");
    EXPECT_TRUE(Take().empty());
    // The log in also runs the waiting download of L1, but the runner merely records that line and
    // LogIn() drops it. No request for L1 goes out, which the count of one download further down
    // relies on.
    LogIn();

    const std::string file = MakeLevelPicture("up.png");
    Web()->Upload(file, "Hill", "a hill", "easy");
    EXPECT_EQ(Take(), (Strings{Popup({"popup_connecting", L("LOL_UPLOADING_LEVEL..."), "Hill"})}));
    ASSERT_TRUE(PumpUntilHandled());
    const Strings shared = Take();
    ASSERT_EQ(shared.size(), 1u);
    // Popup closes its last argument with a quote and a bracket. Leaving out those 2 characters
    // makes the prefix end exactly where the id begins, and the id then runs up to the next quote.
    const std::string prefix = Popup({"popup_messagebox", L("LOL_YOUR_LEVEL_HAS") + "\n" + L("LOL_ITS_ID_IS") + " "});
    ASSERT_EQ(shared[0].compare(0, prefix.size() - 2, prefix, 0, prefix.size() - 2), 0) << shared[0];
    const std::size_t idEnd = shared[0].find('"', prefix.size() - 2);
    ASSERT_NE(idEnd, std::string::npos);
    const std::string id = shared[0].substr(prefix.size() - 2, idEnd - (prefix.size() - 2));
    ASSERT_TRUE(quillo::IsValidWebServiceId(id)) << id;
    // The id shown is the one the service serves the level under, the
    // link's, and the one the player's level picture now carries.
    EXPECT_EQ(shared[0], Popup({"popup_messagebox", L("LOL_YOUR_LEVEL_HAS") + "\n" + L("LOL_ITS_ID_IS") + " " + id,
                                "Game::ClosePopUp()", L("LOL_LEVEL_SHARED!"), mySpace->Base() + "view.php?id=" + id}));
    EXPECT_EQ(quillo::ReadLevelWebId(file), id);
    EXPECT_EQ(quillo::ReadLevelFile(file), kLevel);

    const std::string key = "qx://" + id;
    Web()->DownloadAndPlayLevel(id);
    // The cache has its entry as soon as the download starts, before the file has arrived, so the
    // path can be read here and compared with the dropped file later.
    const std::string path = quillo::CWebFileCache::GetSingletonPtr()->Get(key);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(Take(), (Strings{Popup({"popup_connecting", L("LOL_DOWNLOADING_LEVEL..."), id})}));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(Take(), (Strings{"Game::ClosePopUp();Game::DragNDropFile(\"" + path + "\")"}));
    EXPECT_EQ(quillo::ReadLevelFile(path), quillo::ReadLevelFile(file));
    EXPECT_EQ(RequestsTo("/api_download.php"), 1);

    // Again: from the cache, at once, without a request.
    Web()->DownloadAndPlayLevel(id);
    EXPECT_EQ(Web()->GetPendingOperation(), CWebInterface::PENDING_NONE);
    // No ClosePopUp this time, because playing from the cache opened no "connecting" box.
    EXPECT_EQ(Take(), (Strings{"Game::DragNDropFile(\"" + path + "\")"}));
    EXPECT_EQ(RequestsTo("/api_download.php"), 1);
}

TEST_F(WebInterfaceTest, AFailedDownloadIsToldAtOnceWithItsReason)
{
    LogIn();
    quillo::STransferLimits limits = quillo::GetTransferLimits();
    // Small enough that the 4096-byte reply in the cases below runs over it.
    limits.downloadCap = 1024;
    quillo::SetTransferLimits(limits);
    const struct
    {
        const char* fault;  // of the download route, or null
        std::string reason;
    } cases[] = {
        {nullptr, "the service answered 404"},  // no such level
        {R"({"status": 500, "body": "<html>down</html>"})", "the service answered 500"},
        {R"({"status": 200, "huge": 4096})", "the reply is larger than 1024 bytes"},
        {R"({"drop": true})", "Empty reply from server"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        // A null fault clears the route's fault, so the first case gets the service's own answer
        // for an id it doesn't know.
        ASSERT_TRUE(mySpace->Configure(std::string(R"({"faults": {"download": )") + (c.fault ? c.fault : "null") + "}}"));
        Web()->DownloadAndPlayLevel("L404");
        Take();
        // The reply is waited for with the game clock standing still. The single 10 ms step after
        // it can't reach the twenty seconds, so the box must come from the reply and not from the
        // time-out.
        ASSERT_TRUE(WaitForWorkers());
        // The next poller step, long before the twenty seconds.
        kest_test::CFakeClock::Now() += 10;
        kest::RunFakeThreads(0);
        EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L("LOL_SORRY,_DOWNLOAD_FAILED") + "\n" + c.reason,
                                          "Game::ClosePopUp()"})}));
        EXPECT_EQ(Web()->GetPendingOperation(), CWebInterface::PENDING_NONE);
        EXPECT_EQ(Web()->GetDownloadsUnderWay(), 0u);
    }
    // An id that could change a line or a request is refused before either.
    const int before = RequestsTo("/api_download.php");
    for (const char* id : {"L1\")", "a::b", "../x", ""})
    {
        Web()->DownloadAndPlayLevel(id);
        // One line and no reason in it: the "connecting" box did not open either.
        EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L("LOL_SORRY,_DOWNLOAD_FAILED"), "Game::ClosePopUp()"})}));
    }
    EXPECT_EQ(RequestsTo("/api_download.php"), before);
}

// A level that comes after the twenty seconds was told as failed: it goes
// into the cache without a word, and the next download is its own.
TEST_F(WebInterfaceTest, ALateDownloadGoesIntoTheCacheWithoutABoxAndSpoilsNoOther)
{
    LogIn();
    const std::string first = UploadedLevelId();
    const std::string second = UploadedLevelId();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The delay is in real time and holds for one download, so the second level comes without it.
    ASSERT_TRUE(mySpace->Configure(R"({"faults": {"download": {"delay": 1.5, "times": 1}}})"));
    const unsigned start = kest_test::CFakeClock::Now();
    Web()->DownloadAndPlayLevel(first);
    Take();
    // Jumps the game clock just past the limit instead of waiting for it, while the real reply is
    // still on its way.
    kest_test::CFakeClock::Now() = start + CWebInterface::DOWNLOAD_TIMEOUT_MS + 10;
    kest::RunFakeThreads(0);
    EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L("LOL_SORRY,_DOWNLOAD_FAILED") + "\nno answer within 20 seconds",
                                      "Game::ClosePopUp()"})}));
    EXPECT_EQ(Web()->GetPendingOperation(), CWebInterface::PENDING_NONE);

    // It arrives: no box, no drop, and it is in the cache.
    ASSERT_TRUE(WaitForWorkers());
    // A download told as failed is no longer pending but still counts as under way until the
    // poller has taken in its reply.
    ASSERT_TRUE(PumpUntil([] { return Web()->GetDownloadsUnderWay() == 0; }));
    EXPECT_TRUE(Take().empty());
    quillo::CWebFileCache* cache = quillo::CWebFileCache::GetSingletonPtr();
    EXPECT_TRUE(cache->Has("qx://" + first));
    EXPECT_TRUE(myLog->Has("CWebInterface - a late download arrived: " + cache->Get("qx://" + first)));

    // The next download opens its own level and nothing else.
    Web()->DownloadAndPlayLevel(second);
    Take();
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(Take(), (Strings{"Game::ClosePopUp();Game::DragNDropFile(\"" + cache->Get("qx://" + second) + "\")"}));
    // And the late one plays from the cache.
    Web()->DownloadAndPlayLevel(first);
    EXPECT_EQ(Take(), (Strings{"Game::DragNDropFile(\"" + cache->Get("qx://" + first) + "\")"}));
    // One request for each level; playing the late one from the cache made none.
    EXPECT_EQ(RequestsTo("/api_download.php"), 2);
}

// A non-2xx answer is no reply, whatever its body says: each flow tells the
// status, never "wrong password" or the page's lines.
TEST_F(WebInterfaceTest, AnErrorStatusIsToldAsSuchInEveryFlow)
{
    // The body holds lines in the form of the service's replies, among them logged_in:1. A flow
    // that read it in spite of the status would log the player in or show the page's text.
    const std::string page = R"("body": "<html>\nerror: <b>oops</b>\nlogged_in:1\n</html>")";
    const struct
    {
        const char* route;
        std::string fault;
        const char* answered;
    } cases[] = {
        {"login", "{\"status\": 500, " + page + "}", "the service answered 500"},
        {"login", R"({"redirect": "http://127.0.0.1:1/elsewhere"})", "the service answered 302"},
        {"login", "{\"status\": 403, " + page + "}", "the service answered 403"},
        {"join", "{\"status\": 500, " + page + "}", "the service answered 500"},
        {"upload1", "{\"status\": 502, " + page + "}", "the service answered 502"},
        {"upload2", "{\"status\": 500, " + page + "}", "the service answered 500"},
    };
    for (const auto& c : cases)
    {
        const std::string route = c.route;
        SCOPED_TRACE(route + " " + c.answered);
        // Clears the faults of the case before; otherwise the log in that an upload case needs
        // could meet one of them.
        ASSERT_TRUE(mySpace->Configure(R"({"faults": {"login": null, "join": null, "upload1": null, "upload2": null}})"));
        const bool upload = route.compare(0, 6, "upload") == 0;
        // Has to come before the new fault is set, and the upload cases stand last in the table:
        // their session stays open, and a log-in or join case after them could find the player
        // still logged in at the check below.
        if (upload) LogIn();
        ASSERT_TRUE(mySpace->Configure("{\"faults\": {\"" + route + "\": " + c.fault + "}}"));
        if (route == "login")
            Web()->Login(kEmail, "secret", false);
        else if (route == "join")
            Web()->CreateAccount("bo@example.org", "Bo", "pw", "pw", true, false);
        else
            Web()->Upload(MakeLevelPicture("sent.png"), "Hill", "", "");
        Take();
        ASSERT_TRUE(PumpUntilHandled());
        const std::string expected =
            route == "login" ? Popup({"popup_messagebox", c.answered, "Game::OpenPopUp(popup_login)"})
            : route == "join" ? Popup({"popup_messagebox", c.answered, "Game::OpenPopUp(popup_register)"})
                              : Popup({"popup_messagebox", L("LOL_SORRY,_UPLOAD_FAILED") + "\n" + c.answered,
                                       "Game::ClosePopUp()"});
        EXPECT_EQ(Take(), (Strings{expected}));
        if (!upload) {
            EXPECT_FALSE(quillo::CWebApiData::GetSingletonPtr()->GetWebUser().loggedIn);
        }
    }
}

// A cached file that holds only its own id would be dropped, asked for
// again and dropped again: it is opened once and told as a failed download.
TEST_F(WebInterfaceTest, ACachedFileThatNamesItselfIsOpenedOnce)
{
    LogIn();
    quillo::CWebFileCache* cache = quillo::CWebFileCache::GetSingletonPtr();
    // MakeFileName only picks a path, so the file is written before its entry is added; an entry
    // without a file would not count as cached.
    const std::string path = cache->MakeFileName("qx://L7", "png");
    ASSERT_TRUE(kest_test::WriteText(path, "a link"));
    cache->Add("qx://L7", path);
    // The root task's road for a link file: its id is asked for again.
    int drops = 0;
    CWebInterface::SetLineRunner([&](const std::string& line) {
        myLines.push_back(line);
        // Asks for the level again from inside the runner, while the first call is still under
        // way. The second call must answer with the failure box, which doesn't match here, so
        // drops stays at 1. The limit of 5 ends the recursion if the drops did repeat.
        if (line.find("Game::DragNDropFile(") == 0 && ++drops < 5) Web()->DownloadAndPlayLevel("L7");
    });
    Web()->DownloadAndPlayLevel("L7");
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(Take(), (Strings{"Game::DragNDropFile(\"" + path + "\")",
                               Popup({"popup_messagebox", L("LOL_SORRY,_DOWNLOAD_FAILED") + "\nthe level's file holds no level",
                                      "Game::ClosePopUp()"})}));
    // Once back, the same id opens again.
    CWebInterface::SetLineRunner([this](const std::string& line) { myLines.push_back(line); });
    Web()->DownloadAndPlayLevel("L7");
    EXPECT_EQ(Take(), (Strings{"Game::DragNDropFile(\"" + path + "\")"}));
    EXPECT_EQ(RequestsTo("/api_download.php"), 0);
}

using quillo_test::CRecordArgs;

// What the lines do on a console: the message box gets its three texts and
// its OK line as ours; nothing else runs.
TEST_F(WebInterfaceTest, HostileRepliesNeitherChangeTheOkLineNorRunStatements)
{
    // Once the JSON is decoded, the reason is x"), Evil(); OpenPopUp("y, which would close the
    // box's text and start two more statements if it went into the line unchanged.
    ASSERT_TRUE(mySpace->Configure(
        R"({"faults": {"join": {"status": 200, "body": "error:1\nreason:x\"), Evil(); OpenPopUp(\"y\nhint:a;b)c\n"}}})"));
    Web()->CreateAccount("eve@example.org", "Eve", "pw", "pw", true, false);
    Take();
    ASSERT_TRUE(PumpUntilHandled());
    const Strings lines = Take();
    ASSERT_EQ(lines.size(), 1u);

    // A real console executes the line, so this checks how it is parsed and not just how it is
    // spelt. The double quotes have become single ones, and the brackets and semicolons stay
    // inside the text.
    kest::CConsole game;
    CRecordArgs open;
    CRecordArgs evil;
    game.AddCommand("OpenPopUp", &open);
    game.AddCommand("Evil", &evil);
    // The root task's console sees the line without its "Game::".
    ASSERT_EQ(lines[0].compare(0, 6, "Game::"), 0);
    game.Execute(lines[0].substr(6));
    EXPECT_EQ(evil.calls, 0);
    EXPECT_EQ(open.calls, 1);
    EXPECT_EQ(open.seen, (Strings{"popup_messagebox", "* x'), Evil(); OpenPopUp('y\n* a;b)c\n",
                                  "Game::OpenPopUp(popup_register)"}));

    // An upload id that would leave its quotes or name a namespace.
    LogIn();
    // The first id reaches the service's JSON as L\"1 and arrives as L"1. Both replies say
    // upload_ok:1, yet the upload is told as failed, since the id would end up in the box's line.
    for (const char* id : {"L\\\"1", "L::Evil"})
    {
        SCOPED_TRACE(id);
        ASSERT_TRUE(mySpace->Configure(std::string(R"({"faults": {"upload2": {"status": 200, "body": "upload_id:)") + id +
                                       R"(\nupload_ok:1\n"}}})"));
        Web()->Upload(MakeLevelPicture("hostile.png"), "Hill", "", "");
        Take();
        ASSERT_TRUE(PumpUntilHandled());
        EXPECT_EQ(Take(), (Strings{Popup({"popup_messagebox", L("LOL_SORRY,_UPLOAD_FAILED"), "Game::ClosePopUp()"})}));
    }
}

TEST_F(WebInterfaceTest, AHugeOrStalledReplyEndsAtTheCapOrTimeOutWithTheFailureBox)
{
    quillo::STransferLimits limits = quillo::GetTransferLimits();
    // Each limit has its fault below: 100000 bytes run over the cap of 4096, and an answer after
    // 10 seconds misses the time-out of 1.5.
    limits.replyCap = 4096;
    limits.postTimeoutMs = 1500;
    limits.lowSpeedSeconds = 1;
    quillo::SetTransferLimits(limits);
    for (const char* fault : {R"({"login": {"huge": 100000}})", R"({"login": {"delay": 10}})"})
    {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(mySpace->Configure(std::string("{\"faults\": ") + fault + "}"));
        Web()->Login(kEmail, "secret", false);
        Take();
        ASSERT_TRUE(PumpUntilHandled());
        const Strings lines = Take();
        ASSERT_EQ(lines.size(), 1u);
        // The reason in the middle differs between the two faults, so just the start and the end
        // of the line are compared. The 36 is the length of the quoted start and has to change
        // with it.
        EXPECT_EQ(lines[0].compare(0, 36, "Game::OpenPopUp(\"popup_messagebox\", "), 0) << lines[0];
        EXPECT_NE(lines[0].find("\"Game::OpenPopUp(popup_login)\")"), std::string::npos) << lines[0];
        EXPECT_FALSE(quillo::CWebApiData::GetSingletonPtr()->GetWebUser().loggedIn);
    }
}

} // namespace
