/*
 * Runs the solutions box of one level. It shows one of two pages: the level page with the kinds of
 * solution found, or the list page with the saved solutions. A tab click only sets a flag, and
 * Update then swaps the pages. On the list page SortBy reads and orders the records and builds the
 * rows, and SelectSolution picks the row that the view and mark buttons act on. Loading levels and
 * refreshing stars go through myBoxes, which may be null.
 */
#include "quillo_full/map/solutionspopup/levelsolutions.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/base/progress/solutionrecords.h"
#include "quillo_full/flow/popups/messagebox.h"
#include "quillo_full/flow/popups/popuphandler.h"
// The island view holds its ball by value.
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/islandview/levelmapwidget.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/thumbnails/levelthumbnails.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/ui/desktop.h"
#include "kest/utils/log/log.h"

#include <algorithm>

namespace quillo {

const SPopUpBoxLayout CLevelSolutionsWidget::LAYOUT = {"solutions", "data/gfx/ui/solutions_background.xml", 467, 609,
                                                       CVector2<float>(270, -800), CVector2<float>(270, 60)};

namespace {

const char* const CHECKBOX_FILE = "data/gfx/ui/solutions_checkbox.xml";
const char* const DESCRIPTION_FILE = "data/gfx/ui/solutions_desc.xml";
const char* const CLOSE_FILE = "data/gfx/ui/solutions_close_button.xml";

// Where the values of row 0 lie on screen: the box's resting place plus the
// grid's column offsets.
const int VALUE_X[6] = {305, 325, 395, 485, 549, 624};
// Column k here belongs to VALUE_X[k] and to texts[k] in AddSolutionRow, so the three must keep
// one order. Column 0 has no header: header k stands over column k + 1.
const char* const VALUE_FILES[6] = {"data/gfx/ui/solutions_item_awesome.xml", "data/gfx/ui/solutions_item_time.xml",
                                    "data/gfx/ui/solutions_item_objects.xml", "data/gfx/ui/solutions_item_pins.xml",
                                    "data/gfx/ui/solutions_item_ropes.xml",   "data/gfx/ui/solutions_item_nudges.xml"};
// The box rests at (270, 60), the last pair in LAYOUT, so this is 60 + ROW_Y = 201. In the same
// way VALUE_X[1] is 270 + 55, the left edge of the first header. Moving the box's resting place
// means changing these numbers too.
const int VALUE_Y = 201;
const int ROW_Y = 141;
const int ROW_STEP = 20;

// The index of a header is also its sort key, because SortBy selects header k when the key is k.
// The order must therefore follow SORT_TIME to SORT_NUDGES.
const char* const HEADER_FILES[5] = {"data/gfx/ui/solutions_text_time.xml", "data/gfx/ui/solutions_text_objects.xml",
                                     "data/gfx/ui/solutions_text_pins.xml", "data/gfx/ui/solutions_text_ropes.xml",
                                     "data/gfx/ui/solutions_text_nudges.xml"};
const kest::ui::Rect HEADER_RECTS[5] = {kest::ui::Rect(55, 80, 70, 49), kest::ui::Rect(125, 80, 90, 49),
                                        kest::ui::Rect(215, 80, 64, 49), kest::ui::Rect(279, 80, 75, 49),
                                        kest::ui::Rect(354, 80, 81, 49)};

// Hands the widget back with its own type, so one expression can create it, enter it for deletion
// and store it in a page field. A widget that skips this is not deleted with its page.
template <typename W>
W* Keep(std::vector<kest::ui::CWidget*>& widgets, W* widget)
{
    widgets.push_back(widget);
    return widget;
}

// The field a sort key orders by; -1 for a key without one (time alone).
long SortField(const CLevelStats& s, int key)
{
    switch (key) {
    case CLevelSolutionsWidget::SORT_TIME: return static_cast<long>(s.myTime);
    case CLevelSolutionsWidget::SORT_OBJECTS: return s.myDrawnObjects;
    case CLevelSolutionsWidget::SORT_PINS: return s.myDrawnPins;
    case CLevelSolutionsWidget::SORT_ROPES: return s.myDrawnRopes;
    case CLevelSolutionsWidget::SORT_NUDGES: return s.myClickedBall;
    default: return 0;
    }
}

// Returns a null pointer when the file does not load, so callers must test it. With the camera
// off, x and y are places on the screen, not in the scene.
kest::CSpritePtr CreateListSprite(const std::string& file, int x, int y)
{
    kest::CSpritePtr sprite(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    if (sprite.IsNull()) return sprite;
    sprite->SetUseCamera(false);
    sprite->MoveTo(x, y);
    return sprite;
}

void DeleteWidgets(std::vector<kest::ui::CWidget*>& widgets)
{
    // Last made first: nothing deleted is reached again.
    for (auto i = widgets.rbegin(); i != widgets.rend(); ++i) delete *i;
    widgets.clear();
}

// The list's value sprites are no widgets: this one, made first (children
// made first lie in front), keeps a layer of the box for them alone.
class CValueLayer : public kest::ui::CWidget
{
public:
    CValueLayer(kest::ui::CWidget* box, const std::vector<std::array<kest::CSpritePtr, 6>>& values)
        : kest::ui::CWidget(box, kest::ui::Rect(0, 0, 0, 0), true, "solutions_values", std::string()),
          myValues(values)
    {
    }
    // The base call comes first so that GetLayer gives the new layer, which the value sprites then
    // take over.
    void UpdateSpriteLayer() override
    {
        kest::ui::CWidget::UpdateSpriteLayer();
        for (const auto& row : myValues)
            for (const kest::CSpritePtr& sprite : row) GetSpriteHandler()->SetSpriteLayer(sprite, GetLayer());
    }

private:
    // A reference to the page's own vector, so rows added later are seen without telling this
    // widget. It must not outlive that page.
    const std::vector<std::array<kest::CSpritePtr, 6>>& myValues;
};

// Runs the map's own pop-up handler for the map's pop-up slot.
class CMapSolutionsPopUp : public IMapPopUp
{
public:
    void Show(IPopUpWindow* box) { myHandler.ShowPopUp(box); }
    bool IsFinished() const override { return myHandler.IsFinished(); }
    void Update() override { myHandler.Update(); }

private:
    CPopUpHandler myHandler;
};

} // namespace

CLevelSolutionsWidget::SLevelPage::~SLevelPage() { DeleteWidgets(widgets); }

// The destructor's body runs before the members go, so the value layer is deleted with the other
// widgets while the vector it refers to still exists.
CLevelSolutionsWidget::SListPage::~SListPage()
{
    ReleaseValueSprites();
    DeleteWidgets(widgets);
}

// The box opens on the level page. The boxes pointer is kept but never deleted here, and it may be
// null, so each use of it is tested.
CLevelSolutionsWidget::CLevelSolutionsWidget(kest::ui::CWidget* parent, const std::string& levelFile,
                                             ILevelBoxInterface* boxes)
    : CPopUpWidgetBox(parent, LAYOUT), myBoxes(boxes), myLevelFile(levelFile), mySwitchRequested(false)
{
    BuildLevelPage();
    ConnectLevelPage();
}

CLevelSolutionsWidget::~CLevelSolutionsWidget()
{
    // Marks may have changed the level's flags.
    if (myBoxes) myBoxes->RefreshLevelFlags(myLevelFile);
    // Done in the body, before the base destructors run, so the page's widgets are gone while the
    // box they were made in is still whole.
    DeletePages();
}

void CLevelSolutionsWidget::DeletePages()
{
    myListPage.reset();
    myLevelPage.reset();
}

void CLevelSolutionsWidget::BuildLevelPage()
{
    // At most one page exists at a time. Which of the two pointers is set also tells the tab
    // handlers and Update which page is showing.
    DeletePages();
    myLevelPage.reset(new SLevelPage);
    SLevelPage& page = *myLevelPage;
    std::vector<kest::ui::CWidget*>& w = page.widgets;
    page.picture = Keep(w, AddLabel("login_decoration", GetLevelPictureFile(myLevelFile),
                                    kest::ui::Rect(100, 85, 266, 200), std::string()));
    Keep(w, AddLabel("login_decoration", "data/gfx/ui/solutions_sum.xml", kest::ui::Rect(59, 485, 386, 85),
                     std::string()));
    Keep(w, AddLabel("login_decoration", "data/gfx/ui/solutions_ways_solved.xml", kest::ui::Rect(55, 295, 372, 95),
                     std::string()));
    const int checkY[3] = {333, 385, 438};
    const int checkX[3] = {66, 62, 62};
    // These keys, the kinds below and the description handlers in ConnectLevelPage go by the same
    // index: 0 single object, 1 old school, 2 awesome.
    const char* const keys[3] = {"LOL_ELEGANT_SOLUTION", "LOL_OLD_SCHOOL_SOLUTION", "LOL_AWESOME_SOLUTION"};
    const CSolutionManager* manager = CSolutionManager::GetSingletonPtr();
    const bool kinds[3] = {manager->HasSingleObjectSolution(myLevelFile), manager->HasOldSchoolSolution(myLevelFile),
                           manager->HasAwesomeSolution(myLevelFile)};
    for (int k = 0; k < 3; ++k) {
        kest::ui::CCheckboxWidget* box = Keep(w, new kest::ui::CCheckboxWidget(
                                                     this, kest::ui::Rect(checkX[k], checkY[k], 49, 56), true,
                                                     "ccheckbox", CHECKBOX_FILE, false));
        // They only show; the player cannot tick them.
        box->SetClickButtons(0);
        box->SetChecked(kinds[k]);
        page.checkboxes[static_cast<std::size_t>(k)] = box;
        page.descriptions[static_cast<std::size_t>(k)] = Keep(
            w, AddButton("login_decoration", DESCRIPTION_FILE, kest::ui::Rect(127, checkY[k], 294, 56), keys[k]));
    }
    page.levelTab = Keep(w, AddLabel("budget_button", "data/gfx/ui/solutions_play_button.xml",
                                     kest::ui::Rect(7, 0, 147, 71), std::string()));
    page.solutionsTab = Keep(w, AddLabel("budget_button", "data/gfx/ui/solutions_solutions_button.xml",
                                         kest::ui::Rect(154, 0, 186, 71), std::string()));
    page.close = Keep(w, AddButton("budget_button", CLOSE_FILE, kest::ui::Rect(190, 561, 123, 54), "LOL_CLOSE"));
    page.playLevel = Keep(w, AddButton("budget_button", "data/gfx/ui/solutions_play_level_button.xml",
                                       kest::ui::Rect(340, 561, 123, 54), "LOL_PLAY_LEVEL"));
}

// Both tabs are connected on both pages. The tab of the page already showing does nothing, as its
// handler asks for the other page to be present.
void CLevelSolutionsWidget::ConnectLevelPage()
{
    SLevelPage& page = *myLevelPage;
    page.close->myClicked.Connect(this, &CLevelSolutionsWidget::Close);
    page.playLevel->myClicked.Connect(this, &CLevelSolutionsWidget::PlayLevel);
    page.solutionsTab->myClicked.Connect(this, &CLevelSolutionsWidget::OnSolutionsTab);
    page.levelTab->myClicked.Connect(this, &CLevelSolutionsWidget::OnLevelTab);
    page.descriptions[0]->myClicked.Connect(this, &CLevelSolutionsWidget::ShowSingleObjectDescription);
    page.descriptions[1]->myClicked.Connect(this, &CLevelSolutionsWidget::ShowOldSchoolDescription);
    page.descriptions[2]->myClicked.Connect(this, &CLevelSolutionsWidget::ShowAwesomeDescription);
}

void CLevelSolutionsWidget::ShowKindDescription(const std::string& text)
{
    // A message box with no line to run; the texts go as they are.
    OpenGamePopUp(POPUP_MESSAGEBOX, {text, std::string(), Localize("LOL_DESCRIPTION")});
}

void CLevelSolutionsWidget::ShowSingleObjectDescription() { ShowKindDescription(Localize("LOL_YOU_CAN_ONLY")); }
void CLevelSolutionsWidget::ShowOldSchoolDescription() { ShowKindDescription(Localize("LOL_CLICKING_THE_BALL")); }
void CLevelSolutionsWidget::ShowAwesomeDescription() { ShowKindDescription(Localize("LOL_DONE_AN_OVERLY")); }

void CLevelSolutionsWidget::OnSolutionsTab()
{
    // Only asks for the switch; a second click before the next Update sets the same flag again and
    // changes nothing.
    if (myLevelPage) mySwitchRequested = true;
}

void CLevelSolutionsWidget::OnLevelTab()
{
    if (myListPage) mySwitchRequested = true;
}

void CLevelSolutionsWidget::Update()
{
    IPopUpWindow::Update();
    if (!mySwitchRequested) return;
    // Built here, not in the tab's click: the click's button is deleted.
    if (!myListPage) {
        BuildSolutionListPage();
        ConnectSolutionListPage();
    } else if (!myLevelPage) {
        BuildLevelPage();
        ConnectLevelPage();
    }
    mySwitchRequested = false;
}

void CLevelSolutionsWidget::BuildSolutionListPage()
{
    DeletePages();
    myListPage.reset(new SListPage);
    SListPage& page = *myListPage;
    std::vector<kest::ui::CWidget*>& w = page.widgets;
    page.valueLayer = Keep(w, new CValueLayer(this, page.values));
    Keep(w, AddLabel("login_decoration", "data/gfx/ui/solutions_grid.png", kest::ui::Rect(55, 85, 383, 427),
                     std::string()));
    // The index passed as the last argument is the number the button reports when clicked, which
    // SortBy takes as its key.
    for (int k = 0; k < 5; ++k)
        page.headers[static_cast<std::size_t>(k)] = Keep(
            w, new kest::ui::CModifiedButtonWidget(this, HEADER_RECTS[k], true, "login_decoration", HEADER_FILES[k], k));
    page.levelTab = Keep(w, AddLabel("budget_button", "data/gfx/ui/solutions_s_play_button.xml",
                                     kest::ui::Rect(7, 0, 147, 71), std::string()));
    page.solutionsTab = Keep(w, AddLabel("budget_button", "data/gfx/ui/solutions_s_solutions_button.xml",
                                         kest::ui::Rect(154, 0, 186, 71), std::string()));
    page.close = Keep(w, AddButton("budget_button", CLOSE_FILE, kest::ui::Rect(190, 561, 123, 54), "LOL_CLOSE"));
    // Must come last, as it marks the headers and adds rows through valueLayer. SortBy returns at
    // once when the key is already page.sortKey, so a new page has to start with a different key
    // for its rows to appear.
    SortBy(SORT_OBJECTS);
}

// Connects only what every list page has. Row highlights, the view button and the mark button are
// connected where they are made.
void CLevelSolutionsWidget::ConnectSolutionListPage()
{
    SListPage& page = *myListPage;
    page.close->myClicked.Connect(this, &CLevelSolutionsWidget::Close);
    page.solutionsTab->myClicked.Connect(this, &CLevelSolutionsWidget::OnSolutionsTab);
    page.levelTab->myClicked.Connect(this, &CLevelSolutionsWidget::OnLevelTab);
    for (kest::ui::CModifiedButtonWidget* header : page.headers)
        header->myClicked.Connect(this, &CLevelSolutionsWidget::SortBy);
}

std::vector<CLevelStats> CLevelSolutionsWidget::GetSortedSolutions(const std::string& levelFile, int key)
{
    std::vector<CLevelStats> records;
    for (const CLevelStats& record : CSolutionManager::GetSingletonPtr()->GetLevelSolutions(levelFile)) {
        // The index may outlive its file, or the file may since be damaged.
        CLevelStats check;
        // The file is read only to see whether it can be; the record kept is the one from the
        // index.
        if (ReadSolutionRecord(record.myPlaybackFile, check)) records.push_back(record);
    }
    const bool byField = key >= SORT_TIME && key <= SORT_NUDGES;
    // Orders by the chosen field, then by time. Objects 3, 1, 3 with times 5, 9, 2 come out as 1
    // (9), 3 (2), 3 (5). Records equal in both keep the solution manager's order, and an unknown
    // key sorts by time alone.
    std::stable_sort(records.begin(), records.end(), [key, byField](const CLevelStats& a, const CLevelStats& b) {
        if (byField && SortField(a, key) != SortField(b, key)) return SortField(a, key) < SortField(b, key);
        return a.myTime < b.myTime;
    });
    return records;
}

void CLevelSolutionsWidget::SortBy(int key)
{
    // A click on the current header does nothing, it does not reverse the order. ToggleAwesomeMark
    // has to reset sortKey to get past this.
    if (!myListPage || key == myListPage->sortKey) return;
    SListPage& page = *myListPage;
    page.sortKey = key;
    // Row numbers are about to mean other records, so the selection is dropped. The view and mark
    // buttons stay if they were made, and while nothing is selected PlaySelectedSolution and
    // ToggleAwesomeMark return early.
    page.selected = -1;
    for (std::size_t k = 0; k < page.headers.size(); ++k) page.headers[k]->SetSelected(static_cast<int>(k) == key);
    // Rows go from the last: a highlight made later lies in front.
    for (auto i = page.rows.rbegin(); i != page.rows.rend(); ++i) {
        // Taken out of the page's list before the delete, or the page would delete the same
        // highlight again when it goes.
        page.widgets.erase(std::find(page.widgets.begin(), page.widgets.end(), *i));
        delete *i;
    }
    page.rows.clear();
    page.ReleaseValueSprites();
    page.records.clear();
    const std::vector<CLevelStats> sorted = GetSortedSolutions(myLevelFile, key);
    // The limit applies after sorting, so with more than MAX_ROWS solutions another key can bring
    // up different ones. Rows, values and records grow together, and one row number serves for all
    // three.
    for (std::size_t r = 0; r < sorted.size() && r < static_cast<std::size_t>(MAX_ROWS); ++r) {
        AddSolutionRow(sorted[r], static_cast<int>(r));
        page.records.push_back(sorted[r]);
    }
}

void CLevelSolutionsWidget::AddSolutionRow(const CLevelStats& record, int row)
{
    SListPage& page = *myListPage;
    const std::string texts[6] = {record.myHasAwesomeSolution ? "A" : "", FormatTime(record.myTime),
                                  std::to_string(record.myDrawnObjects), std::to_string(record.myDrawnPins),
                                  std::to_string(record.myDrawnRopes), std::to_string(record.myClickedBall)};
    std::array<kest::CSpritePtr, 6> values;
    for (int k = 0; k < 6; ++k) {
        // Placed on the screen, while the highlight below is placed within the box. Row 2 gives
        // 201 + 40 = 241 here and 141 + 40 = 181 there, which is the same height once the box
        // rests at 60.
        kest::CSpritePtr sprite = CreateListSprite(VALUE_FILES[k], VALUE_X[k], VALUE_Y + ROW_STEP * row);
        // A record without the awesome mark has an empty first text, and its sprite keeps whatever
        // text it was loaded with.
        if (!sprite.IsNull() && !texts[k].empty()) sprite->SetText(texts[k]);
        values[static_cast<std::size_t>(k)] = sprite;
    }
    page.values.push_back(values);
    // The new sprites would otherwise keep the layer they were loaded with until the box's layers
    // next change.
    page.valueLayer->UpdateSpriteLayer();
    // Carries its row number, which comes back as the argument of SelectSolution.
    kest::ui::CModifiedButtonWidget* highlight = Keep(
        page.widgets, new kest::ui::CModifiedButtonWidget(this, kest::ui::Rect(55, ROW_Y + ROW_STEP * row, 377, 18),
                                                          true, "login_decoration",
                                                          "data/gfx/ui/solutions_select_highlight.xml", row));
    highlight->myClicked.Connect(this, &CLevelSolutionsWidget::SelectSolution);
    page.rows.push_back(highlight);
}

void CLevelSolutionsWidget::SelectSolution(int row)
{
    // Selecting the selected row again is ignored, so callers that want the mark's label refreshed
    // must clear the selection first, as SortBy does.
    if (!myListPage || row < 0 || row == myListPage->selected || row >= static_cast<int>(myListPage->rows.size()))
        return;
    SListPage& page = *myListPage;
    page.selected = row;
    for (std::size_t r = 0; r < page.rows.size(); ++r) page.rows[r]->SetSelected(static_cast<int>(r) == row);
    // Made at the first selection and kept for later ones, since both buttons read the selected
    // row when clicked and need no rebuilding.
    if (!page.view) {
        page.view = Keep(page.widgets, AddButton("budget_button", "data/gfx/ui/solutions_view_level_button.xml",
                                                 kest::ui::Rect(340, 561, 123, 54), "LOL_VIEW_SOLUTION"));
        page.view->myClicked.Connect(this, &CLevelSolutionsWidget::PlaySelectedSolution);
    }
    if (!page.mark) {
        page.mark = Keep(page.widgets,
                         new kest::ui::CModifiedButtonWidget(this, kest::ui::Rect(68, 511, 340, 30), true,
                                                             "budget_button", "data/gfx/ui/solutions_mark_awesome.xml",
                                                             0));
        page.mark->myClicked.Connect(this, &CLevelSolutionsWidget::OnMarkButton);
    }
    // The label names what a click would do, so a marked solution offers to remove its mark.
    const bool awesome = page.records[static_cast<std::size_t>(row)].myHasAwesomeSolution;
    SetWidgetText(page.mark, Localize(awesome ? "LOL_REMOVE_THE_MARK" : "LOL_MARK_SOLUTION_AS"));
}

void CLevelSolutionsWidget::ToggleAwesomeMark()
{
    if (!myListPage || myListPage->selected < 0 ||
        myListPage->selected >= static_cast<int>(myListPage->records.size()))
        return;
    SListPage& page = *myListPage;
    const int row = page.selected;
    // Refers into page.records, which SortBy clears below, so it must not be used after that call.
    CLevelStats& record = page.records[static_cast<std::size_t>(row)];
    CSolutionManager::GetSingletonPtr()->SetAwesomeMark(record, !record.myHasAwesomeSolution);
    const int key = page.sortKey;
    // No real key, so SortBy sees a change and rebuilds the rows from the solution manager with
    // the new mark.
    page.sortKey = -1;
    SortBy(key);
    // SortBy has cleared the selection. The mark is not a sort field, so the same row number
    // normally finds the same solution; if the list has become shorter, the range check leaves
    // nothing selected.
    SelectSolution(row);
    // A new mark can complete the level's bonus star.
    if (myBoxes) myBoxes->RecountStars();
}

void CLevelSolutionsWidget::PlaySelectedSolution()
{
    if (!myListPage || myListPage->selected < 0 ||
        myListPage->selected >= static_cast<int>(myListPage->records.size()))
        return;
    // A copy, so the two names stay valid whatever LoadPlayback does to this box.
    const CLevelStats record = myListPage->records[static_cast<std::size_t>(myListPage->selected)];
    if (myBoxes) myBoxes->LoadPlayback(record.myPlaybackFile, record.myLevelFilename);
    myListPage->ReleaseValueSprites();
    myClosed = true;
}

void CLevelSolutionsWidget::PlayLevel()
{
    // Without boxes the button only closes the window. No value sprites need releasing, as they
    // belong to the list page.
    if (myBoxes) myBoxes->LoadLevel(myLevelFile);
    myClosed = true;
}

void CLevelSolutionsWidget::Close()
{
    // A click while the box is still sliding is dropped, not kept for later.
    if (IsMoving()) return;
    myClosed = true;
    // Screen sprites would stay where the box was.
    if (myListPage) myListPage->ReleaseValueSprites();
}

// Writes the level's solution kinds to the log and then opens the same box as
// ShowLevelSolutionsPopUp.
IMapPopUp* OpenLevelSolutions(const std::string& levelFile, ILevelBoxInterface* boxes)
{
    const CSolutionManager* manager = CSolutionManager::GetSingletonPtr();
    kest::CLog& log = *kest::CLog::GetSingletonPtr();
    log << "Solutions for << " << levelFile << std::endl;
    log << "  Single Object: " << manager->HasSingleObjectSolution(levelFile) << std::endl;
    log << "  No hinges: " << manager->HasNoPinsSolution(levelFile) << std::endl;
    log << "  No ropes: " << manager->HasNoRopesSolution(levelFile) << std::endl;
    log << "  Has Awesome: " << manager->HasAwesomeSolution(levelFile) << std::endl;
    return ShowLevelSolutionsPopUp(levelFile, boxes);
}

IMapPopUp* ShowLevelSolutionsPopUp(const std::string& levelFile, ILevelBoxInterface* boxes)
{
    // The handler first: its input blocker lies behind the box made after it.
    CMapSolutionsPopUp* popUp = new CMapSolutionsPopUp;
    // The box is made on the desktop and handed to the handler. Nothing here deletes the returned
    // pop-up, so that falls to the caller.
    popUp->Show(new CLevelSolutionsWidget(kest::ui::CDesktopWidget::GetSingletonPtr(), levelFile, boxes));
    return popUp;
}

// Registers two ways in. The map's opener passes its boxes along; the maker for
// POPUP_LEVELSOLUTIONS has only texts and passes null, so a box opened that way shows solutions
// and changes marks but loads nothing.
void InstallLevelSolutionsPopUp()
{
    SetLevelSolutionsOpener(&OpenLevelSolutions);
    SetPopUpBoxMaker(POPUP_LEVELSOLUTIONS,
                     [](kest::ui::CWidget* desktop, const std::vector<std::string>& texts) -> IPopUpWindow* {
                         // The first text is the level file; without it there is nothing to show
                         // and no box is made.
                         if (texts.empty() || texts[0].empty()) return nullptr;
                         return new CLevelSolutionsWidget(desktop, texts[0], nullptr);
                     });
}

} // namespace quillo
