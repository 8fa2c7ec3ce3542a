/*
 * Writes a timer's time and pause state as XML children, or reads them back, as the context
 * directs.
 */
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlserialize.h"

namespace kest {

void CTimer::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        unsigned time = GetTime();
        XmlWriteChild<unsigned>(context, time, "time");
        // A running timer gets no pause child at all.
        if (IsPaused()) XmlWriteChild<bool>(context, true, "pause");
        return;
    }
    const bool hasTime = context.HasChild("time");
    unsigned time = GetTime();
    if (hasTime) XmlReadChild<unsigned>(context, time, "time");
    const bool hasPause = context.HasChild("pause");
    bool paused = IsPaused();
    if (hasPause) XmlReadChild<bool>(context, paused, "pause");
    // The two flags tell values found in the XML from current ones standing in for missing
    // children.
    ApplySerializedState(hasTime, time, hasPause, paused);
}

} // namespace kest
