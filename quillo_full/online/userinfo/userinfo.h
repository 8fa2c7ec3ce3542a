// The remembered log-in: the e-mail address, the remember-me choice and,
// only when remembering, the MD5 digest of the password, kept in the
// per-user "updates/userinfo.xml" so that the main menu can log in silently
// at the next start. The plain password is never stored.
//
// The digest replays as the password, so the file is made 0600 in a 0700
// folder and its contents are never logged. The scrambling of the two texts
// is obfuscation, not secrecy: the key ships in the program.
//
// The password element is named after the localised text of
// "LOL_PASSWORD_2" (a file reads back only under a language with the same
// text); a text that is no XML name writes "Password", and reading takes
// either name.
//
// Main thread only (Localize).
#ifndef QUILLO_ONLINE_USERINFO_USERINFO_H
#define QUILLO_ONLINE_USERINFO_USERINFO_H

#include <string>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

// The key of the two scrambled texts: a setting of the build.
const std::string& UserInfoKey();

struct UserInfo
{
    static const char* const FILE_NAME;  // "updates/userinfo.xml"
    static const char* const ROOT;       // "UserInfo"

    std::string email;
    std::string password;  // the digest, only with remember-me
    bool rememberMe = false;

    void Serialize(kest::CXmlSerializeContext& context);
};

// The element name the password is written under.
std::string UserInfoPasswordElement();

// FindUserFile(FILE_NAME); an empty record when it is missing.
UserInfo LoadUserInfo();
// To GetUserDataPath(FILE_NAME), 0600 in a 0700 folder; false on failure
// (logged without the contents).
bool SaveUserInfo(const UserInfo& info);

// What the log-in box remembers over the record before: the e-mail and the
// choice; the digest of a typed password only with remember-me (an empty
// field keeps the digest before, so the silent log in goes on working), and
// none at all without remember-me.
UserInfo MakeRememberedLogin(const UserInfo& before, const std::string& email, const std::string& password,
                             bool rememberMe);

} // namespace quillo

#endif
