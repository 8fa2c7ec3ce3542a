// The XML form of colours as the game writes them: attributes "r", "g", "b",
// "a" (decimal 0..255) and "_hex" (blue, green, red, alpha as eight upper-case
// hexadecimal digits, for people reading the file; never read). Reading takes
// each channel that is present and keeps the others.
//
// Include this header wherever a CColor<unsigned char> goes through
// kest::XmlSerialize and the other binders.
#ifndef QUILLO_UTILS_COLORXML_H
#define QUILLO_UTILS_COLORXML_H

#include "kest/utils/color/color.h"
#include "kest/utils/xml/xmlserialize.h"

namespace quillo {

// Binds one colour to the attributes of the current node.
class CColorSerializer
{
public:
    explicit CColorSerializer(kest::CColor<unsigned char>& color) : myColor(color) {}
    void Serialize(kest::CXmlSerializeContext& context);

private:
    kest::CColor<unsigned char>& myColor;
};

// "0080FFFF" for r 255, g 128, b 0, a 255.
std::string ColorToHexText(const kest::CColor<unsigned char>& color);

} // namespace quillo

namespace kest {

template <>
CXmlNode* XmlValueToNode<CColor<unsigned char> >(const CColor<unsigned char>& value, const std::string& name);
template <>
void XmlNodeToValue<CColor<unsigned char> >(const CXmlNode* node, CColor<unsigned char>& value);

} // namespace kest

#endif
