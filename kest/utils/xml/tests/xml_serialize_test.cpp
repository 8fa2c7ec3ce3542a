/*
 * Checks that values and whole records survive the trip through XML nodes, XML text and files, and
 * that a serialize context finds, writes and reports children as its callers rely on. The records
 * CInner, CEverything and CByValue each have one Serialize for both directions, so a test fills a
 * record, writes it to a tree, reads the tree into a fresh record and compares the two. CheckValue
 * does the same for single values, and CheckUnreadable covers content that must not change its
 * target. Trees are held by their root in a CTree, which frees them at the end of the test. The
 * context tests need no record: they work on small trees of named children.
 */
#include "kest/utils/xml/tests/xml_test_support.h"

#include <climits>
#include <cmath>

using kest::CAnyContainer;
using kest::CRect;
using kest::CXmlNode;
using kest::CXmlSerializeContext;

// Fetched during static initialisation, so the temporary home is asked for before gtest runs the
// first test.
static kest_test::CTempHome* const gTempHome = kest_test::TempHome();

namespace {

struct CFreeTree
{
    void operator()(CXmlNode* node) const { CXmlNode::FreeNode(node); }
};
// For roots only. A node given to AddChild is freed with its parent, so holding a child here as
// well would free it twice.
typedef std::unique_ptr<CXmlNode, CFreeTree> CTree;

// A value written into a node gives the expected text and reads back.
template <typename T>
void CheckValue(const T& value, const std::string& text, const T& start)
{
    SCOPED_TRACE(text);
    CTree node(kest::XmlValueToNode<T>(value, "v"));
    EXPECT_EQ(node->GetName(), "v");
    EXPECT_EQ(node->GetContent(), text);
    // The start value has to differ from the one under test, or a read that does nothing would
    // pass the comparison.
    T read = start;
    kest::XmlNodeToValue<T>(node.get(), read);
    EXPECT_EQ(read, value);
    // Through the text form as well.
    CTree again(kest::XmlReadString(kest::XmlNodeToString(node.get(), false)));
    T readAgain = start;
    kest::XmlNodeToValue<T>(again.get(), readAgain);
    EXPECT_EQ(readAgain, value);
}

// Content that holds no T leaves the variable as it was.
template <typename T>
void CheckUnreadable(const std::string& content, const T& start)
{
    SCOPED_TRACE(content);
    CTree node(CXmlNode::CreateNewNode());
    node->SetContent(content);
    T value = start;
    kest::XmlNodeToValue<T>(node.get(), value);
    EXPECT_EQ(value, start);
}

// The nested record. Its id is an attribute of the element and the other three fields are child
// elements, and its Serialize takes the context by reference.
struct CInner
{
    int myId = 0;
    std::string myLabel;
    CVector2<float> myPosition;
    CVector2<int> myCell;

    void Serialize(CXmlSerializeContext& context)
    {
        kest::XmlSerializeAttribute(context, myId, "id");
        kest::XmlSerialize(context, myLabel, "Label");
        kest::XmlSerialize(context, myPosition, "Position");
        kest::XmlSerialize(context, myCell, "Cell");
    }
};

// Every value type, as children and as attributes, with a pointer-taking
// Serialize as the brush has.
struct CEverything
{
    // The numbers and flags start at zero or false, and MakeEverything gives each of them another
    // value, so a field that gets lost on the way shows up in ExpectSame.
    bool myBool = false;
    short myShort = 0;
    unsigned short myUShort = 0;
    int myInt = 0;
    unsigned int myUInt = 0;
    long myLong = 0;
    unsigned long myULong = 0;
    float myFloat = 0;
    double myDouble = 0;
    long double myLongDouble = 0;
    std::string myText;
    std::string myName;
    float myScale = 0;
    bool myFlag = false;
    unsigned int myMask = 0;
    double myRatio = 0;
    CRect<int> myRect;
    std::vector<CInner> myItems;

    void Serialize(CXmlSerializeContext* context)
    {
        kest::XmlSerializeAttribute(context, myName, "name");
        kest::XmlSerializeAttribute(context, myScale, "scale");
        kest::XmlSerializeAttribute(context, myFlag, "flag");
        kest::XmlSerializeAttribute(context, myMask, "mask");
        kest::XmlSerializeAttribute(context, myRatio, "ratio");
        kest::XmlSerialize(context, myBool, "Bool");
        kest::XmlSerialize(context, myShort, "Short");
        kest::XmlSerialize(context, myUShort, "UShort");
        kest::XmlSerialize(context, myInt, "Int");
        kest::XmlSerialize(context, myUInt, "UInt");
        kest::XmlSerialize(context, myLong, "Long");
        kest::XmlSerialize(context, myULong, "ULong");
        kest::XmlSerialize(context, myFloat, "Float");
        kest::XmlSerialize(context, myDouble, "Double");
        kest::XmlSerialize(context, myLongDouble, "LongDouble");
        kest::XmlSerialize(context, myText, "Text");
        kest::XmlSerialize(context, myRect, "Rect");
        // The list is handled by hand because its two directions differ. Writing makes Items the
        // current node, so that each Item lands under it, and EndChild must follow to bring the
        // context back to the record's own node.
        if (context->IsWriting()) {
            context->BeginChild("Items");
            for (const CInner& item : myItems) kest::XmlWriteChild(context, item, "Item");
            context->EndChild("Items");
        } else if (context->IsReading()) {
            // NextChild only returns the node and does not descend into it. The loop walks that
            // node directly, so reading has no EndChild.
            CXmlNode* items = context->NextChild("Items");
            // Leaving before the clear keeps the old list when the element is absent. An Items
            // element that is present but empty does clear it.
            if (!items) return;
            myItems.clear();
            for (int i = 0; i < items->GetChildCount(); ++i) {
                if (items->GetChild(i)->GetName() != "Item") continue;
                // Made anew on each pass, so a field absent from one Item gets its default and not
                // the value of the Item before it.
                CInner item;
                kest::XmlNodeToValue(items->GetChild(i), item);
                myItems.push_back(item);
            }
        }
    }
};

// Fills a record with values at the edges of their types. The name goes into an attribute, into
// the first item's label and, between blanks, into an element's text, so one awkward string tests
// all three places.
CEverything MakeEverything(const std::string& name)
{
    CEverything e;
    e.myBool = true;
    e.myShort = -32768;
    e.myUShort = 65535;
    e.myInt = INT_MIN;
    e.myUInt = UINT_MAX;
    // Beyond the range of 32 bits, so a conversion through int would change it. This needs a
    // platform where long has 64 bits.
    e.myLong = -9000000000L;
    e.myULong = ULONG_MAX;
    e.myFloat = 0.1f;
    e.myDouble = 1e-10;
    e.myLongDouble = 2.5L;
    e.myText = "  " + name + "  ";
    e.myName = name;
    e.myScale = 1.5f;
    e.myFlag = true;
    // As a number this is 3735928559, above INT_MAX, so it would not survive being read as a
    // signed int.
    e.myMask = 0xdeadbeef;
    e.myRatio = 0.125;
    e.myRect = CRect<int>(1, -2, 30, 40);
    CInner first;
    first.myId = 7;
    first.myLabel = name;
    first.myPosition = CVector2<float>(1.25f, -3.5f);
    first.myCell = CVector2<int>(-4, 9);
    CInner second;
    // Only the id is set, so an empty label and default vectors make the trip too.
    second.myId = 8;
    e.myItems = {first, second};
    return e;
}

// Compares field by field and exactly, floating point included, because the written digits are
// meant to read back as the same number. A field added to CEverything must be added here as well,
// or its loss goes unnoticed.
void ExpectSame(const CEverything& a, const CEverything& b)
{
    EXPECT_EQ(a.myBool, b.myBool);
    EXPECT_EQ(a.myShort, b.myShort);
    EXPECT_EQ(a.myUShort, b.myUShort);
    EXPECT_EQ(a.myInt, b.myInt);
    EXPECT_EQ(a.myUInt, b.myUInt);
    EXPECT_EQ(a.myLong, b.myLong);
    EXPECT_EQ(a.myULong, b.myULong);
    EXPECT_EQ(a.myFloat, b.myFloat);
    EXPECT_EQ(a.myDouble, b.myDouble);
    EXPECT_EQ(a.myLongDouble, b.myLongDouble);
    EXPECT_EQ(a.myText, b.myText);
    EXPECT_EQ(a.myName, b.myName);
    EXPECT_EQ(a.myScale, b.myScale);
    EXPECT_EQ(a.myFlag, b.myFlag);
    EXPECT_EQ(a.myMask, b.myMask);
    EXPECT_EQ(a.myRatio, b.myRatio);
    EXPECT_EQ(a.myRect, b.myRect);
    // A size mismatch leaves this function before the loop could index past the end of the shorter
    // list. It does not stop the test that called it.
    ASSERT_EQ(a.myItems.size(), b.myItems.size());
    for (std::size_t i = 0; i < a.myItems.size(); ++i) {
        EXPECT_EQ(a.myItems[i].myId, b.myItems[i].myId);
        EXPECT_EQ(a.myItems[i].myLabel, b.myItems[i].myLabel);
        EXPECT_EQ(a.myItems[i].myPosition, b.myItems[i].myPosition);
        EXPECT_EQ(a.myItems[i].myCell, b.myItems[i].myCell);
    }
}

// Serialize taking the context by value compiles and runs too.
struct CByValue
{
    int myValue = 0;
    void Serialize(CXmlSerializeContext context) { kest::XmlSerialize(context, myValue, "V"); }
};

// The caller owns the returned parent. Each child's content is its index, which tells children of
// the same name apart: x, item, item, item hold 0, 1, 2, 3.
CXmlNode* MakeChildren(const std::vector<std::string>& names)
{
    CXmlNode* parent = CXmlNode::CreateNewNode();
    for (std::size_t i = 0; i < names.size(); ++i) {
        CXmlNode* child = CXmlNode::CreateNewNode();
        child->SetName(names[i]);
        child->SetContent(std::to_string(i));
        parent->AddChild(child);
    }
    return parent;
}

} // namespace

TEST(XmlSerialize, ValueTypesWriteTheirTextAndReadBack)
{
    CheckValue<bool>(true, "1", false);
    CheckValue<bool>(false, "0", true);
    CheckValue<short>(-123, "-123", 0);
    CheckValue<unsigned short>(65535, "65535", 0);
    CheckValue<int>(INT_MIN, "-2147483648", 0);
    CheckValue<unsigned int>(UINT_MAX, "4294967295", 0);
    CheckValue<long>(-9000000000L, "-9000000000", 0);
    // The expected digits are computed because they depend on the width of unsigned long.
    CheckValue<unsigned long>(ULONG_MAX, std::to_string(ULONG_MAX), 0);
    CheckValue<float>(0.1f, "0.1", 0);
    CheckValue<double>(1e-10, "1e-10", 0);
    CheckValue<double>(0.25, "0.25", 0);
    CheckValue<long double>(2.5L, "2.5", 0);
    // The content equals the input because the "&" before a blank starts no known reference and is
    // kept. The blanks at both ends survive the text form only because the writer turns them into
    // references, since the reader trims plain ones.
    CheckValue<std::string>("  blanks, <tags> & \"quotes\"  ", "  blanks, <tags> & \"quotes\"  ",
                            "old");

    // The digits that read back as the same number: six where they do, more
    // where they do not (1234.5678f is 1234.5677 as a float).
    CTree exact(kest::XmlValueToNode<float>(1234.5678f, "f"));
    EXPECT_EQ(exact->GetContent(), "1234.5677");
    float read = 0;
    kest::XmlNodeToValue(exact.get(), read);
    EXPECT_EQ(read, 1234.5678f);
    // Six digits would give 1.23457e+08, which is another number, so all nine have to be written.
    CTree large(kest::XmlValueToNode<double>(123456789.0, "d"));
    EXPECT_EQ(large->GetContent(), "123456789");

    // Pointers in the stream's address form, null included.
    int target = 0;
    CheckValue<int*>(&target, kest::XmlValueToText(&target), nullptr);
    CheckValue<const int*>(nullptr, kest::XmlValueToText(static_cast<const int*>(nullptr)),
                           &target);

    // Written text goes through SetContent: one level of entities is decoded.
    CTree decoded(kest::XmlValueToNode<std::string>("a &amp; b", "s"));
    EXPECT_EQ(decoded->GetContent(), "a & b");
}

TEST(XmlSerialize, UnreadableContentKeepsTheValue)
{
    // A plain stream read that fails still stores something: false for "true", true for "5" and 0
    // for "abc". The start values in these cases differ from that, so they show that the failed
    // result is not passed on to the caller's variable.
    CheckUnreadable<bool>("true", true);
    CheckUnreadable<bool>("5", false);
    CheckUnreadable<int>("", 42);
    CheckUnreadable<int>("abc", 42);
    CheckUnreadable<float>("x1", 2.5f);
    CheckUnreadable<double>("", 2.5);
    CheckUnreadable<int*>("nothing", static_cast<int*>(nullptr));

    // A number followed by other characters is read up to them.
    CTree node(CXmlNode::CreateNewNode());
    node->SetContent("  12abc");
    int value = 0;
    kest::XmlNodeToValue(node.get(), value);
    EXPECT_EQ(value, 12);

    // A null node changes nothing.
    value = 5;
    kest::XmlNodeToValue<int>(nullptr, value);
    EXPECT_EQ(value, 5);
}

TEST(XmlSerialize, RecordsRoundTripThroughNodesAndFiles)
{
    const std::string hostile = "Bob's \"<Level>\" & <Co> &amp; > /=\t";
    const CEverything original = MakeEverything(hostile);

    // Texts written as element content pass SetContent once on the way in
    // (one entity level); attribute values stay exactly as they were.
    CEverything expected = original;
    // One pass turns "&amp;" into "&" and leaves the lone "&" before "<Co>" as it is. The second
    // item's label is empty, so only the first needs the same treatment.
    expected.myText = "  " + kest::XmlDecodeEntities(hostile) + "  ";
    expected.myItems[0].myLabel = kest::XmlDecodeEntities(hostile);
    EXPECT_EQ(expected.myName, hostile);

    CTree node(kest::XmlValueToNode(original, "Everything"));
    CEverything fromNode;
    kest::XmlNodeToValue(node.get(), fromNode);
    ExpectSame(expected, fromNode);

    const std::string fileName = xmltest::TempFile("everything.xml");
    ASSERT_TRUE(kest::XmlValueToFile(original, fileName, "Everything"));
    // Twelve characters take in the blank after the name, which shows that the root tag is at the
    // very start of the file and that attributes follow it.
    EXPECT_EQ(kest_test::ReadText(fileName).compare(0, 12, "<Everything "), 0);
    CEverything fromFile;
    // The name passed here differs from the root element's, and the read must still succeed: the
    // root is not matched by name.
    EXPECT_TRUE(kest::XmlFileToValue(fromFile, fileName, "ignored"));
    ExpectSame(expected, fromFile);

    // Compact text, as the game keeps a level inside its thumbnail.
    CTree fromCompact(kest::XmlReadString(kest::XmlNodeToString(node.get(), true)));
    CEverything viaCompact;
    kest::XmlNodeToValue(fromCompact.get(), viaCompact);
    // Compared with fromNode because the text form costs no further entity level: the writer
    // escapes what the reader decodes.
    ExpectSame(fromNode, viaCompact);

    CByValue byValue;
    byValue.myValue = 17;
    CTree byValueNode(kest::XmlValueToNode(byValue, "B"));
    CByValue readBack;
    kest::XmlNodeToValue(byValueNode.get(), readBack);
    EXPECT_EQ(readBack.myValue, 17);
}

TEST(XmlSerialize, AbsentFieldsKeepTheirValues)
{
    CTree empty(CXmlNode::CreateNewNode());
    const CEverything original = MakeEverything("keep");
    CEverything value = original;
    kest::XmlNodeToValue(empty.get(), value);
    // This includes the two items, which stay because Serialize returns before clearing the list
    // when Items is not found.
    ExpectSame(original, value);

    // Rectangles and points take only the attributes present.
    CTree partial(kest::XmlReadString("<r x=\"5\" h=\"9\" w=\"junk\"/>"));
    CXmlSerializeContext context(partial.get(), CXmlSerializeContext::READ);
    // From 1, 2, 3, 4 the x becomes 5, y is absent and stays 2, w holds no number and stays 3, and
    // h becomes 9.
    CRect<int> rect(1, 2, 3, 4);
    kest::XmlReadAttributes(&context, rect);
    EXPECT_EQ(rect, CRect<int>(5, 2, 3, 9));
    CVector2<int> point(1, 2);
    kest::XmlReadAttributes(&context, point);
    EXPECT_EQ(point, CVector2<int>(5, 2));
    CVector2<float> vector(1.5f, 2.5f);
    kest::XmlNodeToValue(partial.get(), vector);
    EXPECT_EQ(vector, CVector2<float>(5.0f, 2.5f));
    // Has no expectation of its own: it passes if a null context is tolerated without a crash.
    kest::XmlReadAttributes(nullptr, rect);

    // Attributes written by code are held as values, read as text from files.
    CTree written(CXmlNode::CreateNewNode());
    written->SetName("Rect");
    CXmlSerializeContext writing(written.get(), CXmlSerializeContext::WRITE);
    kest::XmlWriteAttributes(&writing, CRect<int>(-1, 2, 3, 4));
    // The attributes come out in name order, h, w, x, y, with a blank after the last one, and the
    // compact form writes a closing tag even for an element without content.
    EXPECT_EQ(kest::XmlNodeToString(written.get(), true),
              "<Rect h=\"4\" w=\"3\" x=\"-1\" y=\"2\" ></Rect>");
    EXPECT_EQ(kest::XmlAttributeToValue<int>(written->GetAttributeValue("x")), -1);
    EXPECT_EQ(kest::XmlAttributeToValue<std::string>(written->GetAttributeValue("w")), "3");
    EXPECT_EQ(kest::XmlAttributeToValue<float>(partial->GetAttributeValue("h")), 9.0f);
}

TEST(XmlSerializeContext, NextChildFindsChildrenInAnyOrder)
{
    CTree parent(MakeChildren({"one", "two", "three"}));
    CXmlSerializeContext context(parent.get(), CXmlSerializeContext::READ);
    // Asking for "one" after "three" makes the search wrap round to the start. The expected
    // contents are the places the children were given in MakeChildren.
    const char* order[] = {"three", "one", "two", "one"};
    const char* expected[] = {"2", "0", "1", "0"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_TRUE(context.HasChild(order[i]));
        CXmlNode* child = context.NextChild(order[i]);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetContent(), expected[i]);
    }
    EXPECT_FALSE(context.HasChild("four"));
    const int position = context.myChildPosition;
    EXPECT_EQ(context.NextChild("four"), nullptr);
    // A failed search must not move the position, so an absent optional field does not disturb the
    // lookup of the fields after it.
    EXPECT_EQ(context.myChildPosition, position);

    // x, item, item, item: asking for item four times.
    CTree items(MakeChildren({"x", "item", "item", "item"}));
    CXmlSerializeContext itemContext(items.get(), CXmlSerializeContext::READ);
    std::string seen;
    for (int i = 0; i < 4; ++i) seen += itemContext.NextChild("item")->GetContent();
    // The first three calls move through the items in order, and the fourth wraps past x to the
    // first item again.
    EXPECT_EQ(seen, "1231");

    // Starts at -1 so that the 0 held by x is seen to arrive. The absent child then leaves that 0
    // alone.
    int value = -1;
    kest::XmlReadChild(itemContext, value, "x");
    EXPECT_EQ(value, 0);
    kest::XmlReadChild(itemContext, value, "absent");
    EXPECT_EQ(value, 0);
}

TEST(XmlSerializeContext, NextChildReportsOnlyWhenAsked)
{
    CTree parent(MakeChildren({"a", "b"}));
    kest_test::CLogCapture log;
    // The same two requests go to both contexts. Only the second has myLogMessages set, so any
    // line logged before it would be a false report.
    CXmlSerializeContext quiet(parent.get(), CXmlSerializeContext::READ);
    quiet.NextChild("b");
    quiet.NextChild("missing");
    EXPECT_TRUE(log.lines.empty());

    CXmlSerializeContext loud(parent.get(), CXmlSerializeContext::READ);
    loud.myLogMessages = true;
    loud.myFileName = "f.xml";
    loud.myLine = 3;
    loud.NextChild("b");
    loud.NextChild("missing");
    ASSERT_EQ(log.lines.size(), 2u);
    // Asking for b while a is next still finds it, so that is only a warning. A child that does
    // not exist at all is an error.
    EXPECT_EQ(log.lines[0].second, kest::LOG_WARNING);
    EXPECT_EQ(log.lines[1].second, kest::LOG_ERROR);
    EXPECT_NE(log.lines[1].first.find("missing"), std::string::npos);
}

TEST(XmlSerializeContext, WritingSideBuildsChildrenAndSurvivesMisuse)
{
    CTree root(CXmlNode::CreateNewNode());
    root->SetName("Root");
    CXmlSerializeContext context(root.get(), CXmlSerializeContext::WRITE);
    CXmlNode* slot = context.BeginChild("Slot");
    context.AddAttribute("target", CAnyContainer(std::string("menu")));
    // The first value of a name wins: a second attribute with the same name is dropped, not
    // overwritten, as the text below shows.
    context.AddAttribute("target", CAnyContainer(std::string("ignored")));
    EXPECT_EQ(context.GetCurrentNode(), slot);
    // The name given to EndChild is not checked against the open child. The call moves up to the
    // parent and returns it.
    EXPECT_EQ(context.EndChild("not compared"), root.get());
    EXPECT_EQ(kest::XmlNodeToString(root.get(), true),
              "<Root><Slot target=\"menu\" ></Slot></Root>");

    // More EndChild than BeginChild: the current node becomes null and every
    // later call is harmless.
    EXPECT_EQ(context.EndChild(), nullptr);
    EXPECT_EQ(context.BeginChild("x"), nullptr);
    context.AddAttribute("x", CAnyContainer(1));
    kest::XmlWriteChild(context, 5, "lost");
    EXPECT_FALSE(context.HasChild("Slot"));
    EXPECT_EQ(context.NextChild("Slot"), nullptr);
    EXPECT_EQ(root->GetChildCount(), 1);

    // Other directions do nothing.
    CXmlSerializeContext neither(root.get(), 2);
    int value = 3;
    kest::XmlSerialize(neither, value, "Slot");
    kest::XmlSerializeAttribute(neither, value, "target");
    EXPECT_EQ(value, 3);
    EXPECT_EQ(root->GetChildCount(), 1);
}

TEST(XmlSerialize, MissingFileLogsAndLeavesTheRecord)
{
    kest_test::CLogCapture log;
    // The folder "missing" is not created here, so the same path serves for both the failed read
    // and the failed write.
    const std::string fileName = xmltest::TempFile("missing/record.xml");
    CEverything value = MakeEverything("stays");
    EXPECT_FALSE(kest::XmlFileToValue(value, fileName));
    ExpectSame(MakeEverything("stays"), value);
    EXPECT_TRUE(log.HasLine("Unable to open xml-file: " + fileName + "\n", kest::LOG_ERROR));

    // A file that cannot be written is reported, not passed over.
    EXPECT_FALSE(kest::XmlValueToFile(value, fileName, "Everything"));
    EXPECT_EQ(log.lines.back().second, kest::LOG_ERROR);
}
