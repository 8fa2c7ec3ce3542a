// The bodies of a level ("Bodies" inside "World", with their shapes and
// their bridges' "Gfx"), without a window: read into a level world, stepped,
// and written back. Box2D aborts on shapes it cannot build, so anything that
// slips past the checks shows here.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/document/physicsserializer.h"
#include "quillo_full/world/testing.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kest::CXmlNode* root = kest::XmlReadString(std::string(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    quillo::CPhysicsTask task;
    quillo::CWorldTestAccess access(task);
    {
        kest::CXmlSerializeContext context(root, kest::CXmlSerializeContext::READ);
        quillo::CPhysicsSerializer::CBodies bodies(access.GetWorld(), &access.GetBridgeFactory());
        bodies.Serialize(context);
    }
    kest::CXmlNode::FreeNode(root);
    for (int i = 0; i < 5; ++i) task.Update(0.016f);
    kest::CXmlNode* world = kest::CXmlNode::CreateNewNode();
    world->SetName("World");
    kest::CXmlSerializeContext context(world, kest::CXmlSerializeContext::WRITE);
    quillo::CPhysicsSerializer::CBodies bodies(access.GetWorld());
    bodies.Serialize(context);
    kest::CXmlNode::FreeNode(world);
    return 0;
}
