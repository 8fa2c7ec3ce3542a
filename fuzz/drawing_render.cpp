// Drawing files made into sprites, without a window: read as a collection of
// drawings (with their brush files "loaded" by name), built at once and
// gradually, the slow drawers run out and then stopped with their drawing.
#include "fuzz/fuzzsupport.h"

#include "kest/gfx/sprites/spritelayer.h"
#include "kest/tasks/fakethread.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    quillo::CQuilloDrawingDataCollection* drawing = new quillo::CQuilloDrawingDataCollection;
    kest::XmlFileToValue(*drawing, kest_fuzz::WriteScratchFile(input, ".xml"), "DrawingData");
    {
        quillo::SetDrawingAnimation(false, 1000);
        kest::CSpritePtr once = quillo::CreateDrawing(drawing, 0, 1.0f);
        kest::CSpritePtr scaled = quillo::CreateDrawing(drawing, 0, 0.37f);
        quillo::SetDrawingAnimation(true, 300);
        kest::CSpritePtr slow = quillo::CreateDrawing(drawing, 0, 1.0f);
        quillo::SetDrawingAnimation(false, 1000);
        // A few steps of whatever is due, then the rest at once.
        for (int i = 0; i < 3; ++i) kest::RunFakeThreads(0);
    }
    delete drawing;
    kest::RunFakeThreads(0);
    kest::CScreenLayer::Delete();
    return 0;
}
