// XML read, write, read: any text the reader takes gives a tree that the
// writer writes and the reader reads back as the same tree, in the normal
// form (from a string and from a file) and in the compact form.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xml.h"

#include <cstdlib>
#include <string>

namespace {

void Describe(const kest::CXmlNode* node, std::string& out)
{
    if (!node) {
        out += "(null)";
        return;
    }
    out += "<" + node->GetName();
    for (const auto& attribute : kest::CopyXmlAttributes(node))
        out += " " + attribute.first + "=[" + attribute.second->ToString() + "]";
    out += ">[" + node->GetContent() + "]";
    for (int i = 0; i < node->GetChildCount(); ++i) Describe(node->GetChild(i), out);
    out += "</>";
}

std::string Describe(const kest::CXmlNode* node)
{
    std::string out;
    Describe(node, out);
    return out;
}

void Check(const std::string& expected, kest::CXmlNode* tree)
{
    const std::string got = Describe(tree);
    kest::CXmlNode::FreeNode(tree);
    if (got != expected) std::abort();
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
    kest::CXmlNode* first = kest::XmlReadString(input);
    // The file reader takes the same input, line by line.
    kest::CXmlNode::FreeNode(kest::XmlReadFile(kest_fuzz::WriteScratchFile(input, ".xml")));
    if (!first) return 0;
    const std::string expected = Describe(first);
    const std::string normal = kest::XmlNodeToString(first, false);
    const std::string compact = kest::XmlNodeToString(first, true);
    kest::CXmlNode::FreeNode(first);

    Check(expected, kest::XmlReadString(normal));
    Check(expected, kest::XmlReadString(compact));
    Check(expected, kest::XmlReadFile(kest_fuzz::WriteScratchFile(normal, ".xml")));
    return 0;
}
