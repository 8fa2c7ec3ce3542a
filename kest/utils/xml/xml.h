// The engine's XML: every data file (sprites, brushes, widgets, options,
// levels, localisation tables) is read and written through this module.
//
// - CXmlNode (xmlnode.h): the element tree; nodes come from a pool of 5000
//   slots a block, a node owns its children, CXmlNode::FreeNode frees a tree.
// - CXmlParser and CXmlHandler (xmlparser.h): the reader; the handler builds
//   a tree and the caller owns and frees its root. XmlReadFile and
//   XmlReadString do both in one call.
// - CXmlStreamHandler (xmlwriter.h): the writer, normal (indented lines) or
//   compact (one line); WriteXmlFile replaces a file without ever leaving it
//   half-written.
// - CXmlSerializeContext and the binders (xmlserialize.h): values and records
//   to and from nodes and files, one Serialize function per record.
//
// Text and attribute values survive a write and a read unchanged: the writer
// escapes them and the reader decodes entities. A tree is used by one thread
// at a time; the node pool and the attribute containers are locked, so worker
// threads may read and free trees of their own while the main loop runs.
#ifndef KEST_UTILS_XML_XML_H
#define KEST_UTILS_XML_XML_H

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "kest/utils/xml/xmlwriter.h"

#endif
