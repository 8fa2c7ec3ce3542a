// The XML reader: a small line-oriented scanner (CXmlParser) that reports
// what it finds to a CXmlHandlerInterface, and CXmlHandler, which builds a
// CXmlNode tree from those reports. It reads what the writer produces and the
// engine's data files; it is not a general XML parser.
#ifndef KEST_UTILS_XML_XMLPARSER_H
#define KEST_UTILS_XML_XMLPARSER_H

#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/xml/xmlnode.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

// Attributes of one start tag, ordered by name.
typedef std::map<std::string, CAnyContainer> CXmlAttributeMap;
// The same as the reader finds them: name and text, ordered by name, no name
// twice. The texts belong to the reader and live until the call returns.
typedef std::vector<std::pair<const std::string*, const std::string*> > CXmlAttributeTexts;

class CXmlHandlerInterface
{
public:
    virtual ~CXmlHandlerInterface() {}
    virtual void StartDocument() {}
    virtual void EndDocument() {}
    virtual void Characters(const std::string& text) { (void)text; }
    virtual void StartElement(const std::string& name, const CXmlAttributeMap& attributes)
    {
        (void)name;
        (void)attributes;
    }
    virtual void EndElement(const std::string& name) { (void)name; }
    // What the reader calls for a start tag. By default the texts go into
    // containers of an attribute map for StartElement; a handler that can
    // take texts (CXmlHandler) saves that work.
    virtual void StartElementTexts(const std::string& name, const CXmlAttributeTexts& attributes);
};

class CXmlHandler;

class CXmlParser
{
public:
    explicit CXmlParser(CXmlHandlerInterface* handler = nullptr);

    // Not owned; set before parsing.
    void SetHandler(CXmlHandlerInterface* handler);
    CXmlHandlerInterface* GetHandler() const { return myHandler; }

    // Both document callbacks are always sent. A file that cannot be opened
    // logs "Unable to open xml-file: <name>" and reads nothing; so does one
    // that is no regular file (a pipe or a device: reading it may never end)
    // or is above kest::FILE_READ_MAX_BYTES, with the refusal's line first.
    void ParseFile(const std::string& fileName);
    void ParseFile(const std::string& fileName, CXmlHandlerInterface* handler);
    void ParseStringData(const std::string& text);
    void ParseStringData(const std::string& text, CXmlHandlerInterface* handler);
    void ParseStringData(CXmlHandlerInterface* handler, const std::string& text);

    // The scanner's steps; ParseFile and ParseStringData drive them.
    void ParseChunk(const std::string& chunk);
    void ParseTag();
    std::string ParseAttributes(const std::string& text);
    void FlushCharacters();

    // With on, a quit asked for (see kest/utils/quitrequest) ends the
    // reading; WasAbandoned tells that the last document was left unfinished
    // so. Off by default: the files read as the program ends are read whole.
    void SetGiveUpOnQuit(bool on) { myGiveUpOnQuit = on; }
    bool WasAbandoned() const { return myAbandoned; }

private:
    enum EState
    {
        STATE_START,   // outside a tag
        STATE_IN_TAG
    };

    void BeginDocument();
    void FinishDocument();
    // limit: the end of the buffer the chunk lies in, up to which the
    // searches may read ahead.
    void ScanChunk(std::string_view chunk, bool afterEveryGreater, const char* limit);
    // The text between two tags, trimmed; nothing when only blanks.
    // limit: as for ScanChunk.
    void EmitCharacters(std::string_view text, const char* limit);
    // Moves a text kept in place into myText.
    void KeepPendingText();
    // One tag's text between "<" and ">".
    void ReadTag(std::string_view tag, const char* limit);
    // For the tree builder: the start tag at at (just after its "<", at a
    // name character) read straight from the text up to its ">", when it has
    // the form the writer writes (name, then blank, name, "=" and a
    // double-quoted value for each attribute, "/" or a blank before the ">"
    // allowed). Past the ">", or null, having read nothing, for any other form.
    const char* ReadStartTagDirect(const char* at, const char* end, const char* limit);
    // One more attribute view on the text.
    void AddView(const char* name, const char* nameEnd, const char* value, const char* valueEnd, bool decode);
    // Opens the element for the tree builder with the attribute views read.
    void OpenWithViews(std::string_view name, bool empty, const char* limit);
    // The attributes of text[begin, end) into the pairs, in reading order;
    // what is left of the tag (the element name) goes to myFront. False
    // when the tag has no element name before an attribute.
    bool ReadAttributes(std::string_view text, std::size_t begin, std::size_t end);
    // The attributes of the usual form, name="value" after single blanks,
    // read in place into myViews; false (and nothing kept) for any other
    // form, which ReadAttributes then reads.
    bool ReadPlainAttributes(std::string_view text, std::size_t& stop, const char* limit);
    // Views on the pairs ReadAttributes made.
    void ViewPairs();
    // myOrder: the views by name, first of each name only.
    void OrderViews();
    // Whether the views are in that order already, each name once (as the
    // writer writes them): then no order needs to be made.
    bool ViewsAscending() const;
    // The ordered views as texts, for a handler other than the tree builder.
    const CXmlAttributeTexts& OrderedAttributes();

    EState myState;
    CXmlHandlerInterface* myHandler;
    // The handler when it is the plain tree builder, which is then fed
    // straight from the text: no call through the interface, no copy.
    CXmlHandler* myTree;
    // Text and tag parts carried over from an earlier line; a text or tag
    // that lies within one line is read in place. Every buffer keeps its
    // storage from tag to tag: reading allocates for what it keeps, not for
    // each character or tag.
    std::string myText;
    // In a file, a text line is read in place at the next tag when nothing
    // else joins it (myTextMayStay); it is copied to myText before the
    // buffer it lies in changes.
    bool myTextMayStay;
    bool myGiveUpOnQuit = false;
    bool myAbandoned = false;
    const char* myPendingText;
    std::size_t myPendingSize;
    const char* myPendingLimit;
    std::string myTag;
    std::string myFront;
    std::string myName;
    std::vector<std::pair<std::string, std::string> > myPairs;
    std::size_t myPairCount;
    // One attribute as read: its value still holds entities when decode is
    // set (an attribute read in place).
    struct CAttributeView
    {
        std::string_view name;
        std::string_view value;
        bool decode;
    };
    std::vector<CAttributeView> myViews;
    std::size_t myViewCount;
    std::vector<std::size_t> myOrder;
    CXmlAttributeTexts myOrdered;
    std::string myFileText;
};

// Builds a tree. The caller takes the root (GetRootNode) and frees it with
// CXmlNode::FreeNode; the handler never frees a tree it handed out.
class CXmlHandler : public CXmlHandlerInterface
{
public:
    CXmlHandler();
    ~CXmlHandler() override;
    CXmlHandler(const CXmlHandler&) = delete;
    CXmlHandler& operator=(const CXmlHandler&) = delete;

    void StartDocument() override;
    void EndDocument() override;
    void Characters(const std::string& text) override;
    void StartElement(const std::string& name, const CXmlAttributeMap& attributes) override;
    void StartElementTexts(const std::string& name, const CXmlAttributeTexts& attributes) override;
    void EndElement(const std::string& name) override;

    // Null when the document held no element.
    virtual CXmlNode* GetRootNode();

private:
    friend class CXmlParser;

    // A new node as the current node's last child (or the new root).
    CXmlNode* Open(const std::string& name);
    // Parent: the current node.
    CXmlNode* NewNode(std::string_view name);
    // Gives the pool back the slots taken ahead and not used.
    void ReturnSpareSlots();

    // What the parser calls for this class itself. Children are gathered
    // while their parent is open and given to it in one piece when it
    // closes (or when the document ends, for elements left open).
    CXmlNode* OpenDirect(std::string_view name);
    // The attribute views in the given order (null: as they stand), into a
    // fresh node.
    template <typename TView>
    // limit: the end of the buffer the texts read in place lie in.
    void AddAttributesDirect(CXmlNode* node, const TView* views, const std::size_t* order, std::size_t count,
                             const char* limit);
    void TextDirect(std::string_view text, const char* limit);
    void CloseDirect();
    void AdoptGathered();
    CXmlListStore* Store();
    void ReleaseStore();

    CXmlNode* myRoot;
    CXmlNode* myCurrent;
    // Node slots taken from the pool ahead, many under one lock.
    std::vector<void*> mySpare;
    std::size_t mySpareUsed;
    std::size_t myNextTake;
    // The gathered children of all open elements, and for each open
    // element where its own begin.
    std::vector<CXmlNode*> myGathered;
    std::vector<std::pair<CXmlNode*, std::size_t> > myLevels;
    // Where the lists of this document's nodes go; made on first need.
    CXmlListStore* myStore;
};

// Reads a whole file or text into a tree; null when there is no element.
// The caller frees the tree with CXmlNode::FreeNode.
CXmlNode* XmlReadFile(const std::string& fileName);
CXmlNode* XmlReadString(const std::string& text);
// For a text of megabytes (a level) that holds the main loop while it is
// read: null also when a quit is asked for meanwhile.
CXmlNode* XmlReadStringUnlessQuitting(const std::string& text);

} // namespace kest

#endif
