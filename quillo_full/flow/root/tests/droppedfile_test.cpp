// Dropped files are sniffed by their content: the markers in XML lines and
// in a PNG's bytes, the size cap, the PNG text chunk that names a web id and
// the form a web id must have.
#include "quillo_full/flow/root/droppedfile.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "quillo_full/flow/root/tests/levelpicturefile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

std::string Write(const std::string& name, const std::string& bytes)
{
    const std::string path = theHome->GetPath() + "/" + name;
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
    return path;
}

std::string Chunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((n >> shift) & 0xff);
    return chunk + type + data + std::string(4, '\0');
}

std::string Png(const std::string& chunks)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", std::string(13, '\0')) + chunks + Chunk("IEND", "");
}

TEST(DroppedFile, KindsByContent)
{
    const std::string level = "<Level version=\"1.8.0\" >";
    const std::string solution = "<Playback version=\"1.2.0\" >";
    const struct
    {
        const char* name;
        std::string bytes;
        int kind;
    } cases[] = {
        {"a.xml", "<?xml version=\"1.0\"?>\n" + level + "\n</Level>\n", 1},
        {"b.xml", solution + "\n" + level + "\n", 2},  // the first deciding line wins
        {"c.xml", level + solution + "\n", 1},         // both in one line: a level
        {"d.XML", "\r\n" + solution + "\r\n", 2},
        {"e.xml", "<Level version=1.8.0>\n<Level >\n", 0},
        {"f.xml", "<<Level version=\"1\"\n", 1},       // after a partial start of itself
        {"g.txt", level + "\n", 0},
        {"noextension", level + "\n", 0},
        {"h.png", Png(Chunk("tEXt", "QuilloLevel" + std::string(1, '\0') + level)), 1},
        {"i.PNG", Png(Chunk("tEXt", "Playback" + std::string(1, '\0') + solution)), 2},
        {"j.png", Png(Chunk("zTXt", "WebId" + std::string(2, '\0') + "x\x9c")), 3},
        {"k.png", Png(""), 0},
        {"l.xml", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quillo::GetDroppedFileType(Write(c.name, c.bytes)), c.kind) << c.name;
    EXPECT_EQ(quillo::GetDroppedFileType(theHome->GetPath() + "/missing.xml"), 0);
    EXPECT_EQ(quillo::GetDroppedFileType(theHome->GetPath()), 0);
}

// Its level marker hidden in a compressed chunk, a downloaded level that
// carries its own web id must still open as a level: as a link it would ask
// for itself again.
TEST(DroppedFile, ALevelPictureWithCompressedTextsAndItsWebIdIsALevel)
{
    const std::string level = "<Level version=\"1.8.0\"><LevelData><Name>Hill</Name></LevelData></Level>";
    const std::string path = theHome->GetPath() + "/zipped.png";
    ASSERT_TRUE(quillo_test::WriteCompressedWebLevel(path, level, "L5"));
    std::string bytes;
    EXPECT_EQ(quillo::ReadDroppedFile(path, bytes), quillo::DROPPED_LEVEL);
    EXPECT_EQ(bytes.find("<Level"), std::string::npos);
    EXPECT_EQ(quillo::ReadLevelFileBytes(path, bytes), level);
}

TEST(DroppedFile, ProgramArgumentsThatNameAFileToOpen)
{
    using Strings = std::vector<std::string>;
    const std::string level = Write("open.xml", "<Level version=\"1.8.0\" >\n");
    const std::string script = Write("start.xml", "starttask( quillo, Game, 30 )\n");
    const struct
    {
        Strings args;
        std::string file;
        Strings left;
    } cases[] = {
        {{}, "", {}},
        {{"my_script.txt"}, "", {"my_script.txt"}},
        {{"my_script.txt", "--open", "a b.xml"}, "a b.xml", {"my_script.txt"}},
        {{"--open", "x.png", "more"}, "x.png", {"more"}},
        {{"my_script.txt", "--open"}, "", {"my_script.txt", "--open"}},
        {{level}, level, {}},
        // A script is run, whatever its extension, unless it holds a level.
        {{script, level}, "", {script, level}},
    };
    for (const auto& c : cases)
    {
        Strings args = c.args;
        EXPECT_EQ(quillo::TakeFileToOpen(args), c.file);
        EXPECT_EQ(args, c.left);
    }
}

TEST(DroppedFile, FilesAboveTheCapAreNotRead)
{
    kest_test::CLogCapture log;
    const std::string path = Write("big.png", Png(Chunk("tEXt", "WebId" + std::string(1, '\0') + "42")));
    ASSERT_EQ(quillo::GetDroppedFileType(path), 3);
    ASSERT_EQ(truncate(path.c_str(), quillo::MAX_DROPPED_FILE_BYTES + 1), 0);
    EXPECT_EQ(quillo::GetDroppedFileType(path), 0);
    EXPECT_EQ(log.Count("is larger than " + std::to_string(quillo::MAX_DROPPED_FILE_BYTES) + " bytes",
                        kest::LOG_ERROR),
              1);
}

// A pipe named as a level or a picture (or a link to one) would block the
// game for good on its first read: it is refused at once, with a line.
TEST(DroppedFile, PipesAreRefusedWithoutWaiting)
{
    kest_test::CLogCapture log;
    const std::string pipe = theHome->GetPath() + "/pipe.xml";
    const std::string link = theHome->GetPath() + "/pipe.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
    kest_test::CHangGuard guard;
    for (const std::string& path : {pipe, link})
    {
        std::string bytes = "old";
        EXPECT_EQ(quillo::ReadDroppedFile(path, bytes), 0) << path;
        EXPECT_EQ(bytes, "");
        EXPECT_TRUE(log.Has(path + " is no regular file, not read")) << path;
        // Named on the command line it is no file to open.
        std::vector<std::string> args = {path};
        EXPECT_EQ(quillo::TakeFileToOpen(args), "");
        EXPECT_EQ(args, std::vector<std::string>{path});
    }
    unlink(link.c_str());
    unlink(pipe.c_str());
}

TEST(DroppedFile, OnlyWebIdsOfTheirFormArePassedOn)
{
    for (const char* id : {"1", "abcXYZ_-09", "0123456789012345678901234567890A"})
        EXPECT_TRUE(quillo::IsValidWebId(id)) << id;
    for (const char* id : {"", "0123456789012345678901234567890AB", "a b", "../x", "a;b", "a\"b", "é"})
        EXPECT_FALSE(quillo::IsValidWebId(id)) << id;
}

} // namespace
