/*
 * Takes the remembered log-in through a real file: records come from MakeRememberedLogin(), go to
 * disk through SaveUserInfo(), and are checked both as raw text and as LoadUserInfo() reads them
 * back. The fixture gives each test a temporary home, where the per-user path leads, and a chosen
 * text for the password element. Tests replace that text midway to act as a change of language
 * between writing and reading.
 */
#include "quillo_full/online/userinfo/userinfo.h"

#include "kest/testing/files.h"
#include "kest/testing/filesizelimit.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/localization/localization.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/md5/md5.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using quillo::UserInfo;

class UserInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home comes first: when it cannot be made, the fatal failure makes gtest skip the
        // test body, so no test writes to the real user's folder.
        ASSERT_TRUE(myHome.Make());
        SetPasswordText("Salasana");
    }
    void TearDown() override
    {
        // The localisation is a singleton of the whole process, so this test's text would
        // otherwise reach the next one.
        kest::CLocalization::Delete();
        quillo::ResetLocalesForTests();
    }

    // The language's text for the password element's key.
    static void SetPasswordText(const std::string& text)
    {
        // The result is not used; the lookup runs for its effect before Delete() drops the table,
        // so that the text added below goes into a new one.
        quillo::Localize("LOL_OK");
        kest::CLocalization::Delete();
        kest::CLocalization::GetSingletonPtr()->AddText("LOL_PASSWORD_2", text);
    }
    std::string FileText() const { return kest_test::ReadText(kest::GetUserDataPath(UserInfo::FILE_NAME)); }
    static int Mode(const std::string& path)
    {
        // Masking with 0777 drops the file type and leaves the permission bits. A path that stat()
        // cannot read gives -1, which equals no mode and so fails the comparison.
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
    }

    kest_test::CTempHome myHome{"userinfo"};
};

TEST_F(UserInfoTest, RememberedLoginKeepsOnlyTheScrambledDigestInAPrivateFile)
{
    const UserInfo remembered = quillo::MakeRememberedLogin(UserInfo(), "ann@example.org", "secret", true);
    EXPECT_EQ(remembered.password, quillo::Md5Hex("secret"));
    ASSERT_TRUE(quillo::SaveUserInfo(remembered));

    const std::string path = kest::GetUserDataPath(UserInfo::FILE_NAME);
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(Mode(kest::GetFolder(path)), 0700);
    const std::string text = FileText();
    EXPECT_NE(text.find("<Salasana"), std::string::npos) << text;
    EXPECT_NE(text.find("remember_me"), std::string::npos) << text;
    // Neither the address, the typed password nor its digest may stand in the file as it is, which
    // shows that both fields went through the scrambler.
    EXPECT_EQ(text.find("ann@example.org"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find(quillo::Md5Hex("secret")), std::string::npos) << text;

    const UserInfo read = quillo::LoadUserInfo();
    EXPECT_EQ(read.email, "ann@example.org");
    EXPECT_EQ(read.password, quillo::Md5Hex("secret"));
    EXPECT_TRUE(read.rememberMe);

    // Another language's text for the element name loses the password.
    SetPasswordText("Kennwort");
    // The file holds <Salasana>, while the reader now tries <Kennwort> and then <Password>.
    // Neither is there, so the password stays empty; the e-mail has a fixed element name and still
    // reads.
    EXPECT_EQ(quillo::LoadUserInfo().password, "");
    EXPECT_EQ(quillo::LoadUserInfo().email, "ann@example.org");
}

// The one atomic write of the project: a write cut short keeps the old
// log-in whole, leaves no part behind and says why.
TEST_F(UserInfoTest, AWriteCutShortKeepsTheOldLoginAndSaysWhy)
{
    ASSERT_TRUE(quillo::SaveUserInfo(quillo::MakeRememberedLogin(UserInfo(), "ann@example.org", "secret", true)));
    const std::string before = FileText();
    kest_test::CLogCapture log;
    {
        // 40 bytes is less than the record's XML takes, so the write fails partway. The inner
        // block lifts the limit before the files are read again.
        kest_test::CFileSizeLimit limit(40);
        ASSERT_TRUE(limit.IsHeld());
        EXPECT_FALSE(quillo::SaveUserInfo(quillo::MakeRememberedLogin(UserInfo(), "bo@example.org", "other", true)));
    }
    EXPECT_EQ(FileText(), before);
    EXPECT_TRUE(log.Has("SaveUserInfo() - could not write the remembered log-in: File too large", kest::LOG_ERROR));
    const std::string path = kest::GetUserDataPath(UserInfo::FILE_NAME);
    EXPECT_FALSE(kest::FileExists(path + ".tmp"));
    EXPECT_FALSE(kest::FileExists(path + ".new"));
    EXPECT_EQ(quillo::LoadUserInfo().email, "ann@example.org");
}

TEST_F(UserInfoTest, WithoutRememberMeNoPasswordIsStoredOrRead)
{
    for (const std::string& password : {std::string("secret"), std::string()})
    {
        // The inner call makes a record that holds the digest of "old"; the outer one turns
        // remembering off and must drop it, whether or not a password was typed.
        const UserInfo info = quillo::MakeRememberedLogin(
            quillo::MakeRememberedLogin(UserInfo(), "bo@example.org", "old", true), "bo@example.org", password, false);
        EXPECT_EQ(info.password, "");
        ASSERT_TRUE(quillo::SaveUserInfo(info));
        EXPECT_EQ(FileText().find("Salasana"), std::string::npos) << FileText();
        const UserInfo read = quillo::LoadUserInfo();
        EXPECT_FALSE(read.rememberMe);
        EXPECT_EQ(read.password, "");
        EXPECT_EQ(read.email, "bo@example.org");
    }
    // Remember-me with nothing typed stores no digest of the empty text: the
    // one before stays.
    EXPECT_EQ(quillo::MakeRememberedLogin(UserInfo(), "bo@example.org", "", true).password, "");
    const UserInfo before = quillo::MakeRememberedLogin(UserInfo(), "bo@example.org", "old", true);
    EXPECT_EQ(quillo::MakeRememberedLogin(before, "bo@example.org", "", true).password, quillo::Md5Hex("old"));

    // A password element in a file without remember-me is not read, and no
    // attribute means no remember-me.
    kest_test::WriteText(kest::GetUserDataPath(UserInfo::FILE_NAME),
                         "<UserInfo><Salasana>" + quillo::Md5Hex("x") + "</Salasana></UserInfo>");
    const UserInfo read = quillo::LoadUserInfo();
    EXPECT_FALSE(read.rememberMe);
    EXPECT_EQ(read.password, "");
}

TEST_F(UserInfoTest, ALocalisedTextThatIsNoXmlNameWritesPasswordAndEitherNameReads)
{
    // The blanks make this text unfit as an XML name.
    SetPasswordText("Mot de passe");
    EXPECT_EQ(quillo::UserInfoPasswordElement(), "Password");
    ASSERT_TRUE(quillo::SaveUserInfo(quillo::MakeRememberedLogin(UserInfo(), "cy@example.org", "pw", true)));
    EXPECT_NE(FileText().find("<Password"), std::string::npos) << FileText();
    EXPECT_EQ(quillo::LoadUserInfo().password, quillo::Md5Hex("pw"));
    SetPasswordText("Salasana");
    // The file has no <Salasana>, so the reader falls back to <Password> and finds the digest
    // written under the other text.
    EXPECT_EQ(quillo::LoadUserInfo().password, quillo::Md5Hex("pw"));
}

} // namespace
