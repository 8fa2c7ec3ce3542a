#include "kest/utils/xml/xmlnode.h"

#include "kest/utils/xml/xmlscan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <typeinfo>

namespace kest {

namespace {

void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character reference "#..." between "&" and ";" as UTF-8 into code
// (at most four bytes); false when it is not one (then the text is kept as
// it stands).
bool DecodeNumeric(const char* body, std::size_t length, char* code, std::size_t& codeLength)
{
    if (length < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    std::size_t i = hex ? 2 : 1;
    if (i >= length) return false;
    unsigned long value = 0;
    for (; i < length; ++i) {
        const int digit = hex ? HexDigit(body[i]) : (body[i] >= '0' && body[i] <= '9' ? body[i] - '0' : -1);
        if (digit < 0) return false;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        if (value > 0x10ffff) return false;
    }
    if (value == 0 || (value >= 0xd800 && value <= 0xdfff)) return false;
    std::string utf8;
    AppendUtf8(utf8, value);
    codeLength = utf8.size();
    std::memcpy(code, utf8.data(), codeLength);
    return true;
}

// A new container with its own copy of the value; types other than the
// ones a container is built from travel as their text.
CAnyContainer CloneValue(const CAnyContainer& value)
{
    if (const int* held = value.GetValuePtr<int>()) return CAnyContainer(*held);
    if (const unsigned int* held = value.GetValuePtr<unsigned int>()) return CAnyContainer(*held);
    if (const std::string* held = value.GetValuePtr<std::string>()) return CAnyContainer(*held);
    if (const bool* held = value.GetValuePtr<bool>()) return CAnyContainer(*held);
    if (const float* held = value.GetValuePtr<float>()) return CAnyContainer(*held);
    if (const CColor<unsigned char>* held = value.GetValuePtr<CColor<unsigned char> >())
        return CAnyContainer(*held);
    if (value.GetTypeInfo() == typeid(void)) return CAnyContainer();
    return CAnyContainer(value.ToString());
}

} // namespace

bool IsXmlName(const std::string& name)
{
    const char* end = name.data() + name.size();
    return !name.empty() && xmlscan::SkipWhile(name.data(), end, xmlscan::NAME_CHAR) == end;
}

std::string XmlDecodeEntities(const std::string& text)
{
    if (text.find('&') == std::string::npos) return text;
    std::string out;
    XmlDecodeEntitiesAppend(text.data(), text.size(), out);
    return out;
}

namespace {

// Decodes text[0, size), whose first "&" is amp, into first, which has room
// for size bytes (no reference is shorter than what it stands for); the
// decoded length.
std::size_t DecodeEntitiesInto(const char* text, std::size_t size, const char* amp, char* first,
                               const char* limit)
{
    const char* end = text + size;
    char* to = first;
    // The longest reference we read is "&#x10ffff;".
    const std::size_t maxBody = 8;
    const char* done = text;
    while (amp) {
        std::memcpy(to, done, static_cast<std::size_t>(amp - done));
        to += amp - done;
        done = amp + 1;
        // The body ends at the first ";" of a short window, so a text full of
        // "&" stays linear.
        const char* body = amp + 1;
        const std::size_t left = static_cast<std::size_t>(end - body);
        char named = 0;
        std::size_t length = 0;
        if (left >= 3 && body[2] == ';' && body[1] == 't' && (body[0] == 'l' || body[0] == 'g')) {
            named = body[0] == 'l' ? '<' : '>';
            length = 2;
        } else if (left >= 4 && body[3] == ';' && body[0] == 'a' && body[1] == 'm' && body[2] == 'p') {
            named = '&';
            length = 3;
        } else if (left >= 5 && body[4] == ';' && body[0] == 'a' && body[1] == 'p' && body[2] == 'o' &&
                   body[3] == 's') {
            named = '\'';
            length = 4;
        } else if (left >= 5 && body[4] == ';' && body[0] == 'q' && body[1] == 'u' && body[2] == 'o' &&
                   body[3] == 't') {
            named = '"';
            length = 4;
        }
        bool decoded = false;
        if (named) {
            *to++ = named;
            done = body + length + 1;
            decoded = true;
        } else if (left >= 2 && body[0] == '#') {
            const char* semicolon = nullptr;
            for (const char* i = body; i < end && i <= body + maxBody; ++i) {
                if (*i == ';') {
                    semicolon = i;
                    break;
                }
            }
            if (semicolon) {
                char code[4];
                std::size_t codeLength = 0;
                if (DecodeNumeric(body, static_cast<std::size_t>(semicolon - body), code, codeLength)) {
                    std::memcpy(to, code, codeLength);
                    to += codeLength;
                    done = semicolon + 1;
                    decoded = true;
                }
            }
        }
        if (!decoded) *to++ = '&';
        amp = xmlscan::FindWithin(done, end, limit, '&');
    }
    std::memcpy(to, done, static_cast<std::size_t>(end - done));
    to += end - done;
    return static_cast<std::size_t>(to - first);
}

// Makes s anew from a text that fits its own room (nothing is allocated, so
// nothing can fail half way). Assigning would call into the library, and
// moving a fresh string in would wait for that string's own stores.
void RemakeShortString(std::string& s, const char* text, std::size_t size)
{
    s.~basic_string();
    new (&s) std::string(text, size);
}

// A short text is decoded on the stack, so the result is allocated once, at
// its size.
const std::size_t LOCAL_DECODE = 256;

} // namespace

void XmlDecodeEntitiesAppend(const char* text, std::size_t size, std::string& out)
{
    const char* amp = xmlscan::Find(text, text + size, '&');
    if (!amp) {
        out.append(text, size);
        return;
    }
    char local[LOCAL_DECODE];
    std::string large;
    char* first = local;
    if (size > sizeof(local)) {
        large.resize(size);
        first = &large[0];
    }
    out.append(first, DecodeEntitiesInto(text, size, amp, first, text + size));
}

std::size_t XmlDecodeEntitiesInto(const char* text, std::size_t size, char* out, const char* limit)
{
    if (!limit) limit = text + size;
    const char* amp = xmlscan::FindWithin(text, text + size, limit, '&');
    if (amp) return DecodeEntitiesInto(text, size, amp, out, limit);
    std::memcpy(out, text, size);
    return size;
}

std::string XmlEscapeText(const std::string& text)
{
    std::string out;
    XmlEscapeTextAppend(text, out);
    return out;
}

namespace {

// text[from, to) with the bytes of class what as references; the runs
// between them in one piece each.
void AppendEscaped(const char* text, std::size_t from, std::size_t to, unsigned char what, std::string& out)
{
    const char* at = text + from;
    const char* end = text + to;
    while (at < end) {
        const char* run = xmlscan::FindEscaped(at, end, what);
        out.append(at, static_cast<std::size_t>(run - at));
        if (run == end) return;
        const std::string_view reference = xmlscan::ReferenceOf(*run);
        if (reference.empty()) out += *run;
        else out += reference;
        at = run + 1;
    }
}

void AppendBlankReferences(std::size_t count, std::string& out)
{
    for (; count > 0; --count) out += xmlscan::ReferenceOf(' ');
}

} // namespace

void XmlEscapeTextAppend(const std::string& text, std::string& out)
{
    // The reader trims blanks at both ends of a text: those are references.
    const std::size_t size = text.size();
    std::size_t first = 0;
    while (first < size && text[first] == ' ') ++first;
    std::size_t last = size;
    while (last > first && text[last - 1] == ' ') --last;
    AppendBlankReferences(first, out);
    AppendEscaped(text.data(), first, last, xmlscan::TEXT_ESCAPE, out);
    AppendBlankReferences(size - last, out);
}

std::string EscapeXmlText(const std::string& text)
{
    std::string out;
    AppendEscaped(text.data(), 0, text.size(), xmlscan::ENTITY, out);
    return out;
}

std::string XmlEscapeAttribute(const std::string& text)
{
    std::string out;
    XmlEscapeAttributeAppend(text, out);
    return out;
}

void XmlEscapeAttributeAppend(const std::string& text, std::string& out)
{
    AppendEscaped(text.data(), 0, text.size(), xmlscan::ATTRIBUTE_ESCAPE, out);
}

CXmlListStore::~CXmlListStore()
{
    for (void* piece : myPieces) ::operator delete(piece);
}

void* CXmlListStore::TakeBytes(std::size_t bytes)
{
    // Every list holds pointers or attributes: pointer alignment is enough.
    const std::size_t align = alignof(void*) > alignof(std::string) ? alignof(void*) : alignof(std::string);
    bytes = (bytes + align - 1) / align * align;
    if (bytes > myLeft) {
        // Pieces grow with the document, so a big one needs few of them.
        std::size_t size = myNextPiece;
        if (size < bytes) size = bytes;
        if (myNextPiece < (1u << 20)) myNextPiece *= 2;
        myPieces.reserve(myPieces.size() + 1);
        myFree = static_cast<unsigned char*>(::operator new(size));
        myPieces.push_back(myFree);
        myLeft = size;
    }
    void* taken = myFree;
    myFree += bytes;
    myLeft -= bytes;
    return taken;
}

const CXmlStoredText* CXmlListStore::KeepText(const char* text, std::size_t size, bool decode,
                                              const char* limit)
{
    // No reference is shorter than what it stands for: room for size bytes
    // is enough.
    CXmlStoredText* kept = static_cast<CXmlStoredText*>(TakeBytes(sizeof(CXmlStoredText) + size));
    char* bytes = reinterpret_cast<char*>(kept + 1);
    if (decode) {
        kept->size = XmlDecodeEntitiesInto(text, size, bytes, limit);
    } else {
        std::memcpy(bytes, text, size);
        kept->size = size;
    }
    return kept;
}

CXmlNode* CXmlNode::CreateNewNode()
{
    return new CXmlNode;
}

void CXmlNode::FreeNode(CXmlNode* node)
{
    delete node;
}

CXmlNode::CXmlNode() = default;

CXmlNode::~CXmlNode()
{
    if (myChildCount > 0) FreeChildren();
    ReleaseLists();
}

void CXmlNode::SetContent(const std::string& text)
{
    myStoredContent = nullptr;
    myContent.clear();
    XmlDecodeEntitiesAppend(text.data(), text.size(), myContent);
}

CXmlNode* XmlFindChild(const CXmlNode* node, const std::string& name)
{
    if (!node) return nullptr;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        CXmlNode* child = node->GetChild(i);
        if (child && child->GetName() == name) return child;
    }
    return nullptr;
}

void CXmlNode::AddChild(CXmlNode* child)
{
    if (!child || child == this) return;
    child->myParent = this;
    if (myChildCount >= myChildRoom) GrowChildren(myChildCount < 4 ? 4 : myChildCount * 2);
    myChildList[myChildCount++] = child;
}

void CXmlNode::GrowChildren(int room)
{
    CXmlNode** list = static_cast<CXmlNode**>(::operator new(sizeof(CXmlNode*) * static_cast<std::size_t>(room)));
    if (myChildCount > 0) std::memcpy(list, myChildList, sizeof(CXmlNode*) * static_cast<std::size_t>(myChildCount));
    if (myChildRoom > 0) ::operator delete(myChildList);
    myChildList = list;
    myChildRoom = room;
}

void CXmlNode::GrowAttributes(int room)
{
    CAttribute* list = static_cast<CAttribute*>(::operator new(sizeof(CAttribute) * static_cast<std::size_t>(room)));
    for (int i = 0; i < myAttributeCount; ++i) {
        new (&list[i]) CAttribute(std::move(myAttributeList[i]));
        myAttributeList[i].~CAttribute();
    }
    if (myAttributeRoom > 0) ::operator delete(myAttributeList);
    myAttributeList = list;
    myAttributeRoom = room;
}

void CXmlNode::ReserveAttributes(std::size_t count)
{
    if (count > static_cast<std::size_t>(myAttributeRoom) && count > static_cast<std::size_t>(myAttributeCount))
        GrowAttributes(static_cast<int>(count));
}

void CXmlNode::ReleaseLists()
{
    for (int i = 0; i < myAttributeCount; ++i) myAttributeList[i].~CAttribute();
    if (myAttributeRoom > 0) ::operator delete(myAttributeList);
    if (myChildRoom > 0) ::operator delete(myChildList);
    myAttributeList = nullptr;
    myAttributeCount = 0;
    myAttributeRoom = 0;
    myChildList = nullptr;
    myChildCount = 0;
    myChildRoom = 0;
    myStoredContent = nullptr;
    if (myStore) myStore->ReleaseUser();
    myStore = nullptr;
}

void CXmlNode::UseStore(CXmlListStore* store)
{
    if (myStore == store) return;
    // What lies in the old store must not outlive it.
    TakeStoredTexts();
    if (myStore) myStore->ReleaseUser();
    store->AddUser();
    myStore = store;
}

void CXmlNode::TakeStoredContent() const
{
    myContent.assign(myStoredContent->Bytes(), myStoredContent->size);
    myStoredContent = nullptr;
}

void CXmlNode::TakeStoredTexts() const
{
    if (myStoredContent) TakeStoredContent();
    for (int i = 0; i < myAttributeCount; ++i) myAttributeList[i].Text();
}

void CXmlNode::ReadContent(CXmlListStore* store, const char* text, std::size_t size, const char* limit)
{
    // Up to this length a string holds the text in its own room: made at
    // once, nothing allocated.
    const std::size_t SHORT_TEXT = 15;
    if (size <= SHORT_TEXT) {
        myStoredContent = nullptr;
        if (!limit) limit = text + size;
        const char* amp = xmlscan::FindWithin(text, text + size, limit, '&');
        if (!amp) {
            RemakeShortString(myContent, text, size);
        } else {
            char decoded[SHORT_TEXT];
            RemakeShortString(myContent, decoded, DecodeEntitiesInto(text, size, amp, decoded, limit));
        }
        return;
    }
    UseStore(store);
    myContent.clear();
    myStoredContent = store->KeepText(text, size, true, limit);
}

CXmlNode::CAttribute* CXmlNode::StoreAttributes(CXmlListStore* store, int count)
{
    // Only for a fresh node: it has no attributes yet.
    UseStore(store);
    myAttributeList = store->Take<CAttribute>(static_cast<std::size_t>(count));
    myAttributeCount = 0;
    myAttributeRoom = 0;
    return myAttributeList;
}

void CXmlNode::StoreChildren(CXmlListStore* store, CXmlNode* const* children, int count)
{
    const int total = myChildCount + count;
    CXmlNode** list = store->Take<CXmlNode*>(static_cast<std::size_t>(total));
    if (myChildCount > 0) std::memcpy(list, myChildList, sizeof(CXmlNode*) * static_cast<std::size_t>(myChildCount));
    std::memcpy(list + myChildCount, children, sizeof(CXmlNode*) * static_cast<std::size_t>(count));
    if (myChildRoom > 0) ::operator delete(myChildList);
    UseStore(store);
    myChildList = list;
    myChildCount = total;
    myChildRoom = 0;
}

const std::string& CXmlNode::NoText()
{
    static const std::string none;
    return none;
}

const CAnyContainer& CXmlNode::EmptyValue()
{
    static const CAnyContainer empty;
    return empty;
}

int CXmlNode::FindAttribute(const std::string& name) const
{
    if (myAttributeIndex) {
        const auto found = myAttributeIndex->find(name);
        return found == myAttributeIndex->end() ? -1 : found->second;
    }
    for (int i = 0; i < myAttributeCount; ++i)
        if (myAttributeList[i].name == name) return i;
    return -1;
}

CXmlNode::CAttribute& CXmlNode::AppendAttribute(const std::string& name)
{
    if (myAttributeCount >= myAttributeRoom)
        GrowAttributes(myAttributeCount < 2 ? 2 : myAttributeCount * 2);
    CAttribute& attribute = *new (&myAttributeList[myAttributeCount++]) CAttribute();
    attribute.name = name;
    attribute.hasText = false;
    if (myAttributeIndex) myAttributeIndex->emplace(name, myAttributeCount - 1);
    else IndexAttributes();
    return attribute;
}

void CXmlNode::IndexAttributes()
{
    if (myAttributeIndex || myAttributeCount <= INDEXED_ATTRIBUTES) return;
    myAttributeIndex.reset(new std::unordered_map<std::string, int>);
    for (int i = 0; i < myAttributeCount; ++i) myAttributeIndex->emplace(myAttributeList[i].name, i);
}

const CAnyContainer& CXmlNode::GetAttributeRef(int index) const
{
    if (index < 0 || index >= myAttributeCount) return EmptyValue();
    const CAttribute& attribute = myAttributeList[index];
    if (!attribute.value) attribute.value.reset(new CAnyContainer(attribute.Text()));
    return *attribute.value;
}

const CAnyContainer& CXmlNode::GetAttributeRef(const std::string& name) const
{
    return GetAttributeRef(FindAttribute(name));
}

const std::string& CXmlNode::MakeAttributeText(int index) const
{
    if (index < 0 || index >= myAttributeCount) return NoText();
    const CAttribute& attribute = myAttributeList[index];
    if (!attribute.hasText) {
        // A typed value never changes once stored: its text is kept.
        attribute.text = attribute.value ? CAnyContainerCast<std::string>(*attribute.value) : std::string();
        attribute.hasText = true;
    }
    return attribute.Text();
}

CAnyContainer CXmlNode::GetAttributeValue(int index) const
{
    if (index >= 0 && index < myAttributeCount) {
        const CAttribute& attribute = myAttributeList[index];
        if (!attribute.value) return CAnyContainer(attribute.Text());
    }
    return CloneValue(GetAttributeRef(index));
}

CAnyContainer CXmlNode::GetAttributeValue(const std::string& name) const
{
    return GetAttributeValue(FindAttribute(name));
}

bool CXmlNode::HasAttribute(const std::string& name) const
{
    return FindAttribute(name) >= 0;
}

void CXmlNode::AddAttribute(const std::string& name, const CAnyContainer& value)
{
    if (HasAttribute(name)) return;
    // A text is kept as text; it gives the same container when asked.
    if (const std::string* text = value.GetValuePtr<std::string>()) {
        AddAttributeText(name, *text);
        return;
    }
    // A copy of its own: the caller's container keeps its value.
    AppendAttribute(name).value.reset(new CAnyContainer(CloneValue(value)));
}

void CXmlNode::AddAttributeText(const std::string& name, const std::string& text)
{
    if (HasAttribute(name)) return;
    AppendAttributeText(name, text);
}

void CXmlNode::AppendAttributeText(const std::string& name, const std::string& text)
{
    CAttribute& attribute = AppendAttribute(name);
    attribute.text = text;
    attribute.hasText = true;
}

void CXmlNode::Clear()
{
    if (myChildCount > 0) FreeChildren();
    ReleaseLists();
    myParent = nullptr;
    myName.clear();
    myStoredContent = nullptr;
    myContent.clear();
    myAttributeIndex.reset();
}

void CXmlNode::FreeChildren()
{
    // Deep trees are freed without recursion: each node is destroyed as the
    // walk in document order reaches it, its children taken out first, so
    // no destructor sees a child. Its slot goes back to the pool soon after,
    // while the slot is still in the cache, in batches under one lock each;
    // a read tree lies in its slots in document order, so the pool hands
    // them out again one after another in memory.
    std::vector<CXmlNode*> pending(myChildList, myChildList + myChildCount);
    std::reverse(pending.begin(), pending.end());
    myChildCount = 0;
    const std::size_t BATCH = 256;
    void* batch[BATCH];
    std::size_t batched = 0;
    while (!pending.empty()) {
        CXmlNode* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        for (int i = node->myChildCount - 1; i >= 0; --i) {
            __builtin_prefetch(node->myChildList[i]);
            pending.push_back(node->myChildList[i]);
        }
        node->myChildCount = 0;
        // What delete does, with the memory kept for the batch.
        node->~CXmlNode();
        batch[batched++] = node;
        if (batched == BATCH) {
            GetPool()->FreeMany(batch, batched);
            batched = 0;
        }
    }
    GetPool()->FreeMany(batch, batched);
}

} // namespace kest
