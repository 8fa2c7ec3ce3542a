#include "quillo_full/play/stroke/mousepath.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/play/stroke/shaperecognizer.h"
#include "quillo_full/world/tests/worldtesting.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/testing/logcapture.h"
#include "kest/utils/xml/xmlserialize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

using quillo::CMousePath;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

typedef std::vector<CVector2<float> > Points;

CMousePath Path(const Points& points)
{
    CMousePath path;
    for (const CVector2<float>& p : points) path.AddPoint(p);
    return path;
}

} // namespace

TEST(MousePath, StartsAndClearsToExtremesThatTheFirstPointReplaces)
{
    const float big = std::numeric_limits<float>::max();
    CMousePath path = Path({{10.9f, -0.9f}});
    EXPECT_EQ(CVector2<float>(10, 0), path.PathPoints[0]);  // truncated toward zero
    for (const CVector2<float>& p : {path.PLeft, path.PRight, path.PTop, path.PBottom, path.RectMin, path.RectMax})
        EXPECT_EQ(CVector2<float>(10, 0), p);
    path.Clear();
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(CVector2<float>(big, 0), path.PLeft);
    EXPECT_EQ(CVector2<float>(-big, 0), path.PRight);
    EXPECT_EQ(CVector2<float>(0, big), path.PTop);
    EXPECT_EQ(CVector2<float>(0, -big), path.PBottom);
    EXPECT_EQ(CVector2<float>(big, big), path.RectMin);
    EXPECT_EQ(CVector2<float>(-big, -big), path.RectMax);
    EXPECT_EQ(nullptr, path.myRopeAnchor);
}

// With the default options (3, 0.15, 9, 4.5), both lists side by side.
TEST(MousePath, DetailAndSimplificationFilters)
{
    struct Case
    {
        const char* what;
        Points points;
        Points detailed;
        Points simplified;
    };
    const Case cases[] = {
        {"the first two points always enter, even equal", {{5, 5}, {5, 5}}, {{5, 5}, {5, 5}}, {{5, 5}, {5, 5}}},
        {"a straight slow stroke moves its last point",
         {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}},
         {{0, 0}, {12, 0}},
         {{0, 0}, {9, 0}}},
        {"a step of exactly the plot distance is not taken (d2 = 9 against 9)",
         {{0, 0}, {10, 0}, {13, 0}},
         {{0, 0}, {13, 0}},
         {{0, 0}, {10, 0}}},
        {"a bend leaves a point behind in the detailed list only",
         {{0, 0}, {10, 0}, {12, 2}},
         {{0, 0}, {10, 0}, {12, 2}},
         {{0, 0}, {10, 0}}},
        {"a sharp bend leaves a point in both",
         {{0, 0}, {20, 0}, {20, 20}},
         {{0, 0}, {20, 0}, {20, 20}},
         {{0, 0}, {20, 0}, {20, 20}}},
    };
    for (const Case& c : cases) {
        const CMousePath path = Path(c.points);
        EXPECT_EQ(c.detailed, path.PathPoints) << c.what;
        EXPECT_EQ(c.simplified, path.SimplifiedPathPoints) << c.what;
    }
}

TEST(MousePath, ADeviationEqualToTheLimitReplacesAndALongStepLowersTheLimit)
{
    quillo::GameplayOptions& options = quillo_test::Gameplay();
    const quillo::GameplayOptions saved = options;
    // Deviation of (10, 1) from (0, 0)-(20, 0) is 1: with the limit 1 it
    // replaces, just below it is appended.
    options.highDetailPixelChange = 1;
    EXPECT_EQ(2u, Path({{0, 0}, {10, 1}, {20, 0}}).PathPoints.size());
    options.highDetailPixelChange = 0.99f;
    EXPECT_EQ(3u, Path({{0, 0}, {10, 1}, {20, 0}}).PathPoints.size());
    options = saved;

    // Deviation 4 of the middle point: a short step (d2 = 104) keeps the
    // limit 4.02 and replaces; a step of 60 (d2 = 904 > 810) lowers it to
    // 4.02 * (810 / 904 + 9) / 10 = 3.98 and the point is kept.
    options.lowDetailPixelChange = 4.02f;
    EXPECT_EQ(2u, Path({{0, 0}, {10, 2}, {20, 0}}).SimplifiedPathPoints.size());
    EXPECT_EQ(3u, Path({{0, 0}, {30, 2}, {60, 0}}).SimplifiedPathPoints.size());
    options = saved;
}

TEST(MousePath, DroppedPointsStillMoveTheExtremesAndTiesKeepTheirOrder)
{
    // Of equal x PLeft keeps the earlier, PRight takes the later; of equal
    // y PTop the earlier, PBottom the later.
    const CMousePath path = Path({{1, 5}, {5, 5}, {6, 5}, {1, 9}, {9, 2}, {9, 9}, {3, 2}});
    EXPECT_EQ(CVector2<float>(1, 5), path.PLeft);
    EXPECT_EQ(CVector2<float>(9, 9), path.PRight);
    EXPECT_EQ(CVector2<float>(9, 2), path.PTop);
    EXPECT_EQ(CVector2<float>(9, 9), path.PBottom);
    EXPECT_EQ(CVector2<float>(1, 2), path.RectMin);
    EXPECT_EQ(CVector2<float>(9, 9), path.RectMax);

    const CMousePath dropped = Path({{0, 0}, {10, 0}, {11, 1}});
    EXPECT_EQ(2u, dropped.PathPoints.size());
    EXPECT_EQ(CVector2<float>(11, 1), dropped.RectMax);
    EXPECT_EQ(CVector2<float>(11, 1), dropped.PBottom);
}

TEST(MousePath, XmlFormRoundTripsAndSkipsPiecesWithoutTwoParts)
{
    CMousePath path = Path({{10, 20}, {15, 22}, {40, 60}});
    kest::CXmlNode* node = kest::XmlValueToNode(path, "MousePath");
    ASSERT_EQ(8, node->GetChildCount());
    const char* names[] = {"RectMin", "RectMax", "PLeft", "PRight", "PTop", "PBottom", "PathPoints",
                           "SimplifiedPathPoints"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(names[i], node->GetChild(i)->GetName());
    EXPECT_EQ("10,20;15,22;40,60;", kest::XmlFindChild(node->GetChild(6), "PData")->GetContent());
    EXPECT_EQ("10,20;15,22;40,60;", kest::XmlFindChild(node->GetChild(7), "PData")->GetContent());

    CMousePath read;
    read.Clear();
    kest::XmlNodeToValue(node, read);
    kest::CXmlNode::FreeNode(node);
    EXPECT_EQ(path.PathPoints, read.PathPoints);
    EXPECT_EQ(path.SimplifiedPathPoints, read.SimplifiedPathPoints);
    EXPECT_EQ(path.RectMin, read.RectMin);
    EXPECT_EQ(path.PBottom, read.PBottom);

    Points points;
    CMousePath::TextToPoints("1,2;3;4.5,5;;x", points);
    EXPECT_EQ((Points{{1, 2}, {4.5f, 5}}), points);
    EXPECT_EQ("", CMousePath::PointsToText({}));

    // Through a file, with the root name the callers pass.
    ASSERT_TRUE(kest::XmlValueToFile(path, "mouse_path_1.xml", "MousePath"));
    CMousePath fromFile;
    ASSERT_TRUE(kest::XmlFileToValue(fromFile, "mouse_path_1.xml"));
    EXPECT_EQ(path.PathPoints, fromFile.PathPoints);
    std::ifstream in("mouse_path_1.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("<MousePath"));
}

// Strokes of hand-made solution files: bounds missing (an attribute left
// out, or the start values a stroke without points writes), short of the
// points or far off them are made from the
// points, as a capture makes them; a replayed stroke's preview centre and
// shape come from them (far-off ones overflowed the preview's pixel centre).
// Points beyond a million pixels are skipped.
TEST(MousePath, BoundsReadThatDoNotFitThePointsAreMadeFromThem)
{
    const std::string points = "<PathPoints><PData>400,400;460,400;460,460;400,460;400,401;</PData></PathPoints>";
    struct Case
    {
        const char* what;
        std::string bounds;
        bool keptAsRead;
    };
    const std::string extremes = "<PLeft x=\"400\" y=\"400\"/><PRight x=\"460\" y=\"400\"/>"
                                 "<PTop x=\"400\" y=\"400\"/><PBottom x=\"460\" y=\"460\"/>";
    const Case cases[] = {
        {"fitting", "<RectMin x=\"399\" y=\"398\"/><RectMax x=\"462\" y=\"460\"/>" + extremes, true},
        {"none", "", false},
        {"a coordinate left out", "<RectMin x=\"400\"/><RectMax x=\"460\" y=\"460\"/>" + extremes, false},
        {"at the start values", "<RectMin x=\"3.40282e38\" y=\"3.40282e38\"/><RectMax x=\"-3.40282e38\" "
                                "y=\"-3.40282e38\"/>" + extremes, false},
        {"short of the points", "<RectMin x=\"410\" y=\"400\"/><RectMax x=\"460\" y=\"460\"/>" + extremes, false},
        {"far off", "<RectMin x=\"-3e38\" y=\"-3e38\"/><RectMax x=\"3e38\" y=\"3e38\"/>" + extremes, false},
        {"extremes far off", "<RectMin x=\"400\" y=\"400\"/><RectMax x=\"460\" y=\"460\"/>"
                             "<PLeft x=\"-30000\" y=\"30000\"/>", false},
    };
    for (const Case& c : cases) {
        kest::CXmlNode* node = kest::XmlReadString("<MousePath>" + c.bounds + points + "</MousePath>");
        ASSERT_TRUE(node) << c.what;
        CMousePath read;
        kest::XmlNodeToValue(node, read);
        kest::CXmlNode::FreeNode(node);
        ASSERT_EQ(5u, read.PathPoints.size()) << c.what;
        if (c.keptAsRead) {
            EXPECT_EQ(CVector2<float>(399, 398), read.RectMin) << c.what;
            EXPECT_EQ(CVector2<float>(462, 460), read.RectMax) << c.what;
        } else {
            EXPECT_EQ(CVector2<float>(400, 400), read.RectMin) << c.what;
            EXPECT_EQ(CVector2<float>(460, 460), read.RectMax) << c.what;
            EXPECT_EQ(CVector2<float>(400, 400), read.PLeft) << c.what;
            EXPECT_EQ(CVector2<float>(460, 460), read.PRight) << c.what;
            EXPECT_EQ(CVector2<float>(400, 400), read.PTop) << c.what;
            EXPECT_EQ(CVector2<float>(400, 460), read.PBottom) << c.what;
        }
    }

    Points read;
    CMousePath::TextToPoints("1,2;2e6,1;1,-2e6;5,6;", read);
    EXPECT_EQ((Points{{1, 2}, {5, 6}}), read);
}

// A file may hold a stroke of any length (a shared solution of a few MB):
// beyond the most a stroke keeps in play each list is thinned, evenly, ends
// kept, with a warning; at the cap nothing changes. The thinned stroke is
// still the shape it was.
TEST(MousePath, PointListsFromAFileAreThinnedToTheCap)
{
    const size_t cap = CMousePath::MAX_FILE_POINTS;
    for (size_t count : {cap, 20000 * size_t(1)}) {
        // A circle of radius 150 round (512, 384), point after point.
        Points circle;
        for (size_t i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count - 1);
            circle.push_back(CVector2<float>(std::trunc(512 + 150 * std::cos(a)), std::trunc(384 + 150 * std::sin(a))));
        }
        CMousePath written = Path({{362, 384}, {662, 384}});
        written.PathPoints = written.SimplifiedPathPoints = circle;
        kest::CXmlNode* node = kest::XmlValueToNode(written, "MousePath");

        kest_test::CLogCapture log;
        CMousePath read;
        kest::XmlNodeToValue(node, read);
        kest::CXmlNode::FreeNode(node);
        const size_t kept = std::min(count, cap);
        for (const Points* list : {&read.PathPoints, &read.SimplifiedPathPoints}) {
            ASSERT_EQ(kept, list->size()) << count;
            EXPECT_EQ(circle.front(), list->front());
            EXPECT_EQ(circle.back(), list->back());
            // Evenly spaced along the old list: neighbours stay close.
            for (size_t i = 1; i < list->size(); ++i) EXPECT_LE(((*list)[i] - (*list)[i - 1]).Length(), 3.0f);
        }
        const std::string warning = "CMousePath - PathPoints: 20000 points read, thinned to " + std::to_string(cap);
        EXPECT_EQ(count > cap ? 1 : 0, log.Count(warning, kest::LOG_WARNING)) << count;
        EXPECT_EQ(count > cap ? 1 : 0, log.Count("SimplifiedPathPoints: 20000 points read", kest::LOG_WARNING));
        EXPECT_EQ(quillo::CRecognizedShape::CIRCLE, quillo::CShapeRecognizer::Recognize(read, *quillo::CCamera::GetSingletonPtr()).kind) << count;
    }

    // The rule on a short list: ends kept, evenly in between.
    Points ten;
    for (int i = 0; i < 10; ++i) ten.push_back(CVector2<float>(static_cast<float>(i), 0));
    EXPECT_TRUE(CMousePath::ThinPoints(ten, 4));
    EXPECT_EQ((Points{{0, 0}, {3, 0}, {6, 0}, {9, 0}}), ten);
    EXPECT_FALSE(CMousePath::ThinPoints(ten, 4));
}
