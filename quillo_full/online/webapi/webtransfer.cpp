/*
 * Runs each HTTP transfer to its end on the calling thread, with a libcurl handle of its own.
 * SetCommonOptions wires in two callbacks: WriteToSink receives the body into an SSink, and
 * AbortCheck lets another thread end the transfer. Finish then turns libcurl's code into an
 * outcome, and RefuseUnlessSuccessStatus fails whatever is not 2xx. A download goes through a
 * temporary file that takes the target's name only after every check has passed. The limits are
 * the state transfers share, and InitWebTransfers has to run before the first of them.
 */
#include "quillo_full/online/webapi/webtransfer.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace quillo {

namespace {

// Guards gLimits. A transfer copies the whole struct under it once, so SetTransferLimits affects
// later transfers and not one already running.
std::mutex gLimitsMutex;
STransferLimits gLimits;

// Eight bytes without a terminating zero, so they are compared with memcmp and not with a string
// function.
const char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// Where a transfer's body goes: a text or a file, never past the cap.
struct SSink
{
    // When text is set the body goes there and fd is not looked at; a download leaves it null and
    // sets fd.
    std::string* text = nullptr;
    int fd = -1;
    std::size_t cap = 0;
    std::size_t total = 0;
    // Being over the cap and a failed write both reach Finish as CURLE_WRITE_ERROR; this flag lets
    // it name the cap as the cause.
    bool overCap = false;
    bool writeFailed = false;
};

// Any return value other than the size of the chunk makes libcurl fail the transfer. The cap is
// inclusive and a chunk is taken whole or not at all: with a cap of 1000 and a total of 900, 100
// more bytes are stored, while 101 are refused and none of them kept.
size_t WriteToSink(char* data, size_t size, size_t count, void* user)
{
    SSink* sink = static_cast<SSink*>(user);
    const std::size_t bytes = size * count;
    if (sink->total + bytes > sink->cap) {
        sink->overCap = true;
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    sink->total += bytes;
    if (sink->text) {
        sink->text->append(data, bytes);
        return bytes;
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other failure, or no progress, ends the transfer.
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t n = ::write(sink->fd, data + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sink->writeFailed = true;
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// A return of 1 ends the transfer with CURLE_ABORTED_BY_CALLBACK, for which Finish has its own
// message. A null flag means the transfer cannot be aborted.
int AbortCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const std::atomic<bool>* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

// The options every transfer shares.
void SetCommonOptions(CURL* curl, const std::string& url, char* errorBuffer, SSink& sink,
                      const std::atomic<bool>* abort, const STransferLimits& limits, long totalMs)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl keeps the pointers to the buffer and the sink, so both must outlive the transfer;
    // the callers hold them as locals until after the clean-up.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToSink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    // Workers are threads: no signals for name look-up time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Matters only where CURLOPT_FOLLOWLOCATION is on, which HttpDownloadToFile sets. A POST
    // leaves it off, so a 302 comes back as its status and is refused.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    // libcurl calls the progress function only when NOPROGRESS is 0; without this line the abort
    // flag would go unread.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortCheck);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
}

// Here ok means only that libcurl delivered a reply: a small 404 page gives CURLE_OK and ok true,
// until RefuseUnlessSuccessStatus judges the status.
void Finish(CURL* curl, CURLcode code, const char* errorBuffer, const SSink& sink, STransferOutcome& outcome)
{
    outcome.curlCode = code;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = status;
    if (code == CURLE_OK) {
        outcome.ok = true;
        return;
    }
    // An error page past the cap is told by its status: its size says nothing.
    if (sink.overCap && (status < 200 || status > 299) && status != 0)
        outcome.message = "the service answered " + std::to_string(status);
    else if (sink.overCap)
        outcome.message = "the reply is larger than " + std::to_string(sink.cap) + " bytes";
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        outcome.message = "aborted, the program is ending";
    else
        outcome.message = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    // The buffer's text may end with a line end.
    while (!outcome.message.empty() && (outcome.message.back() == '\n' || outcome.message.back() == '\r'))
        outcome.message.pop_back();
}

// An outcome that has already failed keeps its first message. curlCode stays CURLE_OK on a
// refusal, by which ErrorLine tells it from a libcurl failure.
void RefuseUnlessSuccessStatus(STransferOutcome& outcome)
{
    if (!outcome.ok || (outcome.status >= 200 && outcome.status <= 299)) return;
    outcome.ok = false;
    outcome.message = "the service answered " + std::to_string(outcome.status);
}

STransferOutcome NoHandle()
{
    STransferOutcome outcome;
    outcome.curlCode = CURLE_FAILED_INIT;
    outcome.message = "no transfer handle";
    return outcome;
}

} // namespace

STransferLimits GetTransferLimits()
{
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    return gLimits;
}

void SetTransferLimits(const STransferLimits& limits)
{
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    gLimits = limits;
}

// The flag has no lock, hence the rule of one thread before any worker. It stays false after a
// failure, so a later call tries again.
void InitWebTransfers()
{
    static bool initialised = false;
    if (initialised) return;
    initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

STransferOutcome HttpPostForm(const std::string& url, const FormFields& fields, const std::atomic<bool>* abort)
{
    STransferOutcome outcome;
    CURL* curl = curl_easy_init();
    if (!curl) return NoHandle();
    const STransferLimits limits = GetTransferLimits();
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    SSink sink;
    sink.text = &outcome.body;
    sink.cap = limits.replyCap;
    SetCommonOptions(curl, url, errorBuffer, sink, abort, limits, limits.postTimeoutMs);

    curl_mime* form = curl_mime_init(curl);
    for (const FormField& field : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, field.name.c_str());
        // For a file the value is a path, and libcurl reads the file while sending. For a text the
        // size is passed, so a zero byte inside does not cut it short.
        if (field.isFile)
            curl_mime_filedata(part, field.value.c_str());
        else
            curl_mime_data(part, field.value.data(), field.value.size());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);

    const CURLcode code = curl_easy_perform(curl);
    Finish(curl, code, errorBuffer, sink, outcome);
    // An error page, a redirection or a proxy's answer is no reply of the
    // service: read as one, a 500 would tell the player the password is wrong.
    RefuseUnlessSuccessStatus(outcome);
    // Drops an error page or a half-received reply, so a caller finds a body only with ok true.
    if (!outcome.ok) outcome.body.clear();
    curl_easy_cleanup(curl);
    // The handle refers to the form, so the form is freed after it.
    curl_mime_free(form);
    return outcome;
}

STransferOutcome HttpDownloadToFile(const std::string& url, const std::string& target,
                                    const std::atomic<bool>* abort, bool levelPicture)
{
    STransferOutcome outcome;
    if (target.empty()) {
        outcome.message = "no target file";
        return outcome;
    }
    // mkstemp needs the six X at the end and overwrites them in place. Standing beside the target
    // keeps both on one file system, which rename requires.
    std::string temporary = target + ".part-XXXXXX";
    // mkstemp: a new file (never a link someone left there), mode 0600.
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        outcome.message = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return outcome;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return NoHandle();
    }
    const STransferLimits limits = GetTransferLimits();
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    SSink sink;
    sink.fd = fd;
    sink.cap = limits.downloadCap;
    SetCommonOptions(curl, url, errorBuffer, sink, abort, limits, limits.downloadTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);

    const CURLcode code = curl_easy_perform(curl);
    Finish(curl, code, errorBuffer, sink, outcome);
    curl_easy_cleanup(curl);

    if (outcome.ok && sink.writeFailed) {
        outcome.ok = false;
        outcome.message = "the file cannot be written";
    }
    // An error page is no level.
    RefuseUnlessSuccessStatus(outcome);
    if (outcome.ok && levelPicture) {
        char head[8] = {0};
        // pread reads from offset 0 wherever the writes left the position. A file under 8 bytes
        // gives a short count and is refused too.
        if (::pread(fd, head, sizeof(head), 0) != static_cast<ssize_t>(sizeof(head)) ||
            std::memcmp(head, kPngSignature, sizeof(head)) != 0) {
            outcome.ok = false;
            outcome.message = "the file is no level picture";
        }
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (outcome.ok && ::fsync(fd) != 0) {
        outcome.ok = false;
        outcome.message = std::string("the file cannot be written: ") + std::strerror(errno);
    }
    ::close(fd);
    // rename replaces an existing target in one step, so a reader sees the old file or the new
    // one, never a mixture.
    if (outcome.ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        outcome.ok = false;
        outcome.message = std::string("the file cannot be renamed: ") + std::strerror(errno);
    }
    if (!outcome.ok) ::unlink(temporary.c_str());
    return outcome;
}

// A time-out, libcurl's code 28, gives "Error: [28] - " and its message; a 404 with what as
// "Download" gives "Download - the service answered 404".
std::string ErrorLine(const STransferOutcome& outcome, const std::string& what)
{
    if (outcome.ok) return std::string();
    if (outcome.curlCode != CURLE_OK)
        return "Error: [" + std::to_string(outcome.curlCode) + "] - " + outcome.message;
    return what + " - " + outcome.message;
}

WebCallError TransportErrorOf(const STransferOutcome& outcome)
{
    if (outcome.ok) return WebCallError();
    return TransportError(outcome.curlCode, outcome.message);
}

} // namespace quillo
