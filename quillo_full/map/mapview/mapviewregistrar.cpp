// Installs the map view as the level map facade's view before main; an
// OBJECT library (quillo_mapview_registrar) so that no linker drops it.
#include "quillo_full/map/mapview/levelmapview.h"

namespace {

struct SInstallMapView
{
    SInstallMapView()
    {
        quillo::SetMapViewMaker([](const quillo::SMapViewArgs& args) { return new quillo::CQuilloLevelMapImpl(args); });
    }
} theMapView;

} // namespace
