// Sprite files through the sprite factory, without a window: every kind
// whose maker is linked (base, layer, screen layer, text, animated, slider,
// collection), read, updated, drawn into the root layer and freed. Image
// sizes come from their names ("a_32x16.png").
#include "fuzz/fuzzsupport.h"

#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    kest::ScreenSurface = new kest_fuzz::CFuzzPixel(1024, 768);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    kest::CScreenLayer* root = kest::CStaticSingleton<kest::CScreenLayer>::GetSingletonPtr();
    root->SetImplementation(new kest::CScreenLayerImmediateMode);

    kest::CSprite* sprite =
        kest::CStaticSingleton<kest::CSpriteFactory>::GetSingletonPtr()->LoadSprite(
            kest_fuzz::WriteScratchFile(input, ".xml"));
    if (sprite) {
        sprite->Update();
        root->Update();
        root->Redraw(nullptr);
        if (sprite != root) delete sprite;
    }
    // The root goes with whatever the file attached to it.
    kest::CStaticSingleton<kest::CScreenLayer>::Delete();
    return 0;
}
