// The nine built-in mouse cursors of the event task: 32 x 32 two-colour
// images written as text rows ("X" black, "." white, " " transparent) with a
// hot spot, and their conversion into SDL's data and mask bit arrays (most
// significant bit first, four bytes a row). Numbers as the mouse task names
// them: 1 arrow, 2 cross, 3 text, 4 hand, 5 busy, 6 resize horizontal,
// 7 resize vertical, 8 resize diagonal (top-left to bottom-right),
// 9 resize diagonal (top-right to bottom-left).
#ifndef KEST_BACKENDS_SDL_CURSORS_H
#define KEST_BACKENDS_SDL_CURSORS_H

namespace kest {

constexpr int CURSOR_SIZE = 32;
constexpr int CURSOR_COUNT = 9;
constexpr int CURSOR_BYTES = CURSOR_SIZE * CURSOR_SIZE / 8;

struct SCursorImage
{
    const char* rows[CURSOR_SIZE];
    const char* hotSpot;  // "x,y"
};

// Cursor 1 to 9; null for any other number.
const SCursorImage* GetBuiltInCursor(int number);

void BuildCursorBits(const SCursorImage& image, unsigned char data[CURSOR_BYTES],
                     unsigned char mask[CURSOR_BYTES]);

// Read with "%d,%d"; a text that does not read, or a point outside the
// image, gives (0, 0).
void ReadCursorHotSpot(const SCursorImage& image, int& x, int& y);

} // namespace kest

#endif
