// Level pictures: the input is a PNG file as a player may be handed one
// (a level in its text chunks, a web id, pixels), read every way the game
// reads it: the level text (from the file and from the bytes a drop read),
// the web id, the level document and the raw level marker.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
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
