/*
 * Exercises CWebFileCache on real files in a temporary home. The cache is a singleton that reads
 * its index and sweeps its folder when built, so a test writes files and index first and only then
 * calls GetSingletonPtr. Deleting the singleton and asking for it again plays the part of a
 * restart of the game.
 */
#include "quillo_full/online/webcache/webfilecache.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

using quillo::CWebFileCache;

class WebFileCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myHome.Make());
        // Drops an instance left from before, so that the test's first GetSingletonPtr builds a
        // new one and reads this test's index.
        CWebFileCache::Delete();
    }
    void TearDown() override { CWebFileCache::Delete(); }

    // The content is no real picture; the cache asks only whether a file exists and does not look
    // inside.
    std::string CacheFile(const std::string& name)
    {
        const std::string path = kest::GetUserDataPath("cache/" + name);
        kest_test::WriteText(path, "png");
        return path;
    }
    void WriteIndex(const std::string& entries)
    {
        kest_test::WriteText(kest::GetUserDataPath(CWebFileCache::INDEX_FILE), "<WebCache>" + entries + "</WebCache>");
    }
    // Key and path go in unescaped, so a caller who wants a special character has to write it as
    // an XML entity.
    static std::string Entry(const std::string& key, const std::string& path)
    {
        return "<Entry id=\"" + key + "\"><Value>" + path + "</Value></Entry>";
    }

    kest_test::CTempHome myHome{"webcache"};
};

TEST_F(WebFileCacheTest, EntriesAnswerOnlyWhileTheirFilesExistAndKeepTheFirstPath)
{
    const std::string a = CacheFile("a.png");
    const std::string b = CacheFile("b.png");
    CWebFileCache* cache = CWebFileCache::GetSingletonPtr();
    EXPECT_FALSE(cache->Has("qx://1"));
    EXPECT_EQ(cache->Get("qx://1"), "");
    cache->Add("qx://1", a);
    // The key is known already, so this second path is ignored and a stays.
    cache->Add("qx://1", b);
    EXPECT_TRUE(cache->Has("qx://1"));
    EXPECT_EQ(cache->Get("qx://1"), a);
    // Has asks the file system at each call, while Get answers from the map alone; removing the
    // file therefore changes only the first.
    std::remove(a.c_str());
    EXPECT_FALSE(cache->Has("qx://1"));
    // Still there: the next download of the key lands in it again.
    EXPECT_EQ(cache->Get("qx://1"), a);
}

TEST_F(WebFileCacheTest, FileNamesAreStablePerKeyAlphanumericAndNumberedWhenTaken)
{
    CWebFileCache* cache = CWebFileCache::GetSingletonPtr();
    const std::string first = cache->MakeFileName("qx://L7", "png");
    // Nothing was written between the two calls, so the name is still free and comes out the same.
    EXPECT_EQ(first, cache->MakeFileName("qx://L7", "png"));
    EXPECT_NE(first, cache->MakeFileName("qx://L8", "png"));
    EXPECT_EQ(kest::GetFolder(first) + "/", quillo::WebCacheFolder());
    const std::string name = kest::GetFileNameNoExtension(first);
    // "temp_" and 16 hash characters, the underscore replaced too.
    ASSERT_EQ(name.size(), 21u);
    EXPECT_EQ(name.substr(0, 4), "temp");
    for (char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    EXPECT_EQ(kest::GetFileExtension(first), "png");
    EXPECT_FALSE(kest::FileExists(first));

    // With the first name taken on disk, the same key gets that name with a 1 before the
    // extension.
    kest_test::WriteText(first, "taken");
    const std::string second = cache->MakeFileName("qx://L7", "png");
    EXPECT_EQ(second, kest::GetFolder(first) + "/" + name + "1.png");
}

TEST_F(WebFileCacheTest, SavedIndexReadsBackAndTheDestructorSavesToo)
{
    const std::string a = CacheFile("a.png");
    const std::string b = CacheFile("b.png");
    CWebFileCache* cache = CWebFileCache::GetSingletonPtr();
    cache->Add("qx://b", b);
    cache->Add("qx://a", a);
    ASSERT_TRUE(cache->Save());
    const std::string text = kest_test::ReadText(kest::GetUserDataPath(CWebFileCache::INDEX_FILE));
    // b was added before a, yet a comes first in the file: entries are written in key order, not
    // in the order of adding.
    EXPECT_LT(text.find("qx://a"), text.find("qx://b")) << text;
    EXPECT_NE(text.find(a), std::string::npos) << text;

    const std::string c = CacheFile("c.png");
    cache->Add("qx://c", c);
    // The destructor saves and the next GetSingletonPtr reads the file, so the three entries below
    // come from disk and not from memory.
    CWebFileCache::Delete();
    cache = CWebFileCache::GetSingletonPtr();
    EXPECT_EQ(cache->GetEntries().size(), 3u);
    EXPECT_EQ(cache->Get("qx://a"), a);
    EXPECT_EQ(cache->Get("qx://c"), c);
}

TEST_F(WebFileCacheTest, ReadingKeepsOnlyExistingCacheFilesThatCanStandInAConsoleLine)
{
    const std::string good = CacheFile("good.png");
    const std::string later = CacheFile("later.png");
    const std::string quoted = CacheFile("bad&quot;name.png");
    const std::string outside = myHome.Path("outside.png");
    kest_test::WriteText(outside, "png");
    const std::string folder = quillo::WebCacheFolder();
    WriteIndex(Entry("qx://good", good) + Entry("qx://good", later) + Entry("qx://gone", folder + "gone.png") +
               Entry("qx://quote", folder + "bad&quot;name.png") + Entry("qx://out", outside) +
               Entry("qx://up", folder + "../outside.png") + "<Other id=\"qx://x\"><Value>" + later +
               "</Value></Other>");
    ASSERT_TRUE(kest::FileExists(quoted));
    CWebFileCache* cache = CWebFileCache::GetSingletonPtr();
    EXPECT_EQ(cache->GetEntries(), (std::map<std::string, std::string>{{"qx://good", good}}));
}

// A game killed after a download keeps its entry: each new one is saved at
// once, without waiting for the program's end.
TEST_F(WebFileCacheTest, ANewEntryIsSavedAtOnce)
{
    CWebFileCache* cache = CWebFileCache::GetSingletonPtr();
    const std::string path = cache->MakeFileName("qx://L1", "png");
    // No file exists at path: Add records and saves an entry without checking for one. Only
    // reading the index drops entries whose file is missing.
    cache->Add("qx://L1", path);
    // Read back as the next start would, the singleton still alive.
    const std::string text = kest_test::ReadText(kest::GetUserDataPath(CWebFileCache::INDEX_FILE));
    EXPECT_NE(text.find("<Entry id=\"qx://L1\""), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    // Saving must not leave a temporary file beside the index.
    EXPECT_FALSE(kest::FileExists(kest::GetUserDataPath(CWebFileCache::INDEX_FILE) + ".tmp"));
}

// What killed games leave: level files no entry names and parts of
// downloads. The next start removes the old ones; young ones may be another
// game's download under way and stay, as do the files the index names.
TEST_F(WebFileCacheTest, TheStartSweepsOldFilesNothingRefersToAndPartialDownloads)
{
    namespace fs = std::filesystem;
    const std::string named = CacheFile("temp1aaa.png");
    const std::string orphan = CacheFile("temp2bbb.png");
    const std::string part = CacheFile("temp3ccc.png.part-Ab12Cd");
    const std::string youngOrphan = CacheFile("temp4ddd.png");
    const std::string youngPart = CacheFile("temp5eee.png.part-Ef34Gh");
    const std::string other = CacheFile("notes.txt");
    // Has to be on disk before the cache is built; otherwise temp1aaa.png would count as an orphan
    // and be swept.
    WriteIndex(Entry("qx://L1", named));
    // Two hours must lie beyond the sweep's default minimum age. The two young files keep the time
    // of their creation, a moment ago, and so fall within it.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const std::string& path : {named, orphan, part, other}) fs::last_write_time(path, old);

    // Building the cache is what runs the sweep, after the index has been read.
    CWebFileCache* cache = CWebFileCache::GetSingletonPtr();
    EXPECT_EQ(cache->Get("qx://L1"), named);
    EXPECT_TRUE(kest::FileExists(named));
    EXPECT_FALSE(kest::FileExists(orphan));
    EXPECT_FALSE(kest::FileExists(part));
    EXPECT_TRUE(kest::FileExists(youngOrphan));
    EXPECT_TRUE(kest::FileExists(youngPart));
    // As old as the removed files, but its name is neither that of a level file nor that of a
    // part, so age alone does not condemn it.
    EXPECT_TRUE(kest::FileExists(other));
    EXPECT_TRUE(kest::FileExists(kest::GetUserDataPath(CWebFileCache::INDEX_FILE)));
}

TEST_F(WebFileCacheTest, MissingOrEmptyIndexGivesAnEmptyCache)
{
    EXPECT_TRUE(CWebFileCache::GetSingletonPtr()->GetEntries().empty());
    CWebFileCache::Delete();
    // Deleting the singleton has just saved an index, so it is overwritten with nothing to get the
    // case of a file that exists with size 0.
    kest_test::WriteText(kest::GetUserDataPath(CWebFileCache::INDEX_FILE), "");
    EXPECT_TRUE(CWebFileCache::GetSingletonPtr()->GetEntries().empty());
}

} // namespace
