// Whole level documents, as a level file or the level text of a solution
// gives them, without a window: read into a level world and saved; that text
// loaded into a new world and saved again must be the same text. A level the
// editor saves and opens again keeps every number, body and rope.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"
#include "quillo_full/world/core/physicstask.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Loaded into a new level world and saved; empty when it is no XML.
std::string LoadAndSave(const std::string& text)
{
    kest::CXmlNode* level = kest::XmlReadString(text);
    if (!level) return std::string();
    quillo::CPhysicsTask task;
    task.LoadFromXml(level);
    kest::CXmlNode::FreeNode(level);
    kest::CXmlNode* saved = task.SaveToXml();
    const std::string out = kest::XmlNodeToString(saved);
    kest::CXmlNode::FreeNode(saved);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string first = LoadAndSave(std::string(reinterpret_cast<const char*>(data), size));
    if (first.empty()) return 0;
    const std::string second = LoadAndSave(first);
    if (second != first) {
        std::fprintf(stderr, "level_document: saved, loaded and saved again, the text differs\n--- first\n%s\n"
                             "--- second\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}
