/*
 * Turns a hit on a body into at most one level script run. OnCollision asks the entries in list
 * order through ShouldFire, which applies the time-out, the drawn-body rule and the impact limits;
 * the first to agree records its firing time, and its script goes through ExecuteScript to
 * RunLevelScript. Limits exist as texts, which the level stores, and as numbers, which
 * UpdateLimits derives from them. Since a script may destroy the listener, no member is touched
 * once the script has run.
 */
#include "quillo_full/world/scripts/scriptedcollisions.h"

#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/model/xmltext.h"

namespace quillo {

namespace {

unsigned Now() { return kest::CGlobalAppTimer::GetSingletonPtr()->GetTime(); }

// A drawn body hits twice as hard within this long of being drawn, once.
const unsigned FRESH_STROKE_MS = 3000;

// A text that is not a number names a script variable, whose value is taken now; a later change of
// the variable has no effect until UpdateLimits runs again.
float LimitFromText(const std::string& text)
{
    if (!kest::IsNumeric(text)) return kest::CAnyContainerCast<float>(GetScriptVariable(text));
    float value = 0;
    kest::ReadFromText(text, value);
    return value;
}

} // namespace

// --- entry ---------------------------------------------------------------------------

bool CScriptedCollisionEntry::ShouldFire(b2Body* other, float impact)
{
    if (CGlobalOptions::GetSingletonPtr()->myDebug->physicsPrintOutImpactInfo)
        *kest::CLog::GetSingletonPtr() << "collision-info: " << impact << std::endl;
    const unsigned now = Now();
    // With a time-out of 500 and a firing at 1000, a hit at 1400 is refused and one at 1500
    // passes. A time-out of 0 means no waiting.
    if (myTimeOut != 0 && myFired && now - myLastFireTime < myTimeOut) return false;
    if (myOnlyDrawnBodies) {
        if (!IsRemoveableBody(other)) return false;
        if (CQuilloGraphicsBridge* bridge = GetBridge(other)) {
            if (now - bridge->myCreationTime < FRESH_STROKE_MS) {
                // Zeroing the creation time spends the doubling, even if the limits below then
                // refuse the hit. At clock 10000, a body drawn at 9000 that hits with 4 counts as
                // 8; its next hit with 4 counts as 2.
                bridge->myCreationTime = 0;
                impact *= 2;
            } else {
                impact *= 0.5f;
            }
        }
    }
    // Between includes both ends; below looks only at the minimum and above only at the maximum,
    // both strictly. With limits 2 and 5, an impact of 2 fires between but not below. The type is
    // a plain int read from the level, so an unknown number reaches default and never fires.
    switch (myLimitType) {
    case LIMIT_ALWAYS: return true;
    case LIMIT_BETWEEN: return myMinImpact <= impact && impact <= myMaxImpact;
    case LIMIT_BELOW: return impact < myMinImpact;
    case LIMIT_ABOVE: return impact > myMaxImpact;
    default: return false;
    }
}

void CScriptedCollisionEntry::UpdateLimits()
{
    myMinImpact = LimitFromText(myMinImpactText);
    myMaxImpact = LimitFromText(myMaxImpactText);
}

void CScriptedCollisionEntry::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myLimitType, "limit_type");
    kest::XmlSerializeAttribute(context, myMinImpactText, "min_impact");
    kest::XmlSerializeAttribute(context, myMaxImpactText, "max_impact");
    kest::XmlSerializeAttribute(context, myTimeOut, "time_out");
    SerializeText(context, myScript, "ExecuteScript");
    if (context.IsReading()) UpdateLimits();
}

// --- listener ------------------------------------------------------------------------

CScriptedCollisions::~CScriptedCollisions() {}

void CScriptedCollisions::Reset()
{
    for (auto& entry : myEntries) {
        entry->myLastFireTime = 0;
        entry->myFired = false;
    }
}

void CScriptedCollisions::OnCollision(b2Body* other, float speed, const CVector2<float>& point)
{
    (void)point;
    for (auto& entry : myEntries) {
        if (!entry->ShouldFire(other, speed)) continue;
        entry->myLastFireTime = Now();
        entry->myFired = true;
        // The script may clear the level, and this listener with it.
        const std::string script = entry->myScript;
        ExecuteScript(script);
        return;
    }
}

void CScriptedCollisions::SetNumber(int number)
{
    for (auto& entry : myEntries) entry->myScript = ReplaceUidTags(entry->myScript, std::to_string(number));
}

void CScriptedCollisions::ExecuteScript(const std::string& script)
{
    // Set before the script runs, because SetTimeout records the current body as the source of
    // each timed line.
    SetCurrentScriptBody(myBody);
    RunLevelScript(script);
    SetCurrentScriptBody(nullptr);
}

void CScriptedCollisions::Serialize(kest::CXmlSerializeContext& context)
{
    kest::CXmlNode* node = context.GetCurrentNode();
    if (!node) return;
    if (context.IsWriting()) {
        context.AddAttribute("type", kest::CAnyContainer(GetName()));
        for (auto& entry : myEntries) node->AddChild(kest::XmlValueToNode(*entry, "OnCollision"));
        return;
    }
    myEntries.clear();
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() != "OnCollision") continue;
        std::unique_ptr<CScriptedCollisionEntry> entry(new CScriptedCollisionEntry);
        kest::XmlNodeToValue(child, *entry);
        myEntries.push_back(std::move(entry));
    }
}

void RegisterScriptedCollisions()
{
    // The same word that GetName returns and Serialize writes as the type attribute; change them
    // together.
    ICollisionListener::RegisterKind("scripted", [] { return new CScriptedCollisions; });
}

} // namespace quillo
