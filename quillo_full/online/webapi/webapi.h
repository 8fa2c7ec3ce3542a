// The game's client of its web service. Every request runs on an SDL worker
// thread of its own, so the main loop never waits on the network; a worker
// writes its outcome into the one shared result record under its one mutex
// and sets the done flag, and the main thread takes it with PollResult. A
// download posts its own outcome (arrived or failed, with its request's
// number) without the flag, so it is never taken for another request's.
//
// CWebApiData (a singleton reached from the main thread) owns a CWebApi and
// forwards to it. The shared record belongs to the CWebApi; workers are
// counted, and ShutDown (also at exit) sets an abort flag that ends their
// transfers, waits for them up to 2 s and from then on lets none of them
// log or post. The remembered user's session and the download URL are
// never logged.
//
// Everything here is main thread only, except what the workers do inside.
#ifndef QUILLO_ONLINE_WEBAPI_WEBAPI_H
#define QUILLO_ONLINE_WEBAPI_WEBAPI_H

#include "kest/designpatterns/singleton.h"
#include "quillo_full/online/protocol/webprotocol.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_mutex;
struct SDL_Thread;

namespace quillo {

struct SWebRequest;

// How one download ended, for the request that started it.
struct SDownloadOutcome
{
    int request = 0;      // StartDownload's number
    std::string path;     // the target file
    bool ok = false;      // the file is there
    std::string reason;   // why not ("the service answered 404")
};

// Shared between the workers and the main thread; every member is guarded
// by lock, except abort, which the transfers read without it.
struct WebRequestResult
{
    WebUser user;
    WebCallResult result;
    WebCallError error;
    // Downloads post here, success or failure, and never set done: an
    // outcome of theirs must not be taken for a log-in's or an upload's.
    std::vector<SDownloadOutcome> downloads;
    bool done = false;
    std::string serviceAddress;
    SDL_mutex* lock = nullptr;

    std::atomic<bool> abort{false};
    int liveWorkers = 0;
    std::vector<int> finishedWorkers;  // ids, for the main thread to reap
};

class CWebApi
{
public:
    // Reads the server file (relative to the working folder by default).
    explicit CWebApi(const std::string& serverFile = "updates/server.xml");
    // ShutDown.
    ~CWebApi();

    void Login(const std::string& email, const std::string& passwordDigest);
    void LoginWithPassword(const std::string& email, const std::string& password);
    void CreateAccount(const std::string& email, const std::string& userName, const std::string& passwordDigest);
    // The level file is rewritten with its web id and a thumbnail is made
    // for the upload, after the service accepted the first step.
    void UploadLevel(const std::string& levelFile, const std::string& levelName, const std::string& description,
                     const std::string& tags);
    // address carries the session: it is never logged. The request's
    // number (from 1), which its outcome carries; 0 when none started.
    int StartDownload(const std::string& address, const std::string& targetFile);

    // Takes a posted outcome; true when one was taken. Download outcomes are
    // taken at every poll, whether or not anything else was posted.
    bool PollResult();
    // Every download that ended, arrived or failed, in order of completion.
    std::vector<SDownloadOutcome> TakeDownloadOutcomes();
    // The same, keeping the paths of the ones that arrived only.
    std::vector<std::string> TakeDownloadedFiles();

    const WebUser& GetWebUser() const { return myUser; }
    const WebCallResult& GetLastResult() const { return myLastResult; }
    const WebCallError& GetLastError() const { return myLastError; }
    const ServerSettings& GetServerAddress() const { return myServerSettings; }
    std::string GetLevelDownloadUrl(const std::string& levelId) const;

    // Workers still running.
    int GetLiveWorkers() const;
    // Aborts the transfers and waits up to waitMs for the workers; true when
    // every one ended. After it no worker logs or posts. Repeatable.
    bool ShutDown(int waitMs = 2000);

private:
    CWebApi(const CWebApi&) = delete;
    CWebApi& operator=(const CWebApi&) = delete;

    // The request's number, or 0 when it was dropped.
    int Start(SWebRequest* request);
    void ClearSharedError();
    void ReapFinished();

    WebRequestResult* myShared;
    ServerSettings myServerSettings;
    WebUser myUser;
    WebCallResult myLastResult;
    WebCallError myLastError;
    std::vector<SDownloadOutcome> myDownloadOutcomes;
    std::map<int, SDL_Thread*> myThreads;
    int myNextWorker;
    bool myShutDown;
};

class CWebApiData : public kest::CSingleton<CWebApiData>
{
public:
    CWebApiData();
    ~CWebApiData() override;

    // Ends the client (workers aborted and waited for) and forgets it; the
    // program's end calls it, and it is registered to run at exit as well.
    static void ShutDown();

    void Login(const std::string& email, const std::string& passwordDigest) { myApi->Login(email, passwordDigest); }
    void LoginWithPassword(const std::string& email, const std::string& password)
    {
        myApi->LoginWithPassword(email, password);
    }
    void CreateAccount(const std::string& email, const std::string& userName, const std::string& passwordDigest)
    {
        myApi->CreateAccount(email, userName, passwordDigest);
    }
    void UploadLevel(const std::string& levelFile, const std::string& levelName, const std::string& description,
                     const std::string& tags)
    {
        myApi->UploadLevel(levelFile, levelName, description, tags);
    }
    int StartDownload(const std::string& address, const std::string& targetFile)
    {
        return myApi->StartDownload(address, targetFile);
    }
    bool PollResult() { return myApi->PollResult(); }
    std::vector<std::string> TakeDownloadedFiles() { return myApi->TakeDownloadedFiles(); }
    std::vector<SDownloadOutcome> TakeDownloadOutcomes() { return myApi->TakeDownloadOutcomes(); }
    WebUser GetWebUser() const { return myApi->GetWebUser(); }
    WebCallResult GetLastResult() const { return myApi->GetLastResult(); }
    WebCallError GetLastError() const { return myApi->GetLastError(); }
    ServerSettings GetServerAddress() const { return myApi->GetServerAddress(); }
    std::string GetLevelDownloadUrl(const std::string& levelId) const { return myApi->GetLevelDownloadUrl(levelId); }

    CWebApi& GetApi() { return *myApi; }

private:
    std::unique_ptr<CWebApi> myApi;
};

} // namespace quillo

#endif
