/*
 * Plays animations on a fake clock and checks where the camera stands after each update. Tests
 * write a small XML file through File or give a target to AnimateTo, then move time on with Step,
 * which advances the clock before it updates the animator. The last test leaves the animator aside
 * and checks reading, writing and the type names. The camera is a shared singleton, so the fixture
 * resets it at the start and destroys the animator at the end.
 */
#include "quillo_full/base/camera/cameraanimation.h"

#include "quillo_full/base/camera/camera.h"

#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"

#include <gtest/gtest.h>

using namespace quillo;
using kest_test::CFakeClock;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

class CameraAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the animator is made, so that any time it takes from then on is the
        // fake one.
        CFakeClock::Install(1000);
        myAnimator.reset(new CCameraAnimator);
        myAnimator->Reset();
    }
    // The animator's destructor also puts the camera back to its defaults.
    void TearDown() override { myAnimator.reset(); }

    // One update, ms later on the clock.
    void Step(unsigned ms)
    {
        CFakeClock::Now() += ms;
        myAnimator->Update();
    }

    std::string File(const std::string& body)
    {
        // Every call writes the same path, so a new file replaces the one before it.
        const std::string path = theHome->GetPath() + "/anim.xml";
        kest_test::WriteText(path, "<CameraAnimation>" + body + "</CameraAnimation>");
        return path;
    }

    CCamera& Camera() { return *CCamera::GetSingletonPtr(); }
    std::unique_ptr<CCameraAnimator> myAnimator;
};

TEST_F(CameraAnimationTest, ClockRulesAndZeroLengthSteps)
{
    myAnimator->LoadAnimation(File("<Animation><Translate type=\"scale\" length=\"1000\"><Target>2</Target>"
                                   "</Translate></Animation>"));
    ASSERT_FALSE(myAnimator->IsIdle());
    Step(16);  // less than 17 ms: nothing
    EXPECT_FLOAT_EQ(Camera().GetScale(), 1.0f);
    Step(2000);  // a long pause counts 350 ms
    EXPECT_NEAR(Camera().GetScale(), 1.35f, 1e-5);
    // 350 ms and ten steps of 100 pass the length of 1000 ms; the scale stops at its target and
    // does not overshoot.
    for (int i = 0; i < 10; ++i) Step(100);
    EXPECT_FLOAT_EQ(Camera().GetScale(), 2.0f);
    EXPECT_TRUE(myAnimator->IsIdle());

    // Length 0 (or none) jumps at the first update.
    myAnimator->LoadAnimation(File("<Animation><Translate type=\"offset\"><Target x=\"100\" y=\"50\"/>"
                                   "</Translate></Animation>"));
    Step(17);
    EXPECT_EQ(Camera().GetOffset(), CVector2<float>(100, 50));
    EXPECT_TRUE(myAnimator->IsIdle());
}

TEST_F(CameraAnimationTest, GroupsPlayInTurnAndEmptyOnesAreDropped)
{
    // The first group holds an unknown type and a node that is no "Translate", so it ends up
    // without steps. The second has steps of 500 and 1000 ms and lasts as long as the longer one,
    // which keeps the angle of the third waiting.
    myAnimator->LoadAnimation(File(
        "<Animation><Translate type=\"wobble\" length=\"5\"/><Other/></Animation>"
        "<Animation><Translate type=\"scale\" length=\"500\"><Target>3</Target></Translate>"
        "<Translate type=\"offset\" length=\"1000\"><Target x=\"0\" y=\"0\"/></Translate></Animation>"
        "<Animation><Translate type=\"angle\" length=\"0\"><Target>1</Target></Translate></Animation>"));
    Step(20);  // the empty group goes
    EXPECT_FLOAT_EQ(Camera().GetScale(), 1.0f);
    // Exactly 500 ms finish the scale, so the 20 ms spent on dropping the empty group did not
    // count towards it.
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_FLOAT_EQ(Camera().GetScale(), 3.0f);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 0.0f);
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_EQ(Camera().GetOffset(), CVector2<float>(0, 0));
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 0.0f);  // the next group starts at the next update
    Step(17);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 1.0f);
    EXPECT_TRUE(myAnimator->IsIdle());

    myAnimator->Reset();
    EXPECT_FLOAT_EQ(Camera().GetScale(), 1.0f);
    EXPECT_EQ(Camera().GetOffset(), CVector2<float>(512, 384));
}

TEST_F(CameraAnimationTest, AnglesTurnTheShortWayAndFiltersShapeTheMove)
{
    Camera().SetAngle(3.0f);
    CCameraTarget target;
    target.Angle = -3.0f;
    target.Scale = 2.0f;
    target.scale_filter = 2;  // up and down: back where it began
    myAnimator->AnimateTo(target, 1000);
    // From 3 the short way to -3: from 3 - 2 pi up by 0.283.
    Step(200);
    // The 500 ms are split in two because one update counts at most 350. They lead to the half-way
    // point, where the up and down filter stands at its full target of 2 and the unfiltered angle
    // has covered half of its way.
    Step(300);
    EXPECT_NEAR(Camera().GetAngle(), 3.0f - 6.283185f + 0.283185f * 0.5f, 1e-4);
    EXPECT_NEAR(Camera().GetScale(), 2.0f, 1e-4);
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_NEAR(Camera().GetAngle(), -3.0f, 1e-4);
    EXPECT_NEAR(Camera().GetScale(), 1.0f, 1e-4);
    EXPECT_TRUE(myAnimator->IsIdle());
}

TEST_F(CameraAnimationTest, FilesReadAndWriteTheSameSteps)
{
    kest_test::CLogCapture log;
    std::unique_ptr<CCameraAnimation> animation = LoadCameraAnimation(File(
        "<Animation><Translate type=\"angle\" length=\"250\" allow_extras=\"0\"><Target>0.5</Target></Translate>"
        "</Animation>"));
    ASSERT_EQ(animation->GetGroups().size(), 1u);
    // The caller owns the returned tree and frees it below; step points into it and must not be
    // used after that.
    kest::CXmlNode* root = kest::XmlValueToNode(*animation, "CameraAnimation");
    ASSERT_TRUE(root);
    const kest::CXmlNode* step = root->GetChild(0)->GetChild(0);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->GetName(), "Translate");
    EXPECT_EQ(step->GetAttributeValue("type").ToString(), "angle");
    EXPECT_EQ(step->GetAttributeValue("length").ToString(), "250");
    // A value given in the file must be written back, even when it is 0.
    EXPECT_EQ(step->GetAttributeValue("allow_extras").ToString(), "0");
    kest::CXmlNode::FreeNode(root);

    EXPECT_TRUE(LoadCameraAnimation(theHome->GetPath() + "/none.xml")->IsEmpty());
    EXPECT_EQ(CameraAnimationTypeName(7), "unindedfied");
    // Type names are matched by case: "scale" is known, "Scale" is not.
    EXPECT_EQ(CameraAnimationTypeFromName("Scale"), 0);
}

} // namespace
