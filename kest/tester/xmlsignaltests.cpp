// Engine tests of the XML binder and of signals and slots, named slots
// included. Their files go to "temp/" under the working folder.
#include "kest/tester/enginetests.h"

#include "kest/utils/signalslot/signalslot.h"
#include "kest/utils/xml/xmlserialize.h"

#include <list>
#include <string>
#include <vector>

namespace {

// Engine tests that return 0 on success or the number of the step that failed. CXmlTest writes a
// record to a file and reads it back through the Serialize methods; the other tests call slots,
// through signals or directly, and compare the values the slots stored. The css tests reach
// objects and slots by name, so RegisterCSSObjectTesterSlot, which supplies the name "TestSlot",
// belongs before them.
struct CXmlTestAttribute
{
    int myInteger = 0;
    std::string myString;

    void Serialize(kest::CXmlSerializeContext& context)
    {
        kest::XmlSerializeAttribute(context, myInteger, "integer");
        kest::XmlSerializeAttribute(context, myString, "string");
    }
};

struct CXmlTestRecord
{
    int myInteger = 0;
    std::vector<int> myVector;
    std::list<std::string> myList;
    CXmlTestAttribute myAttributes[4];

    // Reading appends to myVector and myList without clearing them, so a record that already holds
    // elements keeps them and gains the file's.
    void Serialize(kest::CXmlSerializeContext& context)
    {
        static const char* const names[4] = {"attribute1", "attribute2", "attribute3", "attribute4"};
        if (context.IsWriting()) {
            kest::XmlWriteChild(context, myInteger, "integer");
            for (int v : myVector) kest::XmlWriteChild(context, v, "vector");
            for (const std::string& s : myList) kest::XmlWriteChild(context, s, "list");
            for (int i = 0; i < 4; ++i) kest::XmlWriteChild(context, myAttributes[i], names[i]);
            return;
        }
        if (context.HasChild("integer")) kest::XmlReadChild(context, myInteger, "integer");
        const kest::CXmlNode* node = context.GetCurrentNode();
        // Repeated elements share one name, so the children are walked in file order instead of
        // being fetched by name; a null node skips the walk.
        for (int i = 0; node && i < node->GetChildCount(); ++i) {
            const kest::CXmlNode* child = node->GetChild(i);
            if (child->GetName() == "vector") {
                int value = 0;
                kest::XmlNodeToValue(child, value);
                myVector.push_back(value);
            } else if (child->GetName() == "list") {
                myList.push_back(child->GetContent());
            }
        }
        for (int i = 0; i < 4; ++i)
            if (context.HasChild(names[i])) kest::XmlReadChild(context, myAttributes[i], names[i]);
    }
};

class CCSSObjectTester : public kest::CCSSObject<CCSSObjectTester>
{
public:
    explicit CCSSObjectTester(const std::string& name) : myName(name) {}
    std::string GetName() const override { return myName; }
    void TestSlot() { myFlag = 1; }

    std::string myName;
    int myFlag = 0;
};

class Foo : public kest::CSlotTarget
{
public:
    void Set(int value)
    {
        // Equal values stop here, which ends the loop when two objects are connected to each
        // other. With both at 79, p.Set(0) stores 0 and emits, q stores 0 and emits, and the call
        // back into p finds 0 and returns. This works because the value is stored before the emit.
        if (value == myValue) return;
        myValue = value;
        myChanged.Emit(value);
    }

    kest::CSignal myChanged;
    int myValue = 0;
};

template <typename T>
class CCoordinates : public kest::CSlotTarget
{
public:
    virtual ~CCoordinates() {}
    // A change of either value emits the pair. A fresh object holds (0, 0), so Set(0, 0) on it
    // emits nothing.
    virtual void Set(T x, T y)
    {
        if (x == myX && y == myY) return;
        myX = x;
        myY = y;
        myChanged.Emit(x, y);
    }

    kest::CSignal myChanged;
    T myX = 0;
    T myY = 0;
};

class SignalTestObject : public kest::CSlotTarget
{
public:
    void SlotA(int a, int b) { myA = a, myB = b; }
    void SlotB(int a, int b) { myC = a, myD = b; }
    int myA = 0, myB = 0, myC = 0, myD = 0;
};

class SignalInheritanceTest : public kest::CSlotTarget
{
public:
    struct CInner
    {
        kest::CSignal mySignal;
    };
    void Empty() {}
    // The signal dies at the closing brace while its target lives on, so this covers a connection
    // that loses its sender first.
    void MakeInner()
    {
        CInner inner;
        inner.mySignal.Connect(this, &SignalInheritanceTest::Empty);
    }
};

int thePairA = 0;
int thePairB = 0;
int StaticSlot(int a, int b)
{
    thePairA = a;
    thePairB = b;
    return 0;
}

} // namespace

namespace kest {
namespace tester {

// Returns the step number from the enclosing function. The do-while makes it one statement, usable
// as the body of an unbraced loop.
#define KEST_CHECK(step, condition) \
    do {                            \
        if (!(condition)) return step; \
    } while (false)

void RegisterCSSObjectTesterSlot()
{
    css::RegisterSlot<CCSSObjectTester>("CCSSObjectTester", "TestSlot", &CCSSObjectTester::TestSlot);
}

int CXmlTest()
{
    CXmlTestRecord sprite;
    XmlFileToValue(sprite, "temp/test_sprite.xml", "Sprite");
    CXmlTestRecord written;
    written.myInteger = 5;
    const bool wrote = XmlValueToFile(written, "temp/test_xml.xml", "Sprite");
    CXmlTestRecord back;
    XmlFileToValue(back, "temp/test_xml.xml", "Sprite");
    CXmlTestRecord other;
    // The root was written as "Sprite", yet step 2 expects the 5 to arrive under this other name
    // too.
    XmlFileToValue(other, "temp/test_xml.xml", "gprite");
    if (wrote) {
        KEST_CHECK(1, back.myInteger == 5 && back.myVector.empty() && back.myList.empty());
        KEST_CHECK(2, other.myInteger == 5);
        for (const CXmlTestAttribute& a : back.myAttributes) KEST_CHECK(3, a.myInteger == 0 && a.myString.empty());
    }
    return 0;
}

int CSSObjectTest()
{
    CCSSObjectTester first("test1");
    CCSSObjectTester second("test2");
    CConnection* connections[2] = {nullptr, nullptr};
    const char* const names[2] = {"test1", "test2"};
    for (int i = 0; i < 2; ++i) {
        ICCSSObject* object = css::FindCSSObjectByName(names[i]);
        KEST_CHECK(1, object != nullptr);
        // The caller deletes the connection that GetSlot returns, but only after its names have
        // been read below.
        connections[i] = object->GetSlot("TestSlot");
        KEST_CHECK(2, connections[i] && connections[i]->GetEvent());
        connections[i]->GetEvent()->Call();
    }
    KEST_CHECK(3, first.myFlag == 1 && second.myFlag == 1);
    for (int i = 0; i < 2; ++i) {
        const std::pair<std::string, std::string> named = css::GetConnectionNames(connections[i]);
        KEST_CHECK(4, named.first == names[i] && named.second == "TestSlot");
        delete connections[i];
    }
    return 0;
}

int CSSObjectSerializeTest()
{
    {
        CSignal* signal = new CSignal;
        CCSSObjectTester* tester = new CCSSObjectTester("test1");
        signal->Connect(new CConnection(tester, &CCSSObjectTester::TestSlot));
        XmlValueToFile(*signal, "temp/signal_test.xml", "rootelement");
        // The target goes before the signal that is connected to it. Both are gone before the next
        // "test1" is made, so the saved name can only mean the new object.
        delete tester;
        delete signal;
    }
    CSignal signal;
    CCSSObjectTester tester("test1");
    if (XmlFileToValue(signal, "temp/signal_test.xml", "rootelement")) {
        signal.Emit();
        KEST_CHECK(1, tester.myFlag == 1);
    }
    return 0;
}

int SignalSlotTest()
{
    {
        Foo p, q;
        p.Set(0);
        q.Set(1);
        p.myChanged.Connect(&q, &Foo::Set);
        q.Set(11);
        p.Set(79);
        KEST_CHECK(1, q.myValue == 79);
        q.myChanged.Connect(&p, &Foo::Set);
        p.Set(0);
        KEST_CHECK(2, q.myValue == 0 && p.myValue == 0);
    }
    {
        CCoordinates<int> a, b;
        SignalTestObject s, t;
        a.myChanged.Connect(&s, &SignalTestObject::SlotA);
        a.myChanged.Connect(&t, &SignalTestObject::SlotB);
        b.myChanged.Connect(&s, &SignalTestObject::SlotB);
        b.myChanged.Connect(&t, &SignalTestObject::SlotA);
        a.myChanged.Connect(new CConnection(&StaticSlot));
        a.Set(5, 7);
        b.Set(1, 2);
        a.Set(2, 3);
        a.Set(3, 4);
        // SlotA fills myA and myB, SlotB the other pair. The last emit of a, (3, 4), reaches s by
        // SlotA and also the static slot; b emitted (1, 2), which reaches t by SlotA. The earlier
        // (5, 7) and (2, 3) are overwritten.
        KEST_CHECK(3, s.myA == 3 && s.myB == 4 && t.myA == 1 && t.myB == 2 && thePairA == 3 && thePairB == 4);
    }
    {
        CCoordinates<int>* coordinates = new CCoordinates<int>;
        SignalTestObject first;
        coordinates->myChanged.Connect(&first, &SignalTestObject::SlotA);
        // Cut from the target's side: the signal then has no slot to call, so Set(4, 6) leaves myA
        // at 0 instead of 4.
        first.GetIncomingConnections().DisconnectAll();
        coordinates->Set(4, 6);
        KEST_CHECK(4, first.myA == 0);
        SignalTestObject second;
        coordinates->myChanged.Connect(&second, &SignalTestObject::SlotA);
        delete coordinates;
        // The signal is already deleted here, so the target's list has to cope with a sender that
        // is gone.
        second.GetIncomingConnections().DisconnectAll();
    }
    {
        SignalTestObject object;
        CConnection* bound = new CConnection(&object, &SignalTestObject::SlotA);
        delete bound;
        CConnection* free = new CConnection(&StaticSlot);
        delete free;
    }
    {
        SignalInheritanceTest inheritance;
        inheritance.MakeInner();
        CGenericEvent0<SignalInheritanceTest, void> empty(&inheritance, &SignalInheritanceTest::Empty);
        CCoordinates<int>* coordinates = new CCoordinates<int>;
        // Set is virtual, so this event is built from a pointer to a virtual member function.
        // Neither event is called, and this one outlives its object.
        CGenericEvent2<CCoordinates<int>, void, int, int> set(coordinates, &CCoordinates<int>::Set);
        (void)empty;
        (void)set;
        delete coordinates;
    }
    return 0;
}

} // namespace tester
} // namespace kest
