// Texts of level data (names, descriptions, scripts) as element content:
// written exactly as they stand (the writer escapes them once), read back as
// the reader decoded them. A raw "&lt;" in a script stays "&lt;".
#ifndef QUILLO_WORLD_MODEL_XMLTEXT_H
#define QUILLO_WORLD_MODEL_XMLTEXT_H

#include "kest/utils/xml/xmlserialize.h"

#include <string>

namespace quillo {

inline void WriteTextChild(kest::CXmlNode* parent, const std::string& name, const std::string& text)
{
    if (!parent) return;
    kest::CXmlNode* child = kest::CXmlNode::CreateNewNode();
    child->SetName(name);
    child->SetRawContent(text);
    parent->AddChild(child);
}

// Both directions through the context's child lookup; a missing child keeps
// the text.
inline void SerializeText(kest::CXmlSerializeContext& context, std::string& text, const std::string& name)
{
    if (context.IsWriting()) {
        WriteTextChild(context.GetCurrentNode(), name, text);
    } else if (const kest::CXmlNode* child = context.NextChild(name)) {
        text = child->GetContent();
    }
}

} // namespace quillo

#endif
