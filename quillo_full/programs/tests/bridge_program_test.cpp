// Bodies show their strokes in the real test program's window: the test
// task "bridgetest" makes a falling, spinning body from a drawn bar and a
// level background from XML. The bar's pencil pixels sit where the body is
// and lie along its angle at two moments of the fall; the background shows
// its red wave and its picture. Without DISPLAY the test is skipped.
#include "quillo_full/programs/tests/gameprogramtest.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

class BridgeProgramTest : public quillo_test::CGameProgramTest
{
protected:
    void SetUp() override
    {
        CGameProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<std::string> files = {"gui/background.png", "gfx/quillo_brush.xml", "gfx/missing_picture.png"};
        for (int i = 1; i <= 6; ++i) files.push_back("gfx/quillo_brush_0" + std::to_string(i) + ".png");
        CopyGameData(files);
    }
};

bool IsStrokeBlue(const SColour& c) { return c.b > c.r + 50 && c.b > c.g + 40; }
bool IsWaveRed(const SColour& c) { return c.r > c.g + 60 && c.r > c.b + 60; }
bool IsPencilInk(const SColour& c) { return c.r < 150 && c.b > c.r + 15; }

// Centre and main direction (radians, 0..pi) of the blue pixels of the
// internal screen.
struct SBlob
{
    int count = 0;
    double x = 0, y = 0, angle = 0;
};

SBlob BlueBlob(const CFrame& frame)
{
    SBlob blob;
    std::vector<std::pair<int, int> > points;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (IsStrokeBlue(frame.AtInternal(x, y))) points.emplace_back(x, y);
    blob.count = static_cast<int>(points.size());
    if (points.empty()) return blob;
    for (const auto& p : points) {
        blob.x += p.first;
        blob.y += p.second;
    }
    blob.x /= blob.count;
    blob.y /= blob.count;
    double xx = 0, yy = 0, xy = 0;
    for (const auto& p : points) {
        const double dx = p.first - blob.x, dy = p.second - blob.y;
        xx += dx * dx;
        yy += dy * dy;
        xy += dx * dy;
    }
    blob.angle = 0.5 * std::atan2(2 * xy, xx - yy);
    if (blob.angle < 0) blob.angle += M_PI;
    return blob;
}

// The body's "at X Y angle A" from the log line.
bool Reported(const std::string& line, double& x, double& y, double& angle)
{
    const size_t at = line.find("body at ");
    if (at == std::string::npos) return false;
    std::istringstream in(line.substr(at + 8));
    std::string word;
    return static_cast<bool>(in >> x >> y >> word >> angle);
}

// Difference of two directions modulo pi, 0..pi/2.
double AxisDifference(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), M_PI);
    return std::min(d, M_PI - d);
}

} // namespace

TEST_F(BridgeProgramTest, AFallingSpinningBodyShowsItsStrokeWhereItIs)
{
    ASSERT_FALSE(Start(Script("bridgetest", "\"stroke\", \"frames 2\", \"report\", \"shot first.png\", \"fall 25\", \"frames 2\", "
                              "\"report\", \"shot second.png\""))
                     .empty());
    ASSERT_TRUE(WaitFor(Path("second.png"), 60));
    EXPECT_EQ(Finish(), 0);

    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "CBridgeTestTask - stroke body made"), 1);
    EXPECT_EQ(Count(log, "[ERROR]"), 0);
    std::vector<double> xs, ys, angles;
    for (const std::string& line : log) {
        double x, y, a;
        if (Reported(line, x, y, a)) {
            xs.push_back(x);
            ys.push_back(y);
            angles.push_back(a);
        }
    }
    ASSERT_EQ(2u, xs.size());
    EXPECT_GT(ys[1], ys[0] + 15) << "the body fell";
    EXPECT_GT(angles[1], angles[0] + 0.8) << "and turned";

    const char* shots[] = {"first.png", "second.png"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(shots[i]);
        CFrame frame;
        ASSERT_TRUE(frame.Load(Path(shots[i])));
        const SBlob blob = BlueBlob(frame);
        ASSERT_GT(blob.count, 200) << "the pencil bar is on screen";
        EXPECT_NEAR(xs[i], blob.x, 8);
        EXPECT_NEAR(ys[i], blob.y, 8);
        EXPECT_LT(AxisDifference(blob.angle, angles[i]), 0.15)
            << "the bar lies along the body's angle " << angles[i] << ", seen " << blob.angle;
    }
}

TEST_F(BridgeProgramTest, ALevelBackgroundShowsItsStrokesAndItsPicture)
{
    ASSERT_FALSE(Start(Script("bridgetest", "\"background\", \"frames 2\", \"shot background.png\"")).empty());
    ASSERT_TRUE(WaitFor(Path("background.png"), 60));
    EXPECT_EQ(Finish(), 0);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "CBridgeTestTask - background with strokes and an image"), 1);
    EXPECT_EQ(Count(log, "[ERROR]"), 0);

    CFrame frame;
    ASSERT_TRUE(frame.Load(Path("background.png")));
    int red = 0, redOutside = 0, ink = 0;
    for (int y = 0; y < 768; y += 2)
        for (int x = 0; x < 1024; x += 2) {
            const SColour c = frame.AtInternal(x, y);
            const bool inWave = x >= 590 && x <= 910 && y >= 550 && y <= 630;
            if (IsWaveRed(c)) ++(inWave ? red : redOutside);
            if (x < 64 && y < 64 && IsPencilInk(c)) ++ink;
        }
    EXPECT_GT(red, 60) << "the wave is drawn where its points are";
    EXPECT_EQ(redOutside, 0);
    EXPECT_GT(ink, 40) << "the picture at the top left";
}
