// Level map entries and text sprites as the map's tests make them.
#ifndef QUILLO_MAP_MAPDATA_TESTS_MAPENTRY_H
#define QUILLO_MAP_MAPDATA_TESTS_MAPENTRY_H

#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/testing/spritefakes.h"

#include <string>

namespace quillo_test {

inline quillo::LevelEntry MapEntry(const std::string& file, int type, int island, bool completed, int x = 100,
                                   int y = 100)
{
    quillo::LevelEntry e;
    e.LevelFilename = file;
    e.type = type;
    e.island_id = island;
    e.completed = completed;
    e.GfxPosition = CVector2<int>(x, y);
    return e;
}

// A text sprite that keeps its text, on a fake surface.
class CTextKeeper : public kest::CSprite
{
public:
    CTextKeeper() : kest::CSprite(new kest_test::CFakePixel("text", 64, 20)) {}
    void SetText(const std::string& text) override { myText = text; }
    std::string GetText() const override { return myText; }
    std::string myText;
};
inline kest::CSprite* MakeTextKeeper() { return new CTextKeeper; }

// The fake factory's sizes of the level boxes, the boat and the arrow.
inline void AddMapBoxImages(kest_test::CFakeFactory& factory)
{
    for (const char* png : {"data/gfx/ui/map_select_empty.png", "data/gfx/ui/map_select_filled.png",
                            "data/gfx/ui/map_select_unreachable.png"})
        factory.images[png] = {58, 58};
    factory.images["data/gfx/ui/map_select_seastuff.png"] = {192, 80};
    factory.images["data/gfx/ui/map_arrow.png"] = {40, 52};
}

} // namespace quillo_test

#endif
