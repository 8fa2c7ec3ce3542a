/*
 * Builds the forms and addresses sent to the web service, turns its text replies into plain
 * structs, and reads the server addresses from an XML file. Nothing here opens a connection: a
 * caller sends a form, then hands the reply text to the parser for that request, or a transfer
 * failure to TransportError. An upload takes two rounds, since the id and session parsed from the
 * first reply are fields of the second form. The key/value parsers share one line reader, while
 * the general reply has its own loop because an error line changes how the rest is read.
 */
#include "quillo_full/online/protocol/webprotocol.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/scrambler/scrambler.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlserialize.h"

namespace quillo {

// Returns a reference to a function static, which is built on the first call and lives until the
// program ends. Scrambling and unscrambling must use the same bytes, so a changed key makes
// existing scrambled server files unreadable.
const std::string& ServerFileKey()
{
    // 22 printable ASCII characters, as byte escapes so that no editor or
    // encoding changes a byte. Obfuscation only: the key ships in the program.
    static const std::string key("\x51\x6e\x37\x21\x70\x53\x32\x23\x76\x52\x39"
                                 "\x24\x6b\x54\x34\x25\x77\x4c\x36\x26\x7a\x4d");
    return key;
}

// Serves both directions, chosen by the context, and the two branches must keep the same element
// names or a written file would not read back.
void ServerSettings::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        // Writing leaves the addresses plain and marks them so; without the attribute the next
        // read would take them for scrambled.
        bool crypted = false;
        kest::XmlSerializeAttribute(context, crypted, "crypted");
        kest::XmlSerialize(context, serverAddress, "ServerAddress");
        kest::XmlSerialize(context, updateServer, "UpdateServer");
        return;
    }
    // Booleans read as 1 or 0: "false" does not read, so it stays true.
    bool crypted = true;
    kest::XmlSerializeAttribute(context, crypted, "crypted");
    kest::XmlSerialize(context, serverAddress, "ServerAddress");
    kest::XmlSerialize(context, updateServer, "UpdateServer");
    // Runs after both elements are read, as it replaces the raw text in the members with the
    // unscrambled addresses.
    if (crypted) {
        serverAddress = kest::UnscrambleString(serverAddress, ServerFileKey());
        updateServer = kest::UnscrambleString(updateServer, ServerFileKey());
    }
}

ServerSettings ReadServerFile(const std::string& path)
{
    ServerSettings settings;
    // When the check fails, the caller gets the settings as constructed, with both addresses
    // empty.
    if (!kest::IsReadableRegularFile(path, 1 << 16)) return settings;
    kest::XmlFileToValue(settings, path, "Server");
    return settings;
}

std::string EscapeUrlValue(const std::string& value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: with a signed char, 0xC3 would be negative and c >> 4 would index
    // before the table. As it is, 0xC3 gives the digits 12 and 3, hence "%C3".
    for (unsigned char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

// Adds no slash, so serverAddress must end in one; the same goes for the other addresses built
// from it.
std::string ServiceScriptUrl(const std::string& serverAddress) { return serverAddress + "api_brelvox.php"; }

std::string LevelDownloadUrl(const std::string& serverAddress, const std::string& userId,
                             const std::string& gameSession, const std::string& levelId)
{
    return serverAddress + "api_download.php?id=" + EscapeUrlValue(userId) + "&session=" +
           EscapeUrlValue(gameSession) + "&level_id=" + EscapeUrlValue(levelId);
}

std::string LevelPageUrl(const std::string& serverAddress, const std::string& levelId)
{
    return serverAddress + "view.php?id=" + EscapeUrlValue(levelId);
}

std::string LostPasswordUrl(const std::string& serverAddress) { return serverAddress + "lost_password.php"; }

std::string TermsOfUseUrl(const std::string& serverAddress) { return serverAddress + "terms_of_use.php"; }

std::string UpdateCheckUrl(const std::string& updateServer, const std::string& version)
{
    // The query mark is added unconditionally, so updateServer is expected to have no query of its
    // own.
    return updateServer + "?v=" + EscapeUrlValue(version);
}

bool IsSecureServiceAddress(const std::string& address)
{
    // Lowering the whole address first makes both the scheme and the host comparison ignore case.
    const std::string lower = kest::ToLower(address);
    if (kest::StartsWith("https://", lower)) return true;
    if (!kest::StartsWith("http://", lower)) return false;
    const std::string rest = lower.substr(7);
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        const std::string name(host);
        if (rest.compare(0, name.size(), name) != 0) continue;
        // The name has to end here, at a port, a path or the end of the address. For
        // "localhost.evil/" the next character is a dot, so the loop goes on and the result is
        // false.
        if (rest.size() == name.size() || rest[name.size()] == ':' || rest[name.size()] == '/') return true;
    }
    return false;
}

// Drops fields with an empty name or value, which lets the form builders pass optional values
// without testing them. Order within each list is kept and files come last. The file mark is set
// by the list a field came in, not by its own isFile.
FormFields MakeForm(const std::vector<FormField>& texts, const std::vector<FormField>& files)
{
    FormFields form;
    for (const FormField& field : texts)
        if (!field.name.empty() && !field.value.empty()) form.push_back({field.name, field.value, false});
    for (const FormField& field : files)
        if (!field.name.empty() && !field.value.empty()) form.push_back({field.name, field.value, true});
    return form;
}

FormFields LoginForm(const std::string& email, const std::string& passwordDigest)
{
    return MakeForm({{"email", email, false}, {"pass", passwordDigest, false}, {"sublogin", "1", false}});
}

FormFields CreateAccountForm(const std::string& email, const std::string& userName,
                             const std::string& passwordDigest)
{
    return MakeForm({{"email", email, false},
                     {"user", userName, false},
                     {"pass", passwordDigest, false},
                     {"subjoin", "1", false}});
}

FormFields UploadStartForm(const std::string& userId, const std::string& gameSession,
                           const std::string& levelName, const std::string& description,
                           const std::string& tags)
{
    return MakeForm({{"id", userId, false},
                     {"session", gameSession, false},
                     {"levelname", levelName, false},
                     {"description", description, false},
                     {"tags", tags, false},
                     {"subupload_part1", "1", false}});
}

// If the first step gave no id or session, those two fields are empty and drop out, and the rest
// of the form is still built.
FormFields UploadFinishForm(const std::string& userId, const std::string& gameSession,
                            const std::string& uploadId, const std::string& uploadSession,
                            const std::string& levelFile, const std::string& thumbnailFile)
{
    return MakeForm({{"id", userId, false},
                     {"session", gameSession, false},
                     {"upload_id", uploadId, false},
                     {"upload_session", uploadSession, false},
                     {"subupload_part2", "1", false}},
                    {{"file", levelFile, true}, {"thumbnail", thumbnailFile, true}});
}

// The caller's version goes out as "v"; "app_v" and "platform" are constants and do not follow it.
FormFields UpdateCheckForm(const std::string& userId, const std::string& gameSession,
                           const std::string& version)
{
    return MakeForm({{"id", userId, false},
                     {"session", gameSession, false},
                     {"v", version, false},
                     {"app_v", "00.00.55", false},
                     {"platform", "pc", false}});
}

std::vector<std::string> ReplyLines(const std::string& reply)
{
    // Trimming also removes the carriage return of a CRLF reply. Blank lines stay in the result as
    // empty strings, which match no key.
    std::vector<std::string> lines = kest::Split(reply, "\n");
    for (std::string& line : lines) line = kest::Trim(line);
    return lines;
}

namespace {

// The value after key when the line starts with it.
bool TakeValue(const std::string& line, const char* key, std::string& value)
{
    // The prefix is the first argument. On a mismatch value is left alone, so an earlier match
    // survives lines that do not fit.
    if (!kest::StartsWith(key, line)) return false;
    value = line.substr(std::string(key).size());
    return true;
}

// Key/value lines of a reply, the later of two equal keys winning; every
// line is tried against the keys in order and fills the first that fits.
void ReadKeys(const std::string& reply, const std::vector<std::pair<const char*, std::string*> >& keys)
{
    // Keys match only at the start of a line, so "id:" does not pick up "upload_id:7". A later
    // line overwrites even with an empty value: "email:a" followed by "email:" leaves the e-mail
    // empty.
    for (const std::string& line : ReplyLines(reply))
        for (const auto& key : keys)
            if (TakeValue(line, key.first, *key.second)) break;
}

} // namespace

WebUser ParseLoginReply(const std::string& reply)
{
    WebUser user;
    std::string loggedIn;
    ReadKeys(reply, {{"id:", &user.userId},
                     {"game_session:", &user.gameSession},
                     {"username:", &user.userName},
                     {"email:", &user.email},
                     {"logged_in:", &loggedIn}});
    // Values read before a failed check stay in the result, so a caller must test the flags and
    // not the strings.
    const bool ok = loggedIn == "1" && !user.userId.empty() && !user.gameSession.empty() &&
                    !user.userName.empty() && !user.email.empty();
    user.loggedIn = ok;
    user.valid = ok;
    return user;
}

WebCallResult ParseGeneralReply(const std::string& reply, WebCallError& error)
{
    std::string success, data;
    // Keeps the untrimmed pieces because the lines after an error are passed on with their spaces.
    const std::vector<std::string> pieces = kest::Split(reply, "\n");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string line = kest::Trim(pieces[i]);
        if (kest::StartsWith("error:", line)) {
            std::string text;
            // Everything after the error line is taken as reasons, even a "success:1", which adds
            // "* 1". Text on the error line itself is not used.
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                // As it came, but a CRLF reply reads like an LF one.
                std::string raw = pieces[j];
                if (!raw.empty() && raw.back() == '\r') raw.pop_back();
                // Skips only truly empty lines; one that holds just spaces still adds a "* "
                // entry.
                if (raw.empty()) continue;
                const std::vector<std::string> parts = kest::Split(raw, ":");
                // Takes the second piece alone: "why:taken" gives "taken", "a:b:c" gives "b", and
                // a line without a colon gives an empty reason.
                text += "* " + (parts.size() > 1 ? parts[1] : std::string()) + "\n";
            }
            error.flag = true;
            error.text = text;
            break;
        }
        if (!TakeValue(line, "success:", success)) TakeValue(line, "data:", data);
    }
    WebCallResult result;
    // Judged from the lines before any error, so success can stand beside a raised error flag.
    // Data is handed out only on success.
    result.code = success == "1" ? WEB_CALL_SUCCESS : WEB_CALL_FAILED;
    if (result.code == WEB_CALL_SUCCESS) result.data = data;
    return result;
}

UploadTicket ParseUploadStartReply(const std::string& reply)
{
    UploadTicket ticket;
    ReadKeys(reply, {{"upload_id:", &ticket.uploadId}, {"upload_session:", &ticket.uploadSession}});
    ticket.ok = !ticket.uploadId.empty() && !ticket.uploadSession.empty();
    return ticket;
}

WebCallResult ParseUploadFinishReply(const std::string& reply)
{
    std::string id, ok;
    ReadKeys(reply, {{"upload_id:", &id}, {"upload_ok:", &ok}});
    WebCallResult result;
    // Needs both values; the id becomes the result's data only then.
    result.code = !id.empty() && ok == "1" ? WEB_CALL_SUCCESS : WEB_CALL_FAILED;
    if (result.code == WEB_CALL_SUCCESS) result.data = id;
    return result;
}

UpdateOffer ParseUpdateReply(const std::string& reply)
{
    UpdateOffer offer;
    ReadKeys(reply, {{"update_from:", &offer.updateFrom},
                     {"update_to:", &offer.updateTo},
                     {"file:", &offer.file},
                     {"checksum:", &offer.checksum},
                     {"extension:", &offer.extension}});
    // Tests the checksum's length, not its characters. The extension is optional and keeps its
    // initial value when the reply has none.
    offer.ok = offer.checksum.size() == 32 && !offer.file.empty() && !offer.updateTo.empty() &&
               !offer.updateFrom.empty();
    return offer;
}

bool IsValidWebServiceId(const std::string& id)
{
    // Accepts 1 to 64 characters, each an ASCII letter, digit, "_" or "-". Thus "L5" passes, while
    // "4/2" and an empty id do not.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'))
            return false;
    return true;
}

// Raises the flag whatever the code, so it is meant to be called only once a transfer has failed.
WebCallError TransportError(int curlCode, const std::string& message)
{
    WebCallError error;
    error.flag = true;
    // 6 is CURLE_COULDNT_RESOLVE_HOST.
    error.text = curlCode == 6 ? "Couldn't find host. Check that your firewall allows quillo.exe to connect "
                                 "to the internet"
                               : message;
    return error;
}

} // namespace quillo
