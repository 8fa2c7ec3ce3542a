// A level world drawn whole: saved as a level picture (the file side:
// quillo_full/world/document/levelpicture/levelpicture.h), or a level file's
// drawing for the level map's images, which need no world of their own.
#ifndef QUILLO_WORLD_CORE_LEVELSAVE_H
#define QUILLO_WORLD_CORE_LEVELSAVE_H

#include "kest/utils/smartptr/smartptr.h"

#include <string>

namespace quillo {

class CPhysicsTask;
class CQuilloDrawingData;

// The level world's picture (its drawing at half size) with its document;
// false, with an error line, when nothing could be drawn or written.
bool SaveLevelPng(CPhysicsTask& physics, const std::string& path);
// A w x h picture of the level at full size, without the document.
bool SaveLevelSnapshotPng(CPhysicsTask& physics, const std::string& path, float w, float h);
// The level of the file as one drawing (see CPhysicsTask::GetLevelDrawing),
// from a world made for it alone; a file that cannot be read gives the
// drawing of an empty level.
kest::CSmartPtr<CQuilloDrawingData> DrawLevelFile(const std::string& levelFile);

} // namespace quillo

#endif
