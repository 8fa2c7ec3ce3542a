// What every part of a level world may ask of the world it is in: its fixed
// step and whether the editor has it. Main thread only.
#ifndef QUILLO_WORLD_MODEL_WORLDMODE_H
#define QUILLO_WORLD_MODEL_WORLDMODE_H

namespace quillo {

// The fixed step of a level world, in seconds.
constexpr float WORLD_STEP_SECONDS = 0.017f;

// The process-wide editor flag (force objects read it).
bool IsEditorModeSet();
// The editor sets it before anything else when it switches modes.
void SetEditorModeFlag(bool editing);

} // namespace quillo

#endif
