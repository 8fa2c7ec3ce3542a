#include "kest/utils/xml/xmlwriter.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlscan.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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

void LogLeftOutElement(const std::string& name)
{
    CLog::GetSingletonPtr()->Error()
        << "CXmlStreamHandler::WriteNode() - element name that cannot be read back, "
           "element left out: "
        << name << std::endl;
}

// Writes into a buffer of its own, grown with realloc (which moves the
// pages of a large buffer instead of copying them, and fills nothing), and
// appends it to the string in one piece at the end: growing the string
// itself would fill each new room with zeros and copy the text every time.
class CTextOut
{
public:
    explicit CTextOut(std::string& out) : myOut(out), myBuffer(nullptr), myAt(nullptr), myEnd(nullptr) {}
    ~CTextOut() { std::free(myBuffer); }
    CTextOut(const CTextOut&) = delete;
    CTextOut& operator=(const CTextOut&) = delete;

    // Room for n more bytes.
    void Room(std::size_t n)
    {
        if (static_cast<std::size_t>(myEnd - myAt) < n) Grow(n);
    }
    void Put(char c) { *myAt++ = c; }
    void Put(const char* text, std::size_t size)
    {
        std::memcpy(myAt, text, size);
        myAt += size;
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    // Indents are short: eight at a time, no call.
    void Blanks(std::size_t n)
    {
        for (; n >= 8; n -= 8) {
            std::memcpy(myAt, "        ", 8);
            myAt += 8;
        }
        for (; n > 0; --n) *myAt++ = ' ';
    }
    // text with the bytes of class what as references, a piece at a time
    // so that a long text needs no room for its worst case at once.
    void Escaped(const char* text, std::size_t size, unsigned char what)
    {
        const std::size_t PIECE = 4096;
        while (size > 0) {
            const std::size_t n = size < PIECE ? size : PIECE;
            Room(n * xmlscan::MAX_REFERENCE);
            myAt = xmlscan::EscapeInto(myAt, text, text + n, what);
            text += n;
            size -= n;
        }
    }
    // Element text: the blanks at either end as references too, as the
    // reader trims them (XmlEscapeTextAppend).
    void EscapedText(const std::string& text)
    {
        const char* first = text.data();
        const char* last = first + text.size();
        while (first < last && *first == ' ') ++first;
        const char* tail = last;
        while (tail > first && tail[-1] == ' ') --tail;
        Blank(static_cast<std::size_t>(first - text.data()));
        Escaped(first, static_cast<std::size_t>(tail - first), xmlscan::TEXT_ESCAPE);
        Blank(static_cast<std::size_t>(last - tail));
    }
    // Appends what was written to the string.
    void Finish()
    {
        if (myBuffer) myOut.append(myBuffer, static_cast<std::size_t>(myAt - myBuffer));
        myAt = myBuffer;
    }

private:
    void Blank(std::size_t count)
    {
        const std::string_view reference = xmlscan::ReferenceOf(' ');
        for (; count > 0; --count) {
            Room(reference.size());
            Put(reference.data(), reference.size());
        }
    }
    void Grow(std::size_t n)
    {
        const std::size_t used = static_cast<std::size_t>(myAt - myBuffer);
        std::size_t size = static_cast<std::size_t>(myEnd - myBuffer) * 2;
        if (size < used + n + 16384) size = used + n + 16384;
        char* grown = static_cast<char*>(std::realloc(myBuffer, size));
        // As the string's own growth would fail.
        if (!grown) throw std::bad_alloc();
        myBuffer = grown;
        myAt = grown + used;
        myEnd = grown + size;
    }

    std::string& myOut;
    char* myBuffer;
    char* myAt;
    char* myEnd;
};

// IsXmlName, inline: it is asked for every element.
bool IsWritableElementName(const std::string& name)
{
    for (char c : name)
        if (!xmlscan::Is(c, xmlscan::NAME_CHAR)) return false;
    return !name.empty();
}

// Byte order, as std::string compares: the first bytes decide most pairs
// without a call.
bool NameAfter(const std::string& a, const std::string& b)
{
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) > static_cast<unsigned char>(b[0]);
    return a.compare(b) > 0;
}

} // namespace

void CXmlStreamHandler::WriteNodeText(const CXmlNode* node, std::string& text)
{
    if (!node) return;
    // The same text as the three write operations give, written straight
    // into one buffer: no line, map or container is made per node.
    CTextOut out(text);
    const std::size_t indentStep = myCompact ? 0 : 2;
    const std::size_t lineEnd = myCompact ? 0 : 1;
    auto indent = [&](int level) { return level > 0 ? static_cast<std::size_t>(level) * indentStep : 0; };
    std::vector<std::pair<const CXmlNode*, int> > open;
    std::vector<int> order;
    const CXmlNode* next = node;
    while (next || !open.empty()) {
        if (next && !IsWritableElementName(next->GetName())) {
            LogLeftOutElement(next->GetName());
            next = nullptr;
            if (open.empty()) break;
        }
        if (next) {
            // Attributes by name, as CopyXmlAttributes orders them; they
            // mostly come in that order already, one comparison each.
            const int count = next->GetAttributeCount();
            order.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                const std::string& name = next->GetAttributeName(i);
                int j = i;
                for (; j > 0 && NameAfter(next->GetAttributeName(order[static_cast<std::size_t>(j - 1)]), name); --j)
                    order[static_cast<std::size_t>(j)] = order[static_cast<std::size_t>(j - 1)];
                order[static_cast<std::size_t>(j)] = i;
            }
            const std::string& elementName = next->GetName();
            out.Room(indent(myLevel) + elementName.size() + 2);
            out.Blanks(indent(myLevel));
            out.Put('<');
            out.Put(elementName);
            bool first = true;
            for (int index : order) {
                const std::string& name = next->GetAttributeName(index);
                if (!IsReadableAttributeName(name)) {
                    LogLeftOutAttribute(name);
                    continue;
                }
                out.Room(name.size() + 3);
                if (first) out.Put(' ');
                first = false;
                out.Put(name);
                out.Put("=\"", 2);
                const std::string& value = next->GetAttributeText(index);
                out.Escaped(value.data(), value.size(), xmlscan::ATTRIBUTE_ESCAPE);
                out.Room(2);
                out.Put("\" ", 2);
            }
            out.Room(1 + lineEnd);
            out.Put('>');
            if (lineEnd) out.Put('\n');
            ++myLevel;
            const std::string& content = next->GetContent();
            if (!content.empty()) {
                out.Room(indent(myLevel));
                out.Blanks(indent(myLevel));
                out.EscapedText(content);
                out.Room(lineEnd);
                if (lineEnd) out.Put('\n');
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
        const std::string& name = top.first->GetName();
        out.Room(indent(myLevel) + name.size() + 3 + lineEnd);
        out.Blanks(indent(myLevel));
        out.Put("</", 2);
        out.Put(name);
        out.Put('>');
        if (lineEnd) out.Put('\n');
        open.pop_back();
    }
    out.Finish();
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
