// The real program with a web service: files of the player's folder, a
// level link (a small picture that holds only a "WebId" text) and its drop
// onto the window by our XDND source, a remembered log-in. Needs
// KEST_XDND_SOURCE, kest::lodepng, kest_scrambler, quillo_md5 and
// quillo_userinfo from the build.
#ifndef QUILLO_ONLINE_WEBINTERFACE_TESTS_WEBPROGRAM_H
#define QUILLO_ONLINE_WEBINTERFACE_TESTS_WEBPROGRAM_H

#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/files.h"
#include "kest/utils/scrambler/scrambler.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/online/userinfo/userinfo.h"

#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo_test {

inline bool WriteLevelLink(const std::string& path, const std::string& id)
{
    std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    lodepng::State state;
    lodepng_add_text(&state.info_png, "WebId", id.c_str());
    std::vector<unsigned char> png;
    return lodepng::encode(png, pixels, 4, 4, state) == 0 && lodepng::save_file(png, path) == 0;
}

class CWebProgramTest : public CGameProgramTest
{
protected:
    // The exit code of the drop.
    int Drag(const std::string& path) const
    {
        return std::system((std::string(KEST_XDND_SOURCE) + " " + myWindow + " '" + path + "'").c_str()) >> 8;
    }
    void WriteUserFile(const std::string& name, const std::string& text)
    {
        const std::string path = myRun.Root() + "/Quillotopia/" + name;
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        ASSERT_TRUE(kest_test::WriteText(path, text));
    }
    // A remembered log-in ("Password" is read under any language).
    void WriteRememberedLogIn(const std::string& email, const std::string& password)
    {
        WriteUserFile("updates/userinfo.xml",
                      "<UserInfo remember_me=\"1\"><EmailAddress>" +
                          kest::ScrambleString(email, quillo::UserInfoKey()) + "</EmailAddress><Password>" +
                          kest::ScrambleString(quillo::Md5Hex(password), quillo::UserInfoKey()) +
                          "</Password></UserInfo>");
    }
};

} // namespace quillo_test

#endif
