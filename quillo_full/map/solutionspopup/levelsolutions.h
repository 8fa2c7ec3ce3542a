// The level solutions pop-up: for one level, the kinds of solution the
// player has (the level page) and the player's recorded solutions in a
// sortable table (the list page). From it the player plays the level,
// replays a solution or marks one awesome. Starting a level or a replay is
// asked of the island view through ILevelBoxInterface; opened by the console
// (popup_levelsolutions) there is no island view, and play and view only
// close the box.
//
// The list shows the solution index's records of the level whose solution
// file still reads as one (a file gone, cut off or of an unknown version is
// left out, with its log line). The row values are screen sprites placed
// where the box rests, so they go as soon as the box leaves.
//
// Main thread only.
#ifndef QUILLO_MAP_SOLUTIONSPOPUP_LEVELSOLUTIONS_H
#define QUILLO_MAP_SOLUTIONSPOPUP_LEVELSOLUTIONS_H

#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/flow/popups/popupwindow.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/ui/button.h"
#include "kest/ui/checkbox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quillo {

class ILevelBoxInterface;
class IMapPopUp;

class CLevelSolutionsWidget : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;
    static const int MAX_ROWS = 17;
    // Sort keys: the header columns.
    enum ESortKey
    {
        SORT_TIME = 0,
        SORT_OBJECTS = 1,
        SORT_PINS = 2,
        SORT_ROPES = 3,
        SORT_NUDGES = 4
    };

    // boxes may be null.
    CLevelSolutionsWidget(kest::ui::CWidget* parent, const std::string& levelFile, ILevelBoxInterface* boxes);
    ~CLevelSolutionsWidget() override;

    // The slide, then a page switch a tab asked for.
    void Update() override;
    // Ignored while the box slides.
    void Close() override;

    void OnSolutionsTab();
    void OnLevelTab();
    void SortBy(int key);
    void SelectSolution(int row);
    void ToggleAwesomeMark();
    // The mark button's click carries its value.
    void OnMarkButton(int) { ToggleAwesomeMark(); }
    void PlaySelectedSolution();
    void PlayLevel();
    void ShowSingleObjectDescription();
    void ShowOldSchoolDescription();
    void ShowAwesomeDescription();

    // The level's usable records in the order of the key: ascending by its
    // field, equal ones by time; any other key by time alone. Stable.
    static std::vector<CLevelStats> GetSortedSolutions(const std::string& levelFile, int key);

    struct SLevelPage;
    struct SListPage;
    SLevelPage* GetLevelPage() const { return myLevelPage.get(); }
    SListPage* GetListPage() const { return myListPage.get(); }
    const std::string& GetLevelFile() const { return myLevelFile; }

    struct SLevelPage
    {
        ~SLevelPage();
        std::vector<kest::ui::CWidget*> widgets;   // all of them, deleted with the page
        kest::ui::CButtonWidget* picture = nullptr;
        kest::ui::CButtonWidget* levelTab = nullptr;
        kest::ui::CButtonWidget* solutionsTab = nullptr;
        std::array<kest::ui::CButtonWidget*, 3> descriptions{};
        std::array<kest::ui::CCheckboxWidget*, 3> checkboxes{};   // single object, old school, awesome
        kest::ui::CButtonWidget* playLevel = nullptr;
        kest::ui::CButtonWidget* close = nullptr;
    };

    struct SListPage
    {
        ~SListPage();
        void ReleaseValueSprites() { values.clear(); }
        std::vector<kest::ui::CWidget*> widgets;
        kest::ui::CButtonWidget* levelTab = nullptr;
        kest::ui::CButtonWidget* solutionsTab = nullptr;
        std::array<kest::ui::CModifiedButtonWidget*, 5> headers{};
        std::vector<kest::ui::CModifiedButtonWidget*> rows;   // highlights
        std::vector<std::array<kest::CSpritePtr, 6>> values;  // awesome, time, objects, pins, ropes, nudges
        // A widget without a sprite, the box's frontmost: the values take
        // its layer, in front of all of the box, and follow it.
        kest::ui::CWidget* valueLayer = nullptr;
        kest::ui::CModifiedButtonWidget* mark = nullptr;
        kest::ui::CButtonWidget* view = nullptr;
        kest::ui::CButtonWidget* close = nullptr;
        int selected = -1;
        int sortKey = -1;
        std::vector<CLevelStats> records;
    };

private:
    void BuildLevelPage();
    void ConnectLevelPage();
    void BuildSolutionListPage();
    void ConnectSolutionListPage();
    void AddSolutionRow(const CLevelStats& record, int row);
    void ShowKindDescription(const std::string& text);
    void DeletePages();

    std::unique_ptr<SLevelPage> myLevelPage;
    ILevelBoxInterface* myBoxes;
    std::string myLevelFile;
    std::unique_ptr<SListPage> myListPage;
    bool mySwitchRequested;
};

// Logs the level's kinds of solution, then ShowLevelSolutionsPopUp.
IMapPopUp* OpenLevelSolutions(const std::string& levelFile, ILevelBoxInterface* boxes);
// A pop-up handler of the map's own, showing the pop-up; the caller (the
// map's pop-up slot) owns it.
IMapPopUp* ShowLevelSolutionsPopUp(const std::string& levelFile, ILevelBoxInterface* boxes);

// Makes the pop-up the island view's solutions opener and the root task's
// box of popup_levelsolutions (its argument the level file).
void InstallLevelSolutionsPopUp();

} // namespace quillo

#endif
