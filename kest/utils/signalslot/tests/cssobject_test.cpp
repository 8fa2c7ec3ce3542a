/*
 * Tests binding by class and slot name, and the XML form built on it. The slots are registered
 * while the program's globals are initialised, so each test finds the same factory contents.
 * Objects are found through GetName while they live, which is why the tests give them distinct
 * names, except where a clash is the point.
 */
#include "kest/utils/signalslot/signalslot.h"
#include "kest/utils/xml/xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kest::CConnection;
using kest::CSignal;
namespace css = kest::css;

// Counts or stores what its slots receive, so a test can tell which one ran. First and Second are
// empty, as they serve just to compare events, and Unregistered is deliberately kept out of the
// factory.
class CCSSObjectTester : public kest::CCSSObject<CCSSObjectTester>
{
public:
    explicit CCSSObjectTester(const std::string& name) : myName(name) {}
    std::string GetName() const override { return myName; }

    void Clicked() { ++myClicks; }
    void Moved(int x, int y) { myX = x, myY = y; }
    void First() {}
    void Second() {}
    void Unregistered() {}

    std::string myName;
    int myClicks = 0;
    int myX = 0;
    int myY = 0;
};

KEST_CSS_SLOT(CCSSObjectTester, Clicked);
KEST_CSS_SLOT(CCSSObjectTester, Moved);
// Globals in one source file are initialised in the order they are written, so First is registered
// under "Twice" before Second. The test on later registrations depends on that order.
const bool theDuplicateFirst =
    css::RegisterSlot<CCSSObjectTester>("CCSSObjectTester", "Twice", &CCSSObjectTester::First);
const bool theDuplicateSecond =
    css::RegisterSlot<CCSSObjectTester>("CCSSObjectTester", "Twice", &CCSSObjectTester::Second);

// A by-name class that registers no slots.
class CSilent : public kest::CCSSObject<CSilent>
{
public:
    std::string GetName() const override { return "silent"; }
    void Clicked() {}
};

using XmlTree = std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)>;

// The deleter frees the tree through FreeNode when the test ends, also after a failed assertion.
XmlTree Parse(const std::string& text)
{
    return XmlTree(kest::XmlReadString(text), &kest::CXmlNode::FreeNode);
}

std::string Attribute(const kest::CXmlNode* node, const std::string& name)
{
    std::string value;
    kest::XmlReadAttribute(node, name, value);
    return value;
}

TEST(CSSObject, GetSlotBindsARegisteredSlotToTheObject)
{
    CCSSObjectTester button("button");
    EXPECT_EQ(button.GetClassName(), "CCSSObjectTester");
    EXPECT_EQ(button.GetSlot("clicked"), nullptr);  // names are exact
    EXPECT_EQ(button.GetSlot("Unregistered"), nullptr);

    CSignal signal;
    CConnection* connection = button.GetSlot("Moved");
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->IsSerializable());
    // Binding already records the connection at the target, before it is on a signal.
    EXPECT_EQ(connection->GetHomeList(), &button.GetIncomingConnections());
    EXPECT_EQ(connection->GetTargetList(), &button.GetIncomingConnections());
    signal.Connect(connection).Connect(button.GetSlot("Clicked"));
    // Two arguments reach Moved and none reach Clicked, hence 3, 4 and one click.
    signal.Emit(3, 4);
    signal.Emit();
    EXPECT_EQ(button.myX, 3);
    EXPECT_EQ(button.myY, 4);
    EXPECT_EQ(button.myClicks, 1);

    // The prototype itself has no target and calls nothing.
    const CConnection* prototype =
        css::CCSSSlotFactory::GetSingletonPtr()->GetSlot("CCSSObjectTester", "Clicked");
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetEvent()->GetTarget(), nullptr);
    // Passes by returning normally, although the event has no target.
    prototype->GetEvent()->Call();
}

TEST(CSSObject, DestroyingTheObjectUnhooksAndLeavesTheRegistry)
{
    // Declared outside the block so that it outlives the object and can be checked afterwards.
    CSignal signal;
    {
        CCSSObjectTester gone("gone");
        signal.Connect(gone.GetSlot("Clicked")).Connect(gone.GetSlot("Clicked"));
        EXPECT_EQ(css::FindCSSObjectByName("gone"), &gone);
    }
    // The dying object's incoming list deletes both connections, and each one leaves the signal.
    EXPECT_TRUE(signal.IsEmpty());
    EXPECT_EQ(css::FindCSSObjectByName("gone"), nullptr);
}

TEST(CSSObject, NameLookupFindsTheOldestExactMatch)
{
    EXPECT_EQ(css::FindCSSObjectByName("twin"), nullptr);
    // Creation order matters here: the lookup must return the first "twin", while "Twin" differs
    // by case and is a separate name.
    CCSSObjectTester older("twin");
    CCSSObjectTester other("Twin");
    CCSSObjectTester younger("twin");
    EXPECT_EQ(css::FindCSSObjectByName("twin"), &older);
    EXPECT_EQ(css::FindCSSObjectByName("Twin"), &other);
    EXPECT_EQ(css::FindCSSObjectByName("TWIN"), nullptr);
}

TEST(CSlotFactory, LaterRegistrationOfASlotNameWins)
{
    css::CCSSSlotFactory* factory = css::CCSSSlotFactory::GetSingletonPtr();
    const CConnection* twice = factory->GetSlot("CCSSObjectTester", "Twice");
    ASSERT_NE(twice, nullptr);
    // The cast gives the template its target type, which a bare nullptr cannot. The connection
    // lives on the stack and is used just for comparing, so it must not be given to a signal,
    // which would delete it.
    CConnection second(static_cast<CCSSObjectTester*>(nullptr), &CCSSObjectTester::Second);
    EXPECT_TRUE(twice->GetEvent()->Equals(second.GetEvent()));
    EXPECT_EQ(factory->GetSlot("NoSuchClass", "Twice"), nullptr);

    // Reverse lookup finds the first pair with an equal event.
    CConnection first(static_cast<CCSSObjectTester*>(nullptr), &CCSSObjectTester::First);
    // The older registration is still stored: "Twice" leads to Second, yet First is still found
    // under that name.
    EXPECT_EQ(factory->FindSlotNames(&first), std::make_pair(std::string("CCSSObjectTester"),
                                                             std::string("Twice")));
    // Without a target, the class name stays in the first place.
    EXPECT_EQ(css::GetConnectionNames(&first).first, "CCSSObjectTester");
    CConnection unknown(static_cast<CCSSObjectTester*>(nullptr), &CCSSObjectTester::Unregistered);
    // The pair of empty names is what makes Serialize skip a connection.
    EXPECT_EQ(factory->FindSlotNames(&unknown), std::make_pair(std::string(), std::string()));
}

TEST(SignalXml, OnlyValidSlotElementsConnectAndWriteBack)
{
    CCSSObjectTester window("window");
    // Of the five children just the first is valid. The others have an unknown target, no
    // function, an unregistered slot and a different element name.
    XmlTree tree = Parse(
        "<OnClick>"
        "<Slot target=\"window\" function=\"Clicked\"/>"
        "<Slot target=\"nobody\" function=\"Clicked\"/>"
        "<Slot target=\"window\"/>"
        "<Slot target=\"window\" function=\"Unregistered\"/>"
        "<Other target=\"window\" function=\"Clicked\"/>"
        "</OnClick>");
    ASSERT_TRUE(tree);

    CSignal signal;
    CCSSObjectTester first("first");
    signal.Connect(first.GetSlot("Moved"));  // reading appends after it
    kest::XmlNodeToValue<CSignal>(tree.get(), signal);
    // Without a node nothing is read, and the connections already present stay.
    kest::XmlNodeToValue<CSignal>(nullptr, signal);
    // One connection to Moved from before, plus the one valid element.
    ASSERT_EQ(signal.GetConnectionCount(), 2);
    signal.Emit();
    EXPECT_EQ(window.myClicks, 1);

    // Connections made in code write too when their class has slots; ones
    // to other classes and to free functions do not.
    CSilent silent;
    signal.Connect(&silent, &CSilent::Clicked);
    signal.Connect(&window, &CCSSObjectTester::Clicked);
    signal.Connect(&window, &CCSSObjectTester::Unregistered);

    XmlTree written(kest::XmlValueToNode<CSignal>(signal, "OnClick"), &kest::CXmlNode::FreeNode);
    ASSERT_EQ(written->GetName(), "OnClick");
    // Five connections are now on the signal. The one to CSilent lacks the flag, and Unregistered
    // has the flag but no names, which leaves three in list order.
    ASSERT_EQ(written->GetChildCount(), 3);
    const std::pair<const char*, const char*> expected[] = {
        {"first", "Moved"}, {"window", "Clicked"}, {"window", "Clicked"}};
    for (int i = 0; i < 3; ++i) {
        const kest::CXmlNode* slot = written->GetChild(i);
        EXPECT_EQ(slot->GetName(), "Slot");
        EXPECT_EQ(Attribute(slot, "target"), expected[i].first);
        EXPECT_EQ(Attribute(slot, "function"), expected[i].second);
        EXPECT_EQ(slot->GetChildCount(), 0);
        EXPECT_EQ(slot->GetContent(), "");
    }

    // What was written reads back into the same connections.
    CSignal again;
    kest::XmlNodeToValue<CSignal>(written.get(), again);
    EXPECT_EQ(again.GetConnectionCount(), 3);
    again.Emit();
    // One click came from the first emission and two from the pair of Clicked connections read
    // back; Moved needs two arguments and stays out.
    EXPECT_EQ(window.myClicks, 3);
}

TEST(SignalXml, ClassWithoutSlotsWritesNothing)
{
    CSilent silent;
    CSignal signal;
    signal.Connect(&silent, &CSilent::Clicked);
    EXPECT_EQ(silent.GetSlot("Clicked"), nullptr);
    XmlTree written(kest::XmlValueToNode<CSignal>(signal, "Signal"), &kest::CXmlNode::FreeNode);
    // The element itself is still made, just without children.
    EXPECT_EQ(written->GetChildCount(), 0);
}

} // namespace
