// The editor menu as a screenshot shows it (internal screen pixels).
#ifndef QUILLO_EDITOR_TASK_TESTS_EDITORMENUFRAME_H
#define QUILLO_EDITOR_TASK_TESTS_EDITORMENUFRAME_H

#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/frame.h"

namespace quillo_test {

// The editor menu's buttons (window pixels).
const int EDITOR_MENU_BUTTON_X = 511, EDITOR_MENU_LOAD_Y = 294, EDITOR_MENU_SAVE_Y = 344,
          EDITOR_MENU_UPLOAD_Y = 394, EDITOR_MENU_QUIT_Y = 544;

// The warm paper of the editor menu's card.
inline bool IsEditorMenuCard(const kest_test::SColour& c)
{
    return c.r > 235 && c.g > 215 && c.g < 240 && c.b > 175 && c.b < 210;
}
// The card at its resting place (from y 119 to 648): paper along its top and
// bottom edges inside, none just above it (where a card still sliding down
// from above would be).
inline bool ShowsEditorMenuAtRest(const kest_test::CFrame& f)
{
    return CountInternal(f, 290, 124, 140, 12, IsEditorMenuCard) > 400 &&
           CountInternal(f, 290, 630, 280, 12, IsEditorMenuCard) > 800 &&
           CountInternal(f, 290, 100, 440, 14, IsEditorMenuCard) < 20;
}

} // namespace quillo_test

#endif
