// Saved frames of the real programs held against reference frames kept in
// the tests' folders, within a tolerance: a pixel counts as differing when
// one of its channels is off by more than the pixel tolerance, a frame fails
// when more than the allowed share of its pixels differ; frames with a
// pencil drawn in the run are held in blocks instead (DifferingBlocks).
// After a change of the look that is meant, make the references again and
// look at them before committing: with QUILLO_UPDATE_REFERENCE=1 the frames
// of the run are written over them (the check then passes). A frame that fails is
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

// 16 x 16 blocks whose mean colour (the sum of the three channels) is off
// by more than tolerance: what a pencil's grain, drawn anew each run, does
// not reach, while a sprite or a stroke out of place moves several.
inline int DifferingBlocks(const SPicture& a, const SPicture& b, int tolerance)
{
    const unsigned size = 16;
    int n = 0;
    for (unsigned by = 0; by + size <= a.height && by + size <= b.height; by += size)
        for (unsigned bx = 0; bx + size <= a.width && bx + size <= b.width; bx += size)
        {
            long sum = 0;
            for (unsigned y = by; y < by + size; ++y)
                for (unsigned x = bx; x < bx + size; ++x)
                {
                    const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
                    const std::size_t j = (static_cast<std::size_t>(y) * b.width + x) * 4;
                    for (std::size_t c = 0; c < 3; ++c) sum += a.pixels[i + c] - b.pixels[j + c];
                }
            n += std::abs(sum) / static_cast<long>(size * size) > tolerance;
        }
    return n;
}

// The shot held against the reference by differs(shot, reference), which
// says what is wrong; the update and the kept frame as said at the top.
template <class Compare>
::testing::AssertionResult LooksLikeReferenceBy(const SPicture& shot, const std::string& folder,
                                                const std::string& name, Compare differs,
                                                const std::string& keptPrefix)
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
        const std::string wrong = differs(shot, expected);
        if (wrong.empty()) return result;
        result = ::testing::AssertionFailure() << wrong << " from " << reference;
    }
    const std::string kept = keptPrefix + name;
    if (lodepng::encode(kept, shot.pixels, shot.width, shot.height) == 0) result << "; the frame seen: " << kept;
    return result;
}

inline ::testing::AssertionResult LooksLikeReference(const SPicture& shot, const std::string& folder,
                                                     const std::string& name, const SReferenceTolerance& tolerance,
                                                     const std::string& keptPrefix,
                                                     const SIgnored& ignored = SIgnored())
{
    return LooksLikeReferenceBy(
        shot, folder, name,
        [&tolerance, &ignored](const SPicture& seen, const SPicture& expected) {
            const int differing = DifferingPixels(seen, expected, tolerance.pixel, ignored);
            const double share = static_cast<double>(differing) / (seen.width * seen.height);
            if (share <= tolerance.maxDifferingShare) return std::string();
            return std::to_string(differing) + " pixels (" + std::to_string(share * 100) +
                   " %) differ by more than " + std::to_string(tolerance.pixel) + ", at most " +
                   std::to_string(tolerance.maxDifferingShare * 100) + " % may";
        },
        keptPrefix);
}

// Held against the reference in 16 x 16 blocks (DifferingBlocks): at most
// maxBlocks may differ.
inline ::testing::AssertionResult LooksLikeReferenceInBlocks(const SPicture& shot, const std::string& folder,
                                                             const std::string& name, int tolerance, int maxBlocks,
                                                             const std::string& keptPrefix)
{
    return LooksLikeReferenceBy(
        shot, folder, name,
        [tolerance, maxBlocks](const SPicture& seen, const SPicture& expected) {
            const int differing = DifferingBlocks(seen, expected, tolerance);
            if (differing <= maxBlocks) return std::string();
            return std::to_string(differing) + " blocks of 16 x 16 differ by more than " +
                   std::to_string(tolerance) + " in their mean, at most " + std::to_string(maxBlocks) + " may";
        },
        keptPrefix);
}

} // namespace quillo_test

#endif
