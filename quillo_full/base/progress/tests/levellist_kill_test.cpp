// A save killed at any moment leaves a complete old or new player list.
#include "kest/testing/killedwriter.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlplayerfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

TEST(LevelListKillTest, KilledSavesLeaveACompleteFile)
{
    kest_test::CTempHome home;
    ASSERT_TRUE(home.Make());
    const std::string file = home.Path("Quillotopia/data/player_level_list.xml");
    std::mt19937 rng(5);
    int killed = 0;
    for (int round = 0; round < 150; ++round) {
        // Let it write at least once, then kill it somewhere in a later write.
        ASSERT_TRUE(kest_test::KillWhileWriting(QUILLO_LEVELLIST_SAVER, home.GetPath(), file, rng));
        ++killed;

        SCOPED_TRACE(round);
        ASSERT_TRUE(std::filesystem::exists(file));
        kest::CXmlNode* root = kest::XmlReadPlayerFile(file);
        ASSERT_NE(root, nullptr) << "a killed save left a broken file";
        EXPECT_EQ(root->GetName(), "LevelList");
        EXPECT_EQ(root->GetChildCount(), 1 + 401 + 1);   // LastPlayedLevel, 401 levels, stars
        kest::CXmlNode::FreeNode(root);
    }
    RecordProperty("kills", killed);
}
