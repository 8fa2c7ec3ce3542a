/*
 * Keeps an ordered list of colours with a current index, and moves both to and from XML. Reading
 * replaces the list and clamps the index to it. Next, previous and random steps store the index
 * they pick, so the current colour follows them. With an empty list they return opaque black
 * before any division by the count.
 */
#include "quillo_full/look/colorscheme/colorcollection.h"

#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/utils/colorxml.h"

#include <algorithm>

namespace quillo {

namespace {

const char ROOT_NAME[] = "ColorScheme";
const char CURRENT_NAME[] = "CurrentColor";
const char COLOR_NAME[] = "Color";

// The remainder takes the sign of the index in C++, so a negative one is shifted up: -1 over 4
// gives 3. The count must not be zero.
int Wrap(int index, int count)
{
    const int wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

} // namespace

void CColorCollection::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting())
    {
        kest::XmlWriteChild(context, myCurrent, CURRENT_NAME);
        for (const Color& color : myColors) kest::XmlWriteChild(context, color, COLOR_NAME);
        return;
    }
    if (!context.IsReading() || !context.myCurrentNode) return;
    const kest::CXmlNode* node = context.myCurrentNode;
    // The first match wins; without one the index held before the read stays, subject to the clamp
    // below.
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() != CURRENT_NAME) continue;
        kest::XmlNodeToValue(child, myCurrent);
        break;
    }
    myColors.clear();
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() != COLOR_NAME) continue;
        Color color = Black();
        kest::XmlNodeToValue(child, color);
        myColors.push_back(color);
    }
    // Needs the new list's size, so it comes last. The upper bound is the count itself: 7 over
    // three colours becomes 3.
    myCurrent = std::max(0, std::min(myCurrent, static_cast<int>(myColors.size())));
}

CColorCollection::Color CColorCollection::NextColor()
{
    if (myColors.empty()) return Black();
    const int count = static_cast<int>(myColors.size());
    // The inner wrap keeps the addition from overflowing on a huge index.
    myCurrent = Wrap(Wrap(myCurrent, count) + 1, count);
    return myColors[static_cast<std::size_t>(myCurrent)];
}

CColorCollection::Color CColorCollection::PrevColor()
{
    if (myColors.empty()) return Black();
    const int count = static_cast<int>(myColors.size());
    myCurrent = Wrap(Wrap(myCurrent, count) - 1, count);
    return myColors[static_cast<std::size_t>(myCurrent)];
}

CColorCollection::Color CColorCollection::RandomColor()
{
    if (myColors.empty()) return Black();
    // Both bounds are inclusive, and the current colour may be drawn again.
    myCurrent = kest::Random(0, static_cast<int>(myColors.size()) - 1);
    return myColors[static_cast<std::size_t>(myCurrent)];
}

CColorCollection::Color CColorCollection::GetCurrentColor() const
{
    if (myCurrent < 0 || myCurrent >= static_cast<int>(myColors.size())) return Black();
    return myColors[static_cast<std::size_t>(myCurrent)];
}

bool LoadColorScheme(CColorCollection& collection, const std::string& fileName)
{
    return kest::XmlFileToValue(collection, fileName, ROOT_NAME);
}

bool SaveColorScheme(const CColorCollection& collection, const std::string& fileName)
{
    return kest::XmlValueToFile(collection, fileName, ROOT_NAME);
}

} // namespace quillo
