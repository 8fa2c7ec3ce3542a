// Serialisation of values and records to and from XML trees and files.
//
// A record has one function for both directions, Serialize, taking a
// CXmlSerializeContext (by reference, by value or by pointer). It looks at the
// direction: writing appends children and attributes to the current node,
// reading takes them back where present; absent fields keep their values.
//
//   void CThing::Serialize(kest::CXmlSerializeContext& context)
//   {
//       kest::XmlSerialize(context, myCount, "Count");          // child element
//       kest::XmlSerializeAttribute(context, myName, "name");   // attribute
//   }
//
// Value types (bool, the integer types, float, double, long double, pointers,
// std::string) are the node's text; other types are records. A type with an
// XML form of its own gets explicit specialisations of XmlValueToNode and
// XmlNodeToValue, declared in namespace kest before use (CVector2 and CRect
// below). Nodes made here belong to the caller or to the node they are added
// to. Main thread, or one thread per tree.
#ifndef KEST_UTILS_XML_XMLSERIALIZE_H
#define KEST_UTILS_XML_XMLSERIALIZE_H

#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/string/floattext.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"

#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kest {

class CXmlSerializeContext
{
public:
    enum EDirection
    {
        READ = 0,
        WRITE = 1
    };

    // Root and current node are the node; the context owns nothing.
    CXmlSerializeContext(CXmlNode* node, int direction);

    bool IsWriting() const { return myDirection == WRITE; }
    bool IsReading() const { return myDirection == READ; }
    int GetDirection() const { return myDirection; }
    CXmlNode* GetRootNode() const { return myRootNode; }
    CXmlNode* GetCurrentNode() const { return myCurrentNode; }

    // The child at the position has the name, or else any child has it.
    bool HasChild(const std::string& name) const;
    // The child at the position when it has the name (the position moves on
    // by one), else the first child of that name (the position moves past
    // it); null when there is none.
    CXmlNode* NextChild(const std::string& name);
    // Writing: appends a new child of that name, which becomes current.
    CXmlNode* BeginChild(const std::string& name);
    // Writing: the parent of the current node becomes current and is
    // returned. Call it once per BeginChild.
    CXmlNode* EndChild(const std::string& name = std::string());
    // On the current node; the first value of a name stays.
    void AddAttribute(const std::string& name, const CAnyContainer& value);

    int myDirection;
    CXmlNode* myRootNode;
    CXmlNode* myCurrentNode;
    int myChildPosition;
    // Where the node came from, for messages; optional.
    std::string myFileName;
    int myLine;
    // Off by default: with it on, NextChild logs a warning for a child found
    // out of order and an error for one that is missing.
    bool myLogMessages;
};

namespace xml {

template <typename T>
struct IsValueType
    : std::integral_constant<bool, std::is_arithmetic<T>::value || std::is_pointer<T>::value ||
                                       std::is_same<T, std::string>::value>
{
};

template <typename T, typename = void>
struct TakesContextPointer : std::false_type
{
};

template <typename T>
struct TakesContextPointer<
    T, decltype(void(std::declval<T&>().Serialize(std::declval<CXmlSerializeContext*>())))>
    : std::true_type
{
};

template <typename T>
void CallSerialize(T& record, CXmlSerializeContext& context)
{
    if constexpr (TakesContextPointer<T>::value)
        record.Serialize(&context);
    else
        record.Serialize(context);
}

} // namespace xml

// The text form of a value type: default stream output (1 or 0 for bool,
// the stream's address form for pointers), except that a float or double
// gets the digits that read back as the same number (FloatToText); a string
// is itself.
template <typename T>
std::string XmlValueToText(const T& value)
{
    static_assert(xml::IsValueType<T>::value, "XmlValueToText: not a value type");
    if constexpr (std::is_same<T, std::string>::value) {
        return value;
    } else if constexpr (std::is_same<T, float>::value || std::is_same<T, double>::value) {
        return FloatToText(value);
    } else {
        std::ostringstream out;
        if constexpr (std::is_pointer<T>::value)
            out << static_cast<const void*>(value);
        else
            out << value;
        return out.str();
    }
}

// Reads a value type from its text; false, with the value unchanged, when the
// text does not begin with one. A string takes the whole text.
template <typename T>
bool XmlTextToValue(const std::string& text, T& value)
{
    static_assert(xml::IsValueType<T>::value, "XmlTextToValue: not a value type");
    if constexpr (std::is_same<T, std::string>::value) {
        value = text;
        return true;
    } else if constexpr (std::is_pointer<T>::value) {
        stl::stringstream in(text);
        void* address = nullptr;
        in >> address;
        if (in.fail()) return false;
        value = static_cast<T>(address);
        return true;
    } else {
        return ReadFromText(text, value);
    }
}

// A new node of that name holding the value; the caller owns it.
template <typename T>
CXmlNode* XmlValueToNode(const T& value, const std::string& name)
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    if constexpr (xml::IsValueType<T>::value) {
        node->SetContent(XmlValueToText(value));
    } else {
        CXmlSerializeContext context(node, CXmlSerializeContext::WRITE);
        // Writing does not change the record; Serialize serves both ways.
        xml::CallSerialize(const_cast<T&>(value), context);
    }
    return node;
}

// Reads the node into the value; a null node changes nothing.
template <typename T>
void XmlNodeToValue(const CXmlNode* node, T& value)
{
    if (!node) return;
    if constexpr (xml::IsValueType<T>::value) {
        XmlTextToValue(node->GetContent(), value);
    } else {
        CXmlSerializeContext context(const_cast<CXmlNode*>(node), CXmlSerializeContext::READ);
        xml::CallSerialize(value, context);
    }
}

template <typename T>
void XmlReadChild(CXmlSerializeContext& context, T& value, const std::string& name)
{
    XmlNodeToValue<T>(context.NextChild(name), value);
}

template <typename T>
void XmlReadChild(CXmlSerializeContext* context, T& value, const std::string& name)
{
    if (context) XmlReadChild<T>(*context, value, name);
}

template <typename T>
void XmlWriteChild(CXmlSerializeContext& context, const T& value, const std::string& name)
{
    if (!context.myCurrentNode) return;
    context.myCurrentNode->AddChild(XmlValueToNode<T>(value, name));
}

template <typename T>
void XmlWriteChild(CXmlSerializeContext* context, const T& value, const std::string& name)
{
    if (context) XmlWriteChild<T>(*context, value, name);
}

// The attribute converted to T: the held value when it is a T, else read
// from its text. See also XmlReadAttribute, which keeps the value on failure.
template <typename T>
T XmlAttributeToValue(const CAnyContainer& value)
{
    return CAnyContainerCast<T>(value);
}

// A container for an attribute: int, unsigned int, bool, float and strings
// as themselves, every other value type as its text.
template <typename T>
CAnyContainer XmlValueToAttribute(const T& value)
{
    if constexpr (std::is_same<T, int>::value || std::is_same<T, unsigned int>::value ||
                  std::is_same<T, bool>::value || std::is_same<T, float>::value ||
                  std::is_same<T, std::string>::value)
        return CAnyContainer(value);
    else
        return CAnyContainer(XmlValueToText(value));
}

// Reads the named attribute of the node into the value; false, with the
// value unchanged, when it is absent or does not hold a T.
template <typename T>
bool XmlReadAttribute(const CXmlNode* node, const std::string& name, T& value)
{
    if (!node || !node->HasAttribute(name)) return false;
    const CAnyContainer& attribute = node->GetAttributeRef(name);
    if (const T* held = attribute.GetValuePtr<T>()) {
        value = *held;
        return true;
    }
    return XmlTextToValue(attribute.ToString(), value);
}

// One call for both directions: a child element of that name...
template <typename T>
void XmlSerialize(CXmlSerializeContext& context, T& value, const std::string& name)
{
    if (context.IsWriting())
        XmlWriteChild<T>(context, value, name);
    else if (context.IsReading())
        XmlReadChild<T>(context, value, name);
}

template <typename T>
void XmlSerialize(CXmlSerializeContext* context, T& value, const std::string& name)
{
    if (context) XmlSerialize<T>(*context, value, name);
}

// ... or an attribute of the current node (value types only).
template <typename T>
void XmlSerializeAttribute(CXmlSerializeContext& context, T& value, const std::string& name)
{
    if (context.IsWriting())
        context.AddAttribute(name, XmlValueToAttribute(value));
    else if (context.IsReading())
        XmlReadAttribute(context.myCurrentNode, name, value);
}

template <typename T>
void XmlSerializeAttribute(CXmlSerializeContext* context, T& value, const std::string& name)
{
    if (context) XmlSerializeAttribute<T>(*context, value, name);
}

// Reads the file's root element into the value, whatever its name; the tree
// is freed. A missing file is logged by the reader and the value stays.
// Returns whether a root element was read. rootName is not compared.
template <typename T>
bool XmlFileToValue(T& value, const std::string& fileName,
                    const std::string& rootName = std::string())
{
    (void)rootName;
    CXmlNode* root = XmlReadFile(fileName);
    if (!root) return false;
    XmlNodeToValue<T>(root, value);
    CXmlNode::FreeNode(root);
    return true;
}

// Writes the value as the root element rootName into the file, replacing it
// only once the whole text is written (WriteXmlFile). Logs and returns false
// on failure.
template <typename T>
bool XmlValueToFile(const T& value, const std::string& fileName, const std::string& rootName)
{
    CXmlNode* root = XmlValueToNode<T>(value, rootName);
    const bool written = WriteXmlFile(root, fileName);
    CXmlNode::FreeNode(root);
    return written;
}

// Rectangles ("x", "y", "w", "h") and integer points ("x", "y") as int
// attributes of the current node; reading takes each one only when present.
void XmlReadAttributes(CXmlSerializeContext* context, CRect<int>& rect);
void XmlReadAttributes(CXmlSerializeContext* context, CVector2<int>& point);
void XmlWriteAttributes(CXmlSerializeContext* context, const CRect<int>& rect);
void XmlWriteAttributes(CXmlSerializeContext* context, const CVector2<int>& point);

// Elements whose attributes "x", "y" (and "w", "h") hold the components.
template <>
CXmlNode* XmlValueToNode<CVector2<float> >(const CVector2<float>& value, const std::string& name);
template <>
void XmlNodeToValue<CVector2<float> >(const CXmlNode* node, CVector2<float>& value);
template <>
CXmlNode* XmlValueToNode<CVector2<int> >(const CVector2<int>& value, const std::string& name);
template <>
void XmlNodeToValue<CVector2<int> >(const CXmlNode* node, CVector2<int>& value);
template <>
CXmlNode* XmlValueToNode<CRect<int> >(const CRect<int>& value, const std::string& name);
template <>
void XmlNodeToValue<CRect<int> >(const CXmlNode* node, CRect<int>& value);

} // namespace kest

#endif
