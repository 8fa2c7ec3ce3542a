// Level documents of the three old formats ("1.1", below "1.2.1", up to
// "1.3.0"), as old level files give them, without a window: every input is
// read as one of the three (its length picks which), so the old readers
// meet every mutation. What they make is saved; that text loaded into a new
// level world and saved, twice, must be the same text again. (Twice: each
// load lists a body's shapes in the other order, as Box2D puts every new
// fixture first; a polygon the old reader splits has several.)
#include "fuzz/fuzzsupport.h"
#include "fuzz/levelroundtrip.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"
#include "quillo_full/world/core/physicstask.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const OLD_VERSIONS[] = {"1.1", "1.2.0", "1.2.5"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    kest::CXmlNode* level = kest::XmlReadString(text);
    if (!level) return 0;
    // Whatever the root says, the children are read as an old level.
    std::string wrapped = std::string("<Level version=\"") + OLD_VERSIONS[size % 3] + "\">";
    for (int i = 0; i < level->GetChildCount(); ++i) wrapped += kest::XmlNodeToString(level->GetChild(i));
    wrapped += "</Level>";
    kest::CXmlNode::FreeNode(level);
    kest::CXmlNode* old = kest::XmlReadString(wrapped);
    if (!old) return 0;

    std::string first;
    {
        quillo::CPhysicsTask task;
        task.LoadFromXml(old);
        first = kest_fuzz::SaveLevel(task);
    }
    kest::CXmlNode::FreeNode(old);
    const std::string second = kest_fuzz::LoadAndSave(kest_fuzz::LoadAndSave(first));
    if (second != first) {
        std::fprintf(stderr, "old_level_document: read, saved, loaded and saved twice more, the text differs\n"
                             "--- first\n%s\n--- second\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}
