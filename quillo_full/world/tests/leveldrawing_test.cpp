/*
 * Checks the drawing the task builds of a level, from its stars, ball and background strokes, and
 * when a snapshot goes to an undo history. The fixture copies two drawing files into the working
 * folder, and Count asks for the drawing again after each change, so a test compares the number of
 * parts before and after. Two corner marks are there even in an empty level, so the expected
 * counts start from 2.
 */
#include "worldimpltesting.h"

#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingdata.h"

#include <filesystem>

using WorldTest = quillo_test::WorldImplTest;

namespace {

// The comma expression makes the call during static initialisation, before a test body runs; the
// true only gives the constant a value.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// The drawings of the ball and the star from our data, in the working folder.
class LevelDrawingTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        std::filesystem::create_directories("data/gfx");
        for (const char* name : {"drawing_thestar.xml", "drawing_theball.xml"})
            std::filesystem::copy_file(std::string(QUILLO_DATA_DIR) + "/gfx/" + name, std::string("data/gfx/") + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Drawings in the level's drawing, and its bounds.
    std::size_t Count(CVector2<float>* min = nullptr, CVector2<float>* max = nullptr)
    {
        // The smart pointer stays in scope to the end, since the cast below yields a plain pointer
        // into the same object.
        kest::CSmartPtr<quillo::CQuilloDrawingData> drawing = myTask->GetLevelDrawing();
        auto* collection = dynamic_cast<quillo::CQuilloDrawingDataCollection*>(drawing.Get());
        if (!collection) return 0;
        collection->UpdateBounds();
        if (min) *min = collection->myMin;
        if (max) *max = collection->myMax;
        return collection->myDrawings.size();
    }

    kest_test::CLogCapture myLog;
};

TEST_F(LevelDrawingTest, SnapshotsOnlyWithAnUndoHistory)
{
    myTask->AddBall(CVector2<float>(0, 0));
    EXPECT_FALSE(myLog.Has("Profiler UpdateUndoState(): "));

    quillo_test::CLevelChangeRecorder history;
    myTask->myUndoHistory = &history;
    myTask->AddCollectable(CVector2<float>(3, 3));
    EXPECT_TRUE(myLog.Has("Profiler UpdateUndoState(): "));
    ASSERT_TRUE(history.GetCurrent().Get());
    EXPECT_EQ(history.GetCurrent()->GetName(), "Level");

    history.myEnabled = false;
    // The earlier lines are dropped, as the one logged for the previous star would still match.
    myLog.lines.clear();
    myTask->AddCollectable(CVector2<float>(4, 4));
    EXPECT_FALSE(myLog.Has("Profiler"));
    // The history is a local and goes before the fixture's task, so the task must let go of its
    // address here.
    myTask->myUndoHistory = nullptr;
}

TEST_F(LevelDrawingTest, StarsShownAreTheUncollectedOnesAndTheScreenIsSpanned)
{
    CVector2<float> min, max;
    EXPECT_EQ(Count(&min, &max), 2u);  // the two corner marks
    EXPECT_EQ(min, CVector2<float>(0, 0));
    EXPECT_EQ(max, CVector2<float>(1024, 768));

    quillo::CQuilloDrawingDataCollection star;
    quillo::LoadDrawingCollection(star, "data/gfx/drawing_thestar.xml");
    ASSERT_FALSE(star.IsEmpty());
    myTask->AddCollectable(CVector2<float>(2, 2));
    myTask->AddCollectable(CVector2<float>(-2, 2));
    // With a star of 3 strokes this is 2 + 2 * 3 = 8 parts, and 2 + 3 = 5 once one star is
    // collected.
    EXPECT_EQ(Count(), 2 + 2 * star.myDrawings.size());
    impl->CollectOrRemove(0, false);
    EXPECT_EQ(Count(), 2 + star.myDrawings.size());

    // The ball's picture puts the ball's drawing in.
    quillo::CQuilloDrawingDataCollection ball;
    quillo::LoadDrawingCollection(ball, "data/gfx/drawing_theball.xml");
    ASSERT_FALSE(ball.IsEmpty());
    myTask->AddBall(CVector2<float>(0, 0));
    EXPECT_EQ(Count(), 2 + star.myDrawings.size() + ball.myDrawings.size());
    // A ball whose sprite shows no image is left out.
    quillo::GetBridge(impl->FindBall())->GetMainSprite()->SetImage(nullptr);
    EXPECT_EQ(Count(), 2 + star.myDrawings.size());
}

TEST_F(LevelDrawingTest, TheBackgroundsStrokesAreDrawnFirst)
{
    quillo::CLevelBackground& background = myTask->GetBackground();
    if (!background.myDrawing) background.myDrawing.reset(new quillo::CQuilloDrawingDataCollection);
    const std::vector<CVector2<float> > points = {CVector2<float>(100, 100), CVector2<float>(200, 150)};
    for (int i = 0; i < 2; ++i)
        background.myDrawing->AddDrawingData(
            new quillo::CQuilloDrawingData(points, kest::CColor<unsigned char>(0, 0, 0, 255), CVector2<int>(0, 0)));
    // Exactly 2 also shows that the background held no strokes before.
    ASSERT_EQ(background.myDrawing->myDrawings.size(), 2u);

    kest::CSmartPtr<quillo::CQuilloDrawingData> drawing = myTask->GetLevelDrawing();
    auto* collection = dynamic_cast<quillo::CQuilloDrawingDataCollection*>(drawing.Get());
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->myDrawings.size(), 2u + 2u);
    EXPECT_EQ(collection->myDrawings[0]->myPoints, points);
    // A copy: the background keeps its own.
    EXPECT_NE(collection->myDrawings[0], background.myDrawing->myDrawings[0]);
    // The corner marks went into the returned drawing, not into the background's list.
    EXPECT_EQ(background.myDrawing->myDrawings.size(), 2u);
}

} // namespace
