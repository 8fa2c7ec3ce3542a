// Shared helpers of the XML tests: a temporary per-user folder, a log
// listener that keeps lines, and a printable form of a tree for comparisons.
#ifndef KEST_UTILS_XML_TESTS_XML_TEST_SUPPORT_H
#define KEST_UTILS_XML_TESTS_XML_TEST_SUPPORT_H

#include "kest/utils/log/log.h"
#include "kest/utils/xml/xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace xmltest {

// HOME and XDG_DATA_HOME point at a fresh folder for the whole test program,
// so the log's file lands there.
class CTempHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/kest_xml_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        Folder() = made;
        setenv("HOME", made, 1);
        setenv("XDG_DATA_HOME", made, 1);
    }
    void TearDown() override
    {
        const std::string command = "rm -rf '" + Folder() + "'";
        if (std::system(command.c_str()) != 0) {}
    }
    static std::string& Folder()
    {
        static std::string folder;
        return folder;
    }
};

class CLogCatcher : public kest::ILogListener
{
public:
    CLogCatcher() { kest::CLog::GetSingletonPtr()->AddListener(this); }
    ~CLogCatcher() override { kest::CLog::GetSingletonPtr()->RemoveListener(this); }
    void Write(const std::string& text, int kind) override { myLines.emplace_back(text, kind); }
    bool Has(const std::string& text, int kind) const
    {
        for (const auto& line : myLines)
            if (line.first == text && line.second == kind) return true;
        return false;
    }
    std::vector<std::pair<std::string, int> > myLines;
};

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

inline std::string TempFile(const std::string& name)
{
    return CTempHome::Folder() + "/" + name;
}

inline void WriteText(const std::string& fileName, const std::string& text)
{
    std::ofstream out(fileName.c_str(), std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::string& fileName)
{
    std::ifstream in(fileName.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace xmltest

#endif
