// A save of the map drawings killed at any moment leaves a complete old or
// new drawing file.
#include "kest/testing/killedwriter.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlplayerfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

TEST(MapDrawingKillTest, KilledSavesLeaveACompleteDrawing)
{
    kest_test::CTempHome home;
    ASSERT_TRUE(home.Make());
    const std::string file = home.Path("Quillotopia/data/map/sea_drawing.xml");
    // The fixed seed gives the generator the same starting state in each run.
    std::mt19937 rng(7);
    for (int round = 0; round < 100; ++round) {
        // Each round starts without a drawing, so the file checked below was written in this round
        // and not left by the last one.
        std::filesystem::remove(file);
        ASSERT_TRUE(kest_test::KillWhileWriting(QUILLO_MAPDRAWING_SAVER, home.GetPath(), file, rng));

        SCOPED_TRACE(round);
        ASSERT_TRUE(std::filesystem::exists(file));
        kest::CXmlNode* root = kest::XmlReadPlayerFile(file);
        ASSERT_NE(root, nullptr) << "a killed save left a broken file";
        EXPECT_EQ(root->GetName(), "DrawingData");
        // The saver adds a stroke before its first save, so even the earliest complete file has a
        // child.
        EXPECT_GE(root->GetChildCount(), 1);
        kest::CXmlNode::FreeNode(root);
    }
}
