// A fixture for the overlays: a fresh fake graphics world, a clock the test
// steps, a working folder whose data/ holds plain text sprites under the
// names the overlays load, the game's locales, and the timed sprite holds
// ended with the test.
#ifndef QUILLO_FLOW_OVERLAYS_TESTS_OVERLAYTEST_H
#define QUILLO_FLOW_OVERLAYS_TESTS_OVERLAYTEST_H

#include "kest/tasks/fakethread.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/ui/desktop.h"
#include "quillo_full/base/locale/locale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillo_test {

// A plain text sprite file under folder showing text.
inline void WriteTextSprite(const std::string& folder, const std::string& file, const std::string& text)
{
    const std::string path = folder + "/" + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(kest_test::WriteText(path, "<Sprite type=\"sprite_text\"><ImageRect x=\"0\" y=\"0\" w=\"100\" "
                                           "h=\"20\"/><Z>40</Z><Text>" +
                                               text + "</Text><FontFile>nothing</FontFile></Sprite>\n"));
}

// The game's locales and a text sprite for every sprite file the overlays
// and the pause menus load, showing its own name; the first tutorial page
// shows its locale key.
inline void WriteOverlayData(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/data");
    std::filesystem::copy(std::string(KEST_DATA) + "/locales", folder + "/data/locales");
    for (const char* file :
         {"data/gfx/ui/openmenu_background.xml", "data/gfx/ui/openmenu_menu_button.xml",
          "data/gfx/editor/editor_play_background.xml", "data/gfx/editor/editor_stop_button.xml",
          "data/gfx/movie_bar.xml", "data/tutorials/text_use_right_click.xml", "data/tutorials/text_use_esc_to.xml",
          "data/tutorials/text_use_spacebar_to.xml", "data/gfx/ui/pause_text_button_blue.xml",
          "data/gfx/ui/pause_text_button_green.xml", "data/gfx/ui/pause_text_button_yellow.xml",
          "data/gfx/ui/pause_text_button_red.xml", "data/gfx/ui/pause_close_button.xml",
          "data/gfx/ui/pause_background.xml"})
        WriteTextSprite(folder, file, file);
    WriteTextSprite(folder, "data/tutorials/text_draw_a_box.xml", "LOL_TUTORIAL_DRAW_A_BOX");
}

// What a test's world of sprites leaves: the timed holds of sprites.
inline void EndSpriteHolds()
{
    while (!kest::CAutoList<kest::CFakeThread>::IsEmpty())
        delete kest::CAutoList<kest::CFakeThread>::GetList().front();
}

class COverlayTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        ASSERT_TRUE(myWork.Make());
        WriteOverlayData(myWork.GetPath());
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        quillo::ResetLocalesForTests();
        kest_test::CFakeClock::Install(10000);
    }

    void TearDown() override
    {
        EndSpriteHolds();
        myCwd.reset();
        quillo::ResetLocalesForTests();
        kest::SetGlobalTimerImpl(nullptr);
        kest_test::CSpriteTest::TearDown();
    }

    static void Advance(unsigned ms) { kest_test::CFakeClock::Now() += ms; }

    kest_test::CTempFolder myWork;
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

} // namespace quillo_test

#endif
