/*
 * Turns a colour into XML attributes and back through one Serialize, which serves both directions.
 * The two kest specialisations wrap the colour in a CColorSerializer and pass that to the general
 * binders.
 */
#include "quillo_full/base/utils/colorxml.h"

#include <cstdio>

namespace quillo {

namespace {

void SerializeChannel(kest::CXmlSerializeContext& context, unsigned char& channel, const char* name)
{
    if (context.IsWriting())
    {
        context.AddAttribute(name, kest::CAnyContainer(static_cast<int>(channel)));
        return;
    }
    int value = channel;
    // A missing or unreadable attribute leaves the channel alone. Clamping comes before the cast,
    // which would otherwise wrap 300 to 44.
    if (kest::XmlReadAttribute(context.GetCurrentNode(), name, value))
        channel = static_cast<unsigned char>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

std::string ColorToHexText(const kest::CColor<unsigned char>& color)
{
    // Eight digits and the closing null.
    char text[9];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X", color.b, color.g, color.r, color.a);
    return text;
}

void CColorSerializer::Serialize(kest::CXmlSerializeContext& context)
{
    SerializeChannel(context, myColor.r, "r");
    SerializeChannel(context, myColor.g, "g");
    SerializeChannel(context, myColor.b, "b");
    SerializeChannel(context, myColor.a, "a");
    if (context.IsWriting()) context.AddAttribute("_hex", kest::CAnyContainer(ColorToHexText(myColor)));
}

} // namespace quillo

namespace kest {

template <>
CXmlNode* XmlValueToNode<CColor<unsigned char> >(const CColor<unsigned char>& value, const std::string& name)
{
    // The serializer holds a non-const reference, so the const value is copied first.
    CColor<unsigned char> copy(value);
    quillo::CColorSerializer serializer(copy);
    return XmlValueToNode(serializer, name);
}

template <>
void XmlNodeToValue<CColor<unsigned char> >(const CXmlNode* node, CColor<unsigned char>& value)
{
    quillo::CColorSerializer serializer(value);
    XmlNodeToValue(node, serializer);
}

} // namespace kest
