// Mouse paths as solution files and raw recordings carry them ("MousePath",
// and its points as text): read, recognised as a shape the way a replayed
// stroke is, and written back.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/play/stroke/shaperecognizer.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    quillo::CMousePath::PointList points;
    quillo::CMousePath::TextToPoints(text, points);
    quillo::CMousePath::PointsToText(points);

    kest::CXmlNode* root = kest::XmlReadString(text);
    if (!root) return 0;
    quillo::CMousePath path;
    kest::XmlNodeToValue(root, path);
    kest::CXmlNode::FreeNode(root);
    if (!path.IsEmpty()) quillo::CShapeRecognizer::Recognize(path, *quillo::CCamera::GetSingletonPtr());
    kest::CXmlNode::FreeNode(kest::XmlValueToNode(path, "MousePath"));
    return 0;
}
