// The level text a new level world gives back for a level text: loaded,
// stepped (as a test play runs it) and saved. Shared by the level document
// targets and the level tests.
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
inline std::string LoadStepAndSave(const std::string& text, int steps)
{
    kest::CXmlNode* level = kest::XmlReadString(text);
    if (!level) return std::string();
    quillo::CPhysicsTask task;
    task.LoadFromXml(level);
    kest::CXmlNode::FreeNode(level);
    for (int i = 0; i < steps; ++i) task.Update(quillo::CPhysicsTask::STEP_SECONDS);
    return SaveLevel(task);
}

inline std::string LoadAndSave(const std::string& text) { return LoadStepAndSave(text, 0); }

// The steps of a short test play, before the level is saved again.
constexpr int TEST_PLAY_STEPS = 8;

} // namespace kest_fuzz

#endif
