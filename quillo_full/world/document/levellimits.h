// What a level document may hold, for the current and the old readers alike:
// far above any of our levels (a few stars, a dozen pins, some twenty bodies)
// and within the editor's reach; a hostile level of thousands would take
// seconds a frame. What lies beyond is not read, with a log line.
#ifndef QUILLO_WORLD_DOCUMENT_LEVELLIMITS_H
#define QUILLO_WORLD_DOCUMENT_LEVELLIMITS_H

#include "kest/utils/log/log.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"

#include <cmath>
#include <string>

namespace quillo {
namespace levellimits {

constexpr int MAX_STARS = 100;
constexpr int MAX_WALL_PINS = 256;
constexpr int MAX_FORCE_OBJECTS = 64;
constexpr int MAX_USER_PINS = 256;
constexpr int MAX_BODIES = 2048;
// World units from the origin, either way (the screen is 32 x 24).
constexpr float MAX_PLACE = 1000.0f;

inline bool IsInLevel(float x, float y) { return std::fabs(x) <= MAX_PLACE && std::fabs(y) <= MAX_PLACE; }
inline bool IsInLevel(const CVector2<float>& p) { return IsInLevel(p.x, p.y); }

// Logs that the object is not read; false.
inline bool LogOutside(const char* what, const CVector2<float>& p)
{
    kest::CLog::GetSingletonPtr()->Warning() << "Level: a " << what << " at " << p.x << ", " << p.y
                                             << " lies more than " << MAX_PLACE << " from the origin and is not read"
                                             << std::endl;
    return false;
}

// Calls f for every child of the node of that name, in order.
template <typename F>
void ForEachChild(const kest::CXmlNode* node, const std::string& name, F f)
{
    for (int i = 0; node && i < node->GetChildCount(); ++i)
        if (node->GetChild(i)->GetName() == name) f(node->GetChild(i));
}

template <typename F>
void ForEachChild(kest::CXmlSerializeContext& context, const std::string& name, F f)
{
    ForEachChild(context.GetCurrentNode(), name, f);
}

// The same up to limit children that f keeps (it says whether it did).
template <typename F>
void ForEachChildUpTo(const kest::CXmlNode* node, const std::string& name, int limit, F keep)
{
    int kept = 0, given = 0;
    ForEachChild(node, name, [&](const kest::CXmlNode* child) {
        ++given;
        if (kept < limit && keep(child)) ++kept;
    });
    if (kept == limit && given > kept)
        kest::CLog::GetSingletonPtr()->Warning() << "Level: " << given << " " << name << " elements, only the first "
                                                 << limit << " are read" << std::endl;
}

template <typename F>
void ForEachChildUpTo(kest::CXmlSerializeContext& context, const std::string& name, int limit, F keep)
{
    ForEachChildUpTo(context.GetCurrentNode(), name, limit, keep);
}

} // namespace levellimits
} // namespace quillo

#endif
