// The built-in font's sheet as compiled into the program (systemfontdata.cpp
// is written by tools/make_font_data.py). The sheet is SHEET_WIDTH x
// SHEET_HEIGHT pixels, each opaque white or transparent; the glyph of code c
// (FIRST_CODE to LAST_CODE) is the cell at x = FIRST_X + CELL_WIDTH x (c -
// FIRST_CODE), y = 0, CELL_WIDTH x SHEET_HEIGHT.
#ifndef KEST_GFX_FONT_SYSTEMFONTDATA_H
#define KEST_GFX_FONT_SYSTEMFONTDATA_H

namespace kest {
namespace systemfont {

const int SHEET_WIDTH = 1789;
const int SHEET_HEIGHT = 15;
const int FIRST_CODE = 33;
const int LAST_CODE = 254;
const int FIRST_X = 6;
const int CELL_WIDTH = 8;
const int LINE_HEIGHT = 15;
const int SPACE_WIDTH = 8;

// Run lengths in the compact number code (CompactStringToIntegers), row by
// row: transparent and white alternate, transparent first.
extern const char* const SHEET_RUNS;

} // namespace systemfont
} // namespace kest

#endif
