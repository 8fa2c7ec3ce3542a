// The level map's data files, as a damaged or edited installation may hold
// them: the map graph ("data/map/map_data.xml"), islands, sea routes, map
// cameras and their camera files, and map hints. The input is one XML
// document; the first byte picks the reader, which reads it and writes it
// back.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/map/hints/maphints.h"
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/mapcamera/cameradata.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Read from the tree, then written into a new one.
template <typename T>
void ReadAndWrite(const kest::CXmlNode* root, T& record)
{
    kest::XmlNodeToValue(root, record);
    kest::CXmlNode::FreeNode(kest::XmlValueToNode(record, "Again"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)> root(kest::XmlReadString(text),
                                                                   &kest::CXmlNode::FreeNode);
    if (!root) return 0;
    switch (data[0] % 5) {
    case 0: {
        std::vector<quillo::LevelEntry> entries;
        std::vector<quillo::Connection> connections;
        for (bool editing : {false, true}) {
            quillo::ReadLevelMapGraph(root.get(), editing, entries, connections);
            kest::CXmlNode* out = kest::CXmlNode::CreateNewNode();
            kest::CXmlSerializeContext context(out, kest::CXmlSerializeContext::WRITE);
            quillo::WriteLevelMapGraph(context, entries, connections, editing);
            kest::CXmlNode::FreeNode(out);
        }
        break;
    }
    case 1: {
        quillo::CIslandList islands;
        ReadAndWrite(root.get(), islands);
        break;
    }
    case 2: {
        quillo::CSeaRoutesHandler routes;
        ReadAndWrite(root.get(), routes);
        for (int a = 0; a < 4; ++a) delete routes.FindRoute(a, a + 1);
        break;
    }
    case 3: {
        quillo::CCameraManager cameras;
        ReadAndWrite(root.get(), cameras);
        cameras.GetCameraFile(1, 3);
        break;
    }
    default: {
        quillo::CMapHints hints;
        ReadAndWrite(root.get(), hints);
        break;
    }
    }
    return 0;
}
