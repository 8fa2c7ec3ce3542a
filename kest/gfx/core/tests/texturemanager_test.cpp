#include "kest/gfx/core/texturemanager.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <set>

using namespace kest;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

struct CFakeTexture
{
    int id;
};

// Ids, not addresses: the allocator hands a freed address to the next texture.
std::set<int> theFreed;

struct CFakeReleaser
{
    void operator()(CFakeTexture* texture)
    {
        theFreed.insert(texture->id);
        delete texture;
    }
};

typedef CTextureManager<CFakeTexture*, CFakeReleaser> Manager;

class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { theFreed.clear(); }
    void TearDown() override
    {
        // Drop what a test left without reporting it.
        if (Manager::Exists()) {
            for (const auto& entry : Manager::GetSingletonPtr()->GetEntries()) delete entry.second.texture;
            Manager::GetSingletonPtr()->SetMessages(false);
            Manager::Delete();
        }
    }
    Manager* M() { return Manager::GetSingletonPtr(); }
    unsigned Count(const std::string& name) { return M()->GetEntries().at(name).count; }
};

TEST_F(TextureManagerTest, SharedTextureIsFreedWithItsLastUser)
{
    CFakeTexture* t = new CFakeTexture{1};
    M()->AddNew("a.png", t, false);
    EXPECT_EQ(M()->GetPointer("a.png"), t);
    EXPECT_EQ(Count("a.png"), 2u);

    M()->Release(t);
    EXPECT_EQ(Count("a.png"), 1u);
    EXPECT_TRUE(theFreed.empty());
    M()->Release(t);
    EXPECT_EQ(theFreed.count(1), 1u);
    EXPECT_TRUE(M()->GetEntries().empty());
}

TEST_F(TextureManagerTest, PreloadKeepsTheTextureUntilUnloaded)
{
    // Preloaded and never used: the unload frees it.
    CFakeTexture* never = new CFakeTexture{1};
    M()->AddNew("never.png", never, true);
    EXPECT_EQ(Count("never.png"), 0u);
    M()->UnloadFile("never.png");
    EXPECT_EQ(theFreed.count(1), 1u);

    // Preloaded and used: stays after its surface goes, until the unload.
    CFakeTexture* used = new CFakeTexture{2};
    M()->AddNew("used.png", used, true);
    M()->GetPointer("used.png");
    M()->Release(used);
    EXPECT_EQ(theFreed.count(2), 0u);
    M()->UnloadFile("used.png");
    EXPECT_EQ(theFreed.count(2), 1u);

    // Unloaded while in use: freed with the surface.
    CFakeTexture* busy = new CFakeTexture{3};
    M()->AddNew("busy.png", busy, true);
    M()->GetPointer("busy.png");
    M()->UnloadFile("busy.png");
    EXPECT_EQ(theFreed.count(3), 0u);
    M()->Release(busy);
    EXPECT_EQ(theFreed.count(3), 1u);

    // Preloaded once already in use (a fade drew it first): kept as well.
    EXPECT_FALSE(M()->Keep("late.png"));
    CFakeTexture* late = new CFakeTexture{4};
    M()->AddNew("late.png", late, false);
    EXPECT_TRUE(M()->Keep("late.png"));
    EXPECT_EQ(Count("late.png"), 1u);
    M()->Release(late);
    EXPECT_EQ(theFreed.count(4), 0u);
    M()->UnloadFile("late.png");
    EXPECT_EQ(theFreed.count(4), 1u);
    EXPECT_TRUE(M()->GetEntries().empty());
}

// The graphics task stopping ends every preload at once: each texture is
// freed once, the unused ones now and a used one with its last surface.
TEST_F(TextureManagerTest, UnloadUnusedEndsEveryPreload)
{
    CFakeTexture* idle = new CFakeTexture{1};
    CFakeTexture* used = new CFakeTexture{2};
    CFakeTexture* plain = new CFakeTexture{3};
    M()->AddNew("idle.png", idle, true);
    M()->AddNew("used.png", used, true);
    M()->GetPointer("used.png");
    M()->AddNew("plain.png", plain, false);

    M()->UnloadUnused();
    EXPECT_EQ(theFreed, std::set<int>({1}));
    M()->Release(used);
    M()->Release(plain);
    EXPECT_EQ(theFreed, std::set<int>({1, 2, 3}));
    EXPECT_TRUE(M()->GetEntries().empty());
}

TEST_F(TextureManagerTest, MistakesAreReportedAndChangeNothing)
{
    kest_test::CLogCapture log;
    CFakeTexture* t = new CFakeTexture{1};
    M()->AddNew("a.png", t, false);

    CFakeTexture* duplicate = new CFakeTexture{2};
    M()->AddNew("a.png", duplicate, false);
    EXPECT_EQ(M()->Find("a.png"), t);
    EXPECT_EQ(log.Count("CTextureManager::AddNew() - trying to add a new texture, but we already have one of the same name: a.png"), 1);

    EXPECT_EQ(M()->GetPointer("missing.png"), nullptr);
    EXPECT_EQ(log.Count("CTextureManager::GetPointer() - trying to get pointer to a file that doesn't exist: missing.png"), 1);
    M()->UnloadFile("missing.png");
    EXPECT_EQ(log.Count("CTextureManager::UnloadFile() - trying to unload a file that doesn't exist: missing.png"), 1);
    EXPECT_EQ(Count("a.png"), 1u);

    // An unregistered texture (a blank buffer, or the refused duplicate) is
    // freed at once; null does nothing.
    M()->Release(duplicate);
    EXPECT_EQ(theFreed.count(2), 1u);
    M()->Release(nullptr);
    EXPECT_EQ(Count("a.png"), 1u);

    // Without messages nothing is logged.
    log.Clear();
    M()->SetMessages(false);
    M()->GetPointer("missing.png");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TextureManagerTest, ExitReportListsWhatIsLeft)
{
    CFakeTexture* a = new CFakeTexture{1};
    CFakeTexture* b = new CFakeTexture{2};
    M()->AddNew("b.png", b, true);
    M()->AddNew("a.png", a, false);
    {
        kest_test::CLogCapture log;
        Manager::Delete();
        ASSERT_EQ(log.lines.size(), 5u);
        EXPECT_EQ(log.lines[0].first, "CTextureManager unreleased garbage!\n");
        EXPECT_EQ(log.lines[0].second, LOG_ERROR);
        EXPECT_EQ(log.lines[1].second, LOG_INDENT);
        EXPECT_EQ(log.lines[2].first, "a.png\t1, 0\n");
        EXPECT_EQ(log.lines[3].first, "b.png\t0, 1\n");
        EXPECT_EQ(log.lines[3].second, LOG_ERROR);
        EXPECT_EQ(log.lines[4].second, LOG_UNINDENT);
    }
    EXPECT_TRUE(theFreed.empty());  // dropped, not freed
    delete a;
    delete b;

    kest_test::CLogCapture log;
    M();
    Manager::Delete();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, "CTextureManager died gracefully\n");
    EXPECT_EQ(log.lines[0].second, LOG_DEBUG);
}

} // namespace
