/*
 * Checks that drawings become XML and come back unchanged, apart from the points and stamps the
 * writer leaves out. Write and Read pass a drawing through a node tree and free the tree
 * themselves, so the tests handle just texts and drawings. Some tests compare the written text
 * with an expected one, others feed bodies of older versions to the reader or try the compact
 * point text on its own. Several read into an object that already holds something, to show that
 * reading replaces it.
 */
#include "quillo_full/look/drawing/drawingxml.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "quillo_full/look/drawing/drawingdata.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using quillo::CQuilloDrawingData;
using quillo::CQuilloDrawingDataCollection;
using Points = std::vector<CVector2<float> >;

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

// The tree of an XML text; the caller frees it.
kest::CXmlNode* Parse(const std::string& text)
{
    kest::CXmlNode* node = kest::XmlReadString(text);
    EXPECT_NE(node, nullptr) << text;
    return node;
}

std::string Text(const kest::CXmlNode* node) { return kest::XmlNodeToString(node, true); }

// An XML text in the writer's own form.
std::string Normal(const std::string& text)
{
    // Parsing the expected text and printing it again puts both sides of a comparison through the
    // same printer, so layout does not decide the result.
    kest::CXmlNode* node = Parse(text);
    const std::string normal = Text(node);
    kest::CXmlNode::FreeNode(node);
    return normal;
}

template <typename T>
std::string Write(const T& drawing, const std::string& name = "DrawingData")
{
    kest::CXmlNode* node = kest::XmlValueToNode(drawing, name);
    const std::string text = Text(node);
    kest::CXmlNode::FreeNode(node);
    return text;
}

template <typename T>
void Read(const std::string& text, T& drawing)
{
    kest::CXmlNode* node = Parse(text);
    kest::XmlNodeToValue(node, drawing);
    kest::CXmlNode::FreeNode(node);
}

void ExpectPoints(const Points& points, const Points& expected)
{
    // A wrong size leaves this helper at once, which keeps the loop from indexing past the shorter
    // list; the calling test itself goes on.
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_FLOAT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(points[i].y, expected[i].y) << i;
    }
}

TEST(DrawingXmlTest, WritesTheCurrentForm)
{
    CQuilloDrawingData drawing(Points{{0.5f, 0.5f}, {512.25f, 384}, {512.5f, 384.5f}, {1023.5f, 1.0f / 3}},
                               kest::CColor<unsigned char>(255, 128, 0, 255), CVector2<int>(7, -3));
    drawing.myIsErasable = false;
    // Just a repeat of the stamp directly before is dropped: the second (1, 2) goes, the last
    // stays because (3, 4) lies between.
    drawing.myStamps = Points{{1, 2}, {1, 2}, {3, 4}, {1, 2}};
    kest::CXmlNode* node = kest::XmlValueToNode(drawing, "DrawData");
    // The first point is within 1 of (0, 0), the third within 1 of the second.
    EXPECT_EQ(Text(node), Normal("<DrawData version=\"1.3.1\" is_erasable=\"0\">"
                                     "<Color r=\"255\" g=\"128\" b=\"0\" a=\"255\" _hex=\"0080FFFF\"/>"
                                     "<BrushFile>data/gfx/quillo_brush.xml</BrushFile>"
                                     "<CenterPoint x=\"7\" y=\"-3\"/>"
                                     "<Points><DrawData>512.25,384;1023.5,0.33333334;</DrawData></Points>"
                                     "<UncompressedPoints><Vertices>1,2;3,4;1,2;</Vertices></UncompressedPoints>"
                                     "</DrawData>"));
    kest::CXmlNode::FreeNode(node);
}

TEST(DrawingXmlTest, WrittenReadAndWrittenAgainIsTheSame)
{
    CQuilloDrawingDataCollection source;
    source.myMoveBy = CVector2<int>(-4, 9);
    // (10.5, 10) is within 1 of the point before it, so it is missing from the first text already
    // and the second writing finds nothing more to drop.
    auto* first = new CQuilloDrawingData(Points{{10, 10}, {10.5f, 10}, {40.125f, 70}, {90, 12}},
                                         kest::CColor<unsigned char>(1, 2, 3, 4), CVector2<int>(50, 60));
    first->myStamps = Points{{11, 11}, {11, 11}, {12, 13.5f}};
    first->myIsErasable = false;
    auto* second = new CQuilloDrawingData(Points{{300, 200}, {310, 210}}, kest::CColor<unsigned char>(),
                                          CVector2<int>());
    second->myBrushFile = "data/gfx/round_brush.xml";
    source.myDrawings = {first, new CQuilloDrawingData, second};  // the empty one is not written

    const std::string once = Write(source);
    CQuilloDrawingDataCollection read;
    // This drawing must be gone after the read; if it were kept, the count below would be 3.
    read.AddDrawingData(new CQuilloDrawingData(Points{{1, 1}}, kest::CColor<unsigned char>(), CVector2<int>()));
    Read(once, read);
    EXPECT_EQ(Write(read), once);

    ASSERT_EQ(read.myDrawings.size(), 2u);
    EXPECT_EQ(read.myMoveBy, CVector2<int>(-4, 9));
    const CQuilloDrawingData& back = *read.myDrawings[0];
    EXPECT_EQ(back.myColor, kest::CColor<unsigned char>(1, 2, 3, 4));
    EXPECT_FALSE(back.myIsErasable);
    EXPECT_EQ(back.myPosition, CVector2<int>(50, 60));
    ExpectPoints(back.myPoints, Points{{10, 10}, {40.125f, 70}, {90, 12}});
    ExpectPoints(back.myStamps, Points{{11, 11}, {12, 13.5f}});
    // The bounds are not in the written form, so the reader has to work them out from the points:
    // the least of y 10, 70 and 12, the greatest of x 10, 40.125 and 90.
    EXPECT_FLOAT_EQ(back.myMin.y, 10.0f);
    EXPECT_FLOAT_EQ(back.myMax.x, 90.0f);
    EXPECT_EQ(read.myDrawings[1]->myBrushFile, "data/gfx/round_brush.xml");
    EXPECT_FALSE(read.myDrawings[1]->myBrush.IsEmpty());
}

TEST(DrawingXmlTest, OlderVersionsAreReadByTheirOwnRules)
{
    kest_test::CLogCapture log;
    // One body serves several versions. It mixes both point forms and holds an element to be
    // skipped and a P without y, which reads as 0.
    const std::string body =
        "<BrushFile>data/gfx/round_brush.xml</BrushFile><CenterPoint x=\"1\" y=\"2\"/>"
        "<Points><DrawData>10,20;</DrawData><P x=\"5\" y=\"6\"/><DrawData>30,40;</DrawData>"
        "<Other>1,1;</Other><P x=\"7.5\"/></Points>"
        "<UncompressedPoints><Vertices>1,1;2,2;</Vertices></UncompressedPoints>";

    // No version: the oldest form, moved by (112, 84), without stamps or brush file.
    CQuilloDrawingData oldest;
    // The offset goes to the centre and to the points: (1, 2) becomes (113, 86), (10, 20) becomes
    // (122, 104), and the missing y ends at 84.
    Read("<DrawData>" + body + "</DrawData>", oldest);
    EXPECT_EQ(oldest.myPosition, CVector2<int>(113, 86));
    ExpectPoints(oldest.myPoints, Points{{122, 104}, {117, 90}, {142, 124}, {119.5f, 84}});
    EXPECT_TRUE(oldest.myStamps.empty());
    EXPECT_EQ(oldest.myBrushFile, "data/gfx/quillo_brush.xml");
    // The body has two P elements, and the warning comes once for each.
    EXPECT_EQ(log.Count("Old .xml file format in use, the newer one is faster and takes much less diskspace!",
                        kest::LOG_WARNING),
              2);

    // 1.1.5: stamps, no brush file, no offset.
    CQuilloDrawingData middle;
    Read("<DrawData version=\"1.1.5\">" + body + "</DrawData>", middle);
    EXPECT_EQ(middle.myPosition, CVector2<int>(1, 2));
    ExpectPoints(middle.myPoints, Points{{10, 20}, {5, 6}, {30, 40}, {7.5f, 0}});
    ExpectPoints(middle.myStamps, Points{{1, 1}, {2, 2}});
    EXPECT_EQ(middle.myBrushFile, "data/gfx/quillo_brush.xml");

    // Versions compare as texts: "1.10.0" is below "1.2.0".
    CQuilloDrawingData textual;
    // At the third character '1' sorts before '2', so the brush file in the body is ignored here
    // and taken by the next read into the same object.
    Read("<DrawData version=\"1.10.0\">" + body + "</DrawData>", textual);
    EXPECT_EQ(textual.myBrushFile, "data/gfx/quillo_brush.xml");
    Read("<DrawData version=\"1.2.0\">" + body + "</DrawData>", textual);
    EXPECT_EQ(textual.myBrushFile, "data/gfx/round_brush.xml");
}

TEST(DrawingXmlTest, CompactPointText)
{
    // A piece needs a comma to count: the empty one and "30" are skipped, and "40,50,60" loses its
    // third number. 1e39 is beyond the range of a float and becomes 0, as nan and inf do.
    struct
    {
        const char* text;
        Points points;
    } const cases[] = {
        {"10,20;;30;40,50,60;", {{10, 20}, {40, 50}}},
        {"1.5,-2e1;x,3;", {{1.5f, -20}, {0, 3}}},  // text that is no number reads as 0
        {"nan,1;inf,2;1e39,4;1,-inf;", {{0, 1}, {0, 2}, {0, 4}, {1, 0}}},  // never infinite
        {"", {}},
    };
    for (const auto& c : cases)
    {
        // The function appends, so each case needs a list of its own.
        Points points;
        quillo::AppendCompactTextPoints(c.text, points);
        SCOPED_TRACE(c.text);
        ExpectPoints(points, c.points);
    }
    EXPECT_EQ(quillo::PointsToCompactText(Points{{512.25f, 384}, {1023.5f, 1.0f / 3}}),
              "512.25,384;1023.5,0.33333334;");  // every digit a float needs to read back
}

TEST(DrawingXmlTest, MarkerAtTheOriginReadsBackWithoutPoints)
{
    // Points within 1 of (0, 0) are left out in writing, so this marker gets a Points element that
    // yields no point.
    std::unique_ptr<CQuilloDrawingData> marker(quillo::CreateMarkerDrawing(CVector2<int>(0, 0)));
    const std::string text = Write(*marker, "DrawData");
    EXPECT_NE(text.find("<Points>"), std::string::npos);
    // The point (5, 5) is there to be removed; with an empty drawing, a reader that ignored the
    // element would pass as well.
    CQuilloDrawingData back(Points{{5, 5}}, kest::CColor<unsigned char>(), CVector2<int>());
    Read(text, back);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(DrawingXmlTest, BrushFilesFromDataFollowTheFileNameRule)
{
    kest_test::CLogCapture log;
    CQuilloDrawingData drawing;
    // Starting from another brush tells a fall back to the default from a name that was simply
    // kept.
    drawing.myBrushFile = "data/gfx/round_brush.xml";
    Read("<DrawData version=\"1.3.1\"><BrushFile>../../../etc/passwd</BrushFile></DrawData>", drawing);
    EXPECT_EQ(drawing.myBrushFile, "data/gfx/quillo_brush.xml");
    EXPECT_TRUE(log.HasLine("CQuilloDrawingData::Serialize() - refused file name: ../../../etc/passwd\n",
                            kest::LOG_WARNING));
    EXPECT_FALSE(drawing.myBrush.IsEmpty());
}

} // namespace
