#include "quillo_full/base/progress/starmanager.h"

#include "quillo_full/base/progress/levellist.h"

#include <sstream>

namespace quillo {

std::string ToLowerAscii(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

void StarData::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myId, "id");
    kest::XmlSerializeAttribute(context, myValue, "value");
}

std::string CStarManager::MakeStarId(const std::string& levelFile, int kind)
{
    std::ostringstream id;
    id << ToLowerAscii(levelFile) << "_s" << kind;
    return id.str();
}

void CStarManager::AddStar(const LevelListEntry& level, int kind)
{
    myStars[MakeStarId(level.myFilename, kind)] = true;
}

bool CStarManager::HasStar(const std::string& id) const
{
    const auto found = myStars.find(id);
    return found != myStars.end() && found->second;
}

int CStarManager::GetStarCount(bool evaluateBonus) const
{
    (void)evaluateBonus;
    int count = 0;
    for (const auto& star : myStars)
        if (star.second) ++count;
    return count + myBonusStars;
}

void CStarManager::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const auto& star : myStars) {
            StarData data;
            data.myId = star.first;
            data.myValue = star.second;
            kest::XmlWriteChild(context, data, "StarData");
        }
        return;
    }
    myStars.clear();
    const kest::CXmlNode* node = context.GetCurrentNode();
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != "StarData") continue;
        StarData data;
        kest::XmlNodeToValue(child, data);
        myStars.insert(std::make_pair(data.myId, data.myValue));
    }
    myLastStarCount = GetStarCount(false);
}

} // namespace quillo
