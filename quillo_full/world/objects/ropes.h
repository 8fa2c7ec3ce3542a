// Ropes: chains of small box bodies (rope pieces) joined end to end by
// breakable pivots, each piece dressed with a picture of a piece of cord
// (stretched from joint to joint; the pictures' ends fade, so the pieces
// read as one cord where they overlap). All pieces of one rope carry the
// same id ("da_rope_" and a number, with "removeable_" in front when the
// player may erase it) and are linked by their bridges' previous and next
// links, which stay when a pivot breaks, so the rope is still found, saved
// and erased as one.
//
// Rope numbers come from a counter of the level world, reset with the
// level; a number whose id is already in the world (a rope the level file
// brought) is passed over, so no two ropes ever share an id.
// Main thread only.
#ifndef QUILLO_WORLD_OBJECTS_ROPES_H
#define QUILLO_WORLD_OBJECTS_ROPES_H

#include "kest/utils/color/color.h"

#include <string>
#include <vector>

class b2Body;

namespace quillo {

// The pieces from the given one along the next links, stopping before the
// first body without a bridge or whose id does not name a rope piece.
std::vector<b2Body*> CollectRopePieces(b2Body* piece);
// Follows the previous-link chain while the id names a rope piece.
b2Body* FirstRopePiece(b2Body* piece);

// One rope as the level document stores it.
struct CRopeBodies
{
    CRopeBodies() : color(0, 0, 0, 255) {}
    // FromBody of the body.
    explicit CRopeBodies(b2Body* body);

    // From any piece of a rope: every piece from the first one, in order,
    // and the id and colour of the given piece. Anything else: unchanged.
    void FromBody(b2Body* body);

    std::vector<b2Body*> pieces;
    std::string id;
    kest::CColor<unsigned char> color;
};

// The five pictures of rope pieces.
constexpr int ROPE_PICTURES = 5;
// "data/gfx/rope_cord_0" + number (1..5) + ".png".
std::string RopePictureFile(int number);

} // namespace quillo

#endif
