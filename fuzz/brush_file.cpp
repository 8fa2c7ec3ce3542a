// Brush files, without a window: read as a brush (masks "loaded" by name),
// then a short stroke walked with turning and stamping into a sprite whose
// surface has no stamper, and the recorded walk of the same stroke.
#include "fuzz/fuzzsupport.h"

#include "kest/gfx/brush/brush.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/xml/xmlserialize.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    kest::CBrush brush;
    kest::XmlFileToValue(brush, kest_fuzz::WriteScratchFile(input, ".xml"), "Brush");
    const CVector2<int> points[] = {CVector2<int>(10, 10), CVector2<int>(200, 40), CVector2<int>(-50, 300),
                                    CVector2<int>(-50, 300), CVector2<int>(400, 100)};
    kest::CSprite canvas(new kest_fuzz::CFuzzPixel(256, 256));
    std::vector<CVector2<float> > positions;
    for (size_t i = 0; i + 1 < sizeof(points) / sizeof(points[0]); ++i) {
        kest::CBrush::DrawLine(points[i], points[i + 1], &brush, &canvas);
        kest::CBrush::GetStampPositions(points[i], points[i + 1], &brush, positions);
    }
    (void)brush.GetRadius();
    kest::CXmlNode::FreeNode(kest::XmlValueToNode(brush, "Brush"));
    return 0;
}
