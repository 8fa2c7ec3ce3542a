// Frames of the real programs held against reference pictures kept under
// the tests' data (QUILLO_REFERENCE_FRAMES), within a small tolerance. With
// QUILLO_UPDATE_REFERENCE=1 the frames seen are written over the
// references instead (the check then passes); a frame that fails is kept
// for a look in the test's build folder, its name behind the given prefix.
#ifndef QUILLO_GAME_TESTS_REFERENCEFRAMES_H
#define QUILLO_GAME_TESTS_REFERENCEFRAMES_H

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace quillo_test {

struct SPicture
{
    std::vector<unsigned char> pixels;
    unsigned width = 0, height = 0;
};

inline int DifferentPixels(const SPicture& a, const SPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
        if (a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2])
            ++n;
    return n;
}

// A pixel counts as differing from the reference when one of its channels
// is off by more than PIXEL_TOLERANCE; a frame fails when more than
// MAX_DIFFERING_SHARE of its pixels differ. Mesa's software rasteriser gives
// the same pixels run after run; the bounds leave room for another build of
// it rounding an edge differently, while a stroke, the ball or a tint that
// goes wrong moves far more pixels than that.
const int PIXEL_TOLERANCE = 24;
const double MAX_DIFFERING_SHARE = 0.0005;

// A part of the frame left out of the comparison (window pixels, the right
// and bottom edges outside).
struct SIgnored
{
    unsigned x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline int DifferingPixels(const SPicture& a, const SPicture& b, int tolerance, const SIgnored& ignored = SIgnored())
{
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
    {
        const unsigned x = static_cast<unsigned>(i / 4 % a.width), y = static_cast<unsigned>(i / 4 / a.width);
        if (x >= ignored.x0 && x < ignored.x1 && y >= ignored.y0 && y < ignored.y1) continue;
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > tolerance)
            {
                ++n;
                break;
            }
    }
    return n;
}

// The shot held against the reference frame of that name, or written over
// it with QUILLO_UPDATE_REFERENCE=1.
inline ::testing::AssertionResult LooksLikeReference(const SPicture& shot, const std::string& name,
                                                     const std::string& kept, const SIgnored& ignored = SIgnored())
{
    const std::string reference = std::string(QUILLO_REFERENCE_FRAMES) + "/" + name;
    const char* update = std::getenv("QUILLO_UPDATE_REFERENCE");
    if (update && std::strcmp(update, "1") == 0)
    {
        if (lodepng::encode(reference, shot.pixels, shot.width, shot.height) != 0)
            return ::testing::AssertionFailure() << "could not write " << reference;
        std::printf("reference frame written: %s\n", reference.c_str());
        return ::testing::AssertionSuccess();
    }
    SPicture expected;
    if (lodepng::decode(expected.pixels, expected.width, expected.height, reference) != 0)
        return ::testing::AssertionFailure() << "no reference frame " << reference
                                             << " (QUILLO_UPDATE_REFERENCE=1 makes it)";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (expected.width != shot.width || expected.height != shot.height)
        result = ::testing::AssertionFailure() << shot.width << " x " << shot.height << " instead of "
                                               << expected.width << " x " << expected.height;
    else
    {
        const int differing = DifferingPixels(shot, expected, PIXEL_TOLERANCE, ignored);
        const double share = static_cast<double>(differing) / (shot.width * shot.height);
        if (share <= MAX_DIFFERING_SHARE) return result;
        result = ::testing::AssertionFailure() << differing << " pixels (" << share * 100
                                               << " %) differ by more than " << PIXEL_TOLERANCE << " from " << reference
                                               << ", at most " << MAX_DIFFERING_SHARE * 100 << " % may";
    }
    if (lodepng::encode(kept + name, shot.pixels, shot.width, shot.height) == 0)
        result << "; the frame seen: " << kept << name;
    return result;
}

} // namespace quillo_test

#endif
