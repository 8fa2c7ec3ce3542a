// The level solutions pop-up in the pop-up tests' world (fake graphics, text
// sprites for every box file, the game's locales, the root task "Game"):
// its two pages, the sorted list, selection, the awesome mark, play and
// view through a recording level box, and the console's way in.
#include "quillo_full/map/solutionspopup/levelsolutions.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/flow/popups/messagebox.h"
#include "quillo_full/flow/popups/tests/popuptest.h"
// The island view holds its ball by value.
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/islandview/levelmapwidget.h"
#include "quillo_full/map/levelmap/levelmap.h"

#include "kest/testing/logcapture.h"

#include <memory>

using namespace quillo;
using quillo_test::Strings;

namespace {

// Also the level written inside each solution file and the key of its index record; the sort test
// asks for the same level in other letter case and must still get its records.
const char* const LEVEL = "data/levels/Two_Heights.xml";

// SetUp writes a plain text sprite under each of these names. Two tests then overwrite them with
// the shipped files, so a sprite file the box newly needs has to be added here as well.
const char* const SOLUTION_SPRITES[] = {
    "solutions_background",         "solutions_sum",           "solutions_ways_solved",
    "solutions_checkbox",           "solutions_desc",          "solutions_play_button",
    "solutions_solutions_button",   "solutions_close_button",  "solutions_play_level_button",
    "solutions_text_time",          "solutions_text_objects",  "solutions_text_pins",
    "solutions_text_ropes",         "solutions_text_nudges",   "solutions_s_play_button",
    "solutions_s_solutions_button", "solutions_select_highlight", "solutions_view_level_button",
    "solutions_mark_awesome",       "solutions_item_awesome",  "solutions_item_time",
    "solutions_item_objects",       "solutions_item_pins",     "solutions_item_ropes",
    "solutions_item_nudges"};

// What the pop-up asks of the island view.
class CBoxes : public ILevelBoxInterface
{
public:
    // Each request is kept as one string, its name and then its arguments, so a single comparison
    // of calls checks what was asked, with what and in which order.
    void LoadLevel(const std::string& levelFile) override { calls.push_back("LoadLevel " + levelFile); }
    void LoadPlayback(const std::string& playbackFile, const std::string& levelFile) override
    {
        calls.push_back("LoadPlayback " + playbackFile + " " + levelFile);
    }
    void RefreshLevelFlags(const std::string& levelFile) override { calls.push_back("Refresh " + levelFile); }
    void RecountStars() override { calls.push_back("Recount"); }
    Strings calls;
};

// The counts behind one solution. AddSolution writes the file and the index record from the same
// values, so the two agree until a test alters the file.
struct SCounts
{
    // Not owned: the loops pass c_str() of a local string, which has to live until AddSolution
    // returns.
    const char* name;   // the solution file's name, without ".xml"
    unsigned time;
    int objects, pins, ropes, nudges;
    bool awesome;
};

// Holds one box at a time through myHandle and drives it as a player would, with mouse events sent
// to the desktop and Update called by hand.
class LevelSolutionsTest : public quillo_test::PopUpTest
{
protected:
    void SetUp() override
    {
        PopUpTest::SetUp();
        // Text sprites let a test read a widget's caption back with GetText. They all have Z 40,
        // so they say nothing about which sprite is in front; the layer test loads the shipped
        // files for that.
        for (const char* name : SOLUTION_SPRITES)
            ASSERT_TRUE(kest_test::WriteText(myWork.Path(std::string("data/gfx/ui/") + name + ".xml"),
                                             "<Sprite type=\"sprite_text\"><ImageRect x=\"0\" y=\"0\" w=\"100\" "
                                             "h=\"20\"/><Z>40</Z><Text></Text><FontFile>nothing</FontFile></Sprite>\n"));
        std::filesystem::create_directories(myWork.Path("My Solutions"));
        // The fixed positions the tests expect, such as a resting top of 60 or a value at x 305,
        // belong to this desktop size.
        Desktop()->Resize(1024, 768);
        // The solution index is a singleton; dropping it keeps records of an earlier test out of
        // this one.
        CSolutionManager::Delete();
    }
    void TearDown() override
    {
        // The box goes first, while boxes, the index and the desktop still exist, because its
        // destruction still asks the level box for a refresh. The base class is torn down last.
        myHandle = nullptr;
        DeleteMapPopUp();
        CSolutionManager::Delete();
        PopUpTest::TearDown();
    }

    // A solution file of the level as the game writes it, and its record in
    // the index.
    std::string AddSolution(const SCounts& c, const std::string& level = LEVEL)
    {
        const std::string file = myWork.Path(std::string("My Solutions/") + c.name + ".xml");
        const std::string text =
            "<Playback version=\"1.2.0\" >\n  <Level>\n    " + level + "\n  </Level>\n  <LevelStats time=\"" +
            std::to_string(c.time) + "\" drawn_objects=\"" + std::to_string(c.objects) + "\" drawn_pins=\"" +
            std::to_string(c.pins) + "\" drawn_ropes=\"" + std::to_string(c.ropes) + "\" clicked_ball=\"" +
            std::to_string(c.nudges) + "\" has_awesome_solution=\"" + (c.awesome ? "1" : "0") +
            "\" >\n  </LevelStats>\n</Playback>\n";
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method has to
        // return the path.
        EXPECT_TRUE(kest_test::WriteText(file, text));
        CLevelStats record;
        record.myTime = c.time;
        record.myDrawnObjects = c.objects;
        record.myDrawnPins = c.pins;
        record.myDrawnRopes = c.ropes;
        record.myClickedBall = c.nudges;
        record.myHasAwesomeSolution = c.awesome;
        record.myLevelFilename = level;
        record.myVersion = "1.2.0";
        // Ties the record to its file: the list reads this file to decide whether the record is
        // shown, and view hands the same path to the level box.
        record.myPlaybackFile = file;
        CSolutionManager::GetSingletonPtr()->AddSolution(level, record);
        return file;
    }

    // The names of the records, in order.
    static Strings Names(const std::vector<CLevelStats>& records)
    {
        Strings names;
        for (const CLevelStats& r : records) {
            const std::string& f = r.myPlaybackFile;
            const std::string::size_type slash = f.rfind('/');
            // Cuts the folder and ".xml". For "s19.xml" the size less the slash position is 8, and
            // 8 - 5 leaves the 3 characters of "s19".
            names.push_back(f.substr(slash + 1, f.size() - slash - 5));
        }
        return names;
    }

    CLevelSolutionsWidget* Open(ILevelBoxInterface* boxes)
    {
        myBox = new CLevelSolutionsWidget(Desktop(), LEVEL, boxes);
        // The handle keeps the box alive. When one is already open, the new box is built before
        // this assignment lets the old one go, and pointers to the old box's pages are dead from
        // here on.
        myHandle = myBox;
        return myBox;
    }
    void SlideIn()
    {
        myBox->MoveIn();
        // The limit of 60 steps makes a box that never comes to rest fail the assertion below
        // instead of hanging the test. That ASSERT leaves this helper but not the calling test.
        for (int i = 0; i < 60 && myBox->IsMoving(); ++i) myBox->Update();
        ASSERT_FALSE(myBox->IsMoving());
    }
    // A tab's click is carried out by the next step.
    CLevelSolutionsWidget::SListPage* ShowList()
    {
        // The click merely asks for the switch; Update deletes the level page and builds the list.
        // Pointers into the level page must not be used afterwards.
        Click(myBox->GetLevelPage()->solutionsTab);
        myBox->Update();
        return myBox->GetListPage();
    }
    // Presses and releases the left button at the middle of the widget through the desktop, so
    // position and stacking count as they do for a real click. A null widget fails here before it
    // is dereferenced.
    static void Click(kest::ui::CWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // Taken once for both events, so press and release land on the same point even if the
        // press changes the widget.
        const kest::ui::Rect r = widget->GetRect();
        for (int type : {kest::ui::EVENT_MOUSE_DOWN, kest::ui::EVENT_MOUSE_UP}) {
            kest::ui::CMouseEvent event(type, r.x + r.w / 2, r.y + r.h / 2, kest::ui::BUTTON_LEFT, nullptr);
            Desktop()->HandleEvent(event);
        }
    }
    // "?" marks a missing sprite, which keeps it apart from a sprite with empty text, the look of
    // a row that is not marked awesome.
    static std::string Text(const kest::CSpritePtr& sprite) { return sprite.IsNull() ? "?" : sprite->GetText(); }
    static std::string Text(kest::ui::CWidget* widget) { return widget->GetSprite()->GetText(); }
    // Each row's awesome mark and the counts, as shown.
    static Strings Rows(const CLevelSolutionsWidget::SListPage* page)
    {
        Strings rows;
        for (const auto& v : page->values)
            rows.push_back(Text(v[0]) + "|" + Text(v[1]) + "|" + Text(v[2]) + "|" + Text(v[3]) + "|" + Text(v[4]) +
                           "|" + Text(v[5]));
        return rows;
    }

    CBoxes boxes;   // outlives every box
    CLevelSolutionsWidget* myBox = nullptr;
    // Declared after boxes and therefore destroyed before it; the box's destructor still calls the
    // level box.
    CPopUpWindowPtr myHandle;
};

TEST_F(LevelSolutionsTest, SortedStablyByEachKeyWithTimeAsTheTie)
{
    // Added in this order; c and e are equal in every field.
    const SCounts all[] = {{"a", 9000, 2, 1, 0, 3, false}, {"b", 4000, 1, 2, 1, 0, false},
                           {"c", 6000, 2, 0, 1, 1, false}, {"d", 2000, 3, 1, 0, 0, false},
                           {"e", 6000, 2, 0, 1, 1, false}};
    for (const SCounts& c : all) AddSolution(c);
    // Ties fall back to time: by pins, c and e have 0, then d and a both have 1 and d's 2000 comes
    // before a's 9000, then b has 2. Since c and e are equal throughout, their order shows that
    // the sort is stable. Keys -1 and 7 name no column and give the order by time.
    const struct
    {
        int key;
        Strings order;
    } cases[] = {{CLevelSolutionsWidget::SORT_TIME, {"d", "b", "c", "e", "a"}},
                 {CLevelSolutionsWidget::SORT_OBJECTS, {"b", "c", "e", "a", "d"}},
                 {CLevelSolutionsWidget::SORT_PINS, {"c", "e", "d", "a", "b"}},
                 {CLevelSolutionsWidget::SORT_ROPES, {"d", "a", "b", "c", "e"}},
                 {CLevelSolutionsWidget::SORT_NUDGES, {"d", "b", "c", "e", "a"}},
                 {-1, {"d", "b", "c", "e", "a"}},
                 {7, {"d", "b", "c", "e", "a"}}};
    // The path is spelled in other letter case than the one the records were added under.
    for (const auto& c : cases)
        EXPECT_EQ(Names(CLevelSolutionsWidget::GetSortedSolutions("DATA/levels/two_heights.xml", c.key)), c.order)
            << c.key;
    EXPECT_TRUE(CLevelSolutionsWidget::GetSortedSolutions("data/levels/other.xml", 1).empty());
}

TEST_F(LevelSolutionsTest, AFileGoneCutOffOrOfAnUnknownVersionIsLeftOutWithItsLine)
{
    AddSolution({"kept", 1000, 1, 0, 0, 0, false});
    const std::string gone = AddSolution({"gone", 2000, 1, 0, 0, 0, false});
    const std::string cut = AddSolution({"cut", 3000, 1, 0, 0, 0, false});
    const std::string old = AddSolution({"old", 4000, 1, 0, 0, 0, false});
    // The three files were valid when their records were added and are spoiled afterwards, so the
    // index still lists solutions that can no longer be read.
    std::filesystem::remove(gone);
    ASSERT_TRUE(kest_test::WriteText(cut, "<Playback version=\"1.2.0\" >\n  <Level>\n"));
    // Version 1.1.9 instead of the 1.2.0 that AddSolution writes.
    ASSERT_TRUE(kest_test::WriteText(old, "<Playback version=\"1.1.9\" >\n  <Level>\n    " + std::string(LEVEL) +
                                              "\n  </Level>\n  <LevelStats time=\"4000\" >\n  </LevelStats>\n"));
    kest_test::CLogCapture log;
    EXPECT_EQ(Names(CLevelSolutionsWidget::GetSortedSolutions(LEVEL, 0)), (Strings{"kept"}));
    for (const std::string& file : {gone, cut, old}) EXPECT_TRUE(log.Has("Can't load solution: " + file)) << file;
    // The index itself is left as it is.
    EXPECT_EQ(CSolutionManager::GetSingletonPtr()->GetLevelSolutions(LEVEL).size(), 4u);
}

TEST_F(LevelSolutionsTest, TheLevelPageShowsTheKindsAndTheListOpensByObjects)
{
    AddSolution({"single", 65432, 1, 2, 0, 1, false});   // single object only with no nudge: not here
    AddSolution({"old", 5000, 2, 0, 0, 0, true});
    Open(&boxes);
    // Before MoveIn the box waits above the screen.
    EXPECT_EQ(myBox->GetRect().y, -800);
    CLevelSolutionsWidget::SLevelPage* level = myBox->GetLevelPage();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->checkboxes[0]->IsChecked());
    EXPECT_TRUE(level->checkboxes[1]->IsChecked());
    EXPECT_TRUE(level->checkboxes[2]->IsChecked());
    EXPECT_EQ(Text(level->descriptions[0]), Localize("LOL_ELEGANT_SOLUTION"));
    SlideIn();
    // At rest within a pixel of its place.
    EXPECT_NEAR(myBox->GetRect().y, 60, 1);
    // The slide may stop a pixel off 60, so what moves with the box is measured from its actual
    // top.
    const int top = myBox->GetRect().y;
    // The check boxes only show: a click ticks nothing.
    Click(level->checkboxes[0]);
    EXPECT_FALSE(level->checkboxes[0]->IsChecked());
    // The tab of the page shown does nothing.
    Click(level->levelTab);
    myBox->Update();
    // The same pointer shows that the page was kept and not rebuilt.
    EXPECT_EQ(myBox->GetLevelPage(), level);

    CLevelSolutionsWidget::SListPage* list = ShowList();
    ASSERT_NE(list, nullptr);
    // The box has one page at a time; the other pointer is null.
    EXPECT_EQ(myBox->GetLevelPage(), nullptr);
    EXPECT_EQ(list->sortKey, 1);
    EXPECT_EQ(list->selected, -1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(list->headers[k]->IsSelected(), k == 1) << k;
    // Times are in milliseconds and shown as minutes, seconds and hundredths: 65432 is 1 minute, 5
    // seconds and 432 ms, cut to 43. The row with one object comes first, and its empty first
    // field means no awesome mark.
    EXPECT_EQ(Rows(list), (Strings{"|01:05:43|1|2|0|1", "A|00:05:00|2|0|0|0"}));
    // The view and mark buttons do not exist until a row is first selected.
    EXPECT_EQ(list->view, nullptr);
    EXPECT_EQ(list->mark, nullptr);
    // Values lie on the screen where the box rests, under their headers.
    ASSERT_FALSE(list->values[1][3].IsNull());
    EXPECT_EQ(list->values[1][0]->GetRect().x, 305);
    EXPECT_EQ(list->values[1][3]->GetRect().x, 485);
    // The second row: 60 + 141 + 20 = 221. Values are placed from the resting place itself, while
    // the highlight checked below follows the box's actual top.
    EXPECT_EQ(list->values[1][3]->GetRect().y, 221);
    EXPECT_EQ(list->rows[1]->GetRect().y, top + 141 + 20);

    // Back: a fresh level page with fresh check boxes.
    Click(list->levelTab);
    myBox->Update();
    // The variable level still points at the page deleted by the first switch, so the new page has
    // to be fetched again.
    ASSERT_NE(myBox->GetLevelPage(), nullptr);
    EXPECT_EQ(myBox->GetListPage(), nullptr);
    EXPECT_TRUE(myBox->GetLevelPage()->checkboxes[2]->IsChecked());
    // Looking through the pages asks nothing of the level box.
    EXPECT_TRUE(boxes.calls.empty());
}

// The box's own sprite files as the game ships them: every value of a row
// lies in front of all of the box that it stands on, also once a row is
// selected (the view and mark buttons made).
TEST_F(LevelSolutionsTest, TheRowsValuesShowInFrontOfTheBoxWithTheShippedSprites)
{
    // Has to happen before Open, as the box takes its sprites from these files when it is built.
    for (const char* name : SOLUTION_SPRITES) {
        const std::string file = std::string("/gfx/ui/") + name + ".xml";
        ASSERT_TRUE(kest_test::WriteText(myWork.Path("data" + file), kest_test::ReadText(KEST_DATA + file))) << file;
    }
    AddSolution({"first", 5000, 2, 1, 0, 0, true});
    AddSolution({"second", 7000, 3, 0, 1, 2, false});
    Open(&boxes);
    SlideIn();
    CLevelSolutionsWidget::SListPage* list = ShowList();
    ASSERT_NE(list, nullptr);
    // First with no row selected, then with the second row selected, which adds the view and mark
    // buttons to the widgets that could cover a value.
    for (int selected : {-1, 1}) {
        if (selected >= 0) Click(list->rows[static_cast<std::size_t>(selected)]);
        // Every sprite of the box, the box's own first.
        std::vector<kest::CSpritePtr> box;
        std::vector<kest::ui::CWidget*> widgets{myBox};
        // Walks the whole widget tree with a stack. A widget without a sprite, such as valueLayer,
        // adds nothing itself, but its children are still visited.
        while (!widgets.empty()) {
            kest::ui::CWidget* w = widgets.back();
            widgets.pop_back();
            if (!w->GetSprite().IsNull()) box.push_back(w->GetSprite());
            for (kest::ui::CWidget* child : w->GetChildren()) widgets.push_back(child);
        }
        // Guards against a walk that finds next to nothing, with which the comparisons below would
        // pass without testing much.
        ASSERT_GE(box.size(), 10u);
        ASSERT_EQ(list->values.size(), 2u);
        for (const auto& row : list->values)
            for (const kest::CSpritePtr& value : row) {
                ASSERT_FALSE(value.IsNull());
                const kest::CRect<int> at = value->GetRect();
                for (const kest::CSpritePtr& under : box) {
                    const kest::CRect<int> r = under->GetRect();
                    // Only sprites that contain the value's top left corner count; the right and
                    // bottom edges are outside, so a sprite with x 100 and width 20 covers 100 to
                    // 119.
                    if (at.x < r.x || at.x >= r.x + r.w || at.y < r.y || at.y >= r.y + r.h) continue;
                    // A smaller layer number is in front.
                    EXPECT_LT(value->GetLayer(), under->GetLayer())
                        << value->GetText() << " at " << at.x << ", " << at.y << " behind " << under->GetName()
                        << " (row selected: " << selected << ")";
                }
            }
    }
}

// The tabs and the column headers carry the language the game has when the
// box is built: after a change of language, the next box shows the new one.
TEST_F(LevelSolutionsTest, TabsAndHeadersAreInTheLanguageTheBoxIsBuiltIn)
{
    for (const char* name : SOLUTION_SPRITES) {
        const std::string file = std::string("/gfx/ui/") + name + ".xml";
        ASSERT_TRUE(kest_test::WriteText(myWork.Path("data" + file), kest_test::ReadText(KEST_DATA + file))) << file;
    }
    AddSolution({"first", 5000, 2, 1, 0, 0, false});
    Strings english;
    for (const char* code : {"en", "fi"}) {
        SCOPED_TRACE(code);
        // The language is set before the box is built, because the captions are fixed at that
        // moment.
        ASSERT_TRUE(SetLanguage(code));
        Open(&boxes);
        SlideIn();
        // Read before ShowList, which deletes the level page.
        Strings shown{Text(myBox->GetLevelPage()->levelTab), Text(myBox->GetLevelPage()->solutionsTab)};
        CLevelSolutionsWidget::SListPage* list = ShowList();
        ASSERT_NE(list, nullptr);
        shown.push_back(Text(list->levelTab));
        shown.push_back(Text(list->solutionsTab));
        for (kest::ui::CWidget* header : list->headers) shown.push_back(Text(header));
        const Strings expected{Localize("LOL_LEVEL_TAB"),      Localize("LOL_SOLUTIONS_TAB"),
                               Localize("LOL_LEVEL_TAB"),      Localize("LOL_SOLUTIONS_TAB"),
                               Localize("LOL_COLUMN_TIME"),    Localize("LOL_COLUMN_OBJECTS"),
                               Localize("LOL_COLUMN_PINS"),    Localize("LOL_COLUMN_ROPES"),
                               Localize("LOL_COLUMN_NUDGES")};
        EXPECT_EQ(shown, expected);
        // The first pass keeps the English captions. The second requires each Finnish one to
        // differ, which catches a text that Localize returns unchanged in both languages.
        if (english.empty()) english = shown;
        else
            for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_NE(shown[i], english[i]) << i;
        // Releases this box before the next language is set, so the next pass starts with a newly
        // built one.
        myHandle = nullptr;
        myBox = nullptr;
    }
}

TEST_F(LevelSolutionsTest, AtMostSeventeenRowsTheFirstOfTheOrder)
{
    for (int i = 0; i < 20; ++i) {
        const std::string name = "s" + std::to_string(i);
        // Objects fall as the number rises, 20 for s0 down to 1 for s19, the reverse of the times.
        // Ordered by objects, s19 comes first and the seventeenth is s3 with 17; s2, s1 and s0 are
        // dropped. The cast is needed because braces refuse a narrowing from int to unsigned.
        AddSolution({name.c_str(), static_cast<unsigned>(1000 + i), 20 - i, 0, 0, 0, false});
    }
    Open(nullptr);
    SlideIn();
    CLevelSolutionsWidget::SListPage* list = ShowList();
    ASSERT_EQ(list->rows.size(), 17u);
    ASSERT_EQ(list->values.size(), 17u);
    EXPECT_EQ(Names(list->records).front(), "s19");
    EXPECT_EQ(Names(list->records).back(), "s3");
    // The last row lies 141 + 320 = 461 below the top of the box.
    EXPECT_EQ(list->rows[16]->GetRect().y, myBox->GetRect().y + 141 + 16 * 20);
}

TEST_F(LevelSolutionsTest, SelectMarkAndView)
{
    // Objects and time rise together, so row r is solution s followed by r in both the opening
    // order and the order by time used later.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "s" + std::to_string(i);
        AddSolution({name.c_str(), static_cast<unsigned>(1000 * (i + 1)), i + 1, 0, 0, 0, false});
    }
    Open(&boxes);
    SlideIn();
    CLevelSolutionsWidget::SListPage* list = ShowList();
    // Selecting nothing valid changes nothing.
    for (int row : {-1, 5, 9}) myBox->SelectSolution(row);
    EXPECT_EQ(list->selected, -1);
    // Without a selection both calls do nothing; in particular, view does not close the box.
    myBox->ToggleAwesomeMark();
    myBox->PlaySelectedSolution();
    EXPECT_FALSE(myBox->IsClosed());

    Click(list->rows[3]);
    EXPECT_EQ(list->selected, 3);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(list->rows[r]->IsSelected(), r == 3) << r;
    ASSERT_NE(list->mark, nullptr);
    ASSERT_NE(list->view, nullptr);
    EXPECT_EQ(Text(list->mark), Localize("LOL_MARK_SOLUTION_AS"));

    // The mark: row 3 stays selected, shows "A", the caption flips, the
    // index changes and the stars are counted again.
    Click(list->mark);
    EXPECT_EQ(list->selected, 3);
    EXPECT_TRUE(list->rows[3]->IsSelected());
    EXPECT_EQ(Text(list->values[3][0]), "A");
    EXPECT_EQ(Text(list->values[2][0]), "");
    EXPECT_EQ(Text(list->mark), Localize("LOL_REMOVE_THE_MARK"));
    EXPECT_EQ(boxes.calls, (Strings{"Recount"}));
    const std::vector<CLevelStats> index = CSolutionManager::GetSingletonPtr()->GetLevelSolutions(LEVEL);
    // The index returns the records in the order they were added, which here equals the row order,
    // so exactly the record behind row 3 must have changed.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(index[i].myHasAwesomeSolution, i == 3) << i;
    EXPECT_TRUE(CSolutionManager::GetSingletonPtr()->HasAwesomeSolution(LEVEL));
    // The file itself is not touched.
    EXPECT_EQ(kest_test::ReadText(index[3].myPlaybackFile).find("has_awesome_solution=\"1\""), std::string::npos);
    Click(list->mark);
    EXPECT_EQ(Text(list->values[3][0]), "");
    EXPECT_EQ(Text(list->mark), Localize("LOL_MARK_SOLUTION_AS"));
    EXPECT_FALSE(CSolutionManager::GetSingletonPtr()->HasAwesomeSolution(LEVEL));

    // Another header: the selection goes, the buttons stay, view does
    // nothing until a row is chosen again.
    Click(list->headers[0]);
    EXPECT_EQ(list->sortKey, 0);
    EXPECT_EQ(list->selected, -1);
    ASSERT_NE(list->view, nullptr);
    Click(list->view);
    EXPECT_FALSE(myBox->IsClosed());
    Click(list->rows[1]);
    // Drops the two recounts of the mark clicks, so that the next comparison sees what view alone
    // asks for.
    boxes.calls.clear();
    Click(list->view);
    EXPECT_EQ(boxes.calls, (Strings{"LoadPlayback " + myWork.Path("My Solutions/s1.xml") + " " + LEVEL}));
    EXPECT_TRUE(myBox->IsClosed());
    // Closing removes the value sprites, though the box and its list page live on while myHandle
    // holds them.
    EXPECT_TRUE(list->values.empty());
    boxes.calls.clear();
    myHandle = nullptr;
    // The refresh comes from the destruction of the box, not from closing it: the list was cleared
    // after view and is filled when the handle lets go.
    EXPECT_EQ(boxes.calls, (Strings{std::string("Refresh ") + LEVEL}));
}

TEST_F(LevelSolutionsTest, CloseIsIgnoredWhileMovingAndPlayClosesAnyway)
{
    Open(&boxes);
    myBox->MoveIn();
    myBox->Update();
    ASSERT_TRUE(myBox->IsMoving());
    Click(myBox->GetLevelPage()->close);
    EXPECT_FALSE(myBox->IsClosed());
    // Unlike Close, starting the level takes effect in the middle of the slide.
    myBox->PlayLevel();
    EXPECT_TRUE(myBox->IsClosed());
    // No refresh yet, since myHandle still holds the closed box.
    EXPECT_EQ(boxes.calls, (Strings{std::string("LoadLevel ") + LEVEL}));

    // At rest, Close closes and the row values go at once.
    AddSolution({"one", 1000, 1, 0, 0, 0, false});
    // Replaces the first box; this one has no level box to call.
    Open(nullptr);
    SlideIn();
    CLevelSolutionsWidget::SListPage* list = ShowList();
    ASSERT_EQ(list->values.size(), 1u);
    Click(list->close);
    EXPECT_TRUE(myBox->IsClosed());
    EXPECT_TRUE(list->values.empty());
}

TEST_F(LevelSolutionsTest, TheMapOpensItInAHandlerOfItsOwnAfterLoggingTheKinds)
{
    AddSolution({"single", 3000, 1, 0, 0, 0, false});
    InstallLevelSolutionsPopUp();
    kest_test::CLogCapture log;
    // The map's slot owns the handler from here on, and DeleteMapPopUp destroys it.
    SetMapPopUp(OpenLevelSolutions(LEVEL, &boxes));
    ASSERT_NE(GetMapPopUp(), nullptr);
    EXPECT_TRUE(log.Has(std::string("Solutions for << ") + LEVEL));
    // The one solution has a single object and no pins, ropes or nudges, so it counts under three
    // kinds at once; it carries no awesome mark.
    for (const char* line : {"  Single Object: 1", "  No hinges: 1", "  No ropes: 1", "  Has Awesome: 0"})
        EXPECT_TRUE(log.Has(line)) << line;
    CLevelSolutionsWidget* box = nullptr;
    // The handler does not hand out its box, so it is looked up among the desktop's children by
    // its type.
    for (kest::ui::CWidget* child : Desktop()->GetChildren())
        if (!box) box = dynamic_cast<CLevelSolutionsWidget*>(child);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 40; ++i) {
        // The slide runs on the fake clock: 40 steps of 17 ms make 680 ms without any real
        // waiting.
        kest_test::CFakeClock::Now() += 17;
        GetMapPopUp()->Update();
    }
    ASSERT_FALSE(box->IsMoving());
    Click(box->GetLevelPage()->playLevel);
    for (int i = 0; i < 100 && !GetMapPopUp()->IsFinished(); ++i) {
        kest_test::CFakeClock::Now() += 17;
        GetMapPopUp()->Update();
    }
    EXPECT_TRUE(GetMapPopUp()->IsFinished());
    // The level is asked for at the click; the refresh follows when the handler lets the box go,
    // which happens before the handler itself is deleted.
    EXPECT_EQ(boxes.calls, (Strings{std::string("LoadLevel ") + LEVEL, std::string("Refresh ") + LEVEL}));
    DeleteMapPopUp();
    EXPECT_FALSE(DesktopHas("stop_events"));
    // The opener and the box maker are global and would outlast this test, so what
    // InstallLevelSolutionsPopUp set is taken back.
    SetLevelSolutionsOpener(nullptr);
    SetPopUpBoxMaker(POPUP_LEVELSOLUTIONS, nullptr);
}

TEST_F(LevelSolutionsTest, TheConsoleOpensItWithoutALevelBox)
{
    AddSolution({"one", 1000, 1, 0, 0, 0, false});
    InstallLevelSolutionsPopUp();
    // Goes through the script command, with the level file as its second argument; no level box is
    // involved on this way.
    Run(std::string("Game::OpenPopUp(popup_levelsolutions, \"") + LEVEL + "\")");
    ASSERT_TRUE(root->HasPopUp());
    CLevelSolutionsWidget* box = nullptr;
    for (kest::ui::CWidget* child : Desktop()->GetChildren())
        if (!box) box = dynamic_cast<CLevelSolutionsWidget*>(child);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLevelFile(), LEVEL);
    for (int i = 0; i < 40; ++i) Frame();
    // A description opens a message box over it.
    Click(box->GetLevelPage()->descriptions[1]);
    for (int i = 0; i < 40; ++i) Frame();
    // The message box is a child of the desktop beside the solutions box, not a child of that box.
    bool message = false;
    for (kest::ui::CWidget* child : Desktop()->GetChildren())
        if (dynamic_cast<CMessageBox*>(child)) message = true;
    EXPECT_TRUE(message);
    Run("Game::ClosePopUp()");
    EXPECT_TRUE(FramesUntilNoPopUp());
    // No file, no box.
    Run("Game::OpenPopUp(popup_levelsolutions)");
    // Without a level file the command leaves no pop-up behind, and that has to show within three
    // frames.
    EXPECT_TRUE(FramesUntilNoPopUp(3));
    SetLevelSolutionsOpener(nullptr);
    SetPopUpBoxMaker(POPUP_LEVELSOLUTIONS, nullptr);
}

} // namespace
