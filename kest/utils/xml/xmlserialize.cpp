/*
 * Walks one level of an XML tree for reading and grows the tree for writing, and gives points and
 * rectangles an attribute form. The context keeps a current node and a child position: reading
 * moves the position along the children of the current node, while writing appends a child, steps
 * into it and climbs back out. Integer points and rectangles pass through a short-lived context to
 * the attribute functions, whereas float points use the node directly. With no current node, each
 * of these steps does nothing.
 */
#include "kest/utils/xml/xmlserialize.h"

#include "kest/utils/log/log.h"

namespace kest {

CXmlSerializeContext::CXmlSerializeContext(CXmlNode* node, int direction)
    : myDirection(direction),
      myRootNode(node),
      myCurrentNode(node),
      myChildPosition(0),
      myLine(0),
      myLogMessages(false)
{
}

bool CXmlSerializeContext::HasChild(const std::string& name) const
{
    // The child at the reading position is one of them: any child will do.
    return XmlFindChild(myCurrentNode, name) != nullptr;
}

CXmlNode* CXmlSerializeContext::NextChild(const std::string& name)
{
    if (!myCurrentNode) return nullptr;
    CXmlNode* atPosition = myCurrentNode->GetChild(myChildPosition);
    if (atPosition && atPosition->GetName() == name) {
        ++myChildPosition;
        return atPosition;
    }
    // The search restarts at the first child, so it can go back to one already read. Null
    // therefore means that no child has the name, not that the last one was passed: a loop calling
    // until null would not end.
    for (int i = 0; i < myCurrentNode->GetChildCount(); ++i) {
        CXmlNode* child = myCurrentNode->GetChild(i);
        if (child && child->GetName() == name) {
            // With children A, B, C and position 0, asking for C returns index 2 and sets the
            // position to 3; asking for A then finds index 0 and sets it to 1.
            myChildPosition = i + 1;
            if (myLogMessages) {
                CLog::GetSingletonPtr()->Warning()
                    << "CXmlSerializeContext::NextChild() - child out of order: " << name
                    << " in " << myCurrentNode->GetName() << " (" << myFileName << ":"
                    << myLine << ")" << std::endl;
            }
            return child;
        }
    }
    // The position stays where it was, so an absent optional field does not disturb the reading of
    // the next one.
    if (myLogMessages) {
        CLog::GetSingletonPtr()->Error()
            << "CXmlSerializeContext::NextChild() - missing child: " << name << " in "
            << myCurrentNode->GetName() << " (" << myFileName << ":" << myLine << ")"
            << std::endl;
    }
    return nullptr;
}

CXmlNode* CXmlSerializeContext::BeginChild(const std::string& name)
{
    if (!myCurrentNode) return nullptr;
    CXmlNode* child = CXmlNode::CreateNewNode();
    child->SetName(name);
    myCurrentNode->AddChild(child);
    // Only after the append, which must still go to the old current node; EndChild later returns
    // there through the parent link.
    myCurrentNode = child;
    return child;
}

CXmlNode* CXmlSerializeContext::EndChild(const std::string& name)
{
    (void)name;
    // The name is not compared and the root is no barrier: a surplus call climbs above the node
    // the context was made for.
    if (myCurrentNode) myCurrentNode = myCurrentNode->GetParent();
    return myCurrentNode;
}

void CXmlSerializeContext::AddAttribute(const std::string& name, const CAnyContainer& value)
{
    if (myCurrentNode) myCurrentNode->AddAttribute(name, value);
}

void XmlReadAttributes(CXmlSerializeContext* context, CRect<int>& rect)
{
    if (!context) return;
    const CXmlNode* node = context->myCurrentNode;
    XmlReadAttribute(node, "x", rect.x);
    XmlReadAttribute(node, "y", rect.y);
    XmlReadAttribute(node, "w", rect.w);
    XmlReadAttribute(node, "h", rect.h);
}

void XmlReadAttributes(CXmlSerializeContext* context, CVector2<int>& point)
{
    if (!context) return;
    const CXmlNode* node = context->myCurrentNode;
    XmlReadAttribute(node, "x", point.x);
    XmlReadAttribute(node, "y", point.y);
}

void XmlWriteAttributes(CXmlSerializeContext* context, const CRect<int>& rect)
{
    if (!context) return;
    // Held as an int, so reading the same tree back takes the number without going through text.
    context->AddAttribute("x", CAnyContainer(rect.x));
    context->AddAttribute("y", CAnyContainer(rect.y));
    context->AddAttribute("w", CAnyContainer(rect.w));
    context->AddAttribute("h", CAnyContainer(rect.h));
}

void XmlWriteAttributes(CXmlSerializeContext* context, const CVector2<int>& point)
{
    if (!context) return;
    context->AddAttribute("x", CAnyContainer(point.x));
    context->AddAttribute("y", CAnyContainer(point.y));
}

namespace {

// A node of that name whose attributes are the value's XmlWriteAttributes.
template <typename T>
CXmlNode* AttributesToNode(const T& value, const std::string& name)
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    // The context owns nothing, so the node outlives it and passes to the caller.
    CXmlSerializeContext context(node, CXmlSerializeContext::WRITE);
    XmlWriteAttributes(&context, value);
    return node;
}

// The value from the node's attributes (XmlReadAttributes); no node, no change.
template <typename T>
void NodeToAttributes(const CXmlNode* node, T& value)
{
    if (!node) return;
    // The context takes a non-const node for both directions; the cast is only for that, as
    // reading leaves the node alone.
    CXmlSerializeContext context(const_cast<CXmlNode*>(node), CXmlSerializeContext::READ);
    XmlReadAttributes(&context, value);
}

} // namespace

template <>
CXmlNode* XmlValueToNode<CVector2<float> >(const CVector2<float>& value, const std::string& name)
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    node->AddAttribute("x", CAnyContainer(value.x));
    node->AddAttribute("y", CAnyContainer(value.y));
    return node;
}

template <>
void XmlNodeToValue<CVector2<float> >(const CXmlNode* node, CVector2<float>& value)
{
    // No null check is needed here: XmlReadAttribute returns false for a null node and the
    // component keeps its value.
    XmlReadAttribute(node, "x", value.x);
    XmlReadAttribute(node, "y", value.y);
}

template <>
CXmlNode* XmlValueToNode<CVector2<int> >(const CVector2<int>& value, const std::string& name)
{
    return AttributesToNode(value, name);
}

template <>
void XmlNodeToValue<CVector2<int> >(const CXmlNode* node, CVector2<int>& value)
{
    NodeToAttributes(node, value);
}

template <>
CXmlNode* XmlValueToNode<CRect<int> >(const CRect<int>& value, const std::string& name)
{
    return AttributesToNode(value, name);
}

template <>
void XmlNodeToValue<CRect<int> >(const CXmlNode* node, CRect<int>& value)
{
    NodeToAttributes(node, value);
}

} // namespace kest
