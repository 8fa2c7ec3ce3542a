// Level pictures: the input is a PNG file as a player may be handed one
// (a level in its text chunks, a web id, pixels), read every way the game
// reads it: the level text (from the file and from the bytes a drop read),
// the web id, the level document, the raw level marker and the rewrite an
// upload makes. Each input is read as it stands and once more repaired: the
// chunk CRCs, the pixels' Adler-32 and the level's "Checksum" text made
// right again, so that a mutation inside a chunk reaches our code instead of
// stopping at a checksum.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const std::size_t SIGNATURE = 8;

unsigned ReadBigEndian(const unsigned char* at)
{
    return (unsigned(at[0]) << 24) | (unsigned(at[1]) << 16) | (unsigned(at[2]) << 8) | unsigned(at[3]);
}

void AppendBigEndian(std::string& out, unsigned value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

unsigned Adler32(const unsigned char* data, std::size_t size)
{
    unsigned a = 1;
    unsigned b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// A chunk of type and data with its CRC.
void AppendChunk(std::string& out, const std::string& type, const std::string& data)
{
    AppendBigEndian(out, static_cast<unsigned>(data.size()));
    const std::string body = type + data;
    out += body;
    AppendBigEndian(out, lodepng_crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// The pixel stream with the Adler-32 of what it inflates to; as it was when
// it does not inflate.
std::string RepairPixelStream(const std::string& stream)
{
    if (stream.size() < 6) return stream;
    LodePNGDecompressSettings settings;
    lodepng_decompress_settings_init(&settings);
    settings.ignore_adler32 = 1;
    settings.max_output_size = 4096u * 4096u * 8u;
    unsigned char* out = nullptr;
    std::size_t outSize = 0;
    const unsigned error = lodepng_zlib_decompress(&out, &outSize, reinterpret_cast<const unsigned char*>(stream.data()),
                                                   stream.size(), &settings);
    std::string repaired = stream;
    if (!error) {
        repaired.resize(repaired.size() - 4);
        AppendBigEndian(repaired, Adler32(out, outSize));
    }
    std::free(out);
    return repaired;
}

// The input with every whole chunk's CRC right, the pixel chunks joined into
// one of the right Adler-32 and the "Checksum" text that of the
// "QuilloLevel" text; what follows the last whole chunk is kept as it is.
std::string Repair(const std::string& png)
{
    if (png.size() < SIGNATURE) return png;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(png.data());
    struct Chunk
    {
        std::string type;
        std::string data;
    };
    std::vector<Chunk> chunks;
    std::string pixels;
    bool hasPixels = false;
    std::string level;
    std::size_t at = SIGNATURE;
    while (png.size() - at >= 12) {
        const std::size_t length = ReadBigEndian(data + at);
        if (length > png.size() - at - 12) break;
        Chunk chunk{png.substr(at + 4, 4), png.substr(at + 8, length)};
        if (chunk.type == "IDAT") {
            if (!hasPixels) chunks.push_back(Chunk{"IDAT", std::string()});
            hasPixels = true;
            pixels += chunk.data;
        } else {
            if (chunk.type == "tEXt" && chunk.data.compare(0, 12, std::string("QuilloLevel\0", 12)) == 0)
                level = chunk.data.substr(12);
            chunks.push_back(chunk);
        }
        at += length + 12;
    }
    std::string out = png.substr(0, SIGNATURE);
    for (Chunk& chunk : chunks) {
        if (chunk.type == "IDAT") chunk.data = RepairPixelStream(pixels);
        if (chunk.type == "tEXt" && chunk.data.compare(0, 9, std::string("Checksum\0", 9)) == 0)
            chunk.data = std::string("Checksum\0", 9) + kest::HashString(level, 32);
        AppendChunk(out, chunk.type, chunk.data);
    }
    return out + png.substr(at);
}

void ReadEveryWay(const std::string& bytes)
{
    const std::string path = kest_fuzz::WriteScratchFile(bytes, ".png");
    quillo::ReadLevelFile(path);
    // As a dropped picture is read: from the bytes the drop read.
    quillo::ReadLevelFileBytes(path, bytes);
    quillo::ReadLevelWebId(path);
    quillo::ExtractLevelXml(path);
    std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)> level(quillo::ParseLevelFile(path),
                                                                    &kest::CXmlNode::FreeNode);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadEveryWay(bytes);
    const std::string repaired = Repair(bytes);
    if (repaired != bytes) ReadEveryWay(repaired);
    // As an upload rewrites a level picture: pixels decoded, the web texts
    // added, a thumbnail written.
    const std::string path = kest_fuzz::WriteScratchFile(repaired, ".png");
    quillo::WriteLevelWebInfo(path, "web id", kest_fuzz::ScratchPath("thumbnail.png"), "name", "description");
    return 0;
}
