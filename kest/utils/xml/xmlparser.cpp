#include "kest/utils/xml/xmlparser.h"

#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

namespace kest {

namespace {

// Longer lines of a file are cut after each ">".
const std::string::size_type MAX_WHOLE_LINE = 256;

const char* const LINE_BLANKS = " \t\r\n";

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
    : myState(STATE_START), myHandler(handler), myPairCount(0)
{
}

void CXmlParser::BeginDocument()
{
    // A parser may read several documents: nothing of an earlier,
    // unfinished one carries over.
    myState = STATE_START;
    myText.clear();
    myTag.clear();
    myPairCount = 0;
    if (myHandler) myHandler->StartDocument();
}

void CXmlParser::FinishDocument()
{
    if (myHandler) myHandler->EndDocument();
    myState = STATE_START;
    myText.clear();
    myTag.clear();
    myPairCount = 0;
}

void CXmlParser::ParseFile(const std::string& fileName, CXmlHandlerInterface* handler)
{
    myHandler = handler;
    ParseFile(fileName);
}

void CXmlParser::ParseFile(const std::string& fileName)
{
    BeginDocument();
    if (!fileName.empty()) {
        std::FILE* in = std::fopen(fileName.c_str(), "r");
        if (!in) {
            CLog::GetSingletonPtr()->Error() << "Unable to open xml-file: " << fileName
                                             << std::endl;
        } else {
            // The whole file at once, then line by line as getline would
            // give them (a last line without a line end included).
            myFileText.clear();
            char block[65536];
            std::size_t got = 0;
            while ((got = std::fread(block, 1, sizeof block, in)) > 0) myFileText.append(block, got);
            const bool failed = std::ferror(in) != 0;
            std::fclose(in);
            const std::string_view all(myFileText);
            std::size_t start = 0;
            while (start < all.size()) {
                std::size_t end = all.find('\n', start);
                if (end == std::string_view::npos) end = all.size();
                const std::string_view line = all.substr(start, end - start);
                if (line.size() <= MAX_WHOLE_LINE) ScanChunk(line);
                else ParseCutAfterTags(line);
                start = end + 1;
            }
            if (failed) {
                CLog::GetSingletonPtr()->Error()
                    << "CXmlParser::ParseFile() - read error in xml-file: " << fileName
                    << std::endl;
            }
            // A big file's buffer is not kept for the parser's life.
            if (myFileText.capacity() > (1u << 20)) std::string().swap(myFileText);
        }
    }
    FinishDocument();
}

void CXmlParser::ParseStringData(const std::string& text, CXmlHandlerInterface* handler)
{
    myHandler = handler;
    ParseStringData(text);
}

void CXmlParser::ParseStringData(CXmlHandlerInterface* handler, const std::string& text)
{
    ParseStringData(text, handler);
}

void CXmlParser::ParseStringData(const std::string& text)
{
    BeginDocument();
    ParseCutAfterTags(text);
    FinishDocument();
}

void CXmlParser::ParseCutAfterTags(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('>', start);
        end = (end == std::string_view::npos) ? text.size() : end + 1;
        ScanChunk(text.substr(start, end - start));
        start = end;
    }
}

void CXmlParser::ParseChunk(const std::string& chunk)
{
    ScanChunk(chunk);
}

void CXmlParser::ScanChunk(std::string_view chunk)
{
    // Each rest after a "<" or ">" is trimmed again; its end is the end of
    // the trimmed chunk.
    // Plain loops: the string searches call memchr once a character here.
    std::size_t begin = 0;
    while (begin < chunk.size() && (chunk[begin] == ' ' || chunk[begin] == '\t')) ++begin;
    if (begin == chunk.size()) return;
    std::size_t end = chunk.size();
    while (end > begin && (chunk[end - 1] == ' ' || chunk[end - 1] == '\t' || chunk[end - 1] == '\r')) --end;
    if (end == begin) return;

    while (begin < end) {
        if (myState == STATE_START) {
            const std::size_t open = chunk.find('<', begin);
            if (open == std::string_view::npos || open >= end) {
                myText.append(chunk.data() + begin, end - begin);
                return;
            }
            myText.append(chunk.data() + begin, open - begin);
            myState = STATE_IN_TAG;
            FlushCharacters();
            begin = open + 1;
        } else {
            const std::size_t close = chunk.find('>', begin);
            if (close == std::string_view::npos || close >= end) {
                myTag.append(chunk.data() + begin, end - begin);
                return;
            }
            myTag.append(chunk.data() + begin, close - begin);
            myState = STATE_START;
            ParseTag();
            begin = close + 1;
        }
        while (begin < end && (chunk[begin] == ' ' || chunk[begin] == '\t')) ++begin;
    }
}

void CXmlParser::FlushCharacters()
{
    if (myText.empty()) return;
    // Trimmed in place; blank runs between tags (indentation, line breaks)
    // are no text.
    std::size_t first = 0;
    while (first < myText.size() && IsLineBlank(myText[first])) ++first;
    if (first == myText.size()) {
        myText.clear();
        return;
    }
    std::size_t end = myText.size();
    while (IsLineBlank(myText[end - 1])) --end;
    myText.resize(end);
    if (first > 0) myText.erase(0, first);
    if (myHandler) myHandler->Characters(myText);
    myText.clear();
}

void CXmlParser::ParseTag()
{
    // The tag text is myTag[begin, end), trimmed.
    std::size_t begin = 0;
    while (begin < myTag.size() && IsLineBlank(myTag[begin])) ++begin;
    if (begin == myTag.size()) {
        myTag.clear();
        return;
    }
    std::size_t end = myTag.size();
    while (IsLineBlank(myTag[end - 1])) --end;

    // A name ends at the first character that cannot stand in one, so that
    // "<a//>", "<a<b>" or a name broken over lines give "a", as the writer
    // would write it.
    if (myTag[begin] == '/') {
        std::size_t stop = begin + 1;
        while (stop < end && IsXmlNameChar(myTag[stop])) ++stop;
        myName.assign(myTag, begin + 1, stop - begin - 1);
        myTag.clear();
        if (myHandler) myHandler->EndElement(myName);
        return;
    }
    // Comments, DOCTYPE and processing instructions such as <?xml ...?>.
    if (myTag[begin] == '!' || myTag[begin] == '?') {
        myTag.clear();
        return;
    }

    // What is left once the attributes are read: the element name.
    const std::string* rest = &myTag;
    std::size_t restBegin = begin;
    std::size_t restEnd = end;
    myPairCount = 0;
    if (myTag.find('=', begin) < end) {
        if (!ReadAttributes(myTag, begin, end)) {
            myPairCount = 0;
            myTag.clear();
            return;
        }
        rest = &myFront;
        restBegin = 0;
        restEnd = myFront.size();
    }
    std::size_t stop = restBegin;
    while (stop < restEnd && IsXmlNameChar((*rest)[stop])) ++stop;
    if (stop == restBegin) {
        myPairCount = 0;
        myTag.clear();
        return;
    }
    myName.assign(*rest, restBegin, stop - restBegin);
    const bool empty = (*rest)[restEnd - 1] == '/';
    myTag.clear();
    if (myHandler) {
        myHandler->StartElementTexts(myName, OrderedAttributes());
        if (empty) myHandler->EndElement(myName);
    }
    myPairCount = 0;
}

std::string CXmlParser::ParseAttributes(const std::string& text)
{
    if (text.find('=') == std::string::npos) return text;
    const std::size_t end = text.find_last_not_of(LINE_BLANKS) + 1;
    if (!ReadAttributes(text, 0, end)) return std::string();
    return myFront;
}

bool CXmlParser::ReadAttributes(const std::string& text, std::size_t begin, std::size_t end)
{
    // The rest of the tag is kept as two parts: the part before the current
    // attribute (the element name, which never holds "="), and the position
    // in text where the unread tail starts. Nothing is copied again for each
    // attribute, so a tag with very many attributes still reads in one pass.
    myPairCount = 0;
    myFront.clear();
    std::size_t equals = text.find('=', begin);
    std::size_t tail = begin;
    while (equals != std::string::npos && equals < end) {
        // The name part: front and the tail up to the "=", trimmed.
        if (myFront.empty()) {
            while (tail < equals && IsLineBlank(text[tail])) ++tail;
        }
        myFront.append(text, tail, equals - tail);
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
        bool quoted = false;
        for (; stop < end; ++stop) {
            const char c = text[stop];
            if (c == '"') quoted = !quoted;
            else if (!quoted && (IsLineBlank(c) || c == '/')) break;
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
        equals = text.find('=', tail);
    }
    myFront.append(text, tail, end - tail);
    return true;
}

const CXmlAttributeTexts& CXmlParser::OrderedAttributes()
{
    // By name (byte order) and stable, so the first of a name comes first;
    // later ones of the same name are dropped.
    myOrder.resize(myPairCount);
    for (std::size_t i = 0; i < myPairCount; ++i) myOrder[i] = i;
    auto less = [this](std::size_t a, std::size_t b) { return myPairs[a].first < myPairs[b].first; };
    if (myPairCount > 32) {
        std::stable_sort(myOrder.begin(), myOrder.end(), less);
    } else {
        for (std::size_t i = 1; i < myPairCount; ++i) {
            const std::size_t moving = myOrder[i];
            std::size_t j = i;
            for (; j > 0 && less(moving, myOrder[j - 1]); --j) myOrder[j] = myOrder[j - 1];
            myOrder[j] = moving;
        }
    }
    myOrdered.clear();
    for (std::size_t i = 0; i < myPairCount; ++i) {
        const std::pair<std::string, std::string>& pair = myPairs[myOrder[i]];
        if (!myOrdered.empty() && *myOrdered.back().first == pair.first) continue;
        myOrdered.emplace_back(&pair.first, &pair.second);
    }
    return myOrdered;
}

CXmlHandler::CXmlHandler() : myRoot(nullptr), myCurrent(nullptr) {}

void CXmlHandler::StartDocument()
{
    myRoot = nullptr;
    myCurrent = nullptr;
}

void CXmlHandler::EndDocument() {}

void CXmlHandler::Characters(const std::string& text)
{
    if (myCurrent) myCurrent->SetContent(text);
}

CXmlNode* CXmlHandler::Open(const std::string& name)
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    node->SetParent(myCurrent);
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
    for (const auto& attribute : attributes) node->AddAttributeText(*attribute.first, *attribute.second);
}

void CXmlHandler::EndElement(const std::string& name)
{
    (void)name;
    if (myCurrent) myCurrent = myCurrent->GetParent();
}

CXmlNode* CXmlHandler::GetRootNode()
{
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

} // namespace kest
