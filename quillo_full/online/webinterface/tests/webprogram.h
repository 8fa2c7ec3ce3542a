// The real program with a web service: files of the player's folder, a
// level link (a small picture that holds only a "WebId" text) and its drop
// onto the window by our XDND source. Needs KEST_XDND_SOURCE and
// kest::lodepng from the build.
#ifndef QUILLO_ONLINE_WEBINTERFACE_TESTS_WEBPROGRAM_H
#define QUILLO_ONLINE_WEBINTERFACE_TESTS_WEBPROGRAM_H

#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/files.h"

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
};

} // namespace quillo_test

#endif
