// Colour schemes: the ordered list of drawing colours the player's strokes
// take, with the index of the current one. The mouse controller steps
// through it when the player changes colour or a stroke asks for a random
// one. Files have the root "ColorScheme" (any root name is read):
//
//   <ColorScheme>
//     <CurrentColor>0</CurrentColor>            optional when reading
//     <Color r="40" g="52" b="160" a="255"/>    one per colour, in order
//   </ColorScheme>
//
// The index is kept as read (clamped to 0..count, so it may stand one past
// the last colour); the stepping operations take it modulo the count, the
// current colour of an index outside the list is opaque black. An empty
// scheme gives opaque black and keeps its index. Every colour returned has
// the default channel masks.
#ifndef QUILLO_COLORSCHEME_COLORCOLLECTION_H
#define QUILLO_COLORSCHEME_COLORCOLLECTION_H

#include "kest/utils/color/color.h"

#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CColorCollection
{
public:
    typedef kest::CColor<unsigned char> Color;

    CColorCollection() : myCurrent(0) {}

    // One function for both directions.
    void Serialize(kest::CXmlSerializeContext& context);

    // Forward, wrapping to the first.
    Color NextColor();
    // Back, wrapping to the last.
    Color PrevColor();
    // Any of them, evenly.
    Color RandomColor();
    // The current one without stepping; opaque black for an index outside
    // the list.
    Color GetCurrentColor() const;

    static Color Black() { return Color(0, 0, 0, 255); }

    std::vector<Color> myColors;
    int myCurrent;
};

// False when the file could not be read (the collection stays as it was).
bool LoadColorScheme(CColorCollection& collection, const std::string& fileName);
bool SaveColorScheme(const CColorCollection& collection, const std::string& fileName);

} // namespace quillo

#endif
