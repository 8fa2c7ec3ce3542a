// A save killed at any moment leaves a complete old or new player list.
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlplayerfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(LevelListKillTest, KilledSavesLeaveACompleteFile)
{
    kest_test::CTempHome home;
    ASSERT_TRUE(home.Make());
    const std::string file = home.Path("Quillotopia/data/player_level_list.xml");
    std::mt19937 rng(5);
    int killed = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(home.GetPath().c_str()) != 0) _exit(2);
            execl(QUILLO_LEVELLIST_SAVER, QUILLO_LEVELLIST_SAVER, static_cast<char*>(nullptr));
            _exit(3);
        }
        // Let it write at least once, then kill it somewhere in a later write.
        const auto start = std::chrono::steady_clock::now();
        while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself, status " << status;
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
