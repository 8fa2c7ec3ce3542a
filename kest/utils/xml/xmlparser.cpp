#include "kest/utils/xml/xmlparser.h"

#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <fstream>

namespace kest {

namespace {

// Longer lines of a file are cut after each ">".
const std::string::size_type MAX_WHOLE_LINE = 256;

const char* const LINE_BLANKS = " \t\r\n";

// Trim with line breaks counted as blanks: text read from a string then
// comes out as it does from a file.
std::string TrimLine(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(LINE_BLANKS);
    if (first == std::string::npos) return std::string();
    const std::string::size_type last = text.find_last_not_of(LINE_BLANKS);
    return text.substr(first, last - first + 1);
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

    if (text[0] == '/') {
        if (myHandler) myHandler->EndElement(text.substr(1));
        return;
    }
    // Comments, DOCTYPE and processing instructions such as <?xml ...?>.
    if (text[0] == '!' || text[0] == '?') return;

    std::string rest = text;
    if (text.find('=') != std::string::npos) rest = ParseAttributes(text);
    if (rest.empty()) {
        myAttributes.clear();
        return;
    }
    if (rest[rest.size() - 1] == '/') {
        rest.erase(rest.size() - 1);
        const std::string name = TrimLine(rest);
        if (!name.empty() && myHandler) {
            myHandler->StartElement(name, myAttributes);
            myAttributes.clear();
            myHandler->EndElement(name);
        }
    } else if (myHandler) {
        // The name keeps a blank that stood before the attributes, but not a
        // line break that a tag spread over lines of a string brought along.
        while (rest.size() > 1 && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
        myHandler->StartElement(rest, myAttributes);
    }
    myAttributes.clear();
}

std::string CXmlParser::ParseAttributes(const std::string& text)
{
    std::string rest = text;
    std::string::size_type equals = rest.find('=');
    while (equals != std::string::npos) {
        const std::string namePart = TrimLine(rest.substr(0, equals));
        const std::string valuePart = TrimLine(rest.substr(equals + 1));

        const std::string::size_type blank = namePart.find_last_of(LINE_BLANKS);
        if (blank == std::string::npos) {
            // No element name before the attribute: the tag is skipped.
            myAttributes.clear();
            return std::string();
        }
        const std::string name = namePart.substr(blank + 1);
        std::string newRest = namePart.substr(0, blank);

        std::string value = valuePart;
        const std::string::size_type stop = FindFirstOfOutsideQuotes(" \t\r\n/", valuePart);
        if (stop != std::string::npos) {
            newRest += valuePart.substr(stop);
            value = valuePart.substr(0, stop);
        }
        value = XmlDecodeEntities(StripQuotes(Trim(value)));
        myAttributes.emplace(name, CAnyContainer(value));

        rest = newRest;
        equals = rest.find('=');
    }
    return rest;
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
