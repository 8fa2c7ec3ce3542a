/*
 * Checks that a level text is whole before a tree is built from it. The parser feeds
 * CLevelShapeHandler, which tracks depth and roots, and the file functions run the same check on
 * the text they have read.
 */
#include "quillo_full/base/utils/leveltext.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

namespace quillo {

namespace {

// Counts open elements; builds no tree.
class CLevelShapeHandler : public kest::CXmlHandlerInterface
{
public:
    void StartElement(const std::string& name, const kest::CXmlAttributeMap&) override { Open(name); }
    void StartElementTexts(const std::string& name, const kest::CXmlAttributeTexts&) override { Open(name); }
    void EndElement(const std::string&) override
    {
        if (myDepth > 0) --myDepth;
    }
    bool IsComplete() const { return myRoots == 1 && myDepth == 0 && myRootIsLevel; }

private:
    void Open(const std::string& name)
    {
        // Tests the depth before this element: only an element opened at depth 0 is a root.
        // "<Level><Ball>" ends at depth 2 and so is not complete.
        if (myDepth++ != 0) return;
        if (++myRoots == 1) myRootIsLevel = name == "Level";
    }

    int myDepth = 0;
    int myRoots = 0;
    bool myRootIsLevel = false;
};

} // namespace

bool IsCompleteLevelText(const std::string& text)
{
    CLevelShapeHandler handler;
    kest::CXmlParser parser(&handler);
    parser.ParseStringData(text);
    return handler.IsComplete();
}

namespace {

bool ReadLevelFileText(const std::string& fileName, std::string& text)
{
    return kest::IsReadableRegularFile(fileName, LEVEL_FILE_MAX_BYTES) &&
           kest::ReadFileLimited(fileName, text, LEVEL_FILE_MAX_BYTES);
}

} // namespace

bool IsCompleteLevelFile(const std::string& fileName)
{
    std::string text;
    return ReadLevelFileText(fileName, text) && IsCompleteLevelText(text);
}

LevelDocument AdoptLevelDocument(kest::CXmlNode* root)
{
    // A shared_ptr given a deleter calls it even for a null pointer, so null gets an empty one
    // instead.
    if (!root) return LevelDocument();
    return LevelDocument(root, [](const kest::CXmlNode* node) { kest::CXmlNode::FreeNode(const_cast<kest::CXmlNode*>(node)); });
}

LevelDocument ReadCompleteLevelFile(const std::string& fileName)
{
    std::string text;
    // The shape is checked on the text: the tree closes what was left open.
    if (!ReadLevelFileText(fileName, text) || !IsCompleteLevelText(text)) return LevelDocument();
    // Parses the very text that was checked, so a file changed in between cannot slip in. A null
    // from the parser stays null.
    return AdoptLevelDocument(kest::XmlReadStringUnlessQuitting(text));
}

} // namespace quillo
