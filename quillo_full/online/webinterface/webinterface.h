// CWebInterface: the game-side face of the online services. The log-in,
// create-account, upload and connecting boxes, the main menu and the level
// editor call it; it checks what the player typed, starts the request
// through the web API client, remembers which operation is pending, and when
// the outcome arrives turns it into console lines addressed to the root task
// ("Game::OpenPopUp(...)", "Game::ClosePopUp()", "Game::RefreshLogin()",
// "Game::DragNDropFile(...)"). It never draws anything itself.
//
// Outside text in those lines (server messages, localised texts, names) goes
// through QuoteConsoleText; level and upload ids must be 1 to 64 of
// [A-Za-z0-9_-]; a path holding a double quote is refused; the OK line of a
// message box is always one of ours, never a server's text.
//
// Outcomes are handled by the poller, a fake thread stepping every 10 ms
// (only while fake threads run: enabled, window focused). Main thread only.
#ifndef QUILLO_ONLINE_WEBINTERFACE_WEBINTERFACE_H
#define QUILLO_ONLINE_WEBINTERFACE_WEBINTERFACE_H

#include "kest/designpatterns/singleton.h"
#include "kest/tasks/fakethread.h"
#include "quillo_full/online/protocol/webprotocol.h"
#include "quillo_full/online/userinfo/userinfo.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillo {

class CWebInterface : public kest::CSingleton<CWebInterface>
{
public:
    enum EPendingOperation
    {
        PENDING_NONE,
        PENDING_LOGIN,
        PENDING_SILENT_LOGIN,
        PENDING_UPLOAD,
        PENDING_CREATE_ACCOUNT,
        PENDING_DOWNLOAD
    };

    // A download that has not arrived this long after its start has failed.
    // When it arrives later it stays in the cache without a word.
    static const unsigned DOWNLOAD_TIMEOUT_MS = 20000;

    class CUpdateWebInterface : public kest::CFakeThread
    {
    public:
        explicit CUpdateWebInterface(CWebInterface* owner);
        void Step() override;
        void Forget() { myOwner = nullptr; }

    private:
        CWebInterface* myOwner;
    };

    // What the create-account box last held; it refills itself from here.
    struct SCreateAccountForm
    {
        std::string email;
        std::string userName;
        std::string password;
        std::string repeatedPassword;
        bool termsAccepted = false;
    };

    CWebInterface();
    ~CWebInterface() override;

    void Login(const std::string& email, const std::string& password, bool hashed);
    void CreateAccount(const std::string& email, const std::string& userName, const std::string& password,
                       const std::string& repeatedPassword, bool termsAccepted, bool softReopen);
    // The editor's upload command: the upload box, after a log in if needed.
    void UploadLevel(const std::string& levelFile);
    // The upload box's send.
    void Upload(const std::string& levelFile, const std::string& levelName, const std::string& description,
                const std::string& tags);
    // The main menu's first scene.
    void AutoLogin();
    void DownloadAndPlayLevel(const std::string& levelId);
    // The poller's step.
    void Update();

    // The log-in box's remember-me: the record and its file.
    void RememberLogin(const std::string& email, const std::string& password, bool rememberMe);
    const UserInfo& GetUserInfo() const { return myUserInfo; }
    SCreateAccountForm& GetCreateAccountForm() { return myCreateAccountForm; }

    EPendingOperation GetPendingOperation() const { return myPendingOperation; }
    const std::string& GetPendingCommand() const { return myPendingCommand; }
    CUpdateWebInterface* GetPoller() const { return myPoller; }

    // Where the console lines go: the application's console by default;
    // tests record them. An empty runner restores the default.
    typedef std::function<void(const std::string& line)> LineRunner;
    static void SetLineRunner(LineRunner runner);

    // Downloads started and not yet ended (late ones included).
    std::size_t GetDownloadsUnderWay() const { return myDownloads.size(); }

private:
    // One download request: what to run when its file arrives.
    struct SDownload
    {
        std::string path;
        std::string line;
        unsigned start = 0;
        bool late = false;  // told as failed; arriving now says nothing
    };

    void StartDownload(const std::string& address, const std::string& line, const std::string& path);
    void HandleDownloads();
    bool HasWaitingDownload() const;
    void OnLoginFailed(const std::string& message);
    void OnLoginSucceeded();
    void OnRegisterFailed(const std::string& message);
    void OnRegisterSucceeded();
    void OnUploadSucceeded(const std::string& levelId);
    // reason: the transport's or the service's text, shown under ours.
    void OnUploadFailed(const std::string& reason);
    void OnDownloadFailed(const std::string& reason, bool logged = true);

    EPendingOperation myPendingOperation;
    std::string myPendingCommand;
    // Kept for the program's life: the fake-thread list owns it.
    CUpdateWebInterface* myPoller;
    UserInfo myUserInfo;
    SCreateAccountForm myCreateAccountForm;
    bool mySoftReopen;
    // By the web client's request number, so each outcome meets its own.
    std::map<int, SDownload> myDownloads;
    // Cached levels being dropped on the game right now: a file that leads
    // back to its own id is opened once, not again and again.
    std::set<std::string> myOpeningFromCache;
    std::string myNewAccountEmail;
    std::string myNewAccountDigest;
};

// "Game::OpenPopUp(" and the arguments, each through QuoteConsoleText,
// joined by ", ", then ")".
std::string OpenPopUpLine(const std::vector<std::string>& args);

// The web service's entries in the game flow (automatic log in, the
// logged-in name, the download of a shared level, the web cache's save).
void InstallWebFlowServices();
// The program's end: the web client's and the update downloader's workers
// end and are waited for.
void EndOnlineServices();

} // namespace quillo

#endif
