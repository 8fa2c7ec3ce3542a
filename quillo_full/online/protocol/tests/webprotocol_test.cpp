/*
 * Checks the request forms, addresses and reply parsers of the web protocol against literal
 * expected values, with no network traffic; only the server file tests touch the disk. Forms are
 * flattened to short strings so that one comparison covers names, values, order and file marks.
 * Most replies are first run through a helper that rewrites their line ends, so one expectation
 * holds for LF, CRLF and blank-line forms alike. The tables carry a label per row, which is
 * streamed into the failure message because the loops would otherwise not show which row failed.
 */
#include "quillo_full/online/protocol/webprotocol.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/scrambler/scrambler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quillo::FormFields;

// "name=value" per part, files as "name<file>".
std::vector<std::string> Describe(const FormFields& form)
{
    // The mark between name and value comes from isFile, so a file sent as a text field, or the
    // reverse, fails the comparison just as a wrong value does.
    std::vector<std::string> parts;
    for (const auto& field : form) parts.push_back(field.name + (field.isFile ? "<" : "=") + field.value);
    return parts;
}

// Compares whole vectors, so a field out of order, one too many or one too few fails a row. An
// empty argument must remove its field entirely: LoginForm with no e-mail yields "pass" and
// "sublogin" and no "email=" part.
TEST(WebProtocolTest, RequestFormsInOrderWithoutEmptyFields)
{
    const struct
    {
        const char* what;
        FormFields form;
        std::vector<std::string> parts;
    } cases[] = {
        {"log in", quillo::LoginForm("a@b.c", "0123"), {"email=a@b.c", "pass=0123", "sublogin=1"}},
        {"log in without e-mail", quillo::LoginForm("", "0123"), {"pass=0123", "sublogin=1"}},
        {"create account",
         quillo::CreateAccountForm("a@b.c", "Ann", "0123"),
         {"email=a@b.c", "user=Ann", "pass=0123", "subjoin=1"}},
        {"upload step 1",
         quillo::UploadStartForm("u1", "s1", "Hill", "Steep", "ball,hill"),
         {"id=u1", "session=s1", "levelname=Hill", "description=Steep", "tags=ball,hill", "subupload_part1=1"}},
        {"upload step 1, no description or tags",
         quillo::UploadStartForm("u1", "s1", "Hill", "", ""),
         {"id=u1", "session=s1", "levelname=Hill", "subupload_part1=1"}},
        {"upload step 2",
         quillo::UploadFinishForm("u1", "s1", "77", "us", "/t/level.png", "/t/th.png"),
         {"id=u1", "session=s1", "upload_id=77", "upload_session=us", "subupload_part2=1", "file</t/level.png",
          "thumbnail</t/th.png"}},
        {"upload step 2 after a refused step 1",
         quillo::UploadFinishForm("u1", "s1", "", "", "/t/level.png", ""),
         {"id=u1", "session=s1", "subupload_part2=1", "file</t/level.png"}},
        {"update check",
         quillo::UpdateCheckForm("u1", "s1", "1.0.0"),
         {"id=u1", "session=s1", "v=1.0.0", "app_v=00.00.55", "platform=pc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(c.form), c.parts) << c.what;

    // Files always follow the texts, whatever order the caller lists them in.
    const FormFields mixed = quillo::MakeForm({{"a", "1", false}, {"", "x", false}, {"b", "2", false}},
                                              {{"f", "/p", true}, {"g", "", true}});
    // The text without a name and the file without a path are both dropped, which leaves three of
    // the five fields given.
    EXPECT_EQ(Describe(mixed), (std::vector<std::string>{"a=1", "b=2", "f</p"}));
}

TEST(WebProtocolTest, Addresses)
{
    // The base ends in a slash because the address builders append the script name directly and
    // add no separator of their own.
    const std::string base = "http://127.0.0.1:8080/";
    EXPECT_EQ(quillo::ServiceScriptUrl(base), base + "api_brelvox.php");
    EXPECT_EQ(quillo::LevelDownloadUrl(base, "u1", "s1", "42"),
              base + "api_download.php?id=u1&session=s1&level_id=42");
    // Query values are escaped, so an id cannot add a parameter.
    EXPECT_EQ(quillo::LevelDownloadUrl(base, "u 1", "a&b=c", "4/2\"?"),
              base + "api_download.php?id=u%201&session=a%26b%3Dc&level_id=4%2F2%22%3F");
    EXPECT_EQ(quillo::LevelPageUrl(base, "42"), base + "view.php?id=42");
    EXPECT_EQ(quillo::LostPasswordUrl(base), base + "lost_password.php");
    EXPECT_EQ(quillo::TermsOfUseUrl(base), base + "terms_of_use.php");
    // The update address is a complete script address, so only the query is appended to it, unlike
    // the service addresses above.
    EXPECT_EQ(quillo::UpdateCheckUrl("http://h/update.php", "1.0.0"), "http://h/update.php?v=1.0.0");
    // Letters, digits and "-._~" pass unchanged, while a space becomes %20 and not "+". The two
    // bytes of the UTF-8 character are escaped one by one, as %C3%A9, and a literal percent sign
    // becomes %25.
    EXPECT_EQ(quillo::EscapeUrlValue("Az09-._~ \xc3\xa9%"), "Az09-._~%20%C3%A9%25");

    // Covers the scheme in either case, the three loopback hosts with and without a port, and
    // hosts that merely begin with a loopback name. "127.0.0.1.evil" is refused because a dot
    // follows the matched name where a colon, a slash or the end is required. An ftp address is
    // refused even for a loopback host.
    const struct
    {
        const char* address;
        bool secure;
    } secure[] = {
        {"https://levels.example/", true}, {"HTTPS://x/", true},          {"http://127.0.0.1:5/", true},
        {"http://localhost/", true},       {"http://[::1]:80/", true},   {"http://example.com/", false},
        {"http://127.0.0.1.evil/", false}, {"http://localhost.evil/", false}, {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const auto& c : secure) EXPECT_EQ(quillo::IsSecureServiceAddress(c.address), c.secure) << c.address;
}

// Every parser reads an LF reply and its CRLF twin, with blank lines, alike.
std::vector<std::string> Variants(const std::string& lfReply)
{
    // Builds the CRLF twin by replacing each line feed and copying the other characters one at a
    // time.
    std::string crlf;
    for (char c : lfReply) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Here each line feed grows into an LF, an empty LF line and an empty CRLF line, so the
    // variant mixes both line ends. With the blank lines put in front, "a\nb" becomes
    // "\n\r\na\n\n\r\nb".
    std::string blanks;
    for (char c : lfReply) blanks += c == '\n' ? std::string("\n\n\r\n") : std::string(1, c);
    return {lfReply, crlf, "\n\r\n" + blanks};
}

// Requires a complete reply for a login to count: the four user values must be present and
// logged_in must be exactly "1". A failure must clear loggedIn and valid together, so that a
// caller may look at either.
TEST(WebProtocolTest, LoginReply)
{
    const std::string good =
        "id:u7\ngame_session:gs9\nusername:Ann\nemail:a@b.c\nlogged_in:1\n";
    for (const std::string& reply : Variants(good)) {
        const quillo::WebUser user = quillo::ParseLoginReply(reply);
        EXPECT_TRUE(user.loggedIn);
        EXPECT_TRUE(user.valid);
        EXPECT_EQ(user.userId, "u7");
        EXPECT_EQ(user.gameSession, "gs9");
        EXPECT_EQ(user.userName, "Ann");
        EXPECT_EQ(user.email, "a@b.c");
    }
    // Each row spoils one condition of the good reply. "logged_in:11" still matches the key, but
    // its value "11" differs from "1". The appended "logged_in:0" shows that a later line
    // overrides an earlier good one.
    const struct
    {
        const char* what;
        std::string reply;
    } failed[] = {
        {"no e-mail", "id:u7\ngame_session:gs9\nusername:Ann\nemail:\nlogged_in:1\n"},
        {"no id", "game_session:gs9\nusername:Ann\nemail:a@b.c\nlogged_in:1\n"},
        {"no session", "id:u7\nusername:Ann\nemail:a@b.c\nlogged_in:1\n"},
        {"no user name", "id:u7\ngame_session:gs9\nemail:a@b.c\nlogged_in:1\n"},
        {"not logged in", "id:u7\ngame_session:gs9\nusername:Ann\nemail:a@b.c\nlogged_in:0\n"},
        {"logged in is not exactly 1", "id:u7\ngame_session:gs9\nusername:Ann\nemail:a@b.c\nlogged_in:11\n"},
        {"the later duplicate wins", good + "logged_in:0\n"},
        {"empty", ""},
    };
    for (const auto& c : failed)
        for (const std::string& reply : Variants(c.reply)) {
            const quillo::WebUser user = quillo::ParseLoginReply(reply);
            EXPECT_FALSE(user.loggedIn) << c.what;
            EXPECT_FALSE(user.valid) << c.what;
        }
    // Values are taken unchanged after the key; a duplicate key keeps the later.
    const quillo::WebUser user = quillo::ParseLoginReply("  id:u7 x\nid:u8\n\tusername: Ann \n");
    EXPECT_EQ(user.userId, "u8");
    // The space after the colon belongs to the value and stays, while the tab before the key and
    // the space at the end go with the trimming of the line.
    EXPECT_EQ(user.userName, " Ann");
}

TEST(WebProtocolTest, GeneralReply)
{
    // The code and the error are separate results, so each row states both. In the row where an
    // error follows a success, the code stays WEB_CALL_SUCCESS with data "x" while the flag is
    // set, so a caller has to look at the flag as well as the code.
    const struct
    {
        const char* what;
        std::string reply;
        int code;
        std::string data;
        bool error;
        std::string text;
    } cases[] = {
        {"success", "success:1\ndata:made\n", quillo::WEB_CALL_SUCCESS, "made", false, ""},
        {"later duplicate wins", "success:0\nsuccess:1\ndata:a\ndata:b\n", quillo::WEB_CALL_SUCCESS, "b", false, ""},
        {"not success", "success:0\ndata:x\n", quillo::WEB_CALL_FAILED, "", false, ""},
        {"nothing", "", quillo::WEB_CALL_FAILED, "", false, ""},
        {"error with reasons", "error:1\nreason:already in use\nhint:try another\n", quillo::WEB_CALL_FAILED, "",
         true, "* already in use\n* try another\n"},
        {"error wins over an earlier success", "success:1\ndata:x\nerror:\nwhy:taken\n", quillo::WEB_CALL_SUCCESS,
         "x", true, "* taken\n"},
        {"error ends the reading", "error:oops\nsuccess:1\n", quillo::WEB_CALL_FAILED, "", true, "* 1\n"},
        {"a line without a colon, the second of many pieces", "error:\nplain words\na:b:c\n::x\n",
         quillo::WEB_CALL_FAILED, "", true, "* \n* b\n* \n"},
        {"lines after the error are not trimmed", "error:\nwhy: in use \n", quillo::WEB_CALL_FAILED, "", true,
         "*  in use \n"},
        {"hostile text stays text", "error:\nwhy:a\" ; ) Game::Quit()\n", quillo::WEB_CALL_FAILED, "", true,
         "* a\" ; ) Game\n"},
    };
    for (const auto& c : cases)
        for (const std::string& reply : Variants(c.reply)) {
            // Declared anew for each reply because the parser writes to it only when it meets an
            // error line; a shared object would carry the flag of an earlier row into the next.
            quillo::WebCallError error;
            const quillo::WebCallResult result = quillo::ParseGeneralReply(reply, error);
            EXPECT_EQ(result.code, c.code) << c.what;
            EXPECT_EQ(result.data, c.data) << c.what;
            EXPECT_EQ(error.flag, c.error) << c.what;
            EXPECT_EQ(error.text, c.text) << c.what;
        }
}

// The first step is good with both upload values present, the second only with an id and upload_ok
// equal to "1".
TEST(WebProtocolTest, UploadReplies)
{
    for (const std::string& reply : Variants("upload_id:77\nupload_session:us\n")) {
        const quillo::UploadTicket ticket = quillo::ParseUploadStartReply(reply);
        EXPECT_TRUE(ticket.ok);
        EXPECT_EQ(ticket.uploadId, "77");
        EXPECT_EQ(ticket.uploadSession, "us");
    }
    EXPECT_FALSE(quillo::ParseUploadStartReply("upload_id:77\n").ok);
    // The error line has no meaning to this parser; the reply fails simply because it has no
    // upload_id.
    EXPECT_FALSE(quillo::ParseUploadStartReply("upload_session:us\nerror:\nwhy:no\n").ok);
    // The last line has no line feed here, so this also shows that a reply may end without one.
    EXPECT_EQ(quillo::ParseUploadStartReply("upload_id:1\nupload_id:2\nupload_session:s").uploadId, "2");

    for (const std::string& reply : Variants("upload_ok:1\nupload_id:L5\n")) {
        const quillo::WebCallResult result = quillo::ParseUploadFinishReply(reply);
        EXPECT_EQ(result.code, quillo::WEB_CALL_SUCCESS);
        EXPECT_EQ(result.data, "L5");
    }
    // The rows are a refusal, a missing id, and a later upload_ok that replaces the earlier "1"
    // with "2". Data must be empty in each, although two of the replies do carry an id.
    for (const char* reply : {"upload_ok:0\nupload_id:L5\n", "upload_ok:1\n", "upload_ok:1\nupload_id:L5\nupload_ok:2"}) {
        const quillo::WebCallResult result = quillo::ParseUploadFinishReply(reply);
        EXPECT_EQ(result.code, quillo::WEB_CALL_FAILED) << reply;
        EXPECT_EQ(result.data, "") << reply;
    }
}

TEST(WebProtocolTest, UpdateReply)
{
    // The checksum is accepted by its length alone, so 32 equal letters will do.
    const std::string sum32(32, 'k');
    const std::string good = "update_from:1.0.0\nupdate_to:1.1.0\nfile:http://h/u.bin\nchecksum:" + sum32 + "\n";
    for (const std::string& reply : Variants(good)) {
        const quillo::UpdateOffer offer = quillo::ParseUpdateReply(reply);
        EXPECT_TRUE(offer.ok);
        EXPECT_EQ(offer.updateFrom, "1.0.0");
        EXPECT_EQ(offer.updateTo, "1.1.0");
        EXPECT_EQ(offer.file, "http://h/u.bin");
        EXPECT_EQ(offer.checksum, sum32);
        // The reply has no extension line, so "tmp" is the value the offer starts with; the next
        // check shows a line replacing it.
        EXPECT_EQ(offer.extension, "tmp");
    }
    EXPECT_EQ(quillo::ParseUpdateReply(good + "extension:exe\n").extension, "exe");
    // The lengths 31 and 33 sit on either side of the accepted 32. In the last row the short
    // checksum replaces the good one, as a later duplicate does with other keys, and the whole
    // offer is refused.
    const struct
    {
        const char* what;
        std::string reply;
    } refused[] = {
        {"31 characters", "update_from:1\nupdate_to:2\nfile:f\nchecksum:" + std::string(31, 'k')},
        {"33 characters", "update_from:1\nupdate_to:2\nfile:f\nchecksum:" + std::string(33, 'k')},
        {"no file", "update_from:1\nupdate_to:2\nchecksum:" + sum32},
        {"no target", "update_from:1\nfile:f\nchecksum:" + sum32},
        {"no source", "update_to:2\nfile:f\nchecksum:" + sum32},
        {"a later short checksum", good + "checksum:abc\n"},
    };
    for (const auto& c : refused) EXPECT_FALSE(quillo::ParseUpdateReply(c.reply).ok) << c.what;
}

// Code 6 swaps the library's message for a fixed text about the firewall; another code, here 7,
// keeps the message as given. Both raise the flag.
TEST(WebProtocolTest, TransportErrors)
{
    const quillo::WebCallError resolve = quillo::TransportError(6, "Could not resolve host: x");
    EXPECT_TRUE(resolve.flag);
    EXPECT_EQ(resolve.text,
              "Couldn't find host. Check that your firewall allows quillo.exe to connect to the internet");
    const quillo::WebCallError refused = quillo::TransportError(7, "Failed to connect to 127.0.0.1 port 1");
    EXPECT_TRUE(refused.flag);
    EXPECT_EQ(refused.text, "Failed to connect to 127.0.0.1 port 1");
}

// Gives each test its own temporary folder and a helper that writes the server file there. The
// ASSERT in SetUp stops a test whose folder could not be made before its body runs.
class ServerFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(myFolder.Make()); }
    // Uses the same path on each call, so a file has to be read before the next one is written. A
    // failed write is reported with EXPECT since ASSERT needs a function that returns void.
    std::string Write(const std::string& text)
    {
        const std::string path = myFolder.GetPath() + "/server.xml";
        EXPECT_TRUE(kest_test::WriteText(path, text));
        return path;
    }
    kest_test::CTempFolder myFolder;
};

TEST_F(ServerFileTest, PlainScrambledAndMissing)
{
    const std::string service = "http://127.0.0.1:4321/";
    const std::string update = "http://127.0.0.1:4321/update.php";

    // With crypted="0" both addresses must come back exactly as written, with no unscrambling.
    quillo::ServerSettings plain = quillo::ReadServerFile(
        Write("<Server crypted=\"0\"><ServerAddress>" + service + "</ServerAddress><UpdateServer>" + update +
              "</UpdateServer></Server>"));
    EXPECT_EQ(plain.serverAddress, service);
    EXPECT_EQ(plain.updateServer, update);

    // No "crypted": the addresses are scrambled with the build's key.
    const std::string scrambled = "<Server><ServerAddress>" + kest::ScrambleString(service, quillo::ServerFileKey()) +
                                  "</ServerAddress><UpdateServer>" +
                                  kest::ScrambleString(update, quillo::ServerFileKey()) + "</UpdateServer></Server>";
    quillo::ServerSettings unscrambled = quillo::ReadServerFile(Write(scrambled));
    EXPECT_EQ(unscrambled.serverAddress, service);
    EXPECT_EQ(unscrambled.updateServer, update);

    // "false" is no XML boolean here: the plain address is unscrambled.
    quillo::ServerSettings wrongBool = quillo::ReadServerFile(
        Write("<Server crypted=\"false\"><ServerAddress>" + service + "</ServerAddress></Server>"));
    // Checks only that the address differs, as the result of unscrambling plain text is of no
    // interest here.
    EXPECT_NE(wrongBool.serverAddress, service);

    // A missing element or file leaves the addresses empty.
    quillo::ServerSettings partial =
        quillo::ReadServerFile(Write("<Server crypted=\"0\"><ServerAddress>" + service + "</ServerAddress></Server>"));
    EXPECT_EQ(partial.serverAddress, service);
    EXPECT_EQ(partial.updateServer, "");
    // Reading a file that was never written must give back empty settings rather than fail.
    const quillo::ServerSettings missing = quillo::ReadServerFile(myFolder.GetPath() + "/none.xml");
    EXPECT_EQ(missing.serverAddress, "");
    EXPECT_EQ(missing.updateServer, "");
}

} // namespace
