// Font files: the first line of the input is an .ogf file, the rest a text
// drawn with it (every alignment, at a few scales, wobbling or not) and
// measured. The sheet's size comes from its name ("sheet_128x90.png").
#include "fuzz/fuzzsupport.h"

#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string::size_type cut = input.find('\n');
    const std::string file = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string("Hello, world") : input.substr(cut + 1, 2048);

    kest::CFont font;
    kest::COgfFontLoader loader(&font, kest_fuzz::WriteScratchFile(file, ".ogf"));
    if (!loader.IsLoaded()) return 0;
    kest_fuzz::CFuzzPixel target(1024, 768);
    const kest::CRect<int> box(10, 10, 300, 200);
    for (float scale : {1.0f, 0.5f, 3.0f}) {
        font.SetScale(scale);
        for (int align = kest::FONT_ALIGN_LEFT; align <= kest::FONT_ALIGN_JUSTIFY; ++align) {
            font.SetAlign(align);
            font.DrawText(&target, text, box);
        }
        font.DrawTextAt(&target, text, 5, 5);
        font.GetTextWidth(text);
        font.GetLineHeight();
        font.GetCharPosition(static_cast<int>(text.size() / 2), text, box);
        font.GetCharIndexAt(kest::CFont::Point(50, 20), text, box);
    }
    font.SetWobble(true);
    font.DrawTextAt(&target, text, 5, 5);
    return 0;
}
