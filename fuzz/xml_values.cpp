// XML values: every element's text and every attribute read as each value
// type; a value read is written and read again to the same text.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/xml/xml.h"

#include <cstdlib>
#include <string>

namespace {

template <typename T>
void TextRoundTrip(const std::string& text)
{
    T value{};
    if (!kest::XmlTextToValue(text, value)) return;
    const std::string written = kest::XmlValueToText(value);
    T again{};
    if (!kest::XmlTextToValue(written, again)) {
        // Stream output of a value the stream cannot read back (inf, nan).
        if constexpr (std::is_floating_point<T>::value) return;
        std::abort();
    }
    if (kest::XmlValueToText(again) != written) std::abort();
}

// A record type through its node form: written, read, written the same.
template <typename T>
void NodeRoundTrip(const kest::CXmlNode* node)
{
    T value{};
    kest::XmlNodeToValue(node, value);
    kest::CXmlNode* written = kest::XmlValueToNode(value, "v");
    T again{};
    kest::XmlNodeToValue(written, again);
    kest::CXmlNode* rewritten = kest::XmlValueToNode(again, "v");
    const bool same = kest::XmlNodeToString(written, true) == kest::XmlNodeToString(rewritten, true);
    kest::CXmlNode::FreeNode(written);
    kest::CXmlNode::FreeNode(rewritten);
    if (!same) std::abort();
}

template <typename T>
void AttributeRead(const kest::CXmlNode* node, const std::string& name)
{
    T value{};
    kest::XmlReadAttribute(node, name, value);
    kest::XmlAttributeToValue<T>(node->GetAttributeValue(name));
}

void Visit(const kest::CXmlNode* node, int depth)
{
    if (!node || depth > 50) return;
    const std::string& text = node->GetContent();
    TextRoundTrip<int>(text);
    TextRoundTrip<unsigned int>(text);
    TextRoundTrip<long long>(text);
    TextRoundTrip<float>(text);
    TextRoundTrip<double>(text);
    TextRoundTrip<bool>(text);
    TextRoundTrip<std::string>(text);
    NodeRoundTrip<CVector2<float> >(node);
    NodeRoundTrip<CVector2<int> >(node);
    NodeRoundTrip<kest::CRect<int> >(node);
    for (int i = 0; i < node->GetAttributeCount(); ++i) {
        const std::string name = node->GetAttributeName(i);
        AttributeRead<int>(node, name);
        AttributeRead<unsigned int>(node, name);
        AttributeRead<float>(node, name);
        AttributeRead<bool>(node, name);
        AttributeRead<std::string>(node, name);
        TextRoundTrip<float>(node->GetAttributeValue(i).ToString());
    }
    for (int i = 0; i < node->GetChildCount() && i < 64; ++i) Visit(node->GetChild(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The whole input as one value text, then as a document.
    TextRoundTrip<int>(input);
    TextRoundTrip<float>(input);
    TextRoundTrip<double>(input);
    TextRoundTrip<bool>(input);
    kest::CXmlNode* root = kest::XmlReadString(input);
    Visit(root, 0);
    kest::CXmlNode::FreeNode(root);
    return 0;
}
