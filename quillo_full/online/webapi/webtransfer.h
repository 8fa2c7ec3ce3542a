// HTTP transfers of the web client on libcurl's easy interface: multipart
// POSTs (curl_mime, the current form of the deprecated curl_formadd API; the
// same wire form) and downloads into a file.
//
// Every transfer is bounded (connect, low-speed and total time-outs, http
// and https only, redirects only where a download follows them, capped
// bodies) and can be aborted from another thread through a flag that the
// progress callback reads. The helpers never log: the calling worker logs
// ErrorLine of the outcome, so that nothing is written once the program has
// begun to end. They never see a URL worth logging either way: a download
// URL carries the session.
//
// Any thread, after InitWebTransfers on the main thread.
#ifndef QUILLO_ONLINE_WEBAPI_WEBTRANSFER_H
#define QUILLO_ONLINE_WEBAPI_WEBTRANSFER_H

#include "quillo_full/online/protocol/webprotocol.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace quillo {

struct STransferLimits
{
    long connectTimeoutMs = 10000;
    // Slower than lowSpeedBytes per second for lowSpeedSeconds ends it.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    long postTimeoutMs = 60000;
    long downloadTimeoutMs = 120000;
    std::size_t replyCap = std::size_t(1) << 20;
    std::size_t downloadCap = std::size_t(32) << 20;
    long maxRedirects = 5;
};

// Process-wide; a transfer takes a copy when it starts. Tests shorten them.
STransferLimits GetTransferLimits();
void SetTransferLimits(const STransferLimits& limits);

// curl_global_init, once, on the main thread before any worker starts.
void InitWebTransfers();

struct STransferOutcome
{
    // True when libcurl reported no failure, the status was 2xx and, for a
    // download, the file was delivered. Any other status is a failure whose
    // message is "the service answered <status>".
    bool ok = false;
    int curlCode = 0;       // CURLE_OK when libcurl had no complaint
    std::string message;    // the error buffer, or our reason
    long status = 0;        // HTTP status, 0 when none came
    std::string body;       // the reply of a POST
};

// Multipart POST of the fields in order (texts, then files). Never follows
// a redirection.
STransferOutcome HttpPostForm(const std::string& url, const FormFields& fields,
                              const std::atomic<bool>* abort = nullptr);
// The same with file fields; kept for the name the callers know.
inline STransferOutcome HttpPostFormWithFiles(const std::string& url, const FormFields& fields,
                                              const std::atomic<bool>* abort = nullptr)
{
    return HttpPostForm(url, fields, abort);
}

// GET into target: written to a new temporary file beside it and renamed
// over it only when the status is 2xx, the body is within the cap and, with
// levelPicture, starts with the PNG signature. On failure target is
// untouched and nothing is left behind.
STransferOutcome HttpDownloadToFile(const std::string& url, const std::string& target,
                                    const std::atomic<bool>* abort = nullptr, bool levelPicture = true);

// "Error: [<code>] - <message>" for a libcurl failure, or "<what> - <message>"
// for a refusal of ours; empty for success. Never holds the URL.
std::string ErrorLine(const STransferOutcome& outcome, const std::string& what);

// The error a failed POST posts (a non-2xx status too); no error for a
// transfer that went through.
WebCallError TransportErrorOf(const STransferOutcome& outcome);

} // namespace quillo

#endif
