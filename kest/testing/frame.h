// A picture of a window read back from a PNG file (a frame a test task saved,
// or a screenshot), pixel by pixel, with the 4:3 view of the internal
// 1024 x 768 screen that the renderers keep inside it (bars at the sides or
// at top and bottom). Near compares a pixel with a colour within a small
// tolerance.
//
// Needs lodepng (kest::lodepng).
#ifndef KEST_TESTING_FRAME_H
#define KEST_TESTING_FRAME_H

#include <gtest/gtest.h>

#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kest_test {

struct SColour
{
    int r, g, b;
};

const SColour RED = {255, 0, 0};
const SColour GREEN = {0, 255, 0};
const SColour BLUE = {0, 0, 255};
const SColour YELLOW = {255, 255, 0};
const SColour BLACK = {0, 0, 0};

class CFrame
{
public:
    bool Load(const std::string& file)
    {
        std::vector<unsigned char> pixels;
        unsigned width = 0, height = 0;
        if (lodepng::decode(pixels, width, height, file) != 0) return false;
        Set(std::move(pixels), width, height);
        return true;
    }

    // RGBA rows of that size (a screenshot read straight from the server).
    void Set(std::vector<unsigned char>&& rgba, unsigned width, unsigned height)
    {
        myPixels = std::move(rgba);
        myWidth = width;
        myHeight = height;
        const long long w = myWidth, h = myHeight;
        myViewW = static_cast<int>(w);
        myViewH = static_cast<int>(h);
        if (w * 3 > h * 4)
            myViewW = static_cast<int>(h * 4 / 3);
        else
            myViewH = static_cast<int>(w * 3 / 4);
        myViewX = (static_cast<int>(w) - myViewW) / 2;
        myViewY = (static_cast<int>(h) - myViewH) / 2;
    }

    // Its RGBA rows, as Set took them.
    const std::vector<unsigned char>& Pixels() const { return myPixels; }
    // The rows' memory, for the next picture of the same size to be read
    // into; the frame is empty after.
    std::vector<unsigned char> TakePixels()
    {
        myWidth = myHeight = 0;
        myViewX = myViewY = myViewW = myViewH = 0;
        return std::move(myPixels);
    }

    int Width() const { return static_cast<int>(myWidth); }
    int Height() const { return static_cast<int>(myHeight); }
    int ViewX() const { return myViewX; }
    int ViewY() const { return myViewY; }

    // Pixel at window coordinates.
    SColour At(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * myWidth + x) * 4;
        return {myPixels[i], myPixels[i + 1], myPixels[i + 2]};
    }
    // Pixel under a point of the internal 1024 x 768 screen.
    SColour AtInternal(int x, int y) const
    {
        return At(myViewX + x * myViewW / 1024, myViewY + y * myViewH / 768);
    }

    // Pixels of the rectangle (window coordinates, cut to the frame) for
    // which is(colour) holds.
    template <class Predicate>
    int Count(int x0, int y0, int w, int h, Predicate is) const
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < y0 + h && y < Height(); ++y)
            for (int x = std::max(x0, 0); x < x0 + w && x < Width(); ++x)
                if (is(At(x, y))) ++n;
        return n;
    }

private:
    std::vector<unsigned char> myPixels;
    unsigned myWidth = 0;
    unsigned myHeight = 0;
    int myViewX = 0, myViewY = 0, myViewW = 0, myViewH = 0;
};

inline bool IsNear(const SColour& seen, const SColour& expected, int tolerance = 8)
{
    return std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
           std::abs(seen.b - expected.b) <= tolerance;
}

inline ::testing::AssertionResult Near(const SColour& seen, const SColour& expected, const char* where)
{
    if (IsNear(seen, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where << ": (" << seen.r << ", " << seen.g << ", " << seen.b
                                         << ") instead of (" << expected.r << ", " << expected.g << ", "
                                         << expected.b << ")";
}

// Writes the frame as a PNG without compression: quick to write, read back
// by any PNG reader as the same pixels.
inline bool SavePlainPng(const CFrame& frame, const std::string& file)
{
    lodepng::State state;
    state.encoder.zlibsettings.btype = 0;
    state.encoder.filter_strategy = LFS_ZERO;
    state.encoder.auto_convert = 0;
    std::vector<unsigned char> png;
    if (lodepng::encode(png, frame.Pixels(), static_cast<unsigned>(frame.Width()),
                        static_cast<unsigned>(frame.Height()), state) != 0)
        return false;
    return lodepng::save_file(png, file) == 0;
}

} // namespace kest_test

#endif
