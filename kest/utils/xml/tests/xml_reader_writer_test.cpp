#include "kest/utils/xml/tests/xml_test_support.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlplayerfile.h"

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using kest::CAnyContainer;
using kest::CXmlNode;
using xmltest::Describe;

static kest_test::CTempHome* const gTempHome = kest_test::TempHome();

namespace {

struct CFreeTree
{
    void operator()(CXmlNode* node) const { CXmlNode::FreeNode(node); }
};
typedef std::unique_ptr<CXmlNode, CFreeTree> CTree;

CXmlNode* MakeNode(const std::string& name, const std::string& content = std::string())
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    node->SetRawContent(content);
    return node;
}

// The Sprite of the documented example: b = 2, a = 1, text x, one empty Item.
CXmlNode* MakeSprite()
{
    CXmlNode* sprite = MakeNode("Sprite", "x");
    sprite->AddAttribute("b", CAnyContainer(2));
    sprite->AddAttribute("a", CAnyContainer(1));
    sprite->AddChild(MakeNode("Item"));
    return sprite;
}

// Every kind of node: attributes of each held type, text, nesting, empty
// elements, siblings of one name.
CXmlNode* MakeEveryKind()
{
    CXmlNode* root = MakeNode("Level", "root text");
    root->AddAttribute("version", CAnyContainer(std::string("1.8.0")));
    root->AddAttribute("count", CAnyContainer(-12));
    root->AddAttribute("mask", CAnyContainer(4000000000u));
    root->AddAttribute("on", CAnyContainer(true));
    root->AddAttribute("scale", CAnyContainer(0.25f));
    root->AddAttribute("empty", CAnyContainer(std::string()));
    CXmlNode* meta = MakeNode("MetaData");
    meta->AddChild(MakeNode("LevelName", "The <Big> & \"Small\""));
    meta->AddChild(MakeNode("Empty"));
    root->AddChild(meta);
    CXmlNode* bodies = MakeNode("Bodies");
    for (int i = 0; i < 3; ++i) {
        CXmlNode* body = MakeNode("Body", std::to_string(i));
        body->AddAttribute("id", CAnyContainer(i));
        CXmlNode* deep = MakeNode("Shape");
        deep->AddChild(MakeNode("Vertices", "1 2 3 4"));
        body->AddChild(deep);
        bodies->AddChild(body);
    }
    root->AddChild(bodies);
    return root;
}

// A handler that records every callback as text.
class CRecorder : public kest::CXmlHandlerInterface
{
public:
    void StartDocument() override { myLog += "start-doc;"; }
    void EndDocument() override { myLog += "end-doc;"; }
    void Characters(const std::string& text) override { myLog += "text(" + text + ");"; }
    void StartElement(const std::string& name, const kest::CXmlAttributeMap& attributes) override
    {
        myLog += "<" + name;
        for (const auto& attribute : attributes)
            myLog += " " + attribute.first + "=" + attribute.second.ToString();
        myLog += ">;";
    }
    void EndElement(const std::string& name) override { myLog += "</" + name + ">;"; }
    std::string myLog;
};

CTree ReadString(const std::string& text)
{
    return CTree(kest::XmlReadString(text));
}

CTree ReadViaFile(const std::string& text, const std::string& name = "read.xml")
{
    const std::string fileName = xmltest::TempFile(name);
    kest_test::WriteText(fileName, text);
    return CTree(kest::XmlReadFile(fileName));
}

} // namespace

TEST(XmlWriter, GivesTheDocumentedNormalAndCompactText)
{
    CTree sprite(MakeSprite());
    const std::string normal =
        "<Sprite a=\"1\" b=\"2\" >\n"
        "  x\n"
        "  <Item>\n"
        "  </Item>\n"
        "</Sprite>\n";
    const std::string compact = "<Sprite a=\"1\" b=\"2\" >x<Item></Item></Sprite>";

    EXPECT_EQ(kest::XmlNodeToString(sprite.get(), false), normal);
    EXPECT_EQ(kest::XmlNodeToString(sprite.get(), true), compact);
    // Writing leaves the node as it was: same values, same text again.
    EXPECT_EQ(kest::XmlNodeToString(sprite.get(), false), normal);
    EXPECT_EQ(kest::CAnyContainerCast<int>(sprite->GetAttributeValue("a")), 1);
    EXPECT_EQ(kest::CAnyContainerCast<int>(sprite->GetAttributeValue("b")), 2);
    EXPECT_EQ(sprite->GetAttributeName(0), "b");

    // A writer started at a deeper level indents the whole tree.
    std::ostringstream out;
    kest::CXmlStreamHandler writer(1, false);
    writer.WriteNode(sprite->GetChild(0), out);
    EXPECT_EQ(out.str(), "  <Item>\n  </Item>\n");
    EXPECT_EQ(writer.GetLevel(), 1);
}

TEST(XmlRoundTrip, EveryNodeKindSurvivesNormalAndCompactForms)
{
    CTree original(MakeEveryKind());
    const std::string expected = Describe(original.get());

    const std::string normal = kest::XmlNodeToString(original.get(), false);
    const std::string compact = kest::XmlNodeToString(original.get(), true);
    EXPECT_EQ(compact.find('\n'), std::string::npos);

    EXPECT_EQ(Describe(ReadViaFile(normal).get()), expected);
    EXPECT_EQ(Describe(ReadString(normal).get()), expected);
    EXPECT_EQ(Describe(ReadString(compact).get()), expected);
    EXPECT_EQ(Describe(ReadViaFile(compact).get()), expected);  // one line over 256 characters

    // And once more: what was read writes the same text.
    EXPECT_EQ(kest::XmlNodeToString(ReadViaFile(normal).get(), false), normal);
}

TEST(XmlWriter, LeavesOutNamesItCouldNotReadBack)
{
    // Written as they stand, these names would close the parent early, so
    // the elements after them, their text and attributes would be lost.
    const std::vector<std::string> badNames = {
        "a/", "a//", "", "x<y", "x>y", "line\nbreak", "a b", "/", "!x", "?x", "a=b", "q\"",
        std::string("nul\0byte", 8)};
    for (const std::string& badName : badNames) {
        SCOPED_TRACE(badName);
        CTree root(MakeNode("p"));
        CXmlNode* skipped = MakeNode(badName, "lost");
        skipped->AddChild(MakeNode("inner"));
        root->AddChild(skipped);
        CXmlNode* kept = MakeNode("b", "t");
        kept->AddAttribute("x", CAnyContainer(1));
        root->AddChild(kept);
        root->AddChild(MakeNode("c"));

        kest_test::CLogCapture log;
        const std::string written = kest::XmlNodeToString(root.get(), false);
        EXPECT_EQ(Describe(ReadString(written).get()), "[p] ''\n  [b] {x=1} 't'\n  [c] ''\n");
        EXPECT_TRUE(log.Has("CXmlStreamHandler::WriteNode() - element name that cannot be "
                            "read back, element left out: ",
                            kest::LOG_ERROR));

        // As the root of a file it is refused; the file is not touched.
        const std::string fileName = xmltest::TempFile("badname.xml");
        kest_test::WriteText(fileName, "old");
        EXPECT_FALSE(kest::WriteXmlFile(skipped, fileName));
        EXPECT_EQ(kest_test::ReadText(fileName), "old");
    }

    // Attribute names that would end the name or the tag early are left out.
    CTree node(MakeNode("a"));
    for (const char* name : {"x y", "k=v", "gt>", "", "line\nbreak", "ok"})
        node->AddAttribute(name, CAnyContainer(std::string("v")));
    kest_test::CLogCapture log;
    EXPECT_EQ(kest::XmlNodeToString(node.get(), true), "<a ok=\"v\" ></a>");
    EXPECT_EQ(log.Count("attribute name that cannot be read back left out", kest::LOG_ERROR), 5);
}

// The five characters become their entities in one pass; the writer puts
// every text and value through it once, so a text in the tree is never
// escaped twice.
TEST(XmlWriter, EscapesTheFiveCharactersOnce)
{
    const std::pair<std::string, std::string> cases[] = {
        {"x<y&z", "x&lt;y&amp;z"},
        {"plain text", "plain text"},
        {"Tom's \"hill\" > dale", "Tom&apos;s &quot;hill&quot; &gt; dale"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kest::EscapeXmlText(c.first), c.second) << c.first;

    CTree node(MakeNode("Name", "Tom's <b> & \"x\""));
    node->AddAttribute("v", CAnyContainer(std::string("it's \"<\"")));
    EXPECT_EQ(kest::XmlNodeToString(node.get(), true),
              "<Name v=\"it&apos;s &quot;&lt;&quot;\" >Tom&apos;s &lt;b&gt; &amp; &quot;x&quot;</Name>");
}

TEST(XmlRoundTrip, HostileTextsSurviveAsContentAndAsAttributeValues)
{
    const std::vector<std::string> texts = {
        "Tom & Jerry",
        "<b>bold</b>",
        "say \"hi\" and 'bye'",
        "5\" tall, 6' wide",
        "a > b < c >= d",
        "x=\"y\" />",
        "<!-- no comment -->",
        "<?xml version=\"1.0\"?>",
        "&amp; &lt; &gt; &quot; &apos; &#10; &#x41; &",
        "&amp;amp;",
        "  blanks at both ends  ",
        "   ",
        " \t x\t ",
        "line one\nline two\r\n\tindented",
        "a/b/c = d",
        "'",
        "\"",
        "=",
        "/",
        "&",
        ";&;",
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CTree node(MakeNode("Name", text));
        node->AddAttribute("value", CAnyContainer(text));
        node->AddAttribute("other", CAnyContainer(std::string("after")));
        node->AddChild(MakeNode("Child", text));

        for (bool compact : {false, true}) {
            const std::string written = kest::XmlNodeToString(node.get(), compact);
            for (bool viaFile : {false, true}) {
                CTree read(viaFile ? ReadViaFile(written) : ReadString(written));
                ASSERT_NE(read.get(), nullptr);
                EXPECT_EQ(read->GetName(), "Name");
                EXPECT_EQ(read->GetContent(), text);
                ASSERT_TRUE(read->HasAttribute("value"));
                EXPECT_EQ(read->GetAttributeValue("value").ToString(), text);
                EXPECT_EQ(read->GetAttributeValue("other").ToString(), "after");
                ASSERT_EQ(read->GetChildCount(), 1);
                EXPECT_EQ(read->GetChild(0)->GetContent(), text);
            }
        }
    }
}

TEST(XmlReader, DecodesEntitiesOnceInTextAndAttributes)
{
    CTree read = ReadString("<a v=\"&lt;&gt;&amp;amp;&quot;&apos;&#65;&#x42;&unknown;&#0;\">"
                            "&lt;b&gt; &amp;amp; &#10;&#xe9;&#1114112;&</a>");
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(read->GetAttributeValue("v").ToString(), "<>&amp;\"'AB&unknown;&#0;");
    EXPECT_EQ(read->GetContent(), "<b> &amp; \n\xc3\xa9&#1114112;&");

    // Program code setting a text gets the same single decoding; raw keeps it.
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetContent("x &amp;amp; y");
    EXPECT_EQ(node->GetContent(), "x &amp; y");
    node->SetRawContent("x &amp; y");
    EXPECT_EQ(node->GetContent(), "x &amp; y");
    CXmlNode::FreeNode(node);
}

// Texts too long for a string's own room wait in the document's store until
// asked for: every way of asking, or of changing the node, must see them.
TEST(XmlReader, LongTextsReadLikeShortOnesThroughEveryAccess)
{
    const std::string longText = "a long text & more than sixteen <characters>";
    const std::string written = "<a v=\"" + kest::XmlEscapeAttribute(longText) +
                                "\" w=unquoted&amp;amp;and_long_enough><b>" + kest::XmlEscapeText(longText) +
                                "</b><c>" + kest::XmlEscapeText(longText) + "</c><d>" +
                                kest::XmlEscapeText(longText) + "</d></a>";
    for (bool viaFile : {false, true}) {
        SCOPED_TRACE(viaFile);
        CTree read(viaFile ? ReadViaFile(written) : ReadString(written));
        ASSERT_NE(read.get(), nullptr);
        ASSERT_EQ(read->GetChildCount(), 3);
        // Read straight, as a container, as a copy; once decoded only.
        EXPECT_EQ(read->GetAttributeText(0), longText);
        EXPECT_EQ(kest::CAnyContainerCast<std::string>(read->GetAttributeRef("w")), "unquoted&amp;and_long_enough");
        EXPECT_EQ(read->GetAttributeValue("v").ToString(), longText);
        EXPECT_EQ(read->GetChild(0)->GetContent(), longText);
        // Replaced before it was ever asked for, and cleared.
        read->GetChild(1)->SetRawContent("short");
        EXPECT_EQ(read->GetChild(1)->GetContent(), "short");
        read->GetChild(2)->Clear();
        EXPECT_EQ(read->GetChild(2)->GetContent(), "");
        // More attributes move the list out of the store; the values go along.
        read->AddAttribute("x", CAnyContainer(1));
        EXPECT_EQ(read->GetAttributeValue("w").ToString(), "unquoted&amp;and_long_enough");
        EXPECT_EQ(kest::XmlNodeToString(read->GetChild(0), true), "<b>" + kest::XmlEscapeText(longText) + "</b>");
    }
}

TEST(XmlReader, SkipsDeclarationsCommentsAndDoctype)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE Brush>\n"
        "<!-- made by hand -->\n"
        "<Brush name=\"pen\">\n"
        "  <?tool ignored?>\n"
        "  <Image file=\"a.png\"/>\n"
        "</Brush>\n";
    for (bool viaFile : {false, true}) {
        CTree root(viaFile ? ReadViaFile(text) : ReadString(text));
        ASSERT_NE(root.get(), nullptr);
        EXPECT_EQ(Describe(root.get()), "[Brush] {name=pen} ''\n  [Image] {file=a.png} ''\n");
    }
}

TEST(XmlReader, MissingFileLogsAndGivesNoRoot)
{
    kest_test::CLogCapture log;
    const std::string fileName = xmltest::TempFile("no_such_file.xml");
    CRecorder recorder;
    kest::CXmlParser parser(&recorder);
    parser.ParseFile(fileName);
    EXPECT_EQ(recorder.myLog, "start-doc;end-doc;");
    EXPECT_TRUE(log.HasLine("Unable to open xml-file: " + fileName + "\n", kest::LOG_ERROR));

    EXPECT_EQ(kest::XmlReadFile(fileName), nullptr);

    // The line is also in the per-user log.txt.
    const std::string logText =
        kest_test::ReadText(kest_test::TempHome()->Path("Quillotopia/log.txt"));
    EXPECT_NE(logText.find("<!> Unable to open xml-file: " + fileName + "\n"), std::string::npos);

    // An empty name reads nothing and logs nothing, with both callbacks.
    log.lines.clear();
    recorder.myLog.clear();
    parser.ParseFile("");
    EXPECT_EQ(recorder.myLog, "start-doc;end-doc;");
    EXPECT_TRUE(log.lines.empty());
}

// A pipe (opening it waits for a writer), a link to a device that never ends
// and a file above the cap are refused at once, by the reader and by the
// player-file reader (which sets nothing aside), each with its lines.
TEST(XmlReader, ReadsOnlyRegularFilesOfABoundedSize)
{
    const std::string pipe = xmltest::TempFile("pipe.xml");
    const std::string zero = xmltest::TempFile("zero.xml");
    const std::string huge = xmltest::TempFile("huge.xml");
    unlink(pipe.c_str());
    unlink(zero.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_TRUE(kest_test::WriteText(huge, "<a>\n"));
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kest::FILE_READ_MAX_BYTES) + 1), 0);  // sparse
    kest_test::CHangGuard guard;
    for (const std::string& file : {pipe, zero, huge}) {
        SCOPED_TRACE(file);
        kest_test::CLogCapture log;
        EXPECT_EQ(kest::XmlReadFile(file), nullptr);
        EXPECT_EQ(kest::XmlReadPlayerFile(file), nullptr);
        EXPECT_EQ(log.Count("Unable to open xml-file: " + file, kest::LOG_ERROR), 2);
        EXPECT_EQ(log.Count(file == huge ? " is larger than " : " is no regular file, not read", kest::LOG_ERROR), 2);
        EXPECT_FALSE(kest::PathExists(file + ".broken"));
    }
    unlink(pipe.c_str());
    unlink(zero.c_str());
    unlink(huge.c_str());
}

// The reading rules of the data format, one document each.
TEST(XmlReader, FollowsTheFormatRules)
{
    struct Case
    {
        const char* what;
        const char* input;
        const char* tree;
    };
    const Case cases[] = {
        {"last text run wins", "<a>hello<b/>world</a>", "[a] 'world'\n  [b] ''\n"},
        {"text is trimmed", "<a>   some text \t </a>", "[a] 'some text'\n"},
        {"attributes come in name order", "<a z=\"1\" m=\"2\" b=\"3\"/>",
         "[a] {b=3} {m=2} {z=1} ''\n"},
        {"single quotes hold no blanks; the name ends at the blank", "<a x='p q'/>",
         "[a] {x=p} ''\n"},
        {"double quotes hold blanks, = and /", "<a x=\"p q = r/s\"/>", "[a] {x=p q = r/s} ''\n"},
        {"unquoted values, blanks around =", "<a x = 5 y=6/>", "[a] {x=5} {y=6} ''\n"},
        {"first of a duplicate wins", "<a x=\"1\" x=\"2\"/>", "[a] {x=1} ''\n"},
        {"empty value", "<a x=\"\" y=\"2\"></a>", "[a] {x=} {y=2} ''\n"},
        {"end tag names are not compared", "<a><b></c>t</d>", "[a] 't'\n  [b] ''\n"},
        {"extra end tags are ignored", "</x><a></a></a></b>", "[a] ''\n"},
        {"open elements stay open", "<a><b><c>text", "[a] ''\n  [b] ''\n    [c] ''\n"},
        {"text outside elements is dropped", "before<a/>after", "[a] ''\n"},
        {"a second top-level element is the root", "<a><b/></a><c/>", "[c] ''\n"},
        {"> is text outside a tag", "<a>x>y</a>", "[a] 'x>y'\n"},
        {"< is a character inside a tag", "<a x=\"<\"/>", "[a] {x=<} ''\n"},
        {"a second blank before the attributes is not part of the name",
         "<a x=\"1\"  y=\"2\" z=3 ></a>", "[a] {x=1} {y=2} {z=3} ''\n"},
        // A name ends at its first character that cannot be in one.
        {"a doubled / closes the element once", "<p><a//><b>t</b><c x=\"1\"/></p>",
         "[p] ''\n  [a] ''\n  [b] 't'\n  [c] {x=1} ''\n"},
        {"< inside a name", "<p><a<b>t</a<b><c/></p>", "[p] ''\n  [a] 't'\n  [c] ''\n"},
        {"a tab inside a name", "<p><a\tb>t</a\tb><c/></p>", "[p] ''\n  [a] 't'\n  [c] ''\n"},
        {"a tag without a name is skipped", "<p><#x y=1/><c/></p>", "[p] ''\n  [c] ''\n"},
        {"an unclosed quote runs to the end of the tag", "<a x=\"1 y=2></a>",
         "[a] {x=1 y=2} ''\n"},
        {"quotes inside an unquoted value", "<a x=p\"q r\"s y=1/>",
         "[a] {x=p\"q r\"s} {y=1} ''\n"},
        {"> inside a double-quoted value ends the tag", "<a x=\"p>q\"/><b/>",
         "[a] {x=p} 'q\"/>'\n  [b] ''\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(ReadString(c.input).get()), c.tree);
        EXPECT_EQ(Describe(ReadViaFile(c.input).get()), c.tree);
    }
    // In a file the lines of a tag are joined; in a string a line break ends the name.
    EXPECT_EQ(Describe(ReadString("<p><a\nb>t</a\nb><c/></p>").get()),
              "[p] ''\n  [a] 't'\n  [c] ''\n");
}

TEST(XmlReader, TagWithManyAttributes)
{
    // Large tags come from downloads too; every attribute must come through.
    const int count = 5000;
    std::string tag = "<Level";
    for (int i = 0; i < count; ++i)
        tag += " k" + std::to_string(i) + "=\"v " + std::to_string(i) + "\"";
    tag += " last=end/>";
    for (bool viaFile : {false, true}) {
        CTree root(viaFile ? ReadViaFile(tag) : ReadString(tag));
        ASSERT_NE(root.get(), nullptr);
        EXPECT_EQ(root->GetName(), "Level");
        EXPECT_EQ(root->GetAttributeCount(), count + 1);
        EXPECT_EQ(root->GetAttributeValue("k0").ToString(), "v 0");
        EXPECT_EQ(root->GetAttributeValue("k4999").ToString(), "v 4999");
        EXPECT_EQ(root->GetAttributeValue("last").ToString(), "end");
    }
}

TEST(XmlReader, FileLinesAreJoinedAndLongLinesCut)
{
    // Text over two lines is joined without a separator.
    EXPECT_EQ(Describe(ReadViaFile("<a>\n  some\n  words\n</a>\n").get()), "[a] 'somewords'\n");
    // CRLF line ends read like LF.
    EXPECT_EQ(Describe(ReadViaFile("<a x=\"1\">\r\n  t\r\n</a>\r\n").get()), "[a] {x=1} 't'\n");

    // A line of more than 256 characters made of short elements reads as the
    // same elements on lines of their own.
    std::string oneLine = "<list>";
    std::string manyLines = "<list>\n";
    for (int i = 0; i < 30; ++i) {
        const std::string item = "<i n=\"" + std::to_string(i) + "\">v" + std::to_string(i) + "</i>";
        oneLine += item;
        manyLines += item + "\n";
    }
    oneLine += "</list>";
    manyLines += "</list>\n";
    ASSERT_GT(oneLine.size(), 300u);
    const std::string expected = Describe(ReadViaFile(manyLines, "lines.xml").get());
    EXPECT_EQ(Describe(ReadViaFile(oneLine, "one.xml").get()), expected);
    EXPECT_EQ(Describe(ReadString(oneLine).get()), expected);
    EXPECT_NE(expected.find("[i] {n=29} 'v29'"), std::string::npos);
}

TEST(XmlReader, FilesLargerThanOneReadingPieceReadWhole)
{
    // The reader takes a file in pieces: lines fall across their borders,
    // one line is longer than a piece and the last has no line end.
    std::string text = "<list>\n";
    for (int i = 0; i < 6000; ++i)
        text += "  <i n=\"" + std::to_string(i) + "\">v" + std::to_string(i) + "</i>\n";
    text += "  <long>";
    for (int i = 0; i < 8000; ++i) text += "<j>" + std::to_string(i) + "</j>";
    text += "</long>\n</list>";
    ASSERT_GT(text.size(), 3u * 65536u);
    const std::string expected = Describe(ReadString(text).get());
    EXPECT_EQ(Describe(ReadViaFile(text, "big.xml").get()), expected);
    EXPECT_NE(expected.find("[i] {n=5999} 'v5999'"), std::string::npos);
    EXPECT_NE(expected.find("[j] '7999'"), std::string::npos);
}

TEST(XmlReader, MalformedInputNeverCrashesOrLoops)
{
    const char* inputs[] = {
        "", "<", ">", "<>", "</>", "< />", "<<<>>>", "<a", "<a x=>", "<=1>", "<x=1 y=2/>",
        "<a b=\"unterminated>", "<a =\"1\">", "<a x=\"1\"y=\"2\">", "<a\n\tx=\"1\"\n/>", "<!-->",
        "<?", "text only", "&&&&;;;;&#;&#x;&#xZZ;&#99999999999;", "<a>&#xd800;</a>", "<a/=>",
        "<a ==== />", "<a x=\"/\"/>", "<a x=1 / y=2>", "<a \"=\"\">", "<a x='\"'/>",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        ReadString(input);
        ReadViaFile(input);
    }

    // Random soup of the characters that matter, reproducible.
    const std::string alphabet = "<>/=\"' \t\nab!?&;#x1";
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string soup(random() % 80, ' ');
        for (char& c : soup) c = alphabet[random() % alphabet.size()];
        CTree tree = ReadString(soup);
        kest::XmlNodeToString(tree.get(), false);
    }
}

TEST(XmlReader, DeepNestingIsReadWrittenAndFreedWithoutRecursion)
{
    const int depth = 200000;
    std::string text;
    text.reserve(depth * 7);
    for (int i = 0; i < depth; ++i) text += "<a>";
    CTree root = ReadString(text);
    ASSERT_NE(root.get(), nullptr);
    const std::string compact = kest::XmlNodeToString(root.get(), true);
    EXPECT_EQ(compact.size(), static_cast<std::size_t>(depth) * 7);
}

TEST(XmlReader, ReportsTagsToAnyHandler)
{
    CRecorder recorder;
    kest::CXmlParser parser;
    parser.ParseStringData(&recorder, "<a x=\"1\"><!-- c --><b/>t</a>");
    EXPECT_EQ(recorder.myLog, "start-doc;<a x=1>;<b>;</b>;text(t);</a>;end-doc;");

    // A parser left inside a tag starts the next document afresh.
    recorder.myLog.clear();
    parser.ParseStringData("<unfinished x=\"1\"", &recorder);
    parser.ParseStringData("<c/>", &recorder);
    EXPECT_NE(recorder.myLog.find("start-doc;<c>;</c>;end-doc;"), std::string::npos);
    EXPECT_EQ(recorder.myLog.find("unfinished"), std::string::npos);
}

// The tree builder takes the reader's attribute texts directly; any other
// handler gets them in a map of containers. Both must see the same: names
// in byte order, the first of a name only, values decoded and unquoted.
TEST(XmlReader, TreeBuilderAndOtherHandlersSeeTheSameAttributes)
{
    std::string many = "<m";
    for (int i = 40; i > 0; --i) many += " k" + std::to_string(i % 25) + "=\"v" + std::to_string(i) + "\"";
    many += "/>";
    const std::string tags[] = {
        "<a z=1 b='2' a=\"x y\" b=3 B=4/>",
        "<a x = \"&lt;&amp;&quot;\" y=&#65;z/>",
        "<a q=\"\" r=' s=\"/\"/>",
        "<a\tx=1\n y=2></a>",
        "<a x=\"1\" />",
        "<a x=\"1\" ></a>",
        "<a />",
        "<a y=\"&lt;&amp;\" x=\"2\"/>",
        "<a x=\"1\"y=\"2\"/>",
        "<a x=\"1\"  />",
        many,
    };
    for (const std::string& tag : tags) {
        CRecorder recorder;
        kest::CXmlParser parser;
        parser.ParseStringData(&recorder, tag);
        CTree tree(ReadString(tag));
        ASSERT_NE(tree.get(), nullptr) << tag;
        std::string built = "start-doc;<" + tree->GetName();
        for (int i = 0; i < tree->GetAttributeCount(); ++i)
            built += " " + tree->GetAttributeName(i) + "=" + tree->GetAttributeRef(i).ToString();
        built += ">;</" + tree->GetName() + ">;end-doc;";
        EXPECT_EQ(recorder.myLog, built) << tag;
    }

    // A tree builder of its own that watches StartElement still gets it.
    class CCounter : public kest::CXmlHandler
    {
    public:
        void StartElement(const std::string& name, const kest::CXmlAttributeMap& attributes) override
        {
            kest::CXmlHandler::StartElement(name, attributes);
            ++starts;
        }
        int starts = 0;
    } counter;
    kest::CXmlParser parser(&counter);
    parser.ParseStringData("<a x=1><b/><c y=2/></a>");
    EXPECT_EQ(counter.starts, 3);
    CTree counted(counter.GetRootNode());
    EXPECT_EQ(counted->GetChild(1)->GetAttributeRef("y").ToString(), "2");
}

// The writer writes straight into one buffer unless a derived writer may
// have changed a write operation; both give the same text.
TEST(XmlWriter, DerivedWritersGiveTheSameText)
{
    class CDerivedWriter : public kest::CXmlStreamHandler
    {
    public:
        using kest::CXmlStreamHandler::CXmlStreamHandler;
    };
    CTree tree(MakeEveryKind());
    CXmlNode* crowded = MakeNode("Crowded");
    for (int i = 30; i > 0; --i) crowded->AddAttribute("a" + std::to_string(i), CAnyContainer(i * 0.5f));
    tree->AddChild(crowded);
    for (bool compact : {false, true}) {
        std::ostringstream plain;
        std::ostringstream derived;
        kest::CXmlStreamHandler(0, compact).WriteNode(tree.get(), plain);
        CDerivedWriter(0, compact).WriteNode(tree.get(), derived);
        EXPECT_EQ(plain.str(), derived.str());
        EXPECT_EQ(kest::XmlNodeToString(tree.get(), compact), derived.str());
    }
    // A typed value reads back as its type and writes as its text.
    EXPECT_EQ(crowded->GetAttributeValue("a3").GetTypeInfo(), typeid(float));
    EXPECT_EQ(crowded->GetAttributeText(2), "14");
    EXPECT_EQ(crowded->GetAttributeValue("a28").ToString(), "14");
}

// Documents that reach every branch of the writer's direct road: escapes at
// the edges of its sixteen-byte steps and of its pieces, blanks at the ends
// of a text, attribute names out of order and sharing their first bytes,
// names it must leave out, and a text far larger than its first room.
std::vector<std::pair<std::string, CTree> > WriterDocuments()
{
    std::vector<std::pair<std::string, CTree> > documents;
    documents.emplace_back("every kind", CTree(MakeEveryKind()));

    CTree edges(MakeNode("Edges"));
    for (std::size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 4095u, 4096u, 4097u, 9000u}) {
        for (std::size_t at : {std::size_t(0), length / 2, length - 1}) {
            for (char special : {'<', '&', '"', '\'', '>', '\n', '\t', '\r'}) {
                std::string text(length, 'x');
                text[at] = special;
                CXmlNode* node = MakeNode("T", text);
                node->AddAttribute("v", CAnyContainer(text));
                edges->AddChild(node);
            }
        }
    }
    for (const char* text : {"  lead", "trail  ", "  both  ", " ", "\tx ", "a b  c"})
        edges->AddChild(MakeNode("Blank", text));
    documents.emplace_back("escapes at the edges", std::move(edges));

    CTree names(MakeNode("Names"));
    CXmlNode* order = MakeNode("Order");
    for (const char* name : {"zeta", "b", "ab", "aa", "a", "a1", "A", "_x", "\xc3\xa9t\xc3\xa9", "b.c", "b-c", "b:c"})
        order->AddAttribute(name, CAnyContainer(std::string(name) + "!"));
    names->AddChild(order);
    CXmlNode* mixed = MakeNode("Mixed");
    for (const char* name : {"ok", "not ok", "k=v", "fine"}) mixed->AddAttribute(name, CAnyContainer(1));
    mixed->AddChild(MakeNode("bad name", "lost"));
    mixed->AddChild(MakeNode("\xc3\xa9l\xc3\xa9ment", "kept"));
    names->AddChild(mixed);
    documents.emplace_back("names", std::move(names));

    CTree big(MakeNode("Big"));
    for (int i = 0; i < 3000; ++i) {
        CXmlNode* body = MakeNode("Body", "text " + std::to_string(i) + " & more");
        body->AddAttribute("name", CAnyContainer("B<" + std::to_string(i) + ">"));
        body->AddAttribute("id", CAnyContainer(i));
        body->AddAttribute("density", CAnyContainer(i * 0.5f));
        body->AddChild(MakeNode("Shape", std::string(static_cast<std::size_t>(i % 40), 'v')));
        big->AddChild(body);
    }
    documents.emplace_back("big", std::move(big));
    return documents;
}

// The writer writes straight into one buffer; the three write operations
// (which a derived writer may change) give the text by lines. Both give the
// same bytes for every document, from any level, in either form.
TEST(XmlWriter, DirectAndLineByLineWritingGiveTheSameBytes)
{
    class CDerivedWriter : public kest::CXmlStreamHandler
    {
    public:
        using kest::CXmlStreamHandler::CXmlStreamHandler;
    };
    kest_test::CLogCapture log;
    for (const auto& document : WriterDocuments()) {
        for (bool compact : {false, true}) {
            for (int level : {0, 3}) {
                SCOPED_TRACE(document.first + (compact ? ", compact" : ", normal") + ", level " +
                             std::to_string(level));
                std::ostringstream byLines;
                CDerivedWriter(level, compact).WriteNode(document.second.get(), byLines);
                std::ostringstream direct;
                kest::CXmlStreamHandler(level, compact).WriteNode(document.second.get(), direct);
                EXPECT_EQ(direct.str(), byLines.str());
                std::string appended = "kept ";
                kest::CXmlStreamHandler(level, compact).WriteNodeText(document.second.get(), appended);
                EXPECT_EQ(appended, "kept " + byLines.str());
            }
        }
    }
}

// A few of those texts as they must stand.
TEST(XmlWriter, EscapesEveryRunWhole)
{
    const std::pair<std::string, std::string> cases[] = {
        {std::string(15, 'a') + "<" + std::string(16, 'b') + "&",
         std::string(15, 'a') + "&lt;" + std::string(16, 'b') + "&amp;"},
        {std::string(16, 'c') + "\"" + std::string(17, 'd') + "'\n",
         std::string(16, 'c') + "&quot;" + std::string(17, 'd') + "&apos;&#10;"},
        {"\t" + std::string(40, 'e') + "\r>", "&#9;" + std::string(40, 'e') + "&#13;&gt;"},
    };
    for (const auto& c : cases) {
        CTree node(MakeNode("T", c.first));
        node->AddAttribute("v", CAnyContainer(c.first));
        EXPECT_EQ(kest::XmlNodeToString(node.get(), true), "<T v=\"" + c.second + "\" >" + c.second + "</T>");
        EXPECT_EQ(kest::XmlEscapeAttribute(c.first), c.second);
        EXPECT_EQ(Describe(ReadString(kest::XmlNodeToString(node.get(), false)).get()), Describe(node.get()));
    }
    CTree node(MakeNode("T", "  two  "));
    EXPECT_EQ(kest::XmlNodeToString(node.get(), true), "<T>&#32;&#32;two&#32;&#32;</T>");

    // Every length around the search's step sizes, with one or two escaped
    // bytes at every place (the second one also where the last eight bytes
    // overlap the first eight), against a byte-by-byte escaping.
    const std::map<char, std::string> references = {{'&', "&amp;"}, {'<', "&lt;"},  {'>', "&gt;"},
                                                    {'"', "&quot;"}, {'\'', "&apos;"}, {'\n', "&#10;"},
                                                    {'\r', "&#13;"}, {'\t', "&#9;"}};
    auto plain = [&](const std::string& text) {
        std::string out;
        for (char c : text) out += references.count(c) ? references.at(c) : std::string(1, c);
        return out;
    };
    for (std::size_t length = 1; length <= 33; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const auto& reference : references) {
                std::string text(length, 'x');
                text[at] = reference.first;
                EXPECT_EQ(kest::XmlEscapeAttribute(text), plain(text)) << length << " " << at;
                if (at + 8 < length) text[at + 8] = '<';
                EXPECT_EQ(kest::XmlEscapeText(text), plain(text)) << length << " " << at;
            }
        }
    }
}

TEST(XmlNode, AttributesChildrenAndClear)
{
    CTree node(MakeNode("n", "c"));
    node->AddAttribute("x", CAnyContainer(1));
    node->AddAttribute("x", CAnyContainer(2));
    node->AddAttribute("a", CAnyContainer(std::string("t")));
    EXPECT_EQ(node->GetAttributeCount(), 2);
    EXPECT_EQ(node->GetAttributeValue("x").GetTypeInfo(), typeid(int));
    EXPECT_EQ(kest::CAnyContainerCast<int>(node->GetAttributeValue("x")), 1);
    EXPECT_EQ(node->GetAttributeName(1), "a");
    EXPECT_EQ(node->GetAttributeName(2), "");
    EXPECT_EQ(node->GetAttributeName(-1), "");
    EXPECT_FALSE(node->HasAttribute("missing"));
    EXPECT_EQ(node->GetAttributeValue("missing").ToString(), "");
    EXPECT_EQ(node->GetAttributeValue(7).ToString(), "");

    // Values taken out of a node, or put in from a kept container, are copies:
    // neither side loses its value when the other goes.
    {
        CAnyContainer taken = node->GetAttributeValue("x");
        CAnyContainer again(taken);
        EXPECT_EQ(again.ToString(), "1");
    }
    EXPECT_EQ(node->GetAttributeValue("x").ToString(), "1");
    CAnyContainer kept(std::string("kept"));
    {
        CTree other(MakeNode("other"));
        other->AddAttribute("k", kept);
        node->AddAttribute("k", kept);
    }
    EXPECT_EQ(kept.ToString(), "kept");
    EXPECT_EQ(node->GetAttributeValue("k").ToString(), "kept");
    EXPECT_EQ(kest::XmlNodeToString(node.get(), true), "<n a=\"t\" k=\"kept\" x=\"1\" >c</n>");

    CXmlNode* child = MakeNode("child");
    node->AddChild(child);
    node->AddChild(nullptr);
    node->AddChild(node.get());
    EXPECT_EQ(node->GetChildCount(), 1);
    EXPECT_EQ(child->GetParent(), node.get());
    EXPECT_EQ(node->GetChild(1), nullptr);
    EXPECT_EQ(node->GetChild(-1), nullptr);

    // SetParent moves the pointer only.
    CTree other(MakeNode("other"));
    other->SetParent(node.get());
    EXPECT_EQ(node->GetChildCount(), 1);

    node->Clear();
    EXPECT_EQ(node->GetName(), "");
    EXPECT_EQ(node->GetContent(), "");
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(node->GetAttributeCount(), 0);
    EXPECT_EQ(node->GetParent(), nullptr);
}

TEST(XmlNode, NodesComeFromThePoolAndGoBackToIt)
{
    kest::CMemoryPool* pool = CXmlNode::GetPool();
    const int before = pool->GetUsedCount();
    CXmlNode* root = MakeEveryKind();
    EXPECT_GT(pool->GetUsedCount(), before + 5);
    CXmlNode::FreeNode(root);
    EXPECT_EQ(pool->GetUsedCount(), before);
    CXmlNode::FreeNode(nullptr);
}

TEST(XmlFile, ReplacesTheFileOnlyWhenTheWholeTextIsWritten)
{
    const std::string fileName = xmltest::TempFile("safe.xml");
    CTree first(MakeSprite());
    ASSERT_TRUE(kest::WriteXmlFile(first.get(), fileName));
    const std::string written = kest_test::ReadText(fileName);
    EXPECT_EQ(written, kest::XmlNodeToString(first.get(), false));
    struct stat info;
    EXPECT_NE(stat((fileName + ".tmp").c_str(), &info), 0);  // no temporary left

    // A write that fails (the temporary cannot be made) keeps the old file.
    ASSERT_EQ(mkdir((fileName + ".tmp").c_str(), 0700), 0);
    kest_test::CLogCapture log;
    CTree second(MakeEveryKind());
    EXPECT_FALSE(kest::WriteXmlFile(second.get(), fileName));
    EXPECT_EQ(kest_test::ReadText(fileName), written);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].second, kest::LOG_ERROR);
    EXPECT_NE(log.lines[0].first.find("WriteXmlFile() - unable to write xml-file: " + fileName),
              std::string::npos);
    rmdir((fileName + ".tmp").c_str());

    // A planted <name>.tmp link made the write go outside; a stale .tmp of
    // a killed write is replaced.
    const std::string outside = xmltest::TempFile("outside.txt");
    kest_test::WriteText(outside, "outside");
    ASSERT_EQ(symlink(outside.c_str(), (fileName + ".tmp").c_str()), 0);
    EXPECT_TRUE(kest::WriteXmlFile(first.get(), fileName));
    EXPECT_EQ(kest_test::ReadText(outside), "outside");
    EXPECT_EQ(kest_test::ReadText(fileName), written);
    kest_test::WriteText(fileName + ".tmp", "stale text of a killed write");
    EXPECT_TRUE(kest::WriteXmlFile(second.get(), fileName));
    EXPECT_EQ(kest_test::ReadText(fileName), kest::XmlNodeToString(second.get(), false));
    EXPECT_NE(stat((fileName + ".tmp").c_str(), &info), 0);

    // Into a folder that does not exist: refused, nothing created.
    EXPECT_FALSE(kest::WriteXmlFile(first.get(), xmltest::TempFile("none/x.xml")));
    EXPECT_FALSE(kest::WriteXmlFile(nullptr, fileName));
    EXPECT_EQ(kest_test::ReadText(fileName), kest::XmlNodeToString(second.get(), false));
}

TEST(XmlNode, TreesAreReadAndFreedOnSeveralThreadsAtOnce)
{
    // As the online services do: each worker reads downloaded text into a
    // tree of pooled nodes and frees it, while the main thread does the same.
    CTree model(MakeEveryKind());
    const std::string text = kest::XmlNodeToString(model.get(), false);
    const std::string expected = Describe(model.get());
    kest::CMemoryPool* pool = CXmlNode::GetPool();
    const int usedBefore = pool->GetUsedCount();

    const int threadCount = 4;
    std::vector<int> wrong(threadCount + 1, 0);
    auto work = [&](int slot) {
        for (int i = 0; i < 150; ++i) {
            CTree read = ReadString(text);
            if (Describe(read.get()) != expected) ++wrong[static_cast<std::size_t>(slot)];
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) workers.emplace_back(work, t);
    work(threadCount);
    for (std::thread& worker : workers) worker.join();

    for (int t = 0; t <= threadCount; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << t;
    EXPECT_EQ(pool->GetUsedCount(), usedBefore);
}
