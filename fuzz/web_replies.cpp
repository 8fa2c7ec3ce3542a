// Every reply parser of the web service, and the server file, on any text:
// no crash, and what the game relies on holds whatever the service sent.
#include "fuzz/fuzzsupport.h"

#include "quillo_full/online/protocol/webprotocol.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    const quillo::WebUser user = quillo::ParseLoginReply(input);
    if (user.loggedIn != user.valid) std::abort();
    if (user.loggedIn && (user.userId.empty() || user.gameSession.empty() || user.userName.empty() ||
                          user.email.empty()))
        std::abort();

    quillo::WebCallError error;
    const quillo::WebCallResult result = quillo::ParseGeneralReply(input, error);
    if (result.code != quillo::WEB_CALL_SUCCESS && result.code != quillo::WEB_CALL_FAILED) std::abort();
    // The error text is whole "* ...\n" lines.
    if (!error.text.empty() && (error.text.compare(0, 2, "* ") != 0 || error.text.back() != '\n')) std::abort();
    if (!error.flag && !error.text.empty()) std::abort();

    const quillo::UploadTicket ticket = quillo::ParseUploadStartReply(input);
    if (ticket.ok && (ticket.uploadId.empty() || ticket.uploadSession.empty())) std::abort();
    const quillo::WebCallResult finish = quillo::ParseUploadFinishReply(input);
    if (finish.code == quillo::WEB_CALL_SUCCESS && finish.data.empty()) std::abort();

    const quillo::UpdateOffer offer = quillo::ParseUpdateReply(input);
    if (offer.ok && offer.checksum.size() != 32) std::abort();

    quillo::ReadServerFile(kest_fuzz::WriteScratchFile(input, ".xml"));
    return 0;
}
