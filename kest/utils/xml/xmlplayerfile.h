// Files the player keeps (progress, options, the solution index) must never be
// lost: a file that exists but does not hold one complete element is renamed
// aside ("<name>.broken", numbered when taken) with a warning, and the caller
// starts afresh as for a missing file, so the next save cannot overwrite what
// might still be recovered by hand. Writing goes through WriteXmlFile, which
// already replaces a file only once the new text is complete.
#ifndef KEST_UTILS_XML_XMLPLAYERFILE_H
#define KEST_UTILS_XML_XMLPLAYERFILE_H

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"

#include <string>

namespace kest {

// The tree of a complete document, or null (missing file, or one that is no
// regular file of at most FILE_READ_MAX_BYTES: logged by the reader; broken
// file: set aside and logged). The caller frees the tree.
CXmlNode* XmlReadPlayerFile(const std::string& fileName);

// Renames the file to the first free "<name>.broken", "<name>.broken1", ...;
// returns the new name, empty (and an error line) when it could not.
std::string SetAsideBrokenFile(const std::string& fileName);

// XmlFileToValue for a file the player keeps.
template <typename T>
bool XmlPlayerFileToValue(T& value, const std::string& fileName)
{
    CXmlNode* root = XmlReadPlayerFile(fileName);
    if (!root) return false;
    XmlNodeToValue<T>(root, value);
    CXmlNode::FreeNode(root);
    return true;
}

} // namespace kest

#endif
