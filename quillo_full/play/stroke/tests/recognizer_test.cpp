#include "quillo_full/play/stroke/shaperecognizer.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/play/stroke/rastergrid.h"
#include "quillo_full/play/stroke/tests/strokes.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <cmath>

using quillo::CMousePath;
using quillo::CRecognizedShape;
using quillo::CShapeRecognizer;
using quillo_test::Drawn;
using quillo_test::Pixels;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// 32 pixels a unit at the default camera.
const float PIXEL = 1.0f / 32;

const quillo::CCamera& GameCamera() { return *quillo::CCamera::GetSingletonPtr(); }

CRecognizedShape Recognize(const Pixels& corners, float step = 3)
{
    return CShapeRecognizer::Recognize(Drawn(corners, step), GameCamera());
}

// A scribble: a zigzag down and another back up across it, ending near
// its start; sharp reversals and many crossings.
Pixels Scribble()
{
    Pixels p;
    for (int k = 0; k < 16; ++k) p.push_back(CVector2<float>(400.0f + 100.0f * (k % 2), 400.0f + 6.0f * k));
    for (int k = 0; k < 16; ++k) p.push_back(CVector2<float>(400.0f + 100.0f * ((k + 1) % 2), 490.0f - 6.0f * k));
    return p;
}

} // namespace

TEST(ShapeRecognition, AnUprightSquareIsABoxWhicheverWayItIsDrawn)
{
    for (bool clockwise : {true, false}) {
        const CRecognizedShape box = Recognize(quillo_test::Square(CVector2<float>(400, 400), 100, clockwise));
        EXPECT_EQ(CRecognizedShape::BOX, box.kind) << clockwise;
        EXPECT_EQ(0, box.angle);
        EXPECT_NEAR(100 * PIXEL, box.width, 3 * PIXEL);
        EXPECT_NEAR(100 * PIXEL, box.height, 3 * PIXEL);
        // Centre (450, 450) on screen: (450 - 512, 450 - 584) / 32.
        EXPECT_NEAR(-62 * PIXEL, box.centre.x, 2 * PIXEL);
        EXPECT_NEAR(-134 * PIXEL, box.centre.y, 2 * PIXEL);
        EXPECT_FALSE(box.outline.empty()) << "boxes carry the stroke as their outline";
    }
}

TEST(ShapeRecognition, KindsOfStrokes)
{
    struct Case
    {
        const char* what;
        Pixels corners;
        int kind;
        const char* logLine;  // debug line expected, or null
        float step;
    };
    const Case cases[] = {
        {"a circle", quillo_test::Circle(CVector2<float>(450, 450), 60), CRecognizedShape::CIRCLE, nullptr, 3},
        {"a concave L", {{400, 400}, {440, 400}, {440, 480}, {520, 480}, {520, 520}, {400, 520}, {400, 400}},
         CRecognizedShape::POLYGON, nullptr, 3},
        {"an open V", {{300, 300}, {400, 400}, {500, 300}}, CRecognizedShape::LINE, "New line", 3},
        {"a straight line", {{300, 300}, {500, 320}}, CRecognizedShape::LINE, nullptr, 3},
        {"two points", {{300, 300}, {301, 300}}, CRecognizedShape::LINE, nullptr, 3},
        {"a scribble", Scribble(), CRecognizedShape::LINE, "Found a Mess", 30},
        {"a square with one corner cut off", {{400, 400}, {470, 400}, {500, 430}, {500, 500}, {400, 500}, {400, 400}},
         CRecognizedShape::POLYGON, nullptr, 3},
    };
    for (const Case& c : cases) {
        kest_test::CLogCapture log;
        const CRecognizedShape shape = Recognize(c.corners, c.step);
        EXPECT_EQ(c.kind, shape.kind) << c.what;
        if (c.logLine) {
            EXPECT_TRUE(log.Has(c.logLine, kest::LOG_DEBUG)) << c.what;
        }
        EXPECT_GE(shape.outline.size(), 2u) << c.what;
    }
}

// A line has no area for a centroid: its body turns about the middle of the
// stroke, its outline around it (not about the screen's corner, which left a
// short line's one piece too small to turn so far off to make a body).
TEST(ShapeRecognition, ALineTurnsAboutTheMiddleOfTheStroke)
{
    struct Case
    {
        const char* what;
        Pixels corners;
        CVector2<float> middle;  // pixels
    };
    const Case cases[] = {
        {"a straight line", {{300, 300}, {500, 300}}, {400, 300}},
        {"a short one", {{300, 300}, {300, 302}}, {300, 301}},
        {"out and back", {{500, 100}, {600, 100}, {500, 100}}, {550, 100}},
    };
    for (const Case& c : cases) {
        // Drawn without a shake: the points lie on one line, as a mouse moved
        // straight along a row gives them.
        const CRecognizedShape line = CShapeRecognizer::Recognize(Drawn(c.corners, 3, false), GameCamera());
        ASSERT_EQ(CRecognizedShape::LINE, line.kind) << c.what;
        EXPECT_NEAR((c.middle.x - 512) * PIXEL, line.centre.x, 2 * PIXEL) << c.what;
        EXPECT_NEAR((c.middle.y - 584) * PIXEL, line.centre.y, 2 * PIXEL) << c.what;
        for (const CVector2<float>& p : line.outline) EXPECT_LT(p.Length(), 110 * PIXEL) << c.what;
    }
}

TEST(ShapeRecognition, ACircleGetsItsDiameterAndARotatedSquareTheAngleOfItsSides)
{
    const CRecognizedShape circle = Recognize(quillo_test::Circle(CVector2<float>(450, 450), 60));
    ASSERT_EQ(CRecognizedShape::CIRCLE, circle.kind);
    EXPECT_NEAR(120 * PIXEL, circle.width, 8 * PIXEL);
    EXPECT_EQ(circle.width, circle.height);

    const CRecognizedShape diamond = Recognize({{450, 370}, {530, 450}, {450, 530}, {370, 450}, {450, 370}});
    ASSERT_EQ(CRecognizedShape::BOX, diamond.kind);
    EXPECT_NEAR(-1, std::cos(4 * diamond.angle), 0.05) << diamond.angle;
    EXPECT_NEAR(113 * PIXEL, diamond.width, 10 * PIXEL);
}

// A stroke from a hand-made solution file: its points as they stand, the
// extreme points missing (left at their start values) or far off. It is
// recognised as the stroke it holds: extremes outside the stroke's
// rectangle made box candidates far off the grid (and counting their cells
// took seconds).
TEST(ShapeRecognition, AStrokeReadWithoutItsExtremePointsIsRecognisedFromItsPoints)
{
    struct Case
    {
        const char* what;
        quillo_test::Pixels corners;
    };
    const Case cases[] = {
        {"square", quillo_test::Square(CVector2<float>(400, 400), 100)},
        {"circle", quillo_test::Circle(CVector2<float>(450, 450), 60)},
        {"diamond", {{450, 370}, {530, 450}, {450, 530}, {370, 450}, {450, 370}}},
    };
    for (const Case& c : cases) {
        const CMousePath drawn = Drawn(c.corners);
        const CRecognizedShape expected = CShapeRecognizer::Recognize(drawn, GameCamera());
        for (bool farOff : {false, true}) {
            CMousePath read;
            read.PathPoints = drawn.PathPoints;
            read.SimplifiedPathPoints = drawn.SimplifiedPathPoints;
            read.RectMin = drawn.RectMin;
            read.RectMax = drawn.RectMax;
            if (farOff) read.PLeft = read.PRight = read.PTop = read.PBottom = CVector2<float>(-30000, 30000);
            const CRecognizedShape shape = CShapeRecognizer::Recognize(read, GameCamera());
            EXPECT_EQ(expected.kind, shape.kind) << c.what << " " << farOff;
            EXPECT_NEAR(expected.width, shape.width, 4 * PIXEL) << c.what << " " << farOff;
            EXPECT_NEAR(expected.height, shape.height, 4 * PIXEL) << c.what << " " << farOff;
            EXPECT_NEAR(expected.angle, shape.angle, 0.05) << c.what << " " << farOff;
        }
    }
}

TEST(ShapeRecognition, GeometryHelpers)
{
    EXPECT_FLOAT_EQ(4, quillo::PolygonArea({{0, 0}, {0, 2}, {2, 2}, {2, 0}}));
    EXPECT_FLOAT_EQ(1, quillo::DistanceSquaredToPolygon({3, 1}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_FLOAT_EQ(0, quillo::DistanceSquaredToPolygon({1, 0}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_GT(quillo::DistanceSquaredToPolygon({1, 0}, {}), 1e30f);
    EXPECT_EQ(CVector2<float>(1, 1), quillo::SegmentIntersectionPoint({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_EQ(CVector2<float>(0, 0), quillo::SegmentIntersectionPoint({0, 0}, {1, 0}, {0, 1}, {1, 1}));

    // The fallback box: at least 0.05 on each side, from the smallest corner.
    struct Case
    {
        Pixels points;
        CVector2<float> centre, size;
    };
    const Case cases[] = {
        {{{2, 3}}, {2.025f, 3.025f}, {0.05f, 0.05f}},
        {{{1, 3}, {5, 3}}, {3, 3.025f}, {4, 0.05f}},
        {{{1, 1}, {3, 4}}, {2, 2.5f}, {2, 3}},
    };
    for (const Case& c : cases) {
        const CRecognizedShape box = quillo::GetBoundingBoxShape(c.points, false);
        EXPECT_EQ(CRecognizedShape::BOX, box.kind);
        EXPECT_NEAR(c.centre.x, box.centre.x, 1e-5);
        EXPECT_NEAR(c.centre.y, box.centre.y, 1e-5);
        EXPECT_NEAR(c.size.x, box.width, 1e-5);
        EXPECT_NEAR(c.size.y, box.height, 1e-5);
    }
}
