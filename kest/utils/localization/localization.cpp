/*
 * Keeps a map from text keys to translated texts and moves it to and from XML. Serialize walks the
 * whole table in either direction, while SerializeEntry handles one element for both, so reading
 * and writing agree on the format. Loaded entries go through AddText and so follow the same rule
 * for duplicate keys as entries added by code.
 */
#include "kest/utils/localization/localization.h"

#include "kest/utils/xml/xmlserialize.h"

namespace kest {

namespace {

// One entry in either direction; the current node is the entry's element.
void SerializeEntry(CXmlSerializeContext& context, std::string& key, std::string& text)
{
    // On reading, an element without the attribute leaves the key empty, so its text is filed
    // under "".
    XmlSerializeAttribute(context, key, localization::ENTRY_ID);
    if (!context.myCurrentNode) return;
    if (context.IsReading())
        text = context.myCurrentNode->GetContent();
    else
        // Raw: the writer escapes it, and a literal "&amp;" must stay literal.
        context.myCurrentNode->SetRawContent(text);
}

} // namespace

CLocalization::CLocalization() : myEntries() {}

CLocalization::~CLocalization() { myEntries.clear(); }

std::string CLocalization::GetText(const std::string& key) const
{
    std::map<std::string, std::string>::const_iterator found = myEntries.find(key);
    return found == myEntries.end() ? key : found->second;
}

void CLocalization::AddText(const std::string& key, const std::string& text)
{
    myEntries.emplace(key, text);
}

bool CLocalization::HasText(const std::string& key) const
{
    return myEntries.find(key) != myEntries.end();
}

bool CLocalization::Load(const std::string& fileName)
{
    return XmlFileToValue<CLocalization>(*this, fileName);
}

void CLocalization::Serialize(CXmlSerializeContext& context)
{
    CXmlNode* node = context.myCurrentNode;
    if (!node) return;

    if (context.IsReading()) {
        // Must come before the loop: AddText never overwrites, so texts of the previous language
        // would otherwise win over the new ones.
        myEntries.clear();
        for (int i = 0; i < node->GetChildCount(); ++i) {
            CXmlNode* child = node->GetChild(i);
            if (!child || child->GetName() != localization::ENTRY_ELEMENT) continue;
            CXmlSerializeContext entryContext(child, CXmlSerializeContext::READ);
            std::string key;
            std::string text;
            SerializeEntry(entryContext, key, text);
            AddText(key, text);
        }
        return;
    }
    if (!context.IsWriting()) return;
    for (const auto& entry : myEntries) {
        context.BeginChild(localization::ENTRY_ELEMENT);
        // Copies, because SerializeEntry takes changeable references and the keys of a map are
        // const.
        std::string key = entry.first;
        std::string text = entry.second;
        SerializeEntry(context, key, text);
        context.EndChild(localization::ENTRY_ELEMENT);
    }
}

} // namespace kest
