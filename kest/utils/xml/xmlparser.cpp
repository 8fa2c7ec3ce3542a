#include "kest/utils/xml/xmlparser.h"

#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <fstream>

namespace kest {

namespace {

// Longer lines of a file are cut after each ">".
const std::string::size_type MAX_WHOLE_LINE = 256;

const char* const LINE_BLANKS = " \t\r\n";

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Trim with line breaks counted as blanks: text read from a string then
// comes out as it does from a file.
std::string TrimLine(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(LINE_BLANKS);
    if (first == std::string::npos) return std::string();
    const std::string::size_type last = text.find_last_not_of(LINE_BLANKS);
    return text.substr(first, last - first + 1);
}

// The element name at the start of text[from..]: its name characters.
std::string LeadingName(const std::string& text, std::string::size_type from)
{
    std::string::size_type end = from;
    while (end < text.size() && IsXmlNameChar(text[end])) ++end;
    return text.substr(from, end - from);
}

} // namespace

CXmlParser::CXmlParser(CXmlHandlerInterface* handler)
    : myState(STATE_START), myHandler(handler)
{
}

void CXmlParser::BeginDocument()
{
    // A parser may read several documents: nothing of an earlier,
    // unfinished one carries over.
    myState = STATE_START;
    myText.clear();
    myTag.clear();
    myAttributes.clear();
    if (myHandler) myHandler->StartDocument();
}

void CXmlParser::FinishDocument()
{
    if (myHandler) myHandler->EndDocument();
    myState = STATE_START;
    myText.clear();
    myTag.clear();
    myAttributes.clear();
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
        std::ifstream in(fileName.c_str());
        if (!in.is_open()) {
            CLog::GetSingletonPtr()->Error() << "Unable to open xml-file: " << fileName
                                             << std::endl;
        } else {
            std::string line;
            while (std::getline(in, line)) {
                if (line.size() <= MAX_WHOLE_LINE) ParseChunk(line);
                else ParseCutAfterTags(line);
            }
            if (in.bad()) {
                CLog::GetSingletonPtr()->Error()
                    << "CXmlParser::ParseFile() - read error in xml-file: " << fileName
                    << std::endl;
            }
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

void CXmlParser::ParseCutAfterTags(const std::string& text)
{
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('>', start);
        end = (end == std::string::npos) ? text.size() : end + 1;
        ParseChunk(text.substr(start, end - start));
        start = end;
    }
}

void CXmlParser::ParseChunk(const std::string& chunk)
{
    // Each rest after a "<" or ">" is trimmed again; its end is the end of
    // the trimmed chunk.
    std::string::size_type begin = chunk.find_first_not_of(" \t");
    if (begin == std::string::npos) return;
    const std::string::size_type last = chunk.find_last_not_of(" \t\r");
    if (last == std::string::npos || last < begin) return;
    const std::string::size_type end = last + 1;

    while (begin < end) {
        if (myState == STATE_START) {
            const std::string::size_type open = chunk.find('<', begin);
            if (open == std::string::npos || open >= end) {
                myText.append(chunk, begin, end - begin);
                return;
            }
            myText.append(chunk, begin, open - begin);
            myState = STATE_IN_TAG;
            FlushCharacters();
            begin = open + 1;
        } else {
            const std::string::size_type close = chunk.find('>', begin);
            if (close == std::string::npos || close >= end) {
                myTag.append(chunk, begin, end - begin);
                return;
            }
            myTag.append(chunk, begin, close - begin);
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
    std::string text = TrimLine(myText);
    myText.clear();
    // Blank runs between tags (indentation, line breaks) are no text.
    if (text.empty()) return;
    if (myHandler) myHandler->Characters(text);
}

void CXmlParser::ParseTag()
{
    std::string text = TrimLine(myTag);
    myTag.clear();
    if (text.empty()) return;

    // A name ends at the first character that cannot stand in one, so that
    // "<a//>", "<a<b>" or a name broken over lines give "a", as the writer
    // would write it.
    if (text[0] == '/') {
        if (myHandler) myHandler->EndElement(LeadingName(text, 1));
        return;
    }
    // Comments, DOCTYPE and processing instructions such as <?xml ...?>.
    if (text[0] == '!' || text[0] == '?') return;

    std::string rest = text;
    if (text.find('=') != std::string::npos) rest = ParseAttributes(text);
    const std::string name = LeadingName(rest, 0);
    if (name.empty()) {
        myAttributes.clear();
        return;
    }
    const bool empty = rest[rest.size() - 1] == '/';
    if (myHandler) {
        myHandler->StartElement(name, myAttributes);
        if (empty) myHandler->EndElement(name);
    }
    myAttributes.clear();
}

std::string CXmlParser::ParseAttributes(const std::string& text)
{
    // The rest of the tag is kept as two parts: the part before the current
    // attribute (the element name, which never holds "="), and the position
    // in text where the unread tail starts. Nothing is copied again for each
    // attribute, so a tag with very many attributes still reads in one pass.
    std::string::size_type equals = text.find('=');
    if (equals == std::string::npos) return text;
    std::string front;
    std::string::size_type tail = 0;
    const std::string::size_type end = text.find_last_not_of(LINE_BLANKS) + 1;
    while (equals != std::string::npos) {
        // The name part: front and the tail up to the "=", trimmed.
        if (front.empty()) {
            while (tail < equals && IsLineBlank(text[tail])) ++tail;
        }
        front.append(text, tail, equals - tail);
        while (!front.empty() && IsLineBlank(front.back())) front.pop_back();

        const std::string::size_type blank = front.find_last_of(LINE_BLANKS);
        if (blank == std::string::npos) {
            // No element name before the attribute: the tag is skipped.
            myAttributes.clear();
            return std::string();
        }
        const std::string name = front.substr(blank + 1);
        front.resize(blank);

        // The value part, trimmed, ends at the first blank or "/" outside
        // double quotes; from there on it stays in the tail.
        std::string::size_type valueStart = equals + 1;
        while (valueStart < end && IsLineBlank(text[valueStart])) ++valueStart;
        std::string::size_type stop = valueStart;
        bool quoted = false;
        for (; stop < end; ++stop) {
            const char c = text[stop];
            if (c == '"') quoted = !quoted;
            else if (!quoted && (IsLineBlank(c) || c == '/')) break;
        }

        const std::string value = text.substr(valueStart, stop - valueStart);
        myAttributes.emplace(name, CAnyContainer(XmlDecodeEntities(StripQuotes(Trim(value)))));

        tail = stop;
        equals = text.find('=', tail);
    }
    front.append(text, tail, end - tail);
    return front;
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

void CXmlHandler::StartElement(const std::string& name, const CXmlAttributeMap& attributes)
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    node->SetParent(myCurrent);
    for (CXmlAttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it)
        node->AddAttribute(it->first, it->second);
    if (myCurrent) {
        myCurrent->AddChild(node);
    } else {
        // A second top-level element replaces the first, which nobody else
        // can reach any more.
        CXmlNode::FreeNode(myRoot);
        myRoot = node;
    }
    myCurrent = node;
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
