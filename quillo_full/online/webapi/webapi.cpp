/*
 * Runs the web service's log-in, account, upload and download calls on one SDL thread each, so
 * that the calling thread doesn't wait for the network. CWebApi::Start hands a heap-allocated
 * request to a worker, which does the transfer, posts its outcome into one shared record under
 * that record's mutex, then reports itself finished. The calling thread fetches outcomes with
 * PollResult, which copies them into the client's own members and joins ended threads. ShutDown
 * raises the abort flag, waits for a limited time, and frees the record only when no worker can
 * still touch it.
 */
#include "quillo_full/online/webapi/webapi.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/online/webapi/webtransfer.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <SDL.h>
#include <SDL_thread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace quillo {

// The kind picks the worker function in WorkerMain and also decides whether Start clears the
// shared error.
enum EWebRequestKind
{
    WEB_REQUEST_LOGIN,
    WEB_REQUEST_GENERAL,
    WEB_REQUEST_UPLOAD,
    WEB_REQUEST_DOWNLOAD
};

// What one worker needs; the worker owns it and deletes it before it ends.
struct SWebRequest
{
    // The kind decides which of the members below are read: the form fields for log-in and general
    // requests, the level members for an upload, the address and target file for a download.
    EWebRequestKind kind = WEB_REQUEST_LOGIN;
    // Start sets this before the thread exists. Real ids begin at 1, so 0 can mean "not started"
    // to callers of StartDownload.
    int id = 0;
    // Borrowed, not owned: the record outlives the request, and WorkerMain still uses it after
    // deleting the request.
    WebRequestResult* shared = nullptr;
    FormFields fields;
    std::string levelFile, levelName, description, tags, thumbnailFile;
    std::string address, targetFile;
};

namespace {

// Records the workers left running past a shut-down wait: they still use
// them, and reachable memory is no leak.
// Never freed, so they stay reachable past the static destructors at exit.
std::vector<WebRequestResult*>* const gAbandonedRecords = new std::vector<WebRequestResult*>;
// ShutDown moves the handles of threads that were not joined here, out of the client's own map.
std::vector<SDL_Thread*>* const gAbandonedThreads = new std::vector<SDL_Thread*>;

// True means that the caller holds the lock and must pair it with ReleaseLock. A null mutex or a
// failed lock gives false, and callers then leave the shared data alone.
bool TakeLock(SDL_mutex* lock)
{
    if (!lock) return false;
    if (SDL_mutexP(lock) == 0) return true;
    kest::CLog::GetSingletonPtr()->Error() << "Thread fail: SDL_mutexP failed" << std::endl;
    return false;
}

void ReleaseLock(SDL_mutex* lock)
{
    if (SDL_mutexV(lock) != 0)
        kest::CLog::GetSingletonPtr()->Error() << "Thread fail: SDL_mutexV failed" << std::endl;
}

// A whole line from a worker, unless the program has begun to end (the
// abort flag is set under the lock).
void WorkerLog(WebRequestResult* shared, int kind, const std::string& line)
{
    // The lock is held while the line is written, so lines from two workers can't mix, and
    // ShutDown, which sets the flag under the same lock, can't raise it halfway through a line.
    if (!TakeLock(shared->lock)) return;
    if (!shared->abort) {
        // Any kind other than error or warning goes to the plain log stream.
        kest::CLog* log = kest::CLog::GetSingletonPtr();
        (kind == kest::LOG_ERROR ? log->Error() : kind == kest::LOG_WARNING ? log->Warning() : *log)
            << line << std::endl;
    }
    ReleaseLock(shared->lock);
}

// Sets the outcome and the done flag, unless the program is ending.
template <typename Fill>
void Post(WebRequestResult* shared, Fill fill)
{
    // There is one result slot, not a queue. If a log-in and a general request both finish before
    // the next poll, PollResult returns true once, with the user from the first, the result from
    // the second and the error of whichever posted last.
    if (!TakeLock(shared->lock)) return;
    if (!shared->abort) {
        // The callback runs with the lock held, so the workers do their transfers and parsing
        // beforehand and only assign values here.
        fill(*shared);
        shared->done = true;
    }
    ReleaseLock(shared->lock);
}

// The service address and the user as the workers see them; false when the
// lock cannot be taken (there is no built-in address to fall back on).
bool ReadShared(WebRequestResult* shared, std::string& address, WebUser* user = nullptr)
{
    if (!TakeLock(shared->lock)) return false;
    // Copied out under the lock, so that the worker can use the values during a long transfer
    // without blocking the others.
    address = shared->serviceAddress;
    if (user) *user = shared->user;
    ReleaseLock(shared->lock);
    return true;
}

void LogFailure(WebRequestResult* shared, const STransferOutcome& outcome, const std::string& what)
{
    if (!outcome.ok) WorkerLog(shared, kest::LOG_ERROR, ErrorLine(outcome, what));
}

void LoginWorker(SWebRequest& request)
{
    std::string address;
    if (!ReadShared(request.shared, address)) return;
    // The transfer gets a pointer to the abort flag itself, not a copy, so a flag raised after the
    // start is visible through it.
    const STransferOutcome outcome =
        HttpPostForm(ServiceScriptUrl(address), request.fields, &request.shared->abort);
    LogFailure(request.shared, outcome, "CWebApi::LoginWorker()");
    // The reply is parsed even after a failed transfer, so a failed log-in also replaces the user
    // stored by an earlier one.
    const WebUser user = ParseLoginReply(outcome.body);
    const WebCallError error = TransportErrorOf(outcome);
    Post(request.shared, [&](WebRequestResult& shared) {
        shared.user = user;
        shared.error = error;
    });
}

void GeneralRequestWorker(SWebRequest& request)
{
    std::string address;
    if (!ReadShared(request.shared, address)) return;
    const STransferOutcome outcome =
        HttpPostForm(ServiceScriptUrl(address), request.fields, &request.shared->abort);
    LogFailure(request.shared, outcome, "CWebApi::GeneralRequestWorker()");
    WebCallResult result;
    WebCallError error = TransportErrorOf(outcome);
    // The body is parsed only after a successful transfer. Otherwise the transport error stands
    // and the result keeps its defaults. The parser may replace the error with the service's own.
    if (outcome.ok) result = ParseGeneralReply(outcome.body, error);
    Post(request.shared, [&](WebRequestResult& shared) {
        shared.result = result;
        shared.error = error;
    });
}

// The failure an upload reports when the service or the level file stops it.
void PostUploadFailure(WebRequestResult* shared, const std::string& text)
{
    Post(shared, [&](WebRequestResult& record) {
        record.result = WebCallResult();
        record.result.code = WEB_CALL_FAILED;
        record.error.flag = true;
        record.error.text = text;
    });
}

// Uploads in two steps: the first form asks for a ticket, the second sends the level and its
// thumbnail under that ticket. Each failure after the log-in check ends in a Post, so that the
// next PollResult reports it.
void UploadWorker(SWebRequest& request)
{
    WebRequestResult* shared = request.shared;
    std::string address;
    WebUser user;
    // This reads the user in the shared record, so an upload can follow a finished log-in even
    // before PollResult has copied that user to the client.
    if (!ReadShared(shared, address, &user) || !user.loggedIn) {
        WorkerLog(shared, kest::LOG_ERROR, "You have to be logged in to upload levels");
        return;
    }
    const std::string script = ServiceScriptUrl(address);
    const STransferOutcome first = HttpPostForm(
        script, UploadStartForm(user.userId, user.gameSession, request.levelName, request.description, request.tags),
        &shared->abort);
    LogFailure(shared, first, "CWebApi::UploadWorker()");
    if (!first.ok) {
        const WebCallError error = TransportErrorOf(first);
        Post(shared, [&](WebRequestResult& record) {
            record.result = WebCallResult();
            record.error = error;
        });
        return;
    }
    const UploadTicket ticket = ParseUploadStartReply(first.body);
    if (!ticket.ok) {
        // Refused: the second step would only send the level without a ticket.
        WebCallError refusal;
        // Called only for the error it fills in; the returned result is not needed. If that error
        // is flagged and has text, the player gets that text, otherwise the fixed sentence below.
        ParseGeneralReply(first.body, refusal);
        WorkerLog(shared, kest::LOG_ERROR, "CWebApi::UploadWorker() - the service refused the upload");
        PostUploadFailure(shared, refusal.flag && !refusal.text.empty() ? refusal.text
                                                                        : "* the service refused the upload\n");
        return;
    }
    // Only a level picture is sent: the path came from a console line.
    if (ReadLevelFile(request.levelFile).empty() ||
        !WriteLevelWebInfo(request.levelFile, ticket.uploadId, request.thumbnailFile, request.levelName,
                           request.description)) {
        WorkerLog(shared, kest::LOG_ERROR, "CWebApi::UploadWorker() - the level file cannot be prepared for upload");
        PostUploadFailure(shared, "* the level file cannot be read\n");
        return;
    }
    // This must come after WriteLevelWebInfo, which has just put the ticket's upload id into the
    // level file that is sent here.
    const STransferOutcome second = HttpPostFormWithFiles(
        script,
        UploadFinishForm(user.userId, user.gameSession, ticket.uploadId, ticket.uploadSession, request.levelFile,
                         request.thumbnailFile),
        &shared->abort);
    // The thumbnail is a temporary file for this one transfer, so it goes whether or not the
    // transfer succeeded.
    std::remove(request.thumbnailFile.c_str());
    LogFailure(shared, second, "CWebApi::UploadWorker()");
    const WebCallResult result = second.ok ? ParseUploadFinishReply(second.body) : WebCallResult();
    const WebCallError error = TransportErrorOf(second);
    // The service serves the level under the second step's id: the
    // player's picture carries that one, not the upload ticket's.
    if (result.code == WEB_CALL_SUCCESS && result.data != ticket.uploadId && IsValidWebServiceId(result.data)) {
        // For example, with ticket id "12" and a reply of "57", the player's file is rewritten
        // with "57"; with a reply of "12" it is left as it is. A failed rewrite is only logged,
        // because the level has already been accepted: the posted result stays a success.
        if (!WriteLevelWebInfo(request.levelFile, result.data, request.thumbnailFile, request.levelName,
                               request.description))
            WorkerLog(shared, kest::LOG_ERROR,
                      "CWebApi::UploadWorker() - the level file cannot be given its shared id " + result.data);
        // The rewrite was given the thumbnail path again, so the file is removed a second time.
        std::remove(request.thumbnailFile.c_str());
    }
    Post(shared, [&](WebRequestResult& record) {
        record.result = result;
        record.error = error;
    });
}

// Needs neither the service address nor the user, since the caller supplies the full address. The
// outcome joins a list instead of the single result slot, so several downloads can finish between
// two polls without overwriting each other.
void DownloadWorker(SWebRequest& request)
{
    const STransferOutcome outcome =
        HttpDownloadToFile(request.address, request.targetFile, &request.shared->abort, true);
    LogFailure(request.shared, outcome, "CWebApi::DownloadWorker()");
    SDownloadOutcome posted;
    posted.request = request.id;
    posted.path = request.targetFile;
    posted.ok = outcome.ok;
    if (!outcome.ok) posted.reason = TransportErrorOf(outcome).text;
    // A failure is posted as well, so that the player is told at once.
    if (!TakeLock(request.shared->lock)) return;
    // The done flag stays untouched, so PollResult may return false although download outcomes
    // have arrived.
    if (!request.shared->abort) request.shared->downloads.push_back(posted);
    ReleaseLock(request.shared->lock);
}

int SDLCALL WorkerMain(void* data)
{
    SWebRequest* request = static_cast<SWebRequest*>(data);
    if (!request) return -1;
    switch (request->kind) {
    case WEB_REQUEST_LOGIN: LoginWorker(*request); break;
    case WEB_REQUEST_GENERAL: GeneralRequestWorker(*request); break;
    case WEB_REQUEST_UPLOAD: UploadWorker(*request); break;
    case WEB_REQUEST_DOWNLOAD: DownloadWorker(*request); break;
    }
    // Both values are copied out first because the request is deleted before the final report.
    WebRequestResult* shared = request->shared;
    const int id = request->id;
    delete request;
    if (TakeLock(shared->lock)) {
        // The count and the finished id change under one lock, so no reader sees a worker that is
        // no longer live but not yet listed for joining. After the unlock the worker doesn't touch
        // the record again.
        --shared->liveWorkers;
        shared->finishedWorkers.push_back(id);
        ReleaseLock(shared->lock);
    }
    return 0;
}

} // namespace

CWebApi::CWebApi(const std::string& serverFile)
    : myShared(new WebRequestResult), myNextWorker(1), myShutDown(false)
{
    // Done before any worker can exist, as is the unlocked write to the shared record below.
    InitWebTransfers();
    myShared->lock = SDL_CreateMutex();
    myServerSettings = ReadServerFile(serverFile);
    myShared->serviceAddress = myServerSettings.serverAddress;
    if (!myServerSettings.serverAddress.empty() && !IsSecureServiceAddress(myServerSettings.serverAddress))
        kest::CLog::GetSingletonPtr()->Warning()
            << "CWebApi - the service address is neither https nor on this machine: the password digest "
               "and the session travel readable"
            << std::endl;
}

CWebApi::~CWebApi() { ShutDown(); }

// Wipes the error of an earlier request, so that it isn't taken for the outcome of the next one.
void CWebApi::ClearSharedError()
{
    if (!myShared || !TakeLock(myShared->lock)) return;
    myShared->error = WebCallError();
    ReleaseLock(myShared->lock);
}

// Takes ownership of the request in every case: it is deleted here on failure and by the worker
// otherwise, so callers must not touch it afterwards. Returns the worker's id, or 0 if none was
// started.
int CWebApi::Start(SWebRequest* request)
{
    if (myShutDown || !myShared) {
        kest::CLog::GetSingletonPtr()->Error() << "CWebApi - the client has ended, the request is dropped"
                                               << std::endl;
        delete request;
        return 0;
    }
    // A download's error slot is its own outcome: it leaves a pending log-in's alone.
    if (request->kind != WEB_REQUEST_DOWNLOAD) ClearSharedError();
    // Joining here as well keeps ended threads from piling up when requests are started without
    // polling.
    ReapFinished();
    request->id = myNextWorker++;
    request->shared = myShared;
    if (!TakeLock(myShared->lock)) {
        delete request;
        return 0;
    }
    // Counted before the thread is created. A quick worker could otherwise lower the count first,
    // and ShutDown could see zero while a worker is running.
    ++myShared->liveWorkers;
    ReleaseLock(myShared->lock);
    // Kept in a local because the worker may have deleted the request by the time SDL_CreateThread
    // returns.
    const int id = request->id;
    SDL_Thread* thread = SDL_CreateThread(WorkerMain, request);
    if (!thread) {
        kest::CLog::GetSingletonPtr()->Error() << "CWebApi - no worker thread: " << SDL_GetError() << std::endl;
        if (TakeLock(myShared->lock)) {
            --myShared->liveWorkers;
            ReleaseLock(myShared->lock);
        }
        delete request;
        return 0;
    }
    // A worker may already have finished by now. Its id still waits in finishedWorkers until the
    // next ReapFinished, so the entry is found then. The map has no lock of its own, so Start,
    // PollResult and ShutDown belong on one thread.
    myThreads[id] = thread;
    return id;
}

void CWebApi::Login(const std::string& email, const std::string& passwordDigest)
{
    SWebRequest* request = new SWebRequest;
    request->kind = WEB_REQUEST_LOGIN;
    request->fields = LoginForm(email, passwordDigest);
    Start(request);
}

void CWebApi::LoginWithPassword(const std::string& email, const std::string& password)
{
    // Only the digest enters the request; the plain password stays on the calling thread.
    Login(email, Md5Hex(password));
}

void CWebApi::CreateAccount(const std::string& email, const std::string& userName, const std::string& passwordDigest)
{
    SWebRequest* request = new SWebRequest;
    request->kind = WEB_REQUEST_GENERAL;
    request->fields = CreateAccountForm(email, userName, passwordDigest);
    Start(request);
}

void CWebApi::UploadLevel(const std::string& levelFile, const std::string& levelName,
                          const std::string& description, const std::string& tags)
{
    SWebRequest* request = new SWebRequest;
    request->kind = WEB_REQUEST_UPLOAD;
    request->levelFile = levelFile;
    request->levelName = levelName;
    request->description = description;
    request->tags = tags;
    // Named here: the random generator belongs to the main thread.
    request->thumbnailFile = kest::GetUserTempPath(RandomString(8) + "qn_th.png");
    Start(request);
}

int CWebApi::StartDownload(const std::string& address, const std::string& targetFile)
{
    SWebRequest* request = new SWebRequest;
    request->kind = WEB_REQUEST_DOWNLOAD;
    request->address = address;
    request->targetFile = targetFile;
    return Start(request);
}

// Returns true when a log-in, general or upload outcome was posted since the last call. Download
// outcomes are collected on every call, whatever it returns.
bool CWebApi::PollResult()
{
    if (!myShared || !TakeLock(myShared->lock)) return false;
    const bool taken = myShared->done;
    if (taken) {
        myUser = myShared->user;
        myLastResult = myShared->result;
        myLastError = myShared->error;
        myShared->done = false;
    }
    myDownloadOutcomes.insert(myDownloadOutcomes.end(), myShared->downloads.begin(), myShared->downloads.end());
    myShared->downloads.clear();
    ReleaseLock(myShared->lock);
    ReapFinished();
    return taken;
}

// Empties the same list as TakeDownloadOutcomes and drops the failures, so a caller who needs the
// reasons must use that method instead.
std::vector<std::string> CWebApi::TakeDownloadedFiles()
{
    std::vector<std::string> files;
    for (const SDownloadOutcome& download : TakeDownloadOutcomes())
        if (download.ok) files.push_back(download.path);
    return files;
}

std::vector<SDownloadOutcome> CWebApi::TakeDownloadOutcomes()
{
    std::vector<SDownloadOutcome> outcomes;
    outcomes.swap(myDownloadOutcomes);
    return outcomes;
}

std::string CWebApi::GetLevelDownloadUrl(const std::string& levelId) const
{
    // Uses the client's copy of the user, so a log-in must have been picked up by PollResult
    // before its id and session appear here.
    return LevelDownloadUrl(myServerSettings.serverAddress, myUser.userId, myUser.gameSession, levelId);
}

int CWebApi::GetLiveWorkers() const
{
    if (!myShared || !TakeLock(myShared->lock)) return 0;
    const int live = myShared->liveWorkers;
    ReleaseLock(myShared->lock);
    return live;
}

void CWebApi::ReapFinished()
{
    if (!myShared || !TakeLock(myShared->lock)) return;
    std::vector<int> finished;
    // The ids are taken out under the lock and the joins happen after it is released, so other
    // workers can post meanwhile.
    finished.swap(myShared->finishedWorkers);
    ReleaseLock(myShared->lock);
    for (int id : finished) {
        const auto found = myThreads.find(id);
        if (found == myThreads.end()) continue;
        // The worker has only its return left.
        SDL_WaitThread(found->second, nullptr);
        myThreads.erase(found);
    }
}

// Returns true when every worker was joined and the record freed. A second call, such as the
// destructor's after an explicit one, finds no record and returns true at once.
bool CWebApi::ShutDown(int waitMs)
{
    myShutDown = true;
    if (!myShared) return true;
    if (TakeLock(myShared->lock)) {
        // From here on the workers neither log nor post, but they still lower the count and list
        // their ids, which the wait below relies on.
        myShared->abort = true;
        ReleaseLock(myShared->lock);
    } else {
        myShared->abort = true;
    }
    // The steady clock keeps the wait right if the system time is changed. The count is tested
    // every 5 ms, so a wait of 100 ms means about 20 tests at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (GetLiveWorkers() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ReapFinished();
    // Both tests are needed: GetLiveWorkers also gives 0 when the lock can't be taken, and then
    // the threads left in the map show that the record may still be in use.
    const bool allEnded = GetLiveWorkers() == 0 && myThreads.empty();
    if (allEnded) {
        SDL_DestroyMutex(myShared->lock);
        delete myShared;
    } else {
        gAbandonedRecords->push_back(myShared);
        for (const auto& thread : myThreads) gAbandonedThreads->push_back(thread.second);
        myThreads.clear();
    }
    // With the pointer cleared, later calls to the public methods return early, and Start drops
    // its request.
    myShared = nullptr;
    return allEnded;
}

CWebApiData::CWebApiData() : myApi(new CWebApi())
{
    // A local static is initialised once, so creating the object again registers no second exit
    // handler.
    static const bool registered = std::atexit(&CWebApiData::ShutDown) == 0;
    (void)registered;
}

CWebApiData::~CWebApiData() {}

void CWebApiData::ShutDown()
{
    // The object may already have been deleted before the program exits; the handler then has
    // nothing to do.
    if (Exists()) Delete();
}

} // namespace quillo
