/*
 * Holds the slot prototypes by class name and translates between connections and the names that
 * stand for them in XML. Reading goes from names to a prototype and a live object; writing goes
 * from a connection's event back to the names.
 */
#include "kest/utils/signalslot/cssobject.h"

namespace kest {
namespace css {

CCSSSlotFactory::~CCSSSlotFactory()
{
    for (auto& entry : mySlots)
        for (auto& slot : entry.second) delete slot.second;
}

void CCSSSlotFactory::RegisterSlot(const std::string& className, const std::string& slotName,
                                   CConnection* prototype)
{
    if (!prototype) return;
    mySlots[className].emplace_back(slotName, prototype);
}

const CConnection* CCSSSlotFactory::GetSlot(const std::string& className,
                                            const std::string& slotName) const
{
    auto entry = mySlots.find(className);
    if (entry == mySlots.end()) return nullptr;
    const CConnection* found = nullptr;
    // No early exit: the last match wins, so registering a name again overrides the earlier
    // prototype, which stays in the list.
    for (const auto& slot : entry->second)
        if (slot.first == slotName) found = slot.second;
    return found;
}

std::pair<std::string, std::string> CCSSSlotFactory::FindSlotNames(
    const CConnection* connection) const
{
    if (!connection || !connection->GetEvent()) return {};
    for (const auto& entry : mySlots)
        for (const auto& slot : entry.second) {
            const CGenericEventBase* event = slot.second->GetEvent();
            if (event && event->Equals(connection->GetEvent())) return {entry.first, slot.first};
        }
    return {};
}

ICCSSObject* FindCSSObjectByName(const std::string& name)
{
    if (CAutoList<ICCSSObject>::IsEmpty()) return nullptr;
    for (ICCSSObject* object : CAutoList<ICCSSObject>::GetList())
        if (object && object->GetName() == name) return object;
    return nullptr;
}

std::pair<std::string, std::string> GetConnectionNames(const CConnection* connection)
{
    std::pair<std::string, std::string> names =
        CCSSSlotFactory::GetSingletonPtr()->FindSlotNames(connection);
    // A null connection or event yields an empty class name, so this test must come first to guard
    // the dereference after it.
    if (names.first.empty() || !connection->GetEvent()->GetTarget()) return names;
    // A target that is no by-name object could not be found again when read.
    ICCSSObject* object = connection->GetEvent()->GetCSSObject();
    // Only the target name is emptied; the slot name is still returned.
    names.first = object ? object->GetName() : std::string();
    return names;
}

} // namespace css
} // namespace kest
