// Colour scheme files (the level map writes its own back): read as a
// collection, stepped through every way, written again.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/colorscheme/colorcollection.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    quillo::CColorCollection colors;
    quillo::LoadColorScheme(colors, kest_fuzz::WriteScratchFile(input, ".xml"));
    for (int i = 0; i < 4; ++i)
    {
        colors.NextColor();
        colors.PrevColor();
        colors.PrevColor();
        colors.RandomColor();
        (void)colors.GetCurrentColor();
    }
    kest::CXmlNode::FreeNode(kest::XmlValueToNode(colors, "ColorScheme"));
    return 0;
}
