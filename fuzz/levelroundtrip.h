// The level text a new level world gives back for a level text: loaded and
// saved. Shared by the level document targets.
#ifndef FUZZ_LEVELROUNDTRIP_H
#define FUZZ_LEVELROUNDTRIP_H

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"
#include "quillo_full/world/core/physicstask.h"

#include <string>

namespace kest_fuzz {

inline std::string SaveLevel(quillo::CPhysicsTask& task)
{
    kest::CXmlNode* saved = task.SaveToXml();
    const std::string out = kest::XmlNodeToString(saved);
    kest::CXmlNode::FreeNode(saved);
    return out;
}

// Empty when the text is no XML.
inline std::string LoadAndSave(const std::string& text)
{
    kest::CXmlNode* level = kest::XmlReadString(text);
    if (!level) return std::string();
    quillo::CPhysicsTask task;
    task.LoadFromXml(level);
    kest::CXmlNode::FreeNode(level);
    return SaveLevel(task);
}

} // namespace kest_fuzz

#endif
