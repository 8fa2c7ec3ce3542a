// Shared helpers of the XML tests: a printable form of a tree for
// comparisons. The temporary per-user folder, the log capture and the file
// texts come from kest/testing.
#ifndef KEST_UTILS_XML_TESTS_XML_TEST_SUPPORT_H
#define KEST_UTILS_XML_TESTS_XML_TEST_SUPPORT_H

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace xmltest {

// Name, attributes in name order, content and children, one line each.
inline void Describe(const kest::CXmlNode* node, std::ostringstream& out, int depth)
{
    if (!node) {
        out << "(null)\n";
        return;
    }
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "[" << node->GetName() << "]";
    const kest::CXmlAttributeRefMap attributes = kest::CopyXmlAttributes(node);
    for (const auto& attribute : attributes)
        out << " {" << attribute.first << "=" << attribute.second->ToString() << "}";
    out << " '" << node->GetContent() << "'\n";
    for (int i = 0; i < node->GetChildCount(); ++i) Describe(node->GetChild(i), out, depth + 1);
}

inline std::string Describe(const kest::CXmlNode* node)
{
    std::ostringstream out;
    Describe(node, out, 0);
    return out.str();
}

// A file of that name in the program's temporary home.
inline std::string TempFile(const std::string& name) { return kest_test::TempHome()->Path(name); }

} // namespace xmltest

#endif
