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

CWebInterface::LineRunner& Runner()
{
    static CWebInterface::LineRunner runner;
    return runner;
}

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
    if (path.find('"') == std::string::npos) return true;
    Log().Error() << who << " - refused a file path that holds a double quote" << std::endl;
    return false;
}

std::string DropLine(const std::string& path) { return "Game::DragNDropFile(\"" + path + "\")"; }

} // namespace

bool IsValidWebServiceId(const std::string& id)
{
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string OpenPopUpLine(const std::vector<std::string>& args)
{
    std::string line = "Game::OpenPopUp(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + QuoteConsoleText(args[i]);
    return line + ")";
}

CWebInterface::CUpdateWebInterface::CUpdateWebInterface(CWebInterface* owner) : myOwner(owner)
{
    SetUpdateInterval(10);
    Start();
}

void CWebInterface::CUpdateWebInterface::Step()
{
    if (myOwner) myOwner->Update();
}

void CWebInterface::SetLineRunner(LineRunner runner) { Runner() = std::move(runner); }

CWebInterface::CWebInterface()
    : myPendingOperation(PENDING_NONE), myPoller(new CUpdateWebInterface(this)), mySoftReopen(false),
      myDownloadStart(0)
{
    myUserInfo = LoadUserInfo();
}

CWebInterface::~CWebInterface()
{
    // The run deletes the poller at its next pass.
    myPoller->Forget();
    myPoller->Stop();
}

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
    mySoftReopen = softReopen;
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
    myNewAccountEmail = email;
    myNewAccountDigest = Md5Hex(password);
    OpenPopUp({"popup_connecting", Localize("LOL_CREATING_AN_ACCOUNT..."), ""});
    CWebApiData::GetSingletonPtr()->CreateAccount(email, userName, myNewAccountDigest);
    myPendingOperation = PENDING_CREATE_ACCOUNT;
}

void CWebInterface::UploadLevel(const std::string& levelFile)
{
    if (!IsQuotablePath(levelFile, "CWebInterface::UploadLevel()")) return;
    const std::string line = OpenPopUpLine({"popup_upload", levelFile});
    if (LoggedIn())
    {
        Run(line);
        return;
    }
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
    if (myUserInfo.rememberMe)
        Login(myUserInfo.email, myUserInfo.password, true);
    else
        Run(LOGIN_LINE);
}

void CWebInterface::DownloadAndPlayLevel(const std::string& levelId)
{
    if (!IsValidWebServiceId(levelId))
    {
        Log().Error() << "CWebInterface::DownloadAndPlayLevel() - refused level id" << std::endl;
        OnDownloadFailed(false);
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
        if (IsQuotablePath(cached, "CWebInterface::DownloadAndPlayLevel()")) Run(DropLine(cached));
        return;
    }
    const std::string path = cache->MakeFileName(key, "png");
    if (!IsQuotablePath(path, "CWebInterface::DownloadAndPlayLevel()")) return;
    cache->Add(key, path);
    StartDownload(CWebApiData::GetSingletonPtr()->GetLevelDownloadUrl(levelId),
                  std::string(CLOSE_LINE) + ";" + DropLine(path), path);
    OpenPopUp({"popup_connecting", Localize("LOL_DOWNLOADING_LEVEL..."), levelId});
}

void CWebInterface::StartDownload(const std::string& address, const std::string& line, const std::string& path)
{
    CWebApiData::GetSingletonPtr()->StartDownload(address, path);
    myDownloads.emplace(path, line);
    myPendingOperation = PENDING_DOWNLOAD;
    myDownloadStart = kest::GetGlobalTime();
}

void CWebInterface::RememberLogin(const std::string& email, const std::string& password, bool rememberMe)
{
    myUserInfo = MakeRememberedLogin(myUserInfo, email, password, rememberMe);
    SaveUserInfo(myUserInfo);
}

void CWebInterface::Update()
{
    if (myPendingOperation == PENDING_NONE) return;
    CWebApiData* api = CWebApiData::GetSingletonPtr();
    if (myPendingOperation == PENDING_DOWNLOAD)
    {
        api->PollResult();
        const std::vector<std::string> files = api->TakeDownloadedFiles();
        if (files.empty())
        {
            if (kest::GetGlobalTime() - myDownloadStart > DOWNLOAD_TIMEOUT_MS)
            {
                myPendingOperation = PENDING_NONE;
                myDownloads.clear();
                OnDownloadFailed();
            }
            return;
        }
        for (const std::string& file : files) OnFileDownloaded(file);
        if (myPendingOperation == PENDING_DOWNLOAD) myPendingOperation = PENDING_NONE;
        return;
    }
    if (!api->PollResult()) return;
    const EPendingOperation operation = myPendingOperation;
    myPendingOperation = PENDING_NONE;
    const WebCallError error = api->GetLastError();
    switch (operation)
    {
    case PENDING_LOGIN:
    case PENDING_SILENT_LOGIN:
    {
        const WebUser user = api->GetWebUser();
        if (user.valid && !user.userId.empty() && !user.gameSession.empty() && !error.flag)
            OnLoginSucceeded();
        else
            OnLoginFailed(error.flag ? error.text : Localize("LOL_SORRY,_EMAIL_ADDRESS"));
        break;
    }
    case PENDING_UPLOAD:
    {
        const WebCallResult result = api->GetLastResult();
        if (result.code != WEB_CALL_FAILED && !error.flag && IsValidWebServiceId(result.data))
            OnUploadSucceeded(result.data);
        else
        {
            if (result.code != WEB_CALL_FAILED && !error.flag)
                Log().Error() << "CWebInterface::Update() - refused the upload's level id" << std::endl;
            OnUploadFailed();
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
    Login(myNewAccountEmail, myNewAccountDigest, true);
    const std::string line = OpenPopUpLine(
        {"popup_messagebox", Localize("LOL_YOUR_ACCOUNT_HAS"), "Game::SkipRegisteration()", Localize("LOL_NEW_ACCOUNT!")});
    myPendingCommand = line.substr(0, line.size() - 1) + " )";
}

void CWebInterface::OnUploadSucceeded(const std::string& levelId)
{
    const std::string link = CWebApiData::GetSingletonPtr()->GetServerAddress().serverAddress + "view.php?id=" + levelId;
    Log().Debug() << Localize("LOL_UPLOAD_SUCCESSFUL!") << std::endl;
    OpenPopUp({"popup_messagebox", Localize("LOL_YOUR_LEVEL_HAS"), CLOSE_LINE, Localize("LOL_LEVEL_SHARED!"), link});
}

void CWebInterface::OnUploadFailed()
{
    OpenPopUp({"popup_messagebox", Localize("LOL_SORRY,_UPLOAD_FAILED"), CLOSE_LINE});
}

void CWebInterface::OnDownloadFailed(bool logged)
{
    if (logged) Log().Debug() << "Download failed :(" << std::endl;
    OpenPopUp({"popup_messagebox", Localize("LOL_SORRY,_DOWNLOAD_FAILED"), CLOSE_LINE});
}

void CWebInterface::OnFileDownloaded(const std::string& path)
{
    const auto found = myDownloads.find(path);
    if (found == myDownloads.end())
    {
        Log().Debug() << "Download failed, download a file (" << path << " and now we don't know what to do with it"
                      << std::endl;
        OnDownloadFailed(false);
        return;
    }
    const std::string line = found->second;
    myDownloads.erase(found);
    if (!line.empty()) Run(line);
}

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
