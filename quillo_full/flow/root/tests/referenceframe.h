// Saved frames of the real programs held against reference frames kept in
// the tests' folders, within a tolerance: a pixel counts as differing when
// one of its channels is off by more than the pixel tolerance, a frame fails
// when more than the allowed share of its pixels differ. After a change of
// the look that is meant, make the references again and look at them
// before committing: with QUILLO_UPDATE_REFERENCE=1 the frames of the run
// are written over them (the check then passes). A frame that fails is
// kept for a look in the test's build folder under the prefix and the
// reference's name.
#ifndef QUILLO_FLOW_TESTS_REFERENCEFRAME_H
#define QUILLO_FLOW_TESTS_REFERENCEFRAME_H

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

// A part of the frame left out of the comparison (x0, y0 inside, x1, y1
// outside), e.g. what moves by the wall clock.
struct SIgnored
{
    unsigned x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Pixels with a channel off by more than tolerance.
inline int DifferingPixels(const SPicture& a, const SPicture& b, int tolerance, const SIgnored& ignored = SIgnored())
{
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i += 4)
    {
        const unsigned x = a.width ? static_cast<unsigned>(i / 4 % a.width) : 0;
        const unsigned y = a.width ? static_cast<unsigned>(i / 4 / a.width) : 0;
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

struct SReferenceTolerance
{
    int pixel;
    double maxDifferingShare;
};

inline ::testing::AssertionResult LooksLikeReference(const SPicture& shot, const std::string& folder,
                                                     const std::string& name, const SReferenceTolerance& tolerance,
                                                     const std::string& keptPrefix,
                                                     const SIgnored& ignored = SIgnored())
{
    const std::string reference = folder + "/" + name;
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
        const int differing = DifferingPixels(shot, expected, tolerance.pixel, ignored);
        const double share = static_cast<double>(differing) / (shot.width * shot.height);
        if (share <= tolerance.maxDifferingShare) return result;
        result = ::testing::AssertionFailure() << differing << " pixels (" << share * 100
                                               << " %) differ by more than " << tolerance.pixel << " from "
                                               << reference << ", at most " << tolerance.maxDifferingShare * 100
                                               << " % may";
    }
    const std::string kept = keptPrefix + name;
    if (lodepng::encode(kept, shot.pixels, shot.width, shot.height) == 0) result << "; the frame seen: " << kept;
    return result;
}

} // namespace quillo_test

#endif
