/*
 * Turns web actions of the game (log-in, registration, level upload and level download) into
 * requests to CWebApiData, and turns the answers into console lines that open pop-ups or drop a
 * level onto the game. A request method notes what it waits for in one pending-operation slot. The
 * poller then calls Update, which collects the answer and hands it to the matching success or
 * failure handler. Downloads are also tracked by request number, so their outcomes don't depend on
 * that slot. An action that needs a log-in is parked as a console line and run once the log-in
 * succeeds.
 */
#include "quillo_full/online/webinterface/webinterface.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/consolequote.h"
#include "quillo_full/flow/popups/uploadbox.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/online/updater/updatedownloader.h"
#include "quillo_full/online/webapi/webapi.h"
#include "quillo_full/online/webcache/webfilecache.h"

namespace quillo {

namespace {

const char* const LOGIN_LINE = "Game::OpenPopUp(\"popup_login\")";
const char* const CLOSE_LINE = "Game::ClosePopUp()";
const char* const CLOSE_AND_REFRESH_LINE = "Game::ClosePopUp();Game::RefreshLogin()";
const char* const REFRESH_LINE = "Game::RefreshLogin()";
const char* const UPDATE_TASK_LINE = "StartTask( \"updatedownloader\", \"UpdateDownloader\" )";
const char* const LEVEL_KEY_PREFIX = "qx://";

// A function-local static is built at first use, so SetLineRunner can be called at any point of
// start-up. The one runner is shared by all the code here.
CWebInterface::LineRunner& Runner()
{
    static CWebInterface::LineRunner runner;
    return runner;
}

// An unset runner is an empty function object and tests false, so lines go to the real console
// unless SetLineRunner has put something in between.
void Run(const std::string& line)
{
    if (Runner())
        Runner()(line);
    else
        ExecuteCommand(line);
}

void OpenPopUp(const std::vector<std::string>& args) { Run(OpenPopUpLine(args)); }

kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }

bool LoggedIn() { return CWebApiData::GetSingletonPtr()->GetWebUser().loggedIn; }

const GameOptions& Options() { return *CGlobalOptions::GetSingletonPtr()->myGame; }

// A path that goes into a console line inside quotes.
bool IsQuotablePath(const std::string& path, const char* who)
{
    // DropLine adds quotes without escaping, so a quote inside the path would end the argument
    // early and the rest would be read as console text.
    if (path.find('"') == std::string::npos) return true;
    Log().Error() << who << " - refused a file path that holds a double quote" << std::endl;
    return false;
}

// Callers must have passed the path through IsQuotablePath first.
std::string DropLine(const std::string& path) { return "Game::DragNDropFile(\"" + path + "\")"; }

} // namespace

std::string OpenPopUpLine(const std::vector<std::string>& args) { return QuotedConsoleLine("Game::OpenPopUp", args); }

CWebInterface::CUpdateWebInterface::CUpdateWebInterface(CWebInterface* owner) : myOwner(owner)
{
    SetUpdateInterval(10);
    Start();
}

void CWebInterface::CUpdateWebInterface::Step()
{
    // The poller can outlive its owner until the run deletes it, so a pass without an owner must
    // do nothing.
    if (myOwner) myOwner->Update();
}

void CWebInterface::SetLineRunner(LineRunner runner) { Runner() = std::move(runner); }

CWebInterface::CWebInterface()
    : myPendingOperation(PENDING_NONE), myPoller(new CUpdateWebInterface(this)), mySoftReopen(false)
{
    myUserInfo = LoadUserInfo();
}

// The poller is not deleted here. It is cut off from this object before it is stopped, so that a
// remaining pass can't reach a destroyed owner.
CWebInterface::~CWebInterface()
{
    // The run deletes the poller at its next pass.
    myPoller->Forget();
    myPoller->Stop();
}

// With hashed set, the password is already a digest and goes out as it is, without a connecting
// pop-up. Otherwise the typed password is sent through LoginWithPassword. Empty input fails at
// once and leaves the pending operation untouched.
void CWebInterface::Login(const std::string& email, const std::string& password, bool hashed)
{
    if (email.empty())
    {
        OnLoginFailed(Localize("LOL_PLEASE_ENTER_A"));
        return;
    }
    if (password.empty())
    {
        OnLoginFailed(Localize("LOL_PLEASE_ENTER_YOUR"));
        return;
    }
    if (hashed)
    {
        CWebApiData::GetSingletonPtr()->Login(email, password);
        myPendingOperation = PENDING_SILENT_LOGIN;
        return;
    }
    OpenPopUp({"popup_connecting", Localize("LOL_CONNECTING_TO..."), email});
    CWebApiData::GetSingletonPtr()->LoginWithPassword(email, password);
    myPendingOperation = PENDING_LOGIN;
}

void CWebInterface::CreateAccount(const std::string& email, const std::string& userName, const std::string& password,
                                  const std::string& repeatedPassword, bool termsAccepted, bool softReopen)
{
    // Stored before the checks because OnRegisterFailed reads it to choose how the form is
    // reopened.
    mySoftReopen = softReopen;
    // The first failed check wins. With an empty email and two different passwords, the player is
    // told about the email alone.
    const char* problem = email.empty()                 ? "LOL_PLEASE_ENTER_A"
                          : password.empty()            ? "LOL_PLEASE_ENTER_AT"
                          : password != repeatedPassword ? "LOL_SORRY,_BUT_YOUR"
                          : userName.empty()            ? "LOL_PLEASE_ENTER_YOUR_2"
                          : !termsAccepted              ? "LOL_SORRY_BUT_YOU"
                                                        : nullptr;
    if (problem)
    {
        OnRegisterFailed(Localize(problem));
        return;
    }
    // Kept so that OnRegisterSucceeded can log in without asking again. Only the digest of the
    // password is held, not the text.
    myNewAccountEmail = email;
    myNewAccountDigest = Md5Hex(password);
    OpenPopUp({"popup_connecting", Localize("LOL_CREATING_AN_ACCOUNT..."), ""});
    CWebApiData::GetSingletonPtr()->CreateAccount(email, userName, myNewAccountDigest);
    myPendingOperation = PENDING_CREATE_ACCOUNT;
}

// Opens the upload box but sends nothing itself; the sending is done by Upload. Without a log-in
// the box's line is parked and the log-in pop-up is shown instead.
void CWebInterface::UploadLevel(const std::string& levelFile)
{
    if (!IsQuotablePath(levelFile, "CWebInterface::UploadLevel()")) return;
    const std::string line = OpenPopUpLine({"popup_upload", levelFile});
    if (LoggedIn())
    {
        Run(line);
        return;
    }
    // There is one slot for a parked command, so a later one replaces an earlier one.
    myPendingCommand = line;
    Run(LOGIN_LINE);
}

void CWebInterface::Upload(const std::string& levelFile, const std::string& levelName, const std::string& description,
                           const std::string& tags)
{
    if (!LoggedIn()) return;
    myPendingOperation = PENDING_UPLOAD;
    OpenPopUp({"popup_connecting", Localize("LOL_UPLOADING_LEVEL..."), levelName});
    CWebApiData::GetSingletonPtr()->UploadLevel(levelFile, levelName, description, tags);
}

void CWebInterface::AutoLogin()
{
    if (Options().playOffline || LoggedIn()) return;
    // The remembered password is used as a digest, hence the hashed log-in.
    if (myUserInfo.rememberMe)
        Login(myUserInfo.email, myUserInfo.password, true);
    else
        Run(LOGIN_LINE);
}

void CWebInterface::DownloadAndPlayLevel(const std::string& levelId)
{
    // This check comes before all else because the id is put unquoted into a console line below,
    // and also into the cache key and the download address.
    if (!IsValidWebServiceId(levelId))
    {
        Log().Error() << "CWebInterface::DownloadAndPlayLevel() - refused level id" << std::endl;
        OnDownloadFailed("", false);
        return;
    }
    if (!LoggedIn())
    {
        myPendingCommand = "Game::DownloadAndPlayLevel(" + levelId + ")";
        Run(LOGIN_LINE);
        return;
    }
    const std::string key = LEVEL_KEY_PREFIX + levelId;
    CWebFileCache* cache = CWebFileCache::GetSingletonPtr();
    if (cache->Has(key))
    {
        const std::string cached = cache->Get(key);
        if (!IsQuotablePath(cached, "CWebInterface::DownloadAndPlayLevel()")) return;
        // Dropping a file that holds only its own id would ask for it again.
        if (!myOpeningFromCache.insert(levelId).second)
        {
            Log().Error() << "CWebInterface::DownloadAndPlayLevel() - the cached file of level " << levelId
                          << " holds no level, only its own id" << std::endl;
            OnDownloadFailed("the level's file holds no level", false);
            return;
        }
        Run(DropLine(cached));
        myOpeningFromCache.erase(levelId);
        return;
    }
    const std::string path = cache->MakeFileName(key, "png");
    if (!IsQuotablePath(path, "CWebInterface::DownloadAndPlayLevel()")) return;
    cache->Add(key, path);
    // The line waits with the download and runs when the file has arrived: it closes the
    // connecting pop-up, then drops the file onto the game.
    StartDownload(CWebApiData::GetSingletonPtr()->GetLevelDownloadUrl(levelId),
                  std::string(CLOSE_LINE) + ";" + DropLine(path), path);
    OpenPopUp({"popup_connecting", Localize("LOL_DOWNLOADING_LEVEL..."), levelId});
}

void CWebInterface::StartDownload(const std::string& address, const std::string& line, const std::string& path)
{
    const int request = CWebApiData::GetSingletonPtr()->StartDownload(address, path);
    // Request number 0 means that nothing was started, so no entry is made and no outcome is
    // awaited.
    if (!request)
    {
        OnDownloadFailed("no worker could start");
        return;
    }
    SDownload& download = myDownloads[request];
    download.path = path;
    download.line = line;
    download.start = kest::GetGlobalTime();
    myPendingOperation = PENDING_DOWNLOAD;
}

// Late downloads don't count: the player has already been told that they failed.
bool CWebInterface::HasWaitingDownload() const
{
    for (const auto& download : myDownloads)
        if (!download.second.late) return true;
    return false;
}

// Works in two passes: first it settles the outcomes that have come in, then it marks the
// downloads that have waited too long. An outcome that arrives in time for this pass therefore
// beats the timeout.
void CWebInterface::HandleDownloads()
{
    for (const SDownloadOutcome& outcome : CWebApiData::GetSingletonPtr()->TakeDownloadOutcomes())
    {
        const auto found = myDownloads.find(outcome.request);
        if (found == myDownloads.end())
        {
            // A failure of an unknown request needs no message, but a file that arrived for one is
            // reported.
            if (!outcome.ok) continue;
            Log().Debug() << "Download failed, download a file (" << outcome.path
                          << " and now we don't know what to do with it" << std::endl;
            OnDownloadFailed("", false);
            continue;
        }
        // Copied before the erase, which would leave a reference dangling. The entry is also gone
        // before its line runs, as that line may start another download.
        const SDownload download = found->second;
        myDownloads.erase(found);
        if (download.late)
        {
            // The player was told already; the file is in the cache for next time.
            Log().Debug() << "CWebInterface - a late download " << (outcome.ok ? "arrived" : "failed too") << ": "
                          << outcome.path << std::endl;
            continue;
        }
        if (!outcome.ok)
            OnDownloadFailed(outcome.reason);
        else if (!download.line.empty())
            Run(download.line);
    }
    const unsigned now = kest::GetGlobalTime();
    for (auto& download : myDownloads)
    {
        if (download.second.late || now - download.second.start <= DOWNLOAD_TIMEOUT_MS) continue;
        // The entry stays in the map, so its outcome can still be matched later and logged without
        // a second pop-up. The mark also keeps the timeout from being reported again on each pass.
        download.second.late = true;
        OnDownloadFailed("no answer within " + std::to_string(DOWNLOAD_TIMEOUT_MS / 1000) + " seconds");
    }
}

void CWebInterface::RememberLogin(const std::string& email, const std::string& password, bool rememberMe)
{
    // The former record is passed in as the base of the new one, and the result is saved at once.
    myUserInfo = MakeRememberedLogin(myUserInfo, email, password, rememberMe);
    SaveUserInfo(myUserInfo);
}

void CWebInterface::Update()
{
    // Late downloads keep the map filled, so polling goes on for them even when no operation is
    // pending.
    if (myPendingOperation == PENDING_NONE && myDownloads.empty()) return;
    CWebApiData* api = CWebApiData::GetSingletonPtr();
    const bool posted = api->PollResult();
    // Downloads are matched to their own requests whatever else is pending.
    HandleDownloads();
    if (myPendingOperation == PENDING_DOWNLOAD)
    {
        // The slot is freed once no download is waiting, be it through an outcome or a timeout.
        if (!HasWaitingDownload()) myPendingOperation = PENDING_NONE;
        return;
    }
    if (myPendingOperation == PENDING_NONE || !posted) return;
    const EPendingOperation operation = myPendingOperation;
    // Cleared before the handlers run, since a handler may start the next operation.
    // OnRegisterSucceeded calls Login, which sets the slot again; clearing it afterwards would
    // lose that log-in's answer.
    myPendingOperation = PENDING_NONE;
    const WebCallError error = api->GetLastError();
    switch (operation)
    {
    case PENDING_LOGIN:
    case PENDING_SILENT_LOGIN:
    {
        const WebUser user = api->GetWebUser();
        // An answer without an error is not enough: the user must be valid and carry both a user
        // id and a game session.
        if (user.valid && !user.userId.empty() && !user.gameSession.empty() && !error.flag)
            OnLoginSucceeded();
        else
            OnLoginFailed(error.flag ? error.text : Localize("LOL_SORRY,_EMAIL_ADDRESS"));
        break;
    }
    case PENDING_UPLOAD:
    {
        const WebCallResult result = api->GetLastResult();
        // On success the data is the new level's id. It is checked because it goes into the link
        // and the text of the pop-up.
        if (result.code != WEB_CALL_FAILED && !error.flag && IsValidWebServiceId(result.data))
            OnUploadSucceeded(result.data);
        else
        {
            if (result.code != WEB_CALL_FAILED && !error.flag)
                Log().Error() << "CWebInterface::Update() - refused the upload's level id" << std::endl;
            OnUploadFailed(error.flag ? error.text : std::string());
        }
        break;
    }
    case PENDING_CREATE_ACCOUNT:
    {
        const WebCallResult result = api->GetLastResult();
        if (error.flag)
            OnRegisterFailed(error.text);
        else if (result.code == WEB_CALL_FAILED)
            OnRegisterFailed(Localize("LOL_SORRY,_COULDN'T_REGISTER"));
        else
            OnRegisterSucceeded();
        break;
    }
    default:
        break;
    }
}

void CWebInterface::OnLoginFailed(const std::string& message)
{
    Log().Debug() << "Login failed :(" << std::endl;
    // The inner line names the pop-up without quotes because it is itself an argument of the outer
    // line.
    OpenPopUp({"popup_messagebox", message, "Game::OpenPopUp(popup_login)"});
}

void CWebInterface::OnLoginSucceeded()
{
    Log().Debug() << "Login successful!" << std::endl;
    Run(CLOSE_AND_REFRESH_LINE);
    if (Options().automaticUpdates) Run(UPDATE_TASK_LINE);
    Run(REFRESH_LINE);
    if (!myPendingCommand.empty())
    {
        // Swapped out before it runs, so the command can't run twice and may park a new one
        // without that being wiped.
        std::string command;
        command.swap(myPendingCommand);
        Run(command);
    }
}

void CWebInterface::OnRegisterFailed(const std::string& message)
{
    Log().Debug() << "Register failed :[" << std::endl;
    OpenPopUp({"popup_messagebox", message,
               mySoftReopen ? "Game::OpenPopUpSoft(popup_register, 543, 371)" : "Game::OpenPopUp(popup_register)"});
}

void CWebInterface::OnRegisterSucceeded()
{
    Log().Debug() << "Register successful!" << std::endl;
    // The answer to this log-in is handled in a later Update, so the welcome message parked below
    // is in place by the time OnLoginSucceeded looks for it.
    Login(myNewAccountEmail, myNewAccountDigest, true);
    const std::string line = OpenPopUpLine(
        {"popup_messagebox", Localize("LOL_YOUR_ACCOUNT_HAS"), "Game::SkipRegisteration()", Localize("LOL_NEW_ACCOUNT!")});
    // Puts a space before the closing bracket: a line ending in "x") becomes one ending in "x" ).
    myPendingCommand = line.substr(0, line.size() - 1) + " )";
}

void CWebInterface::OnUploadSucceeded(const std::string& levelId)
{
    // Nothing is put between the two parts, so the server address must bring its own closing
    // slash.
    const std::string link = CWebApiData::GetSingletonPtr()->GetServerAddress().serverAddress + "view.php?id=" + levelId;
    Log().Debug() << Localize("LOL_UPLOAD_SUCCESSFUL!") << std::endl;
    // The id is what a friend types into the game to play the level.
    OpenPopUp({"popup_messagebox", Localize("LOL_YOUR_LEVEL_HAS") + "\n" + Localize("LOL_ITS_ID_IS") + " " + levelId,
               CLOSE_LINE, Localize("LOL_LEVEL_SHARED!"), link});
}

namespace {

std::string WithReason(const std::string& message, const std::string& reason)
{
    // Without a reason the message stays as it is, with no empty line after it.
    return reason.empty() ? message : message + "\n" + reason;
}

} // namespace

void CWebInterface::OnUploadFailed(const std::string& reason)
{
    OpenPopUp({"popup_messagebox", WithReason(Localize("LOL_SORRY,_UPLOAD_FAILED"), reason), CLOSE_LINE});
}

// Callers that have written their own log entry pass false for logged, which leaves out the
// general one.
void CWebInterface::OnDownloadFailed(const std::string& reason, bool logged)
{
    if (logged) Log().Debug() << "Download failed :(" << std::endl;
    OpenPopUp({"popup_messagebox", WithReason(Localize("LOL_SORRY,_DOWNLOAD_FAILED"), reason), CLOSE_LINE});
}

// The services look up their singletons when called, not when installed, so installing them needs
// none of these objects yet. The user's name and id are given as empty text while nobody is logged
// in.
void InstallWebFlowServices()
{
    SFlowServices& services = GetFlowServices();
    services.downloadAndPlayLevel = [](const std::string& id) {
        CWebInterface::GetSingletonPtr()->DownloadAndPlayLevel(id);
    };
    services.autoLogin = [] { CWebInterface::GetSingletonPtr()->AutoLogin(); };
    services.webUserName = [] {
        const WebUser user = CWebApiData::GetSingletonPtr()->GetWebUser();
        return user.loggedIn ? user.userName : std::string();
    };
    services.webUserId = [] {
        const WebUser user = CWebApiData::GetSingletonPtr()->GetWebUser();
        return user.loggedIn ? user.userId : std::string();
    };
    services.saveWebCache = [] { CWebFileCache::GetSingletonPtr()->Save(); };
    services.uploadLevelPicture = [](const std::string& picture) {
        CWebInterface::GetSingletonPtr()->UploadLevel(picture);
    };
    // The upload box sends through the web flows (log-in first when needed).
    SetUploadService([](const SUploadRequest& request) {
        CWebInterface::GetSingletonPtr()->Upload(request.levelFile, request.levelName, request.description,
                                                 request.tags);
    });
}

void EndOnlineServices()
{
    ShutDownUpdateWorkers();
    CWebApiData::ShutDown();
}

} // namespace quillo
