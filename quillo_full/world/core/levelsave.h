// A level world saved as a level picture (the file side:
// quillo_full/world/document/levelpicture/levelpicture.h).
#ifndef QUILLO_WORLD_CORE_LEVELSAVE_H
#define QUILLO_WORLD_CORE_LEVELSAVE_H

#include <string>

namespace quillo {

class CPhysicsTask;

// The level world's picture (its drawing at half size) with its document;
// false, with an error line, when nothing could be drawn or written.
bool SaveLevelPng(CPhysicsTask& physics, const std::string& path);
// A w x h picture of the level at full size, without the document.
bool SaveLevelSnapshotPng(CPhysicsTask& physics, const std::string& path, float w, float h);

} // namespace quillo

#endif
