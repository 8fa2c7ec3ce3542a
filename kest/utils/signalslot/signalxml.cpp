/*
 * Stores a signal's connections as pairs of target name and slot name, and rebuilds them by
 * looking both up again. Writing and reading share one method, and the context decides the
 * direction. Entries that cannot be named or found are passed over without an error.
 */
#include "kest/utils/signalslot/cssobject.h"
#include "kest/utils/signalslot/signalslot.h"
#include "kest/utils/xml/xmlserialize.h"

namespace kest {

void CSignal::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        // Copy first: a writer never changes the list, but a name lookup runs
        // foreign code (GetName).
        const std::vector<CConnection*> connections = myConnections;
        for (const CConnection* connection : connections) {
            // The flag is 0 for free functions and for targets whose class had registered no slot
            // when the connection was made.
            if (!connection->IsSerializable()) continue;
            const std::pair<std::string, std::string> names = css::GetConnectionNames(connection);
            if (names.first.empty() || names.second.empty()) continue;
            context.BeginChild(signalslot::SLOT_ELEMENT);
            context.AddAttribute(signalslot::SLOT_TARGET, CAnyContainer(names.first));
            context.AddAttribute(signalslot::SLOT_FUNCTION, CAnyContainer(names.second));
            context.EndChild(signalslot::SLOT_ELEMENT);
        }
        return;
    }
    if (!context.IsReading() || !context.myCurrentNode) return;

    const CXmlNode* node = context.myCurrentNode;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != signalslot::SLOT_ELEMENT) continue;
        std::string target;
        std::string function;
        if (!XmlReadAttribute(child, signalslot::SLOT_TARGET, target) ||
            !XmlReadAttribute(child, signalslot::SLOT_FUNCTION, function))
            continue;
        ICCSSObject* object = css::FindCSSObjectByName(target);
        if (!object) continue;
        // GetSlot gives null for an unregistered function name, which Connect ignores.
        Connect(object->GetSlot(function));
    }
}

} // namespace kest
