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

class COverlayTest : public kest_test::CSpriteTest
{
protected:
    // Sprite files the overlays load; each shows its own name as its text
    // unless a text is given.
    static std::vector<std::string> SpriteFiles()
    {
        return {"data/gfx/ui/openmenu_background.xml",        "data/gfx/ui/openmenu_menu_button.xml",
                "data/gfx/editor/editor_play_background.xml", "data/gfx/editor/editor_stop_button.xml",
                "data/gfx/movie_bar.xml",                     "data/tutorials/text_use_right_click.xml",
                "data/tutorials/text_use_esc_to.xml",         "data/tutorials/text_use_spacebar_to.xml"};
    }

    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        ASSERT_TRUE(myWork.Make());
        std::filesystem::create_directories(myWork.Path("data"));
        std::filesystem::copy(std::string(KEST_DATA) + "/locales", myWork.Path("data/locales"));
        for (const std::string& file : SpriteFiles()) WriteSprite(file, file);
        WriteSprite("data/tutorials/text_draw_a_box.xml", "LOL_TUTORIAL_DRAW_A_BOX");
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        quillo::ResetLocalesForTests();
        kest_test::CFakeClock::Install(10000);
    }

    void TearDown() override
    {
        while (!kest::CAutoList<kest::CFakeThread>::IsEmpty())
            delete kest::CAutoList<kest::CFakeThread>::GetList().front();
        myCwd.reset();
        quillo::ResetLocalesForTests();
        kest::SetGlobalTimerImpl(nullptr);
        kest_test::CSpriteTest::TearDown();
    }

    void WriteSprite(const std::string& file, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(myWork.Path(file)).parent_path());
        ASSERT_TRUE(kest_test::WriteText(myWork.Path(file),
                                         "<Sprite type=\"sprite_text\"><ImageRect x=\"0\" y=\"0\" w=\"100\" "
                                         "h=\"20\"/><Z>40</Z><Text>" +
                                             text + "</Text><FontFile>nothing</FontFile></Sprite>\n"));
    }

    static void Advance(unsigned ms) { kest_test::CFakeClock::Now() += ms; }

    kest_test::CTempFolder myWork;
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

} // namespace quillo_test

#endif
