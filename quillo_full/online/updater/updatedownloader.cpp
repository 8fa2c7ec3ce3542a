/*
 * Asks the update service for a newer version on a worker thread, downloads what it offers and
 * records the result for a later run. The task's start gathers settings, versions and login into
 * one SUpdateCheck, and the worker gets its own copy, so it needs nothing else from the starting
 * thread. RunUpdateCheck then sends the form, checks the offer, downloads, and writes the checksum
 * file before the record that names it. An abort flag, a count of live workers and a list of
 * thread handles are shared with ShutDownUpdateWorkers, which stops transfers and joins the
 * threads.
 */
#include "quillo_full/online/updater/updatedownloader.h"

#include "kest/tasks/taskfactory.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/online/webapi/webapi.h"
#include "quillo_full/online/webapi/webtransfer.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace quillo {

namespace {

const char* const VERSION_FILE = "version.xml";
const char* const UPDATE_INFO_FILE = "updates/update_info.xml";
const char* const CHECKSUM_FILE = "updates/checksum.txt";
const std::size_t LOGGED_REPLY = 512;

// Set by the first start that finds a logged-in user, after which further starts do nothing. It is
// a plain bool, unlike the two below, because the worker's code does not touch it.
bool theCheckStarted = false;
std::atomic<bool> theAbort{false};
std::atomic<int> theLiveWorkers{0};
std::mutex theLogLock;
// Never freed: a worker left running past the shut-down's wait still has
// its handle here, reachable.
std::vector<SDL_Thread*>* const theThreads = new std::vector<SDL_Thread*>;

// A whole line from a worker, unless the program has begun to end.
void WorkerLog(const std::string& line, bool error = false)
{
    // The flag is tested under the lock that ShutDownUpdateWorkers holds while setting it. Once it
    // is set, no line is half written and none can follow, even from a worker that outlives the
    // wait.
    std::lock_guard<std::mutex> hold(theLogLock);
    if (theAbort) return;
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    (error ? log->Error() : log->Debug()) << line << std::endl;
}

// The reply as it may stand in the log: cut, control characters escaped.
std::string LoggableReply(const std::string& reply)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The limit counts bytes of the reply, not of the output, which can be longer: byte 0x1b
    // becomes the four characters \x1b, from digits[1] and digits[11].
    for (std::size_t i = 0; i < reply.size() && i < LOGGED_REPLY; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(reply[i]);
        if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7f)
            out += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        else
            out += static_cast<char>(c);
    }
    if (reply.size() > LOGGED_REPLY) out += "...";
    return out;
}

// True for 1 to most characters of one class. Only the first character of allowed matters: 'v'
// admits digits and dots, anything else admits ASCII letters and digits. With "v", "1.1.0" passes
// and "../../1" fails at its first slash.
bool AllOf(const std::string& text, std::size_t most, const char* allowed)
{
    if (text.empty() || text.size() > most) return false;
    for (char c : text)
    {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (allowed[0] == 'v' ? !(digit || c == '.') : !alnum) return false;
    }
    return true;
}

bool IsVersion(const std::string& text) { return AllOf(text, 16, "v"); }

bool StartsWith(const std::string& text, const char* prefix)
{
    const std::string head(prefix);
    // A text shorter than the prefix compares as unequal, so no length check is needed.
    return text.compare(0, head.size(), head) == 0;
}

struct SVersionInfo
{
    std::string current_version;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        kest::XmlSerializeAttribute(context, current_version, "current_version");
    }
};

// Reads the record that UpdateInfoText writes; the four attribute names have to stay the same in
// both.
struct SUpdateInfoFile
{
    UpdateInfo info;
    void Serialize(kest::CXmlSerializeContext& context)
    {
        kest::XmlSerializeAttribute(context, info.update_version, "update_version");
        kest::XmlSerializeAttribute(context, info.update_from_version, "update_from_version");
        kest::XmlSerializeAttribute(context, info.checksum_file, "checksum_file");
        kest::XmlSerializeAttribute(context, info.filename, "filename");
    }
};

template <typename T>
void ReadIfThere(T& record, const std::string& path)
{
    // Without a readable file the record stays as it was built, so its strings are empty and the
    // caller sees no error.
    if (kest::IsReadableRegularFile(path, 1 << 16)) kest::XmlFileToValue(record, path);
}

int UpdateWorker(void* data)
{
    SUpdateCheck* check = static_cast<SUpdateCheck*>(data);
    RunUpdateCheck(*check);
    // The worker owns its copy. The count is lowered last, so whoever sees it at 0 knows the check
    // is over and its copy is gone.
    delete check;
    --theLiveWorkers;
    return 0;
}

} // namespace

CUpdateDownloaderTask::CUpdateDownloaderTask() {}

bool CUpdateDownloaderTask::Init() { return InitWithParameters(nullptr); }

bool CUpdateDownloaderTask::InitWithParameters(kest::CConsoleArgs*)
{
    // A start without a login leaves the flag unset, so a later start can still run the check.
    if (theCheckStarted || !CWebApiData::GetSingletonPtr()->GetWebUser().loggedIn) return false;
    theCheckStarted = true;
    StartUpdateWorker(MakeUpdateCheck());
    kest::CLog::GetSingletonPtr()->Debug() << "Starting the automatic patch downloading\t[done]" << std::endl;
    return false;
}

// Reads every file and the login on the calling thread. Missing files leave empty strings: no
// version file gives an empty installedVersion, no server file an empty updateServer, which ends
// the check before any request.
SUpdateCheck MakeUpdateCheck()
{
    SUpdateCheck check;
    SVersionInfo version;
    ReadIfThere(version, VERSION_FILE);
    check.installedVersion = version.current_version;
    SUpdateInfoFile pending;
    ReadIfThere(pending, kest::FindUserFile(UPDATE_INFO_FILE));
    check.pendingVersion = pending.info.update_version;
    check.pendingFromVersion = pending.info.update_from_version;
    check.pendingChecksumFile = pending.info.checksum_file;
    check.pendingFile = pending.info.filename;
    check.updateServer = ReadServerFile().updateServer;
    check.checksumFile = kest::GetUserDataPath(CHECKSUM_FILE);
    check.updateInfoFile = kest::GetUserDataPath(UPDATE_INFO_FILE);
    // The folder is taken from the path of an arbitrary name; the slash is added because the file
    // name is appended directly.
    check.tempFolder = kest::GetFolder(kest::GetUserTempPath("update")) + "/";
    check.namePrefix = RandomString(8);
    const WebUser user = CWebApiData::GetSingletonPtr()->GetWebUser();
    check.userId = user.userId;
    check.gameSession = user.gameSession;
    return check;
}

bool StartUpdateWorker(const SUpdateCheck& check)
{
    InitWebTransfers();
    // A heap copy, since the caller's check may be gone before the thread reads it. The worker
    // deletes it, or the failure branch below does when no thread was made.
    SUpdateCheck* copy = new SUpdateCheck(check);
    // Raised before the thread exists: otherwise a shut-down could read 0 while a worker is just
    // starting. The failure branch takes it back.
    ++theLiveWorkers;
    SDL_Thread* thread = SDL_CreateThread(&UpdateWorker, copy);
    if (!thread)
    {
        --theLiveWorkers;
        delete copy;
        kest::CLog::GetSingletonPtr()->Error() << "CUpdateDownloaderTask - no worker thread: " << SDL_GetError()
                                               << std::endl;
        return false;
    }
    // Not waited for here; the handle goes at the shut-down.
    theThreads->push_back(thread);
    return true;
}

// The values end up in a file name, in the record and in a request, so each has a narrow form: a
// checksum of exactly 32 visible ASCII characters, versions of 1 to 16 digits and dots, an
// extension of 1 to 8 letters and digits, and an http or https address. An extension of "../x" is
// refused at its first dot.
bool IsSafeUpdateOffer(const UpdateOffer& offer)
{
    bool printable = offer.checksum.size() == 32;
    // Bytes from 0x80 up fail either way: where char is signed they are negative and fail the
    // first comparison, where it is unsigned they fail the second.
    for (char c : offer.checksum) printable = printable && c > 0x20 && c < 0x7f;
    return offer.ok && printable && IsVersion(offer.updateFrom) && IsVersion(offer.updateTo) &&
           AllOf(offer.extension, 8, "a") && (StartsWith(offer.file, "http://") || StartsWith(offer.file, "https://"));
}

std::string UpdateInfoText(const std::string& checksumFile, const std::string& fileName,
                           const std::string& fromVersion, const std::string& toVersion)
{
    std::string text = "<UpdateInfo ";
    const std::pair<const char*, const std::string*> attributes[] = {
        {"checksum_file", &checksumFile}, {"filename", &fileName},
        {"update_from_version", &fromVersion}, {"update_version", &toVersion}};
    // Each value is escaped, so a quote or ampersand in a path cannot end the attribute early.
    for (const auto& attribute : attributes)
        text += std::string(attribute.first) + "=\"" + kest::XmlEscapeAttribute(*attribute.second) + "\" ";
    return text + ">\n</UpdateInfo>\n";
}

void RunUpdateCheck(const SUpdateCheck& check)
{
    UpdateInfo pending;
    pending.update_version = check.pendingVersion;
    pending.update_from_version = check.pendingFromVersion;
    pending.checksum_file = check.pendingChecksumFile;
    pending.filename = check.pendingFile;
    // An intact pending update needs no request, so the check ends here without any log line.
    if (IsPendingUpdateValid(check.installedVersion, pending)) return;
    if (check.updateServer.empty() || theAbort) return;

    const STransferOutcome reply =
        HttpPostForm(UpdateCheckUrl(check.updateServer, check.installedVersion),
                     UpdateCheckForm(check.userId, check.gameSession, check.installedVersion), &theAbort);
    // Logged before the outcome is looked at, so the body of a failed answer is in the log too.
    WorkerLog("Debug: " + LoggableReply(reply.body));
    if (!reply.ok)
    {
        WorkerLog(ErrorLine(reply, "CUpdateDownloaderTask - the update check failed"), true);
        return;
    }
    const UpdateOffer offer = ParseUpdateReply(reply.body);
    if (!IsSafeUpdateOffer(offer))
    {
        // A reply that holds no offer ends the check quietly; only an offer with refused values
        // gets a line.
        if (offer.ok) WorkerLog("CUpdateDownloaderTask - the update offer is refused: unsafe values");
        return;
    }
    // With the prefix "abcdefgh", versions 1.0.0 and 1.1.0 and extension "bin", the name is
    // abcdefghc1.0.0c1.1.0.bin. It relies on the check above, which keeps slashes out of the
    // offer's parts.
    const std::string localFile =
        check.tempFolder + check.namePrefix + "c" + offer.updateFrom + "c" + offer.updateTo + "." + offer.extension;
    // A failed download still records the offer: the next check finds the
    // file missing and asks again.
    const STransferOutcome download = HttpDownloadToFile(offer.file, localFile, &theAbort, false);
    if (!download.ok) WorkerLog(ErrorLine(download, "CUpdateDownloaderTask - the update file"));
    // A download cut off by the shut-down must not be recorded, so this comes before both writes.
    if (theAbort) return;
    // Each replaced whole (a kill leaves the old file or the new one), the
    // record that names the checksum last: without its checksum it is not written.
    std::string error;
    if (!kest::WriteFileAtomically(check.checksumFile, offer.checksum + "\n", &error))
    {
        WorkerLog("CUpdateDownloaderTask - " + check.checksumFile + " cannot be written: " + error, true);
        return;
    }
    if (!kest::WriteFileAtomically(check.updateInfoFile,
                                   UpdateInfoText(check.checksumFile, localFile, offer.updateFrom, offer.updateTo),
                                   &error))
        WorkerLog("CUpdateDownloaderTask - " + check.updateInfoFile + " cannot be written: " + error, true);
}

bool UpdateCheckStarted() { return theCheckStarted; }

void ForgetUpdateCheckForTests()
{
    theCheckStarted = false;
    theAbort = false;
}

int LiveUpdateWorkers() { return theLiveWorkers; }

// Stops the workers and waits at most about waitMs for them. False means one is still running; the
// handles are then kept, and a later call can try again.
bool ShutDownUpdateWorkers(int waitMs)
{
    {
        std::lock_guard<std::mutex> hold(theLogLock);
        theAbort = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Polls the count because SDL_WaitThread has no time limit. The joins below come only after it
    // has reached 0, when each worker has nothing left but to return.
    while (theLiveWorkers > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (theLiveWorkers > 0) return false;
    for (SDL_Thread* thread : *theThreads) SDL_WaitThread(thread, nullptr);
    theThreads->clear();
    return true;
}

} // namespace quillo
