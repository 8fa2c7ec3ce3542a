/*
 * Checks the two completeness tests for level XML, one on a text in memory and one on a file on
 * disk. LEVEL is the shared sample: it is accepted as it stands, cut short at many lengths in
 * memory, and written whole and halved into a temporary folder.
 */
#include "quillo_full/base/utils/leveltext.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const std::string LEVEL = "<Level version=\"1.8.0\" >\n"
                          "  <MetaData LevelName=\"Cut &amp; Dried\" />\n"
                          "  <World>\n"
                          "    <Body id=\"ball\" >\n"
                          "      <Shapes>\n"
                          "        0,0;1,0;1,1\n"
                          "      </Shapes>\n"
                          "    </Body>\n"
                          "  </World>\n"
                          "</Level>\n";

TEST(LevelTextTest, OnlyAWholeLevelDocumentIsComplete)
{
    EXPECT_TRUE(quillo::IsCompleteLevelText(LEVEL));
    EXPECT_TRUE(quillo::IsCompleteLevelText("<Level version=\"1.8.0\" />\n"));
    EXPECT_TRUE(quillo::IsCompleteLevelText("\n<Level></Level>"));
    EXPECT_TRUE(quillo::IsCompleteLevelText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level/>\n"));
    // Each text fails in its own way: nothing at all, no markup, another root, two roots, a World
    // that is never closed.
    for (const char* text : {"", "just text\n", "<Playback version=\"1.2.0\" >\n</Playback>\n",
                             "<Level></Level>\n<Level></Level>\n", "<Level><World></Level>"})
        EXPECT_FALSE(quillo::IsCompleteLevelText(text)) << text;
}

TEST(LevelTextTest, ALevelCutAnywhereBeforeItsEndIsNotComplete)
{
    // LEVEL ends in '>' and a newline. A text that lacks only the newline is still complete, so
    // the cuts stay below the last '>'.
    const std::string::size_type end = LEVEL.rfind('>');
    for (std::string::size_type cut = 0; cut < end; ++cut)
        EXPECT_FALSE(quillo::IsCompleteLevelText(LEVEL.substr(0, cut))) << cut << ": " << LEVEL.substr(0, cut);
}

TEST(LevelTextTest, FilesAreReadWhole)
{
    kest_test::CTempFolder folder("quillo_leveltext");
    ASSERT_TRUE(folder.Make());
    const std::string whole = folder.GetPath() + "/whole.xml", cut = folder.GetPath() + "/cut.xml";
    ASSERT_TRUE(kest_test::WriteText(whole, LEVEL));
    ASSERT_TRUE(kest_test::WriteText(cut, LEVEL.substr(0, LEVEL.size() / 2)));
    EXPECT_TRUE(quillo::IsCompleteLevelFile(whole));
    EXPECT_FALSE(quillo::IsCompleteLevelFile(cut));
    EXPECT_FALSE(quillo::IsCompleteLevelFile(folder.GetPath() + "/none.xml"));
    // A path that exists but names a folder must be refused like a missing one.
    EXPECT_FALSE(quillo::IsCompleteLevelFile(folder.GetPath()));
    // Opening a pipe waits for a writer that never comes.
    const std::string pipe = folder.GetPath() + "/pipe.xml";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(quillo::IsCompleteLevelFile(pipe));
}

} // namespace
