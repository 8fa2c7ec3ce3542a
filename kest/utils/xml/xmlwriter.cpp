#include "kest/utils/xml/xmlwriter.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlscan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kest {

CXmlAttributeRefMap CopyXmlAttributes(const CXmlNode* node)
{
    CXmlAttributeRefMap attributes;
    if (!node) return attributes;
    for (int i = 0; i < node->GetAttributeCount(); ++i)
        attributes.emplace(node->GetAttributeName(i), &node->GetAttributeRef(i));
    return attributes;
}

namespace {

// An attribute name the reader gives back: not empty, and no blank, line
// break, "=" or ">", which would end it or the tag early.
bool IsReadableAttributeName(const std::string& name)
{
    for (char c : name)
        if (xmlscan::Is(c, xmlscan::NAME_STOP)) return false;
    return !name.empty();
}

void LogLeftOutAttribute(const std::string& name)
{
    CLog::GetSingletonPtr()->Error()
        << "CXmlStreamHandler::WriteStartElement() - attribute name that cannot be read "
           "back left out: "
        << name << std::endl;
}

} // namespace

void CXmlStreamHandler::WriteLine(const std::string& text, std::ostream& out)
{
    if (myCompact) {
        out << text;
        return;
    }
    for (int i = 0; i < myLevel; ++i) out << "  ";
    out << text << '\n';
}

void CXmlStreamHandler::WriteCharacters(const std::string& text, std::ostream& out)
{
    WriteLine(XmlEscapeText(text), out);
}

void CXmlStreamHandler::WriteStartElement(const std::string& name,
                                          const CXmlAttributeRefMap& attributes,
                                          std::ostream& out)
{
    std::string line = "<" + name;
    bool first = true;
    for (CXmlAttributeRefMap::const_iterator it = attributes.begin(); it != attributes.end();
         ++it) {
        if (!IsReadableAttributeName(it->first)) {
            LogLeftOutAttribute(it->first);
            continue;
        }
        if (first) line += ' ';
        first = false;
        const std::string value =
            it->second ? CAnyContainerCast<std::string>(*it->second) : std::string();
        line += it->first;
        line += "=\"";
        line += XmlEscapeAttribute(value);
        line += "\" ";
    }
    line += '>';
    WriteLine(line, out);
    ++myLevel;
}

void CXmlStreamHandler::WriteEndElement(const std::string& name, std::ostream& out)
{
    --myLevel;
    WriteLine("</" + name + ">", out);
}

namespace {

void AppendLineEnd(std::string& out, bool compact)
{
    if (!compact) out += '\n';
}

void AppendIndent(std::string& out, int level, bool compact)
{
    if (!compact && level > 0) out.append(static_cast<std::size_t>(level) * 2u, ' ');
}

void LogLeftOutElement(const std::string& name)
{
    CLog::GetSingletonPtr()->Error()
        << "CXmlStreamHandler::WriteNode() - element name that cannot be read back, "
           "element left out: "
        << name << std::endl;
}

} // namespace

void CXmlStreamHandler::WriteNodeText(const CXmlNode* node, std::string& out)
{
    if (!node) return;
    // The same text as the three write operations give, written straight
    // into one buffer: no line, map or container is made per node.
    std::vector<std::pair<const CXmlNode*, int> > open;
    std::vector<int> order;
    const CXmlNode* next = node;
    while (next || !open.empty()) {
        if (next && !IsXmlName(next->GetName())) {
            LogLeftOutElement(next->GetName());
            next = nullptr;
            if (open.empty()) break;
        }
        if (next) {
            // Attributes by name, as CopyXmlAttributes orders them.
            const int count = next->GetAttributeCount();
            order.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                int j = i;
                for (; j > 0 && next->GetAttributeName(order[static_cast<std::size_t>(j - 1)]) > next->GetAttributeName(i); --j)
                    order[static_cast<std::size_t>(j)] = order[static_cast<std::size_t>(j - 1)];
                order[static_cast<std::size_t>(j)] = i;
            }
            AppendIndent(out, myLevel, myCompact);
            out += '<';
            out += next->GetName();
            bool first = true;
            for (int index : order) {
                const std::string& name = next->GetAttributeName(index);
                if (!IsReadableAttributeName(name)) {
                    LogLeftOutAttribute(name);
                    continue;
                }
                if (first) out += ' ';
                first = false;
                out += name;
                out += "=\"";
                XmlEscapeAttributeAppend(next->GetAttributeText(index), out);
                out += "\" ";
            }
            out += '>';
            AppendLineEnd(out, myCompact);
            ++myLevel;
            if (!next->GetContent().empty()) {
                AppendIndent(out, myLevel, myCompact);
                XmlEscapeTextAppend(next->GetContent(), out);
                AppendLineEnd(out, myCompact);
            }
            open.push_back(std::make_pair(next, 0));
            next = nullptr;
            continue;
        }
        std::pair<const CXmlNode*, int>& top = open.back();
        if (top.second < top.first->GetChildCount()) {
            next = top.first->GetChild(top.second++);
            continue;
        }
        --myLevel;
        AppendIndent(out, myLevel, myCompact);
        out += "</";
        out += top.first->GetName();
        out += '>';
        AppendLineEnd(out, myCompact);
        open.pop_back();
    }
}

void CXmlStreamHandler::WriteNode(const CXmlNode* node, std::ostream& out)
{
    if (!node) return;
    if (typeid(*this) == typeid(CXmlStreamHandler)) {
        // The write operations are not overridden: one buffer does.
        std::string text;
        WriteNodeText(node, text);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    // An explicit stack, so that a deep tree cannot exhaust the call stack.
    std::vector<std::pair<const CXmlNode*, int> > open;
    const CXmlNode* next = node;
    while (next || !open.empty()) {
        if (next && !IsXmlName(next->GetName())) {
            // Written as it stands, such a name would end its parent early and
            // lose what follows; the element and its subtree are left out.
            LogLeftOutElement(next->GetName());
            next = nullptr;
            if (open.empty()) break;
        }
        if (next) {
            WriteStartElement(next->GetName(), CopyXmlAttributes(next), out);
            if (!next->GetContent().empty()) WriteCharacters(next->GetContent(), out);
            open.push_back(std::make_pair(next, 0));
            next = nullptr;
            continue;
        }
        std::pair<const CXmlNode*, int>& top = open.back();
        if (top.second < top.first->GetChildCount()) {
            next = top.first->GetChild(top.second++);
            continue;
        }
        WriteEndElement(top.first->GetName(), out);
        open.pop_back();
    }
}

std::string XmlNodeToString(const CXmlNode* node, bool compact)
{
    std::string text;
    CXmlStreamHandler writer(0, compact);
    writer.WriteNodeText(node, text);
    return text;
}

bool WriteXmlFile(const CXmlNode* node, const std::string& fileName)
{
    if (!node || fileName.empty()) {
        CLog::GetSingletonPtr()->Error()
            << "WriteXmlFile() - nothing to write or no file name: " << fileName << std::endl;
        return false;
    }
    if (!IsXmlName(node->GetName())) {
        CLog::GetSingletonPtr()->Error()
            << "WriteXmlFile() - root element name that cannot be read back: " << fileName
            << std::endl;
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(fileName, XmlNodeToString(node, false), &error)) {
        CLog::GetSingletonPtr()->Error() << "WriteXmlFile() - unable to write xml-file: "
                                         << fileName << " (" << error << ")" << std::endl;
        return false;
    }
    return true;
}

} // namespace kest
