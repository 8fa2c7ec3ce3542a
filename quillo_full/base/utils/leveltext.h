// Whether a level document is whole: one root element "Level" that closes.
// A level file cut off while it was written or copied reads as a level of
// whatever came before the cut (often no ball at all), which nobody can
// solve, so such a file is refused as an unreadable one.
#ifndef QUILLO_UTILS_LEVELTEXT_H
#define QUILLO_UTILS_LEVELTEXT_H

#include <memory>
#include <string>

namespace kest {
class CXmlNode;
}

namespace quillo {

// No level the game makes comes near this; a larger file is not read.
const unsigned long long LEVEL_FILE_MAX_BYTES = 32ull << 20;

bool IsCompleteLevelText(const std::string& text);

// The same for a file; false when it cannot be read, is no regular file or
// is larger than LEVEL_FILE_MAX_BYTES. No log line.
bool IsCompleteLevelFile(const std::string& fileName);

// A level document read once where the level arrives and handed on to
// whoever plays it; shared, as the game task and the gameplay both keep it.
typedef std::shared_ptr<const kest::CXmlNode> LevelDocument;

// Takes the tree (CXmlNode::FreeNode when the last holder lets go); null
// stays null.
LevelDocument AdoptLevelDocument(kest::CXmlNode* root);

// The file read once, as IsCompleteLevelFile reads it, and parsed: null
// when IsCompleteLevelFile would be false. No log line.
LevelDocument ReadCompleteLevelFile(const std::string& fileName);

} // namespace quillo

#endif
