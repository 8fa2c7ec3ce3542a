// One element of the engine's XML tree: name, text content, attributes in
// insertion order and owned children. Nodes come from the XML node pool.
#ifndef KEST_UTILS_XML_XMLNODE_H
#define KEST_UTILS_XML_XMLNODE_H

#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/memorypool/memorypool.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kest {

// A text kept in a document's store: its length, then its characters.
struct CXmlStoredText
{
    std::size_t size;
    const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }
};

// Room for the child and attribute lists of one read document, handed out
// from a few large pieces, so that reading a document makes no heap
// allocation per list. It lives while a node still keeps a list in it. A
// tree is used by one thread at a time, so the count of users is plain.
class CXmlListStore
{
public:
    static CXmlListStore* Create() { return new CXmlListStore; }
    void AddUser() { ++myUsers; }
    // Deletes the store with the last user.
    void ReleaseUser()
    {
        if (--myUsers == 0) delete this;
    }
    // Room for count objects of T, suitably aligned; never freed alone.
    template <typename T>
    T* Take(std::size_t count)
    {
        return static_cast<T*>(TakeBytes(count * sizeof(T)));
    }
    // The text kept here, its entities decoded when decode is set (as
    // XmlDecodeEntitiesInto does; limit as there).
    const CXmlStoredText* KeepText(const char* text, std::size_t size, bool decode, const char* limit);

private:
    CXmlListStore() : myUsers(1), myFree(nullptr), myLeft(0), myNextPiece(16384) {}
    ~CXmlListStore();
    CXmlListStore(const CXmlListStore&) = delete;
    CXmlListStore& operator=(const CXmlListStore&) = delete;
    void* TakeBytes(std::size_t bytes);

    long myUsers;
    std::vector<void*> myPieces;
    unsigned char* myFree;
    std::size_t myLeft;
    std::size_t myNextPiece;
};

// Final: the nodes of a tree are destroyed without a call through the table.
class CXmlNode final : public CMemoryPoolObject<CXmlNode, 5000>
{
public:
    // A new empty node from the pool; the caller owns it (FreeNode).
    static CXmlNode* CreateNewNode();
    // Deletes the node with its whole subtree; null is allowed.
    static void FreeNode(CXmlNode* node);

    CXmlNode();
    ~CXmlNode() override;

    const std::string& GetName() const { return myName; }
    void SetName(const std::string& name) { myName = name; }

    // A long text of a read tree becomes a string the first time it is asked
    // for (so do attribute texts and values): one thread at a time per tree.
    const std::string& GetContent() const
    {
        if (myStoredContent) TakeStoredContent();
        return myContent;
    }
    // Stores the text with the entities &lt; &gt; &amp; &apos; &quot; and
    // numeric references (&#10; &#x41;) turned into their characters, in one
    // pass, so an escaped text comes back exactly.
    void SetContent(const std::string& text);
    // Stores the text exactly as given.
    void SetRawContent(const std::string& text)
    {
        myStoredContent = nullptr;
        myContent = text;
    }

    // The pointer only; the parent's child list is not touched.
    CXmlNode* GetParent() const { return myParent; }
    void SetParent(CXmlNode* parent) { myParent = parent; }

    int GetChildCount() const { return myChildCount; }
    // Null for an index outside the list. Inline: the writer asks for every
    // child and attribute name.
    CXmlNode* GetChild(int index) const
    {
        return index < 0 || index >= myChildCount ? nullptr : myChildList[index];
    }
    // Takes ownership and sets the child's parent. Null or this node itself
    // is ignored.
    void AddChild(CXmlNode* child);

    int GetAttributeCount() const { return myAttributeCount; }
    // Empty when no attribute has the index.
    const std::string& GetAttributeName(int index) const
    {
        return index < 0 || index >= myAttributeCount ? NoText() : myAttributeList[index].name;
    }
    // A fresh container holding a copy of the value, so that keeping or
    // copying the result never takes the value away from the node. An index
    // outside the list or a missing name gives an empty container.
    CAnyContainer GetAttributeValue(int index) const;
    CAnyContainer GetAttributeValue(const std::string& name) const;
    // The node's own container, without a copy. Read it in place; copying it
    // would hand its value over to the copy.
    const CAnyContainer& GetAttributeRef(int index) const;
    const CAnyContainer& GetAttributeRef(const std::string& name) const;
    bool HasAttribute(const std::string& name) const;
    // Appends a copy of the value unless an attribute of that name exists
    // (the first stays). The caller's container is left as it was.
    void AddAttribute(const std::string& name, const CAnyContainer& value);
    // The same for a text value, as the reader gives it: no container is
    // made until one is asked for (GetAttributeRef).
    void AddAttributeText(const std::string& name, const std::string& text);
    // Room for that many attributes in all.
    void ReserveAttributes(std::size_t count);
    // The value as text (what the writer writes); typed values are printed
    // once and kept. Empty for an index outside the list.
    const std::string& GetAttributeText(int index) const
    {
        // Inline for a text already made, which the writer asks for.
        if (index >= 0 && index < myAttributeCount) {
            const CAttribute& attribute = myAttributeList[index];
            if (attribute.hasText && !attribute.stored) return attribute.text;
        }
        return MakeAttributeText(index);
    }

    // Frees every child, clears parent, name, content and attributes.
    void Clear();

private:
    friend class CXmlHandler;

    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    static const CAnyContainer& EmptyValue();
    static const std::string& NoText();
    // GetAttributeText for a text still to be made or taken from the store.
    const std::string& MakeAttributeText(int index) const;

    // One attribute: its text, or a typed value, or both once one was made
    // from the other. Containers are costly (two heap objects and the
    // released-list entry each), so a read tree holds texts only.
    // A long text read from a document stays in its store until asked for.
    struct CAttribute
    {
        std::string name;
        mutable std::string text;
        mutable std::unique_ptr<CAnyContainer> value;
        mutable const CXmlStoredText* stored;
        mutable bool hasText;
        CAttribute() : stored(nullptr), hasText(false) {}
        // A read attribute: its text, or the text kept in the store. Each
        // member is made once, nothing cleared first.
        CAttribute(std::string_view readName, std::string_view readText, const CXmlStoredText* readStored)
            : name(readName.data(), readName.size()), text(readText.data(), readText.size()), stored(readStored),
              hasText(true)
        {
        }
        const std::string& Text() const
        {
            if (stored) {
                text.assign(stored->Bytes(), stored->size);
                stored = nullptr;
            }
            return text;
        }
    };
    int FindAttribute(const std::string& name) const;
    // A new attribute at the end, with its name set; the index follows.
    CAttribute& AppendAttribute(const std::string& name);
    // For the reader, whose names come without repeats.
    void AppendAttributeText(const std::string& name, const std::string& text);
    // Destroys the children and their subtrees.
    void FreeChildren();
    // Moves a list to the heap with room for at least that many entries.
    void GrowChildren(int room);
    void GrowAttributes(int room);
    // Destroys the attributes and gives back both lists' room.
    void ReleaseLists();
    // For the reader: lists of exactly the given length in the store,
    // filled by the caller (attributes are constructed here, empty).
    void UseStore(CXmlListStore* store);
    // Moves the texts kept in the store into the node's own strings.
    void TakeStoredTexts() const;
    void TakeStoredContent() const;
    // For the reader: the text as content, decoded; a long one stays in the
    // store until it is asked for, so reading allocates nothing for it.
    void ReadContent(CXmlListStore* store, const char* text, std::size_t size, const char* limit);
    // Room for count attributes, which the caller constructs one by one,
    // counting each in myAttributeCount.
    CAttribute* StoreAttributes(CXmlListStore* store, int count);
    // A read node: parent pointer and name only.
    CXmlNode(CXmlNode* parent, std::string_view name)
        : myParent(parent), myName(name.data(), name.size())
    {
    }
    void StoreChildren(CXmlListStore* store, CXmlNode* const* children, int count);
    // Past this many attributes a node looks names up in an index.
    static const int INDEXED_ATTRIBUTES = 16;
    // Makes the index when the count asks for one.
    void IndexAttributes();

    CXmlNode* myParent = nullptr;
    std::string myName;
    mutable std::string myContent;
    // The content while it is still in the store; myContent is empty then.
    mutable const CXmlStoredText* myStoredContent = nullptr;
    // Each list lies on the heap (room at least the count) or, for a read
    // node, in the document's store (room 0, the length is the count).
    CXmlNode** myChildList = nullptr;
    int myChildCount = 0;
    int myChildRoom = 0;
    CAttribute* myAttributeList = nullptr;
    int myAttributeCount = 0;
    int myAttributeRoom = 0;
    // The store a list lies in; this node is one of its users.
    CXmlListStore* myStore = nullptr;
    // Name to index, made only once a node has many attributes.
    std::unique_ptr<std::unordered_map<std::string, int> > myAttributeIndex;
};

// The first child of node with that name; null when node is null or has none.
CXmlNode* XmlFindChild(const CXmlNode* node, const std::string& name);

// Whether c may stand in an element name: letters, digits, "_", "-", ".",
// ":" and every byte of a multi-byte UTF-8 character.
constexpr bool IsXmlNameChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.' || u == ':' || u >= 0x80;
}
// A name the reader gives back as it stands: not empty, only name characters.
bool IsXmlName(const std::string& name);

// Turns the entities &lt; &gt; &amp; &apos; &quot; &#N; and &#xN; into their
// characters in one pass; anything else is kept as it stands.
std::string XmlDecodeEntities(const std::string& text);
// The same, appended to out.
void XmlDecodeEntitiesAppend(const char* text, std::size_t length, std::string& out);
// The same into out, which has room for length bytes (no reference is
// shorter than its character); the decoded length. limit, when given, is the
// end of the buffer the text lies in (at or past its end): the search for "&"
// may read up to there.
std::size_t XmlDecodeEntitiesInto(const char* text, std::size_t length, char* out, const char* limit = nullptr);
// & < > ' " as their named entities, each character looked at once (an
// entity made is not escaped again). The writer applies it to every text and
// value it writes, so a tree holds texts as they stand and nothing is
// escaped twice.
std::string EscapeXmlText(const std::string& text);
// Escapes for element text: EscapeXmlText, and line breaks, tabs and blanks
// at either end as numeric references, so the reader gives the text back.
std::string XmlEscapeText(const std::string& text);
void XmlEscapeTextAppend(const std::string& text, std::string& out);
// Escapes for a double-quoted attribute value: EscapeXmlText, and line
// breaks and tabs.
std::string XmlEscapeAttribute(const std::string& text);
void XmlEscapeAttributeAppend(const std::string& text, std::string& out);

} // namespace kest

#endif
