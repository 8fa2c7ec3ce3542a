#include "kest/utils/xml/xmlparser.h"

#include "kest/utils/xml/xmlscan.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/quitrequest/quitrequest.h"
#include "kest/utils/string/string.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include <unistd.h>

namespace kest {

using xmlscan::Find;
using xmlscan::FindAnyOfThreeWithin;
using xmlscan::FindEither;
using xmlscan::FindEitherWithin;
using xmlscan::FindWithin;
using xmlscan::SkipBlanksWithin;
using xmlscan::SkipNameWithin;

namespace {

// Longer lines of a file are read as a text is (see ScanChunk).
const std::size_t MAX_WHOLE_LINE = 256;
// A file is read in pieces of this size.
const std::size_t FILE_PIECE = 65536;

const char* const LINE_BLANKS = " \t\r\n";

inline bool IsNameChar(char c)
{
    return xmlscan::Is(c, xmlscan::NAME_CHAR);
}

// Names in tags are short: a byte loop over the table beats the sixteen-byte
// steps for them.
inline const char* SkipShortName(const char* from, const char* end)
{
    return xmlscan::SkipWhile(from, end, xmlscan::NAME_CHAR);
}

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

void CXmlHandlerInterface::StartElementTexts(const std::string& name, const CXmlAttributeTexts& attributes)
{
    CXmlAttributeMap map;
    for (const auto& attribute : attributes) map.emplace(*attribute.first, CAnyContainer(*attribute.second));
    StartElement(name, map);
}

CXmlParser::CXmlParser(CXmlHandlerInterface* handler)
    : myState(STATE_START),
      myHandler(nullptr),
      myTree(nullptr),
      myTextMayStay(false),
      myPendingText(nullptr),
      myPendingSize(0),
      myPendingLimit(nullptr),
      myPairCount(0),
      myViewCount(0)
{
    SetHandler(handler);
}

void CXmlParser::SetHandler(CXmlHandlerInterface* handler)
{
    myHandler = handler;
    // A derived handler may watch any call: it gets them all.
    myTree = handler && typeid(*handler) == typeid(CXmlHandler) ? static_cast<CXmlHandler*>(handler) : nullptr;
}

void CXmlParser::BeginDocument()
{
    // A parser may read several documents: nothing of an earlier,
    // unfinished one carries over.
    myState = STATE_START;
    myText.clear();
    myPendingText = nullptr;
    myTag.clear();
    myPairCount = 0;
    myAbandoned = false;
    if (myHandler) myHandler->StartDocument();
}

void CXmlParser::FinishDocument()
{
    if (myHandler) myHandler->EndDocument();
    myState = STATE_START;
    myText.clear();
    myPendingText = nullptr;
    myTag.clear();
    myPairCount = 0;
}

void CXmlParser::ParseFile(const std::string& fileName, CXmlHandlerInterface* handler)
{
    SetHandler(handler);
    ParseFile(fileName);
}

void CXmlParser::ParseFile(const std::string& fileName)
{
    BeginDocument();
    if (!fileName.empty()) {
        // A pipe, a device or a file above the cap is refused with a line.
        std::size_t left = 0;
        const int in = OpenFileLimited(fileName, FILE_READ_MAX_BYTES, &left, false);
        if (in < 0) {
            CLog::GetSingletonPtr()->Error() << "Unable to open xml-file: " << fileName
                                             << std::endl;
        } else {
            // Line by line as getline would give them (a last line without a
            // line end included), read in pieces small enough to stay in the
            // cache; a line longer than a piece makes the piece grow.
            if (myFileText.size() < FILE_PIECE) myFileText.resize(FILE_PIECE);
            myTextMayStay = true;
            std::size_t used = 0;
            bool atEnd = false;
            bool failed = false;
            while (!atEnd && !myAbandoned) {
                // No more than the size it had when opened.
                const ssize_t got = ::read(in, &myFileText[used], std::min(myFileText.size() - used, left));
                if (got < 0 && errno == EINTR) continue;
                failed = got < 0;
                atEnd = got <= 0;
                if (got > 0) {
                    used += static_cast<std::size_t>(got);
                    left -= static_cast<std::size_t>(got);
                }
                const char* const all = myFileText.data();
                const char* const limit = all + myFileText.size();
                std::size_t start = 0;
                for (const char* found = FindWithin(all, all + used, limit, '\n'); found;
                     found = FindWithin(all + start, all + used, limit, '\n')) {
                    const std::size_t end = static_cast<std::size_t>(found - all);
                    ScanChunk(std::string_view(all + start, end - start), end - start > MAX_WHOLE_LINE,
                              limit);
                    start = end + 1;
                }
                if (atEnd) {
                    if (start < used)
                        ScanChunk(std::string_view(all + start, used - start), used - start > MAX_WHOLE_LINE,
                                  limit);
                    break;
                }
                // The unfinished line goes to the front; the piece grows when
                // the line fills it. A text kept in place is copied first.
                KeepPendingText();
                used -= start;
                if (start > 0 && used > 0) std::memmove(&myFileText[0], all + start, used);
                if (used == myFileText.size()) myFileText.resize(myFileText.size() * 2);
            }
            ::close(in);
            if (failed) {
                CLog::GetSingletonPtr()->Error()
                    << "CXmlParser::ParseFile() - read error in xml-file: " << fileName
                    << std::endl;
            }
            if (myAbandoned) {
                CLog::GetSingletonPtr()->Warning()
                    << "CXmlParser::ParseFile() - reading abandoned, the program is quitting: " << fileName
                    << std::endl;
            }
            KeepPendingText();
            myTextMayStay = false;
            // A long line's buffer is not kept for the parser's life.
            if (myFileText.size() > FILE_PIECE) std::string().swap(myFileText);
        }
    }
    FinishDocument();
}

void CXmlParser::ParseStringData(const std::string& text, CXmlHandlerInterface* handler)
{
    SetHandler(handler);
    ParseStringData(text);
}

void CXmlParser::ParseStringData(CXmlHandlerInterface* handler, const std::string& text)
{
    ParseStringData(text, handler);
}

void CXmlParser::ParseStringData(const std::string& text)
{
    // A text is one chunk: line breaks in it are kept (trimmed off texts
    // only at their ends).
    BeginDocument();
    ScanChunk(text, true, text.data() + text.size());
    FinishDocument();
    if (myAbandoned)
        CLog::GetSingletonPtr()->Warning() << "CXmlParser::ParseStringData() - reading abandoned, the program is quitting"
                                           << std::endl;
}

void CXmlParser::ParseChunk(const std::string& chunk)
{
    ScanChunk(chunk, false, chunk.data() + chunk.size());
}

void CXmlParser::ScanChunk(std::string_view chunk, bool afterEveryGreater, const char* limit)
{
    // The chunk is trimmed (blanks and tabs in front, also carriage returns
    // behind), and so is each rest after a "<" or ">"; a rest's end is the
    // end of the trimmed chunk. Texts and long lines are read as if cut
    // after every ">": blanks after a ">" within a text are dropped too.
    const char* begin = chunk.data();
    const char* end = begin + chunk.size();
    begin = SkipBlanksWithin(begin, end, limit);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) --end;

    while (begin < end) {
        if (myState == STATE_START) {
            // A text of megabytes holds the main loop: a quit asked for
            // meanwhile ends the reading, the document left unfinished.
            if (myGiveUpOnQuit && (myAbandoned || IsQuitRequested())) {
                myAbandoned = true;
                return;
            }
            const char* open = nullptr;
            if (*begin == '<') {
                // The usual case, a tag right after a tag: no search.
                open = begin;
            } else {
                // More text: a text kept in place joins it in myText.
                KeepPendingText();
                if (afterEveryGreater) {
                    // One pass over the text for its end and every ">" in it.
                    for (open = FindEitherWithin(begin, end, limit, '<', '>'); open && *open == '>';
                         open = FindEitherWithin(begin, end, limit, '<', '>')) {
                        myText.append(begin, static_cast<std::size_t>(open + 1 - begin));
                        begin = open + 1;
                        while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
                    }
                } else {
                    open = FindWithin(begin, end, limit, '<');
                }
            }
            if (!open) {
                if (myTextMayStay && myText.empty()) {
                    // A text line of a file: read in place at the next tag.
                    myPendingText = begin;
                    myPendingSize = static_cast<std::size_t>(end - begin);
                    myPendingLimit = limit;
                } else {
                    myText.append(begin, static_cast<std::size_t>(end - begin));
                }
                return;
            }
            myState = STATE_IN_TAG;
            if (myPendingText) {
                // open == begin here: the text kept in place is all there is.
                const std::string_view pending(myPendingText, myPendingSize);
                myPendingText = nullptr;
                EmitCharacters(pending, myPendingLimit);
            } else if (myText.empty()) {
                if (open > begin)
                    EmitCharacters(std::string_view(begin, static_cast<std::size_t>(open - begin)), limit);
            } else {
                if (open > begin) myText.append(begin, static_cast<std::size_t>(open - begin));
                FlushCharacters();
            }
            begin = open + 1;
        } else {
            if (myTree && myTag.empty() && IsNameChar(*begin)) {
                if (const char* after = ReadStartTagDirect(begin, end, limit)) {
                    myState = STATE_START;
                    begin = SkipBlanksWithin(after, end, limit);
                    continue;
                }
            }
            const char* close = FindWithin(begin, end, limit, '>');
            if (!close) {
                myTag.append(begin, static_cast<std::size_t>(end - begin));
                return;
            }
            myState = STATE_START;
            if (myTree && myTag.empty() && *begin == '/') {
                // An end tag: the tree builder closes the current element
                // whatever the name (as ReadTag would).
                myTree->CloseDirect();
            } else if (myTag.empty()) {
                ReadTag(std::string_view(begin, static_cast<std::size_t>(close - begin)), limit);
            } else {
                myTag.append(begin, static_cast<std::size_t>(close - begin));
                ParseTag();
            }
            begin = close + 1;
        }
        while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    }
}

void CXmlParser::EmitCharacters(std::string_view text, const char* limit)
{
    // Blank runs between tags (indentation, line breaks) are no text.
    std::size_t first = 0;
    while (first < text.size() && IsLineBlank(text[first])) ++first;
    if (first == text.size()) return;
    std::size_t end = text.size();
    while (IsLineBlank(text[end - 1])) --end;
    if (myTree) {
        myTree->TextDirect(text.substr(first, end - first), limit);
        return;
    }
    // text may lie in myText itself: assign copies overlapping text safely.
    myText.assign(text.data() + first, end - first);
    if (myHandler) myHandler->Characters(myText);
    myText.clear();
}

void CXmlParser::KeepPendingText()
{
    if (!myPendingText) return;
    myText.append(myPendingText, myPendingSize);
    myPendingText = nullptr;
}

void CXmlParser::FlushCharacters()
{
    KeepPendingText();
    if (myText.empty()) return;
    // EmitCharacters reads the view before it reuses myText.
    EmitCharacters(myText, myText.data() + myText.size());
    myText.clear();
}

void CXmlParser::ParseTag()
{
    ReadTag(myTag, myTag.data() + myTag.size());
    myTag.clear();
}

void CXmlParser::ReadTag(std::string_view tag, const char* limit)
{
    // The tag text is tag[begin, end), trimmed.
    std::size_t begin = 0;
    while (begin < tag.size() && IsLineBlank(tag[begin])) ++begin;
    if (begin == tag.size()) return;
    std::size_t end = tag.size();
    while (IsLineBlank(tag[end - 1])) --end;

    // A name ends at the first character that cannot stand in one, so that
    // "<a//>", "<a<b>" or a name broken over lines give "a", as the writer
    // would write it.
    if (tag[begin] == '/') {
        // The tree builder closes the current element whatever the name.
        if (myTree) {
            myTree->CloseDirect();
            return;
        }
        std::size_t stop = begin + 1;
        while (stop < end && IsNameChar(tag[stop])) ++stop;
        myName.assign(tag.data() + begin + 1, stop - begin - 1);
        if (myHandler) myHandler->EndElement(myName);
        return;
    }
    // Comments, DOCTYPE and processing instructions such as <?xml ...?>.
    if (tag[begin] == '!' || tag[begin] == '?') return;

    // What is left once the attributes are read: the element name.
    std::string_view rest = tag.substr(begin, end - begin);
    myPairCount = 0;
    myViewCount = 0;
    std::size_t stop =
        static_cast<std::size_t>(SkipNameWithin(rest.data(), rest.data() + rest.size(), limit) - rest.data());
    if (stop < rest.size() && rest[stop] == ' ' && ReadPlainAttributes(rest, stop, limit)) {
        // stop is the end of the element name again.
    } else if (Find(rest.data() + stop, rest.data() + rest.size(), '=')) {
        if (!ReadAttributes(tag, begin, end)) {
            myPairCount = 0;
            return;
        }
        ViewPairs();
        rest = myFront;
        stop = 0;
        while (stop < rest.size() && IsNameChar(rest[stop])) ++stop;
    }
    if (stop == 0) {
        myPairCount = 0;
        myViewCount = 0;
        return;
    }
    const bool empty = rest.back() == '/';
    const std::string_view name = rest.substr(0, stop);
    if (myTree) {
        OpenWithViews(name, empty, limit);
        return;
    }
    const CXmlAttributeTexts& attributes = OrderedAttributes();
    // After the views are read: myFront may hold the name.
    myName.assign(name.data(), name.size());
    if (myHandler) {
        myHandler->StartElementTexts(myName, attributes);
        if (empty) myHandler->EndElement(myName);
    }
    myPairCount = 0;
    myViewCount = 0;
}

void CXmlParser::AddView(const char* name, const char* nameEnd, const char* value, const char* valueEnd, bool decode)
{
    if (myViewCount == myViews.size()) myViews.emplace_back();
    CAttributeView& view = myViews[myViewCount++];
    view.name = std::string_view(name, static_cast<std::size_t>(nameEnd - name));
    view.value = std::string_view(value, static_cast<std::size_t>(valueEnd - value));
    view.decode = decode;
}

void CXmlParser::OpenWithViews(std::string_view name, bool empty, const char* limit)
{
    CXmlNode* node = myTree->OpenDirect(name);
    if (myViewCount > 0) {
        if (ViewsAscending()) {
            myTree->AddAttributesDirect(node, myViews.data(), nullptr, myViewCount, limit);
        } else {
            OrderViews();
            myTree->AddAttributesDirect(node, myViews.data(), myOrder.data(), myOrder.size(), limit);
        }
    }
    if (empty) myTree->CloseDirect();
    myPairCount = 0;
    myViewCount = 0;
}

const char* CXmlParser::ReadStartTagDirect(const char* at, const char* end, const char* limit)
{
    // The first ">" ends a tag, also within quotes: a value holding one is
    // left to the general reading. Nothing is sent before the ">" is seen.
    const char* const nameEnd = SkipShortName(at, end);
    if (nameEnd == end) return nullptr;
    const std::string_view name(at, static_cast<std::size_t>(nameEnd - at));
    const char* p = nameEnd;
    myPairCount = 0;
    myViewCount = 0;
    while (*p == ' ') {
        const char* const attribute = p + 1;
        const char* const attributeEnd = SkipShortName(attribute, end);
        if (attributeEnd == attribute || end - attributeEnd < 3 || attributeEnd[0] != '=' || attributeEnd[1] != '"')
            break;
        const char* const value = attributeEnd + 2;
        const char* closing = FindAnyOfThreeWithin(value, end, limit, '"', '&', '>');
        const bool decode = closing && *closing == '&';
        if (decode) closing = FindEitherWithin(closing, end, limit, '"', '>');
        if (!closing || *closing == '>' || closing + 1 == end) {
            myViewCount = 0;
            return nullptr;
        }
        AddView(attribute, attributeEnd, value, closing, decode);
        p = closing + 1;
    }
    // The end: ">", "/>", " >" or " />".
    if (*p == ' ') ++p;
    const bool empty = p < end && *p == '/';
    if (empty) ++p;
    if (p >= end || *p != '>') {
        myViewCount = 0;
        return nullptr;
    }
    OpenWithViews(name, empty, limit);
    return p + 1;
}

bool CXmlParser::ReadPlainAttributes(std::string_view text, std::size_t& stop, const char* limit)
{
    // text is trimmed and text[stop] the blank after the element name. Each
    // attribute is one blank, a name, "=" and a double-quoted value; at the
    // end may stand one blank and a "/". The general reading gives the same
    // for this form.
    const char* const all = text.data();
    const char* const end = all + text.size();
    const char* at = all + stop;
    myViewCount = 0;
    while (at < end && *at == ' ') {
        const char* name = at + 1;
        const char* nameEnd = name;
        nameEnd = SkipNameWithin(nameEnd, end, limit);
        if (nameEnd == name) {
            if (nameEnd == end - 1 && *nameEnd == '/') break;
            myViewCount = 0;
            return false;
        }
        if (end - nameEnd < 3 || nameEnd[0] != '=' || nameEnd[1] != '"') {
            myViewCount = 0;
            return false;
        }
        const char* value = nameEnd + 2;
        // One pass for the closing quote and any "&".
        const char* closing = FindEitherWithin(value, end, limit, '"', '&');
        const bool decode = closing && *closing == '&';
        if (decode) closing = FindWithin(closing, end, limit, '"');
        if (!closing) {
            myViewCount = 0;
            return false;
        }
        AddView(name, nameEnd, value, closing, decode);
        at = closing + 1;
    }
    // Only the end, or a "/" that ends the tag, may follow.
    if (at != end && !(at == end - 1 && *at == '/') && !(at == end - 2 && at[0] == ' ' && at[1] == '/')) {
        myViewCount = 0;
        return false;
    }
    return myViewCount > 0;
}

void CXmlParser::ViewPairs()
{
    if (myViews.size() < myPairCount) myViews.resize(myPairCount);
    for (std::size_t i = 0; i < myPairCount; ++i) {
        myViews[i].name = myPairs[i].first;
        myViews[i].value = myPairs[i].second;
        myViews[i].decode = false;
    }
    myViewCount = myPairCount;
}

std::string CXmlParser::ParseAttributes(const std::string& text)
{
    if (text.find('=') == std::string::npos) return text;
    const std::size_t end = text.find_last_not_of(LINE_BLANKS) + 1;
    if (!ReadAttributes(text, 0, end)) return std::string();
    return myFront;
}

bool CXmlParser::ReadAttributes(std::string_view text, std::size_t begin, std::size_t end)
{
    // The rest of the tag is kept as two parts: the part before the current
    // attribute (the element name, which never holds "="), and the position
    // in text where the unread tail starts. Nothing is copied again for each
    // attribute, so a tag with very many attributes still reads in one pass.
    text = text.substr(0, end);
    myPairCount = 0;
    myFront.clear();
    const char* first = Find(text.data() + begin, text.data() + end, '=');
    std::size_t equals = first ? static_cast<std::size_t>(first - text.data()) : std::string_view::npos;
    std::size_t tail = begin;
    while (equals != std::string_view::npos) {
        // The name part: front and the tail up to the "=", trimmed.
        if (myFront.empty()) {
            while (tail < equals && IsLineBlank(text[tail])) ++tail;
        }
        myFront.append(text.data() + tail, equals - tail);
        while (!myFront.empty() && IsLineBlank(myFront.back())) myFront.pop_back();

        std::size_t blank = myFront.size();
        while (blank > 0 && !IsLineBlank(myFront[blank - 1])) --blank;
        if (blank == 0) {
            // No element name before the attribute: the tag is skipped.
            myPairCount = 0;
            return false;
        }
        if (myPairCount == myPairs.size()) myPairs.emplace_back();
        std::pair<std::string, std::string>& pair = myPairs[myPairCount++];
        pair.first.assign(myFront, blank, std::string::npos);
        myFront.resize(blank - 1);

        // The value part, trimmed, ends at the first blank or "/" outside
        // double quotes; from there on it stays in the tail.
        std::size_t valueStart = equals + 1;
        while (valueStart < end && IsLineBlank(text[valueStart])) ++valueStart;
        std::size_t stop = valueStart;
        for (; stop < end; ++stop) {
            const char c = text[stop];
            if (c == '"') {
                // Straight on to the closing quote.
                const char* closing = Find(text.data() + stop + 1, text.data() + end, '"');
                if (!closing) {
                    stop = end;
                    break;
                }
                stop = static_cast<std::size_t>(closing - text.data());
            } else if (IsLineBlank(c) || c == '/') {
                break;
            }
        }

        // Trimmed (blanks and tabs in front, also carriage returns behind),
        // one quote off each end, entities decoded.
        std::size_t from = valueStart;
        std::size_t to = stop;
        while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
        while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\r')) --to;
        if (from < to && (text[from] == '"' || text[from] == '\'')) ++from;
        if (from < to && (text[to - 1] == '"' || text[to - 1] == '\'')) --to;
        pair.second.clear();
        XmlDecodeEntitiesAppend(text.data() + from, to - from, pair.second);

        tail = stop;
        const char* next = Find(text.data() + tail, text.data() + end, '=');
        equals = next ? static_cast<std::size_t>(next - text.data()) : std::string_view::npos;
    }
    myFront.append(text.data() + tail, end - tail);
    return true;
}

bool CXmlParser::ViewsAscending() const
{
    for (std::size_t i = 1; i < myViewCount; ++i) {
        const std::string_view before = myViews[i - 1].name;
        const std::string_view after = myViews[i].name;
        // Names mostly differ in their first byte: no call for those.
        const unsigned char a = before.empty() ? 0 : static_cast<unsigned char>(before[0]);
        const unsigned char b = after.empty() ? 0 : static_cast<unsigned char>(after[0]);
        if (a != b && a && b) {
            if (a > b) return false;
            continue;
        }
        if (!(before < after)) return false;
    }
    return true;
}

void CXmlParser::OrderViews()
{
    // By name (byte order) and stable, so the first of a name comes first;
    // later ones of the same name are dropped. The writer writes names in
    // order, so the usual tag is sorted already: one look settles it.
    myOrder.resize(myViewCount);
    for (std::size_t i = 0; i < myViewCount; ++i) myOrder[i] = i;
    if (ViewsAscending()) return;
    auto less = [this](std::size_t a, std::size_t b) { return myViews[a].name < myViews[b].name; };
    if (myViewCount > 32) {
        std::stable_sort(myOrder.begin(), myOrder.end(), less);
    } else {
        for (std::size_t i = 1; i < myViewCount; ++i) {
            const std::size_t moving = myOrder[i];
            std::size_t j = i;
            for (; j > 0 && less(moving, myOrder[j - 1]); --j) myOrder[j] = myOrder[j - 1];
            myOrder[j] = moving;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < myViewCount; ++i) {
        if (kept > 0 && myViews[myOrder[kept - 1]].name == myViews[myOrder[i]].name) continue;
        myOrder[kept++] = myOrder[i];
    }
    myOrder.resize(kept);
}

const CXmlAttributeTexts& CXmlParser::OrderedAttributes()
{
    myOrdered.clear();
    if (myViewCount == 0) return myOrdered;
    OrderViews();
    // Views read in place become texts of their own first.
    if (myPairCount == 0) {
        if (myPairs.size() < myViewCount) myPairs.resize(myViewCount);
        for (std::size_t i = 0; i < myViewCount; ++i) {
            CAttributeView& view = myViews[i];
            std::pair<std::string, std::string>& pair = myPairs[i];
            pair.first.assign(view.name.data(), view.name.size());
            pair.second.clear();
            if (view.decode) XmlDecodeEntitiesAppend(view.value.data(), view.value.size(), pair.second);
            else pair.second.assign(view.value.data(), view.value.size());
        }
        myPairCount = myViewCount;
    }
    for (std::size_t index : myOrder) myOrdered.emplace_back(&myPairs[index].first, &myPairs[index].second);
    return myOrdered;
}

CXmlHandler::CXmlHandler() : myRoot(nullptr), myCurrent(nullptr), mySpareUsed(0), myNextTake(16), myStore(nullptr) {}

CXmlHandler::~CXmlHandler()
{
    AdoptGathered();
    ReturnSpareSlots();
    ReleaseStore();
}

CXmlListStore* CXmlHandler::Store()
{
    if (!myStore) myStore = CXmlListStore::Create();
    return myStore;
}

void CXmlHandler::ReleaseStore()
{
    // The nodes that use the store keep it alive.
    if (myStore) myStore->ReleaseUser();
    myStore = nullptr;
}

void CXmlHandler::ReturnSpareSlots()
{
    CXmlNode::GetPool()->FreeMany(mySpare.data() + mySpareUsed, mySpare.size() - mySpareUsed);
    mySpare.clear();
    mySpareUsed = 0;
    myNextTake = 16;
}

void CXmlHandler::StartDocument()
{
    // Elements an earlier document left open still get their children.
    AdoptGathered();
    myRoot = nullptr;
    myCurrent = nullptr;
}

void CXmlHandler::EndDocument()
{
    AdoptGathered();
    ReturnSpareSlots();
    ReleaseStore();
}

void CXmlHandler::Characters(const std::string& text)
{
    if (myCurrent) myCurrent->SetContent(text);
}

CXmlNode* CXmlHandler::NewNode(std::string_view name)
{
    if (mySpareUsed == mySpare.size()) {
        mySpareUsed = 0;
        // Small documents take few slots, big ones ever more at a time.
        mySpare.resize(myNextTake);
        CXmlNode::GetPool()->AllocateMany(sizeof(CXmlNode), mySpare.data(), mySpare.size());
        if (myNextTake < 1024) myNextTake *= 2;
    }
    // In the order the pool gave them: the tree then lies in the order of
    // the pool's free list, which freeing it keeps in one direction through
    // memory, so both ways run with the cache's prefetching.
    void* slot = mySpare[mySpareUsed++];
    return slot ? new (slot) CXmlNode(myCurrent, name) : new CXmlNode(myCurrent, name);
}

CXmlNode* CXmlHandler::Open(const std::string& name)
{
    CXmlNode* node = NewNode(name);
    if (myCurrent) {
        myCurrent->AddChild(node);
    } else {
        // A second top-level element replaces the first, which nobody else
        // can reach any more.
        CXmlNode::FreeNode(myRoot);
        myRoot = node;
    }
    myCurrent = node;
    return node;
}

CXmlNode* CXmlHandler::OpenDirect(std::string_view name)
{
    CXmlNode* node = NewNode(name);
    if (!myCurrent) {
        CXmlNode::FreeNode(myRoot);
        myRoot = node;
    } else if (!myLevels.empty() && myLevels.back().first == myCurrent) {
        myGathered.push_back(node);
    } else {
        myCurrent->AddChild(node);
    }
    myLevels.emplace_back(node, myGathered.size());
    myCurrent = node;
    return node;
}

template <typename TView>
void CXmlHandler::AddAttributesDirect(CXmlNode* node, const TView* views, const std::size_t* order,
                                      std::size_t count, const char* limit)
{
    CXmlListStore* store = Store();
    CXmlNode::CAttribute* attributes = node->StoreAttributes(store, static_cast<int>(count));
    // Up to this length a string holds the text in its own room; a longer
    // value stays in the store until it is asked for.
    const std::size_t SHORT_TEXT = 15;
    // The reader gives each name once.
    for (std::size_t i = 0; i < count; ++i) {
        const TView& view = views[order ? order[i] : i];
        const std::size_t size = view.value.size();
        if (size > SHORT_TEXT) {
            new (&attributes[i]) CXmlNode::CAttribute(view.name, std::string_view(),
                                                      store->KeepText(view.value.data(), size, view.decode, limit));
        } else if (!view.decode) {
            new (&attributes[i]) CXmlNode::CAttribute(view.name, view.value, nullptr);
        } else {
            char decoded[SHORT_TEXT];
            new (&attributes[i]) CXmlNode::CAttribute(
                view.name, std::string_view(decoded, XmlDecodeEntitiesInto(view.value.data(), size, decoded, limit)),
                nullptr);
        }
        ++node->myAttributeCount;
    }
    node->IndexAttributes();
}

void CXmlHandler::TextDirect(std::string_view text, const char* limit)
{
    if (myCurrent) myCurrent->ReadContent(Store(), text.data(), text.size(), limit);
}

void CXmlHandler::CloseDirect()
{
    if (!myCurrent) return;
    if (!myLevels.empty() && myLevels.back().first == myCurrent) {
        const std::size_t begin = myLevels.back().second;
        if (begin < myGathered.size()) {
            myCurrent->StoreChildren(Store(), myGathered.data() + begin, static_cast<int>(myGathered.size() - begin));
            myGathered.resize(begin);
        }
        myLevels.pop_back();
    }
    myCurrent = myCurrent->myParent;
}

void CXmlHandler::AdoptGathered()
{
    while (!myLevels.empty()) {
        CXmlNode* node = myLevels.back().first;
        const std::size_t begin = myLevels.back().second;
        if (begin < myGathered.size())
            node->StoreChildren(Store(), myGathered.data() + begin, static_cast<int>(myGathered.size() - begin));
        myGathered.resize(begin);
        myLevels.pop_back();
    }
    myGathered.clear();
}

void CXmlHandler::StartElement(const std::string& name, const CXmlAttributeMap& attributes)
{
    CXmlNode* node = Open(name);
    for (CXmlAttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it)
        node->AddAttribute(it->first, it->second);
}

void CXmlHandler::StartElementTexts(const std::string& name, const CXmlAttributeTexts& attributes)
{
    // A derived handler may watch StartElement: it gets its call.
    if (typeid(*this) != typeid(CXmlHandler)) {
        CXmlHandlerInterface::StartElementTexts(name, attributes);
        return;
    }
    CXmlNode* node = Open(name);
    node->ReserveAttributes(attributes.size());
    // The reader gives each name once.
    for (const auto& attribute : attributes) node->AppendAttributeText(*attribute.first, *attribute.second);
}

void CXmlHandler::EndElement(const std::string& name)
{
    (void)name;
    if (myCurrent) myCurrent = myCurrent->GetParent();
}

CXmlNode* CXmlHandler::GetRootNode()
{
    AdoptGathered();
    return myRoot;
}

CXmlNode* XmlReadFile(const std::string& fileName)
{
    CXmlHandler handler;
    CXmlParser parser(&handler);
    parser.ParseFile(fileName);
    return handler.GetRootNode();
}

CXmlNode* XmlReadString(const std::string& text)
{
    CXmlHandler handler;
    CXmlParser parser(&handler);
    parser.ParseStringData(text);
    return handler.GetRootNode();
}

CXmlNode* XmlReadStringUnlessQuitting(const std::string& text)
{
    CXmlHandler handler;
    CXmlParser parser(&handler);
    parser.SetGiveUpOnQuit(true);
    parser.ParseStringData(text);
    CXmlNode* root = handler.GetRootNode();
    if (!parser.WasAbandoned()) return root;
    if (root) CXmlNode::FreeNode(root);
    return nullptr;
}

} // namespace kest
