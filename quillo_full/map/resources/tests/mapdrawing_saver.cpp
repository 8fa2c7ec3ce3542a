// Writes the player's sea drawing through the drawing cache over and over,
// one stroke more each time, until it is killed: the other half of the test
// that kills the map's save at random moments.
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/map/resources/xmlresources.h"

#include <vector>

int main()
{
    quillo::CQuilloDrawingResourceManager cache;
    quillo::CDrawingResource* sea = cache.GetDrawingResource(quillo::SEA_DRAWING_FILE, true);
    if (!sea) return 2;
    for (int round = 0;; ++round) {
        std::vector<CVector2<float> > points;
        for (int i = 0; i < 200; ++i)
            points.push_back(CVector2<float>(static_cast<float>(10 + i), static_cast<float>(10 + (round + i) % 50)));
        sea->drawing->AddDrawingData(
            new quillo::CQuilloDrawingData(points, kest::CColor<unsigned char>(40, 52, 160, 255), CVector2<int>(0, 0)));
        sea->changed = true;
        cache.SaveChanged();
    }
}
