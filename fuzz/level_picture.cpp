// Level pictures: the input is a PNG file as a player may be handed one
// (a level in its text chunks, a web id, pixels), read every way the game
// reads it: the level text (from the file and from the bytes a drop read),
// the web id, the level document and the raw level marker. A mutation
// rarely keeps a chunk's CRC, and the decoder stops at a wrong one before
// our code runs: each chunk's CRC is made right first. Seeded with our
// level pictures (fuzz/run.sh).
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <lodepng.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

uint32_t ReadBigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The chunks after the signature, each given the CRC of its type and data;
// a chunk whose length runs past the end ends the walk.
std::string WithChunkCrcs(std::string png)
{
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = ReadBigEndian(png, at);
        if (length > png.size() - at - 12) break;
        const unsigned crc = lodepng_crc32(reinterpret_cast<const unsigned char*>(png.data()) + at + 4, length + 4);
        for (size_t i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return png;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = WithChunkCrcs(std::string(reinterpret_cast<const char*>(data), size));
    const std::string path = kest_fuzz::WriteScratchFile(bytes, ".png");
    quillo::ReadLevelFile(path);
    // As a dropped picture is read: from the bytes the drop read.
    quillo::ReadLevelFileBytes(path, bytes);
    quillo::ReadLevelWebId(path);
    quillo::ExtractLevelXml(path);
    std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)> level(quillo::ParseLevelFile(path),
                                                                    &kest::CXmlNode::FreeNode);
    return 0;
}
