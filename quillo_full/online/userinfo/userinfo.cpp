/*
 * Turns a remembered log-in into a small XML file and back. MakeRememberedLogin() settles what a
 * record holds, SaveUserInfo() builds the XML text and replaces the file in one step, and
 * LoadUserInfo() reads it into a fresh record. Both directions pass through Serialize(), which
 * keeps the scrambled form to the file: in memory the address is plain and the password is its
 * digest. Writing and reading must agree on the key and on the password's element name.
 */
#include "quillo_full/online/userinfo/userinfo.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/scrambler/scrambler.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/md5/md5.h"

#include <cstdio>
#include <sys/stat.h>

namespace quillo {

const char* const UserInfo::FILE_NAME = "updates/userinfo.xml";
const char* const UserInfo::ROOT = "UserInfo";

namespace {

const char* const FALLBACK_PASSWORD_ELEMENT = "Password";

} // namespace

const std::string& UserInfoKey()
{
    // 23 printable ASCII characters and the Latin-1 currency sign (one byte,
    // written as an escape so no editor makes it two). Obfuscation only.
    static const std::string key("\x6d\x34\x51\x21\x7a\x38\x4b\x23\x70\x32\x57\x24"
                                 "\x76\x36\x4e\x25\x62\x39\x54\x26\x68\x33\x58\xa4");
    return key;
}

std::string UserInfoPasswordElement()
{
    // Looked up at each call, so the name follows the language in force at that moment.
    const std::string localized = Localize("LOL_PASSWORD_2");
    return kest::IsXmlName(localized) ? localized : std::string(FALLBACK_PASSWORD_ELEMENT);
}

void UserInfo::Serialize(kest::CXmlSerializeContext& context)
{
    const std::string element = UserInfoPasswordElement();
    if (context.IsWriting())
    {
        kest::XmlSerializeAttribute(context, rememberMe, "remember_me");
        // A local copy is scrambled, so the record being saved keeps its readable address.
        std::string scrambledEmail = kest::ScrambleString(email, UserInfoKey());
        kest::XmlSerialize(context, scrambledEmail, "EmailAddress");
        // Without remember-me the element is left out, even if the record still carries a digest.
        if (rememberMe)
        {
            std::string scrambledPassword = kest::ScrambleString(password, UserInfoKey());
            kest::XmlSerialize(context, scrambledPassword, element);
        }
        return;
    }
    // Read before the password, because this flag decides whether that element is looked at.
    kest::XmlSerializeAttribute(context, rememberMe, "remember_me");
    // A missing element leaves the field as it was, which is empty in LoadUserInfo()'s fresh
    // record.
    if (context.HasChild("EmailAddress")) kest::XmlSerialize(context, email, "EmailAddress");
    if (rememberMe)
    {
        if (context.HasChild(element))
            kest::XmlSerialize(context, password, element);
        else if (context.HasChild(FALLBACK_PASSWORD_ELEMENT))
            kest::XmlSerialize(context, password, FALLBACK_PASSWORD_ELEMENT);
    }
    // Only reading gets this far; until here the fields hold the scrambled text from the file.
    email = kest::UnscrambleString(email, UserInfoKey());
    password = kest::UnscrambleString(password, UserInfoKey());
}

UserInfo LoadUserInfo()
{
    UserInfo info;
    const std::string path = kest::FindUserFile(UserInfo::FILE_NAME);
    // A file that fails this check is not parsed, and the caller gets the default record with
    // rememberMe false.
    if (kest::IsReadableRegularFile(path, 1 << 16)) kest::XmlFileToValue(info, path, UserInfo::ROOT);
    return info;
}

bool SaveUserInfo(const UserInfo& info)
{
    const std::string path = kest::GetUserDataPath(UserInfo::FILE_NAME);
    if (path.empty()) return false;
    // Repeated at every save, so a folder that already existed with wider permissions is narrowed
    // too.
    chmod(kest::GetFolder(path).c_str(), 0700);
    kest::CXmlNode* root = kest::XmlValueToNode(info, UserInfo::ROOT);
    const std::string text = kest::XmlNodeToString(root);
    // The text is a string of its own, so the tree can go before the write and its failure path
    // needs no clean-up.
    kest::CXmlNode::FreeNode(root);
    // Made 0600 from the start and renamed over the old file, so the digest
    // is never readable by others, not even for a moment.
    std::string error;
    const bool written = kest::WriteFileAtomically(path, text, &error, 0600);
    if (!written)
        kest::CLog::GetSingletonPtr()->Error() << "SaveUserInfo() - could not write the remembered log-in: " << error
                                               << std::endl;
    return written;
}

UserInfo MakeRememberedLogin(const UserInfo& before, const std::string& email, const std::string& password,
                             bool rememberMe)
{
    UserInfo info = before;
    info.email = email;
    info.rememberMe = rememberMe;
    // With the digest of "old" in before: remember-me off clears it, on with "" keeps it, and on
    // with "new" replaces it by the digest of "new".
    if (!rememberMe)
        info.password.clear();
    else if (!password.empty())
        info.password = Md5Hex(password);
    return info;
}

} // namespace quillo
