// The wire form of the game's web service: where it lives (the server file
// "updates/server.xml"), the addresses built on it, the fields each request
// sends and how each reply is read. No state: the web client and the update
// downloader make the requests; a compatible service (ours is
// tools/webservice.py) answers them.
//
// Pure functions and value types; any thread may use them.
#ifndef QUILLO_ONLINE_PROTOCOL_WEBPROTOCOL_H
#define QUILLO_ONLINE_PROTOCOL_WEBPROTOCOL_H

#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

// The key under which the shipped server file's addresses are scrambled.
// A setting of the build; obfuscation, not secrecy: anyone with the program
// can read it.
const std::string& ServerFileKey();

// 1 to 64 of [A-Za-z0-9_-]: the only level and upload ids used.
bool IsValidWebServiceId(const std::string& id);

// The service and update addresses of "updates/server.xml".
struct ServerSettings
{
    std::string updateServer;
    std::string serverAddress;

    // Reading: "crypted" counts as true unless it reads as the boolean 0;
    // then both addresses are unscrambled with ServerFileKey. An absent
    // element leaves its address as it was. Writing gives the plain form
    // (crypted="0").
    void Serialize(kest::CXmlSerializeContext& context);
};

// The server file's settings; both addresses empty when it is missing.
ServerSettings ReadServerFile(const std::string& path = "updates/server.xml");

// Addresses --------------------------------------------------------------

// A value percent-escaped for a URL query (curl_easy_escape's rule: all but
// letters, digits and "-._~").
std::string EscapeUrlValue(const std::string& value);

std::string ServiceScriptUrl(const std::string& serverAddress);
// Every query value escaped. Carries the session: never log it.
std::string LevelDownloadUrl(const std::string& serverAddress, const std::string& userId,
                             const std::string& gameSession, const std::string& levelId);
std::string LevelPageUrl(const std::string& serverAddress, const std::string& levelId);
std::string LostPasswordUrl(const std::string& serverAddress);
std::string TermsOfUseUrl(const std::string& serverAddress);
std::string UpdateCheckUrl(const std::string& updateServer, const std::string& version);

// True for https and for http to 127.0.0.1, ::1 or localhost: anything else
// would carry the password digest in the clear.
bool IsSecureServiceAddress(const std::string& address);

// Requests ---------------------------------------------------------------

// One part of a multipart body: a text, or a file sent by its path.
struct FormField
{
    std::string name;
    std::string value;
    bool isFile;
};
typedef std::vector<FormField> FormFields;

// The parts in sending order: the texts, then the files, each in the given
// order, leaving out every field whose name or value is empty.
FormFields MakeForm(const std::vector<FormField>& texts, const std::vector<FormField>& files = {});

FormFields LoginForm(const std::string& email, const std::string& passwordDigest);
FormFields CreateAccountForm(const std::string& email, const std::string& userName,
                             const std::string& passwordDigest);
FormFields UploadStartForm(const std::string& userId, const std::string& gameSession,
                           const std::string& levelName, const std::string& description,
                           const std::string& tags);
FormFields UploadFinishForm(const std::string& userId, const std::string& gameSession,
                            const std::string& uploadId, const std::string& uploadSession,
                            const std::string& levelFile, const std::string& thumbnailFile);
FormFields UpdateCheckForm(const std::string& userId, const std::string& gameSession,
                           const std::string& version);

// Replies ----------------------------------------------------------------

struct WebUser
{
    std::string gameSession;
    std::string userId;
    std::string userName;
    std::string email;
    bool loggedIn = false;
    bool valid = false;
};

enum EWebCallCode : int
{
    WEB_CALL_NOTHING = 0,
    WEB_CALL_SUCCESS = 1,
    WEB_CALL_FAILED = 2
};

struct WebCallResult
{
    int code = WEB_CALL_NOTHING;
    std::string data;
};

struct WebCallError
{
    bool flag = false;
    std::string text;
};

struct UploadTicket
{
    std::string uploadId;
    std::string uploadSession;
    bool ok = false;
};

struct UpdateOffer
{
    std::string updateFrom;
    std::string updateTo;
    std::string file;
    std::string checksum;
    std::string extension = "tmp";
    bool ok = false;
};

// The reply cut at line feeds, empty pieces dropped, each piece trimmed.
std::vector<std::string> ReplyLines(const std::string& reply);

// Logged in and valid only with "logged_in:" 1 and all four other values.
WebUser ParseLoginReply(const std::string& reply);
// Create account and other general replies. The first "error:" line ends
// the reading and sets the error: "* <second colon piece>\n" for each line
// after it.
WebCallResult ParseGeneralReply(const std::string& reply, WebCallError& error);
UploadTicket ParseUploadStartReply(const std::string& reply);
// Success carries the level's id on the service.
WebCallResult ParseUploadFinishReply(const std::string& reply);
UpdateOffer ParseUpdateReply(const std::string& reply);

// A failed transfer: libcurl's code and its error-buffer message.
WebCallError TransportError(int curlCode, const std::string& message);

} // namespace quillo

#endif
