/*
 * Finds a whole rope from any one of its pieces by walking the links held in the bodies' bridges.
 * FromBody first goes back to the head with FirstRopePiece, then collects forward from there, so
 * the pieces come out in order whichever one was given.
 */
#include "quillo_full/world/objects/ropes.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/bridge/graphicsbridge.h"

namespace quillo {

namespace {

// The text may stand anywhere in the name, so ids with "removeable_" in front match too.
bool IsRopeId(const CQuilloGraphicsBridge* bridge)
{
    return bridge && bridge->myName.find("da_rope") != std::string::npos;
}

} // namespace

std::string RopePictureFile(int number) { return "data/gfx/rope_cord_0" + std::to_string(number) + ".png"; }

std::vector<b2Body*> CollectRopePieces(b2Body* piece)
{
    std::vector<b2Body*> pieces;
    // A chain that loops back must not hang the caller.
    for (size_t guard = 0; piece && guard < 100000; ++guard) {
        const CQuilloGraphicsBridge* bridge = GetBridge(piece);
        if (!IsRopeId(bridge)) break;
        pieces.push_back(piece);
        piece = bridge->GetNextLink();
        // A closed ring ends here with its pieces listed once; the guard covers a chain that loops
        // back to a later piece.
        if (piece == pieces.front()) break;
    }
    return pieces;
}

b2Body* FirstRopePiece(b2Body* piece)
{
    // A broken chain that loops back must not hang the caller.
    for (size_t guard = 0; piece && guard < 100000; ++guard) {
        CQuilloGraphicsBridge* bridge = GetBridge(piece);
        if (!bridge || bridge->myName.find("da_rope") == std::string::npos || !bridge->GetPreviousLink()) break;
        piece = bridge->GetPreviousLink();
    }
    return piece;
}

CRopeBodies::CRopeBodies(b2Body* body) : CRopeBodies() { FromBody(body); }

void CRopeBodies::FromBody(b2Body* body)
{
    const CQuilloGraphicsBridge* bridge = GetBridge(body);
    if (!IsRopeId(bridge)) return;
    pieces = CollectRopePieces(FirstRopePiece(body));
    id = bridge->myName;
    color = bridge->GetSpriteColor();
}

} // namespace quillo
