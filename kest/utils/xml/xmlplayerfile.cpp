#include "kest/utils/xml/xmlplayerfile.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlparser.h"

#include <cstdio>
#include <sstream>

namespace kest {

namespace {

// Counts open elements so that a document cut off before its root closes
// (or one with no element at all) is told from a complete one.
class CCompletenessHandler : public CXmlHandler
{
public:
    void StartElement(const std::string& name, const CXmlAttributeMap& attributes) override
    {
        CXmlHandler::StartElement(name, attributes);
        ++myDepth;
        if (myDepth == 1) ++myRoots;
    }
    void EndElement(const std::string& name) override
    {
        CXmlHandler::EndElement(name);
        if (myDepth > 0) --myDepth;
    }
    bool IsComplete() const { return myRoots >= 1 && myDepth == 0; }

private:
    int myDepth = 0;
    int myRoots = 0;
};

} // namespace

std::string SetAsideBrokenFile(const std::string& fileName)
{
    const std::string base = fileName + ".broken";
    std::string target = base;
    for (int n = 1; PathExists(target) && n < 1000; ++n) {
        std::ostringstream s;
        s << base << n;
        target = s.str();
    }
    if (PathExists(target) || std::rename(fileName.c_str(), target.c_str()) != 0) {
        CLog::GetSingletonPtr()->Error() << "SetAsideBrokenFile() - could not rename " << fileName << std::endl;
        return std::string();
    }
    return target;
}

CXmlNode* XmlReadPlayerFile(const std::string& fileName)
{
    // A missing file (or a pipe, a device, a huge file) is logged as every
    // reader logs it; a player's file that is none is never set aside.
    if (!IsReadableRegularFile(fileName, FILE_READ_MAX_BYTES)) return XmlReadFile(fileName);
    std::string text;
    if (!ReadFileLimited(fileName, text)) return nullptr;

    CCompletenessHandler handler;
    CXmlParser parser(&handler);
    parser.ParseStringData(text);
    CXmlNode* root = handler.GetRootNode();
    if (root && handler.IsComplete()) return root;
    CXmlNode::FreeNode(root);

    const std::string kept = SetAsideBrokenFile(fileName);
    if (!kept.empty())
        CLog::GetSingletonPtr()->Warning() << "XmlReadPlayerFile() - " << fileName
            << " could not be read; it is kept as " << kept << " and a new one is started" << std::endl;
    return nullptr;
}

} // namespace kest
