// Who made a level and what it is called: six texts and the editable flag,
// the "MetaData" element of the level document. Texts are kept as the level
// maker typed them; the XML writer escapes them once on the way out.
#ifndef QUILLO_WORLD_MODEL_LEVELMETADATA_H
#define QUILLO_WORLD_MODEL_LEVELMETADATA_H

#include <string>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

struct CLevelMetaData
{
    std::string UID, Author, DateCreated, GameVersion, LevelName, LevelDescription;
    bool is_editable = true;

    void Reset() { *this = CLevelMetaData(); }
    void Serialize(kest::CXmlSerializeContext& context);
};

} // namespace quillo

#endif
