// Files dropped on the window: the input as a dropped "xml" and "png" file,
// sniffed as the game does, and what the game then takes from it (the level
// document of a complete level text, the web id of a web level), and as the
// program's argument "opened with" the game.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "quillo_full/base/utils/leveltext.h"
#include "quillo_full/flow/root/droppedfile.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* suffix : {".xml", ".png"}) {
        const std::string path = kest_fuzz::WriteScratchFile(bytes, suffix);
        std::string text;
        const int kind = quillo::ReadDroppedFile(path, text);
        if (kind == quillo::DROPPED_LEVEL) {
            if (quillo::IsCompleteLevelText(text)) kest::CXmlNode::FreeNode(kest::XmlReadString(text));
        } else if (kind == quillo::DROPPED_WEB_LEVEL) {
            quillo::IsValidWebId(quillo::ReadLevelWebId(path));
        }
        std::vector<std::string> args = {path, "--open"};
        quillo::TakeFileToOpen(args);
    }
    return 0;
}
