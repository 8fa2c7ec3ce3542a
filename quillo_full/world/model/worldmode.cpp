/*
 * Keeps one file-local boolean, false until set, behind a getter and a setter.
 */
#include "quillo_full/world/model/worldmode.h"

namespace quillo {

namespace {

bool theEditorMode = false;

} // namespace

bool IsEditorModeSet() { return theEditorMode; }
void SetEditorModeFlag(bool editing) { theEditorMode = editing; }

} // namespace quillo
