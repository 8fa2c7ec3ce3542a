#include "quillo_full/map/hints/maphints.h"

namespace quillo {

namespace {
const char* const kEventNames[] = {"event_none", "event_select_island", "event_click_on_boat"};
}

std::string MapEventToName(int event)
{
    if (event < MAP_EVENT_NONE || event > MAP_EVENT_CLICK_ON_BOAT) event = MAP_EVENT_NONE;
    return kEventNames[event];
}

int MapEventFromName(const std::string& name)
{
    for (int i = MAP_EVENT_NONE; i <= MAP_EVENT_CLICK_ON_BOAT; ++i)
        if (name == kEventNames[i]) return i;
    return -1;
}

void CMapTutorialPage::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myImageFilename, "image_filename");
    std::string trigger = MapEventToName(myEventTrigger);
    kest::XmlSerializeAttribute(context, trigger, "event_trigger");
    if (context.IsReading() && context.GetCurrentNode()->HasAttribute("event_trigger"))
        myEventTrigger = MapEventFromName(trigger);
    kest::XmlSerializeAttribute(context, myTimeout, "timeout");
    kest::XmlSerializeAttribute(context, myUseTimeout, "use_timeout");
    kest::XmlSerializeAttribute(context, myAllowMouseovers, "allow_mouseovers");
}

void CMapHint::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myLevelFilename, "level_filename");
    kest::XmlSerializeAttribute(context, myStarAmount, "star_amount");
    kest::XmlSerializeAttribute(context, myOperatorAndOr, "operator_and_or");
    if (context.IsWriting()) {
        for (const CMapTutorialPage& page : myPages) kest::XmlWriteChild(context, page, "TutorialPage");
        return;
    }
    myPages.clear();
    const kest::CXmlNode* node = context.GetCurrentNode();
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != "TutorialPage") continue;
        CMapTutorialPage page;
        kest::XmlNodeToValue(child, page);
        myPages.push_back(page);
    }
}

void CMapTutorial::OnEvent(int event)
{
    if (myPages.empty()) return;
    const CMapTutorialPage first = myPages.front();
    if (first.myEventTrigger == event) NextPage();
}

void CMapTutorial::NextPage()
{
    if (!myPages.empty()) myPages.pop_front();
}

void CMapHints::OnEvent(int event)
{
    if (myTutorial) myTutorial->OnEvent(event);
}

} // namespace quillo
