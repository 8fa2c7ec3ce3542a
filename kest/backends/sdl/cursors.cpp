/*
 * Holds mouse pointer pictures as readable text and turns them into the packed bit arrays that
 * SDL's cursor creation takes. A caller picks a picture by number, checks the result for null,
 * then passes it by reference to the two conversions, one for the bits and one for the hot spot.
 * Those two are independent of each other and may run in either order. The picture table is
 * constant and the conversions write only to the caller's buffers and variables, so nothing is
 * kept between calls. Changing a pointer's look means editing its text rows, with no change to the
 * conversion code.
 */
#include "kest/backends/sdl/cursors.h"

#include <cstdio>
#include <cstring>

namespace kest {

namespace {

// "X" black, "." white, " " transparent; the hot spot as "x,y".
const SCursorImage theCursors[CURSOR_COUNT] = {
    // arrow, hot spot 0,0
    {{
         "X                               ",
         "XX                              ",
         "X.X                             ",
         "X..X                            ",
         "X...X                           ",
         "X....X                          ",
         "X.....X                         ",
         "X......X                        ",
         "X.......X                       ",
         "X........X                      ",
         "X.....XXXXX                     ",
         "X..X..X                         ",
         "X.X X..X                        ",
         "XX  X..X                        ",
         "X    X..X                       ",
         "     X..X                       ",
         "      X..X                      ",
         "      X..X                      ",
         "       XX                       ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "0,0"},
    // cross, hot spot 16,16
    {{
         "                                ",
         "                                ",
         "                                ",
         "               XXX              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "   XXXXXXXXXXXXX.XXXXXXXXXXXXX  ",
         "   X.........................X  ",
         "   XXXXXXXXXXXXX.XXXXXXXXXXXXX  ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               X.X              ",
         "               XXX              ",
         "                                ",
         "                                ",
     },
     "16,16"},
    // text, hot spot 3,7
    {{
         "XXX XXX                         ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "   X                            ",
         "XXX XXX                         ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "3,7"},
    // hand, hot spot 5,0
    {{
         "    XX                          ",
         "   X..X                         ",
         "   X..X                         ",
         "   X..X                         ",
         "   X..X                         ",
         "   X..XXX                       ",
         "   X..X..XXX                    ",
         "   X..X..X..XX                  ",
         "   X..X..X..X.X                 ",
         "XXXX..X..X..X..X                ",
         "X..X...........X                ",
         "X..X...........X                ",
         " X.X...........X                ",
         " X.............X                ",
         "  X............X                ",
         "  X...........X                 ",
         "   X..........X                 ",
         "   X.........X                  ",
         "    X........X                  ",
         "    X........X                  ",
         "    XXXXXXXXXX                  ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "5,0"},
    // busy, hot spot 0,0
    {{
         "XXXXXXXXXXXXXXX                 ",
         "X.............X                 ",
         "XXXXXXXXXXXXXXX                 ",
         " X...........X                  ",
         " X...........X                  ",
         "  X.........X                   ",
         "   X.......X                    ",
         "    X.....X                     ",
         "     X...X                      ",
         "      X.X                       ",
         "      X.X                       ",
         "     X...X                      ",
         "    X.....X                     ",
         "   X.......X                    ",
         "  X.........X                   ",
         " X...........X                  ",
         " X...........X                  ",
         "XXXXXXXXXXXXXXX                 ",
         "X.............X                 ",
         "XXXXXXXXXXXXXXX                 ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "0,0"},
    // resize_horizontal, hot spot 10,4
    {{
         "    X           X               ",
         "   XX           XX              ",
         "  X.X           X.X             ",
         " X...XXXXXXXXXXX...X            ",
         "X...................X           ",
         " X...XXXXXXXXXXX...X            ",
         "  X.X           X.X             ",
         "   XX           XX              ",
         "    X           X               ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "10,4"},
    // resize_vertical, hot spot 6,9
    {{
         "      X                         ",
         "     X.X                        ",
         "    X...X                       ",
         "   X.....X                      ",
         "  XXX...XXX                     ",
         "     X.X                        ",
         "     X.X                        ",
         "     X.X                        ",
         "     X.X                        ",
         "     X.X                        ",
         "     X.X                        ",
         "     X.X                        ",
         "     X.X                        ",
         "     X.X                        ",
         "  XXX...XXX                     ",
         "   X.....X                      ",
         "    X...X                       ",
         "     X.X                        ",
         "      X                         ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "6,9"},
    // resize_diagonal1, hot spot 6,7
    {{
         "                                ",
         "XXXXXXX                         ",
         "X....X                          ",
         "X...X                           ",
         "X...X                           ",
         "X.XX.X                          ",
         "XX  X.X                         ",
         "X    X.X    X                   ",
         "      X.X  XX                   ",
         "       X.XX.X                   ",
         "        X...X                   ",
         "        X...X                   ",
         "       X....X                   ",
         "      XXXXXXX                   ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "6,7"},
    // resize_diagonal2, hot spot 6,7
    {{
         "                                ",
         "      XXXXXXX                   ",
         "       X....X                   ",
         "        X...X                   ",
         "        X...X                   ",
         "       X.XX.X                   ",
         "      X.X  XX                   ",
         "X    X.X    X                   ",
         "XX  X.X                         ",
         "X.XX.X                          ",
         "X...X                           ",
         "X...X                           ",
         "X....X                          ",
         "XXXXXXX                         ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
         "                                ",
     },
     "6,7"},
};

} // namespace

// The number is a position in theCursors counted from one, so the order of the table entries is
// part of the contract: moving an entry changes which picture a number gives. The result points
// into the constant table, stays valid while the program runs and must not be freed by the caller.
const SCursorImage* GetBuiltInCursor(int number)
{
    // Both ends are tested before the table is indexed. Zero has to be refused too, since it would
    // become index -1 below. The upper test uses CURSOR_COUNT, which also sizes the table, so the
    // two stay in step when a cursor is added.
    if (number < 1 || number > CURSOR_COUNT) return nullptr;
    // Shifts from counting at one to counting at zero: number 1 gives index 0, the arrow, and
    // number 9 gives index 8, the last entry.
    return &theCursors[number - 1];
}

// Packs the 32 text rows into two one-bit-per-pixel arrays of 128 bytes, 4 bytes a row. SDL reads
// each pixel from the pair of bits: data 1 with mask 1 is black, data 0 with mask 1 is white, and
// data 0 with mask 0 is transparent. Both buffers belong to the caller and must have room for
// CURSOR_BYTES, and each entry of image.rows must point to a string, as it is read without a null
// test.
void BuildCursorBits(const SCursorImage& image, unsigned char data[CURSOR_BYTES],
                     unsigned char mask[CURSOR_BYTES])
{
    // Clearing comes first because the loop only ever sets bits. Whatever it does not touch stays
    // 0 in both arrays and so is transparent, and old contents of a reused buffer cannot show
    // through. The size is given as CURSOR_BYTES because an array parameter is really a pointer,
    // so sizeof(data) would give the size of a pointer and not 128.
    std::memset(data, 0, CURSOR_BYTES);
    std::memset(mask, 0, CURSOR_BYTES);
    // Rows run from top to bottom and pixels from left to right, the same order in which SDL reads
    // the arrays, so the text appears on screen the way it is laid out in the table.
    for (int y = 0; y < CURSOR_SIZE; ++y)
    {
        const char* row = image.rows[y];
        // The test of row[x] ends the row at the string's terminator, so a row shorter than 32
        // characters is not read past its end and its missing right part stays transparent.
        // Characters beyond the 32nd are ignored.
        for (int x = 0; x < CURSOR_SIZE && row[x]; ++x)
        {
            // Each row takes CURSOR_SIZE / 8 = 4 bytes, and x / 8 picks the byte within it. For x
            // = 10, y = 3 this is 3 * 4 + 1 = 13; the last pixel, x = 31, y = 31, gives 31 * 4 + 3
            // = 127, the last byte of the array. The sum needs CURSOR_SIZE to be a multiple of 8,
            // or the end of each row would run into the start of the next.
            const int byte = y * (CURSOR_SIZE / 8) + x / 8;
            // The leftmost pixel of each group of eight is the highest bit: x % 8 = 0 gives 0x80,
            // 2 gives 0x20 and 7 gives 0x01. The shift is done in int, hence the cast back to a
            // byte, which loses nothing in this range.
            const unsigned char bit = static_cast<unsigned char>(0x80 >> (x % 8));
            // The comparison is exact, so a lower-case x, like a space or any other character
            // apart from the dot, matches neither branch and leaves the pixel transparent.
            if (row[x] == 'X')
            {
                // Eight pixels share a byte, so the bit is added with |= to keep the neighbours
                // already set. The arrow's row 3, "X..X", shows the result: its first and fourth
                // pixels set 0x80 and 0x10 in both arrays, its two dots set 0x40 and 0x20 in the
                // mask only, giving data[12] = 0x90 and mask[12] = 0xF0.
                data[byte] |= bit;
                // A black pixel needs its mask bit as well. Data 1 with mask 0 is a fourth
                // combination, which SDL treats as inverted screen colour where the platform can
                // do it and black where it cannot; setting both bits here keeps it from arising.
                mask[byte] |= bit;
            }
            else if (row[x] == '.')
            {
                // Only the mask is set. The data bit is still 0 from the clearing above, and that
                // is what makes the pixel white and not black.
                mask[byte] |= bit;
            }
        }
    }
}

// Parses the hot spot text into two pixel offsets from the top left corner of the image. There is
// no error result: x and y are always written and always end up within 0 to 31. The nine texts in
// the table all lie in that range and come through unchanged, for example "16,16" for the cross.
void ReadCursorHotSpot(const SCursorImage& image, int& x, int& y)
{
    x = 0;
    y = 0;
    // sscanf returns how many numbers it stored, so only 2 means that both were read; an empty
    // text gives EOF, which also differs from 2. Text after the second number is not noticed: "5,0
    // abc" still reads as 5 and 0.
    if (std::sscanf(image.hotSpot, "%d,%d", &x, &y) != 2)
    {
        // Needed because a partial read may already have written x: "5" stores 5 and returns 1.
        // Without the reset the result would be a mix of a parsed and a default value.
        x = 0;
        y = 0;
    }
    // Each coordinate is checked on its own, so one out of range does not disturb the other:
    // "40,5" gives (0, 5) and "5,-1" gives (5, 0). The largest value kept is 31. A value out of
    // range falls back to 0 and is not moved to the nearest edge.
    if (x < 0 || x >= CURSOR_SIZE) x = 0;
    if (y < 0 || y >= CURSOR_SIZE) y = 0;
}

} // namespace kest
