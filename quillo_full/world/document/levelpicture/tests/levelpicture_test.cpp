/*
 * Checks the level picture functions from outside: the tests write a picture, take it apart with
 * lodepng itself or alter its raw bytes, and compare what the reading functions then return and
 * log. The fixture supplies a source image with known colours, a captured log and one path that
 * the tests overwrite in a shared temporary folder. Damaged files are made by editing a sound one
 * and recomputing the CRC of the edited chunk, so that the intended check is reached instead of
 * the PNG chunk check.
 */
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdint>
#include <memory>

using namespace quillo;
using kest_test::ReadText;
using kest_test::WriteText;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// The escaped "&lt;" shows whether the text comes back byte for byte, since comparisons are made
// on the stored string and not on a parsed tree.
const std::string LEVEL =
    "<Level version=\"1.8.0\"><LevelData><Name>a &lt; b</Name></LevelData></Level>";

struct CPng
{
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;
    // Key and text pairs in file order; a vector rather than a map, so that repeated keys and a
    // wrong order show up.
    std::vector<std::pair<std::string, std::string>> texts;
    unsigned error = 0;
};

// Uses lodepng directly, so a mistake shared by the writer and reader under test cannot hide
// itself. A default state yields 8-bit RGBA, four bytes per pixel; on a decoding error the texts
// stay empty.
CPng Decode(const std::string& path)
{
    CPng png;
    lodepng::State state;
    const std::string bytes = ReadText(path);
    png.error = lodepng::decode(png.rgba, png.width, png.height, state,
                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (std::size_t i = 0; !png.error && i < state.info_png.text_num; ++i)
        png.texts.emplace_back(state.info_png.text_keys[i], state.info_png.text_strings[i]);
    return png;
}

std::vector<std::string> Keys(const CPng& png)
{
    std::vector<std::string> keys;
    for (const auto& text : png.texts) keys.push_back(text.first);
    return keys;
}

// A 512 x 384 picture: left half translucent red, right half opaque blue,
// behind an offset of (3, 2) in a wider buffer.
class LevelPictureTest : public ::testing::Test
{
protected:
    // The offset image still fits the buffer: 3 + 512 = 515 of 520 columns and 2 + 384 = 386 of
    // 390 rows. Rows are longer than the image is wide, so stepping by the image width would skew
    // the picture.
    LevelPictureTest() : myBuffer(520, 390)
    {
        myBuffer.xOffset = 3;
        myBuffer.yOffset = 2;
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x) myBuffer.At(x, y) = x < 256 ? 0x80ff0000u : 0xff0000ffu;
        myImage.buffer = &myBuffer;
        myImage.width = 512;
        myImage.height = 384;
        myPath = theHome->GetPath() + "/level.png";
    }

    // Returns the bytes of the file just written, for tests that go on to damage them. The check
    // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    std::string WriteLevel(const std::string& text = LEVEL)
    {
        EXPECT_TRUE(WriteLevelPicture(myPath, text, myImage));
        return ReadText(myPath);
    }

    kest_test::CLogCapture myLog;
    kest::CPixelBuffer myBuffer;
    CLevelImage myImage;
    std::string myPath;
};

TEST_F(LevelPictureTest, RoundTripKeepsTextAndChunkOrder)
{
    WriteLevel();
    const CPng png = Decode(myPath);
    ASSERT_EQ(png.error, 0u);
    EXPECT_EQ(png.width, 256u);
    EXPECT_EQ(png.height, 192u);
    EXPECT_EQ(Keys(png), (std::vector<std::string>{"QuilloLevel", "Checksum", "Version",
                                                     "QuilloVersion", "LodePNG"}));
    EXPECT_EQ(png.texts[1].second, kest::HashString(LEVEL, 32));
    EXPECT_EQ(png.texts[2].second, "1.0.0");
    EXPECT_EQ(png.texts[3].second, "00.00.55");
    // Pixels as red, green, blue, alpha, sampled at whole steps.
    EXPECT_EQ(std::vector<unsigned char>(png.rgba.begin(), png.rgba.begin() + 4),
              (std::vector<unsigned char>{255, 0, 0, 128}));
    // Byte offset of the last pixel, (255, 191). At a step of 512 / 256 = 2 it comes from the far
    // right of the source, in the blue half.
    const std::size_t right = (191 * 256 + 255) * 4;
    EXPECT_EQ(std::vector<unsigned char>(png.rgba.begin() + right, png.rgba.begin() + right + 4),
              (std::vector<unsigned char>{0, 0, 255, 255}));

    EXPECT_EQ(ReadLevelFile(myPath), LEVEL);
    std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)> tree(ParseLevelFile(myPath),
                                                                   &kest::CXmlNode::FreeNode);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetName(), "Level");
    EXPECT_FALSE(myLog.Has("error"));
}

TEST_F(LevelPictureTest, DamagedOrForeignFilesGiveNoLevel)
{
    // One byte of the level text changed (the chunk's CRC made right again,
    // as a careless editor would), no checksum chunk, a plain XML file, a
    // truncated picture, a device, a missing file.
    std::string changed = WriteLevel();
    const std::size_t at = changed.find("a &lt; b");
    changed[at] = 'c';
    // The search lands on the chunk's type; the chunk itself starts 4 bytes earlier, at its length
    // field, which is where the CRC function expects its pointer. The swapped letter keeps the
    // length valid.
    const std::size_t chunk = changed.rfind("tEXtQuilloLevel", at) - 4;
    lodepng_chunk_generate_crc(reinterpret_cast<unsigned char*>(&changed[chunk]));
    WriteText(myPath, changed);
    EXPECT_EQ(ReadLevelFile(myPath), "");
    EXPECT_TRUE(myLog.Has("error: checksum didn't match!"));

    // The comma operator first replaces the changed file with a sound one, then passes its path
    // on. Entry 1 of the texts, erased next, is the checksum.
    CPng png = Decode((WriteLevel(), myPath));
    png.texts.erase(png.texts.begin() + 1);
    lodepng::State state;
    state.encoder.text_compression = 0;
    for (const auto& text : png.texts)
        if (text.first != "LodePNG") lodepng_add_text(&state.info_png, text.first.c_str(), text.second.c_str());
    std::vector<unsigned char> bytes;
    ASSERT_EQ(lodepng::encode(bytes, png.rgba, png.width, png.height, state), 0u);
    const std::string noChecksum = theHome->GetPath() + "/nochecksum.png";
    WriteText(noChecksum, std::string(bytes.begin(), bytes.end()));

    const std::string xml = theHome->GetPath() + "/level.xml";
    WriteText(xml, LEVEL);
    const std::string cut = theHome->GetPath() + "/cut.png";
    WriteText(cut, WriteLevel().substr(0, 100));
    // "/dev/zero" never ends, so a read without a cap would not return.
    for (const std::string& path : {noChecksum, xml, cut, std::string("/dev/zero"),
                                    theHome->GetPath() + "/none.png"}) {
        // Cleared for each file, so an error line from the previous one cannot satisfy the check
        // below.
        myLog.lines.clear();
        EXPECT_EQ(ReadLevelFile(path), "") << path;
        EXPECT_EQ(ParseLevelFile(path), nullptr) << path;
        EXPECT_TRUE(myLog.Has("error: ")) << path;
    }
}

TEST_F(LevelPictureTest, TextChunkWithoutTerminatorFallsBackToRawBytes)
{
    // A damaged text chunk before the level (a key without its terminator,
    // the decoder's error 75): the level is cut out of the raw bytes, from
    // its start text through the first end text.
    std::string bytes = WriteLevel(LEVEL + "<!-- after -->");
    // Length 7, the type and the 7 letters of the key make 15 bytes, leaving no room for the
    // terminator. The explicit count is needed because the literal starts with zero bytes; the
    // last four are space for the CRC.
    std::string chunk = std::string("\0\0\0\x07zTXtComment", 15) + std::string(4, '\0');
    lodepng_chunk_generate_crc(reinterpret_cast<unsigned char*>(&chunk[0]));
    // Past the 8-byte signature and the 25-byte header chunk (4 length, 4 type, 13 data, 4 CRC),
    // so the decoder meets the damage before the level text.
    bytes.insert(8 + 25, chunk);
    WriteText(myPath, bytes);
    // The trailing comment is gone, although the stored checksum was made with it: text cut from
    // the raw bytes is returned without matching that checksum.
    EXPECT_EQ(ReadLevelFile(myPath), LEVEL);
    EXPECT_TRUE(myLog.Has("error: 75"));
    EXPECT_EQ(ExtractLevelXml(myPath), LEVEL);
    // An end text standing before the start text does not count.
    WriteText(myPath, "</Level> then <Level version=\"1\">");
    EXPECT_EQ(ExtractLevelXml(myPath), "");
}

TEST_F(LevelPictureTest, NewerGameVersionIsReportedAndStillRead)
{
    // The writer's own version is "00.00.55". The first case is one step above it; the second is
    // shorter but already greater in its second part.
    for (const char* version : {"00.00.56", "00.01"}) {
        lodepng::State state;
        state.encoder.text_compression = 0;
        lodepng_add_text(&state.info_png, "QuilloLevel", LEVEL.c_str());
        lodepng_add_text(&state.info_png, "Checksum", kest::HashString(LEVEL, 32).c_str());
        lodepng_add_text(&state.info_png, "QuilloVersion", version);
        // 2 x 2 pixels of four bytes; reading the text does not depend on the usual 256 x 192
        // size.
        std::vector<unsigned char> bytes, rgba(4 * 4, 255);
        ASSERT_EQ(lodepng::encode(bytes, rgba, 2, 2, state), 0u);
        WriteText(myPath, std::string(bytes.begin(), bytes.end()));
        myLog.lines.clear();
        EXPECT_EQ(ReadLevelFile(myPath), LEVEL);
        EXPECT_TRUE(myLog.Has(std::string("error: The level requires newer version of the game: ") + version));
    }
}

TEST_F(LevelPictureTest, WebInfoIsRewrittenOnceWithItsThumbnail)
{
    WriteLevel();
    const std::string thumbnail = theHome->GetPath() + "/thumb.png";
    EXPECT_EQ(ReadLevelWebId(myPath), "");
    ASSERT_TRUE(WriteLevelWebInfo(myPath, "old", thumbnail, "Name", "Desc"));
    // The second call must replace the three texts of the first; the full key list below would
    // show any left over.
    ASSERT_TRUE(WriteLevelWebInfo(myPath, "abc_12", thumbnail, "New name", "New desc"));
    const CPng png = Decode(myPath);
    EXPECT_EQ(Keys(png), (std::vector<std::string>{"QuilloLevel", "Checksum", "Version",
                                                     "QuilloVersion", "WebId", "LevelName",
                                                     "LevelDesc", "LodePNG"}));
    EXPECT_EQ(png.texts[4].second, "abc_12");
    EXPECT_EQ(png.texts[5].second, "New name");
    EXPECT_EQ(ReadLevelWebId(myPath), "abc_12");
    EXPECT_EQ(ReadLevelFile(myPath), LEVEL);

    const CPng small = Decode(thumbnail);
    EXPECT_EQ(small.width, 128u);
    EXPECT_EQ(small.height, 96u);
    EXPECT_EQ(Keys(small), (std::vector<std::string>{"WebId", "LodePNG"}));
    // Half size, the whole picture: red on the left, blue on the right.
    EXPECT_EQ(small.rgba[0], 255);
    EXPECT_EQ(small.rgba[(95 * 128 + 127) * 4 + 2], 255);

    // A level that cannot be read changes nothing.
    EXPECT_FALSE(WriteLevelWebInfo(theHome->GetPath() + "/none.png", "x", thumbnail, "", ""));
    // Still the id of the second call, so the failed call did not touch the existing thumbnail.
    EXPECT_EQ(Decode(thumbnail).texts[0].second, "abc_12");
}

TEST_F(LevelPictureTest, FailedWritesAreReportedAndKeepTheOldFile)
{
    const std::string old = WriteLevel();
    kest::CPixelBuffer none(0, 0);
    // Has a buffer but zero width and height, so the refusal comes from the missing pixels and not
    // from a null pointer.
    CLevelImage empty;
    empty.buffer = &none;
    EXPECT_FALSE(WriteLevelPicture(myPath, "<Level/>", empty));
    EXPECT_FALSE(WriteLevelPicture(theHome->GetPath() + "/no/such/level.png", LEVEL, myImage));
    EXPECT_TRUE(myLog.Has("error: unable to write the picture"));
    EXPECT_EQ(ReadText(myPath), old);

    ASSERT_TRUE(WriteSnapshotPicture(myPath, myImage, 64, 48));
    const CPng shot = Decode(myPath);
    EXPECT_EQ(shot.width, 64u);
    EXPECT_EQ(Keys(shot), std::vector<std::string>{"LodePNG"});
}

TEST_F(LevelPictureTest, PicturesClaimingHugeSizesAreRefusedUndecoded)
{
    // A few hundred bytes whose header claims 20000 x 20000 pixels: decoding
    // them once took gigabytes.
    lodepng::State state;
    state.encoder.text_compression = 0;
    lodepng_add_text(&state.info_png, "QuilloLevel", LEVEL.c_str());
    lodepng_add_text(&state.info_png, "Checksum", kest::HashString(LEVEL, 32).c_str());
    lodepng_add_text(&state.info_png, "WebId", "abc_12");
    std::vector<unsigned char> bytes, rgba(4, 255);
    ASSERT_EQ(lodepng::encode(bytes, rgba, 1, 1, state), 0u);
    const std::string small(bytes.begin(), bytes.end());
    // The header's width and height, big-endian, after its type.
    std::string huge = small;
    // Width starts at 8 signature + 4 length + 4 type = 16, height 4 bytes later; 0x4e20 is 20000.
    for (std::size_t at : {16u, 20u}) huge.replace(at, 4, std::string("\0\0\x4e\x20", 4));
    lodepng_chunk_generate_crc(reinterpret_cast<unsigned char*>(&huge[8]));
    WriteText(myPath, huge);
    EXPECT_EQ(ReadLevelWebId(myPath), "");
    EXPECT_EQ(ReadLevelFile(myPath), "");
    const std::string thumbnail = theHome->GetPath() + "/huge_thumb.png";
    EXPECT_FALSE(WriteLevelWebInfo(myPath, "x", thumbnail, "", ""));
    EXPECT_FALSE(kest::FileExists(thumbnail));
    EXPECT_TRUE(myLog.Has("claims 20000 x 20000 pixels, more than a level picture has"));

    // The texts alone are read: pixel data that does not fit its header does
    // not hide them.
    std::string odd = small;
    // The pixel data starts after the 4-letter type, and its chunk 8 bytes before that. Byte 2 is
    // the first after the two-byte zlib header, so flipping bits there spoils the compressed
    // stream itself.
    const std::size_t data = odd.find("IDAT") + 4;
    odd[data + 2] = static_cast<char>(odd[data + 2] ^ 0x55);
    lodepng_chunk_generate_crc(reinterpret_cast<unsigned char*>(&odd[data - 8]));
    WriteText(myPath, odd);
    EXPECT_EQ(ReadLevelWebId(myPath), "abc_12");
    EXPECT_EQ(ReadLevelFile(myPath), LEVEL);
}

} // namespace
