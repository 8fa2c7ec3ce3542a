// CXmlNodePtr: a shared handle to an XML tree that the game keeps as a
// snapshot (gameplay options, undo states, level snapshots). The last handle
// of a node frees it with its whole subtree.
#ifndef QUILLO_UTILS_XMLNODEPTR_H
#define QUILLO_UTILS_XMLNODEPTR_H

#include "kest/utils/smartptr/smartptr.h"
#include "kest/utils/xml/xmlnode.h"

namespace quillo {
namespace types {

struct CXmlNodeDeletor
{
    void operator()(kest::CXmlNode* node) const { kest::CXmlNode::FreeNode(node); }
};

typedef kest::CSmartPtr<kest::CXmlNode, CXmlNodeDeletor> CXmlNodePtr;

} // namespace types
} // namespace quillo

#endif
