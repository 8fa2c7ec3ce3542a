// The XML writer: CXmlStreamHandler writes a CXmlNode tree as text, one tag
// or text a line indented by two blanks a level, or all on one line in
// compact mode. Text and attribute values are escaped so that the reader
// gives them back exactly. WriteXmlFile replaces a file safely.
#ifndef KEST_UTILS_XML_XMLWRITER_H
#define KEST_UTILS_XML_XMLWRITER_H

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <map>
#include <ostream>
#include <string>

namespace kest {

// A node's attributes ordered by name; the values stay the node's own.
typedef std::map<std::string, const CAnyContainer*> CXmlAttributeRefMap;

CXmlAttributeRefMap CopyXmlAttributes(const CXmlNode* node);

class CXmlStreamHandler : public CXmlHandlerInterface
{
public:
    explicit CXmlStreamHandler(int level = 0, bool compact = false)
        : myLevel(level), myCompact(compact)
    {
    }

    // Writes the node and its subtree; the node is not changed.
    void WriteNode(const CXmlNode* node, std::ostream& out);
    // The same text as WriteNode with this class's own write operations,
    // appended to a string.
    void WriteNodeText(const CXmlNode* node, std::string& out);

    virtual void WriteCharacters(const std::string& text, std::ostream& out);
    virtual void WriteStartElement(const std::string& name, const CXmlAttributeRefMap& attributes,
                                   std::ostream& out);
    virtual void WriteEndElement(const std::string& name, std::ostream& out);

    int GetLevel() const { return myLevel; }
    void SetLevel(int level) { myLevel = level; }
    bool IsCompact() const { return myCompact; }
    void SetCompact(bool compact) { myCompact = compact; }

private:
    void WriteLine(const std::string& text, std::ostream& out);

    int myLevel;
    bool myCompact;
};

// The tree as text (normal or compact).
std::string XmlNodeToString(const CXmlNode* node, bool compact = false);

// Writes the tree in normal form to a temporary file beside fileName and
// renames it over fileName, so a failed write leaves the old file as it was.
// Logs and returns false on failure.
bool WriteXmlFile(const CXmlNode* node, const std::string& fileName);

} // namespace kest

#endif
