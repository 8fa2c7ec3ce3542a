// The island view of the level map: the levels of one island as boxes on
// the island's picture, joined by hand-drawn roads; an arrow bobs over each
// playable box, boats rock where the sea begins, flags on a completed
// level tell its kinds of solution, and the road the level just played
// opened is scribbled in after a delay. Hovering a box shows the level's
// small thumbnail and name; clicking it starts the level, opens its
// solutions or leads to the sea. The solutions pop-up talks back through
// ILevelBoxInterface. The map view makes the island view, draws on it and
// reads its action text. Main thread only.
#ifndef QUILLO_MAP_ISLANDVIEW_LEVELMAPWIDGET_H
#define QUILLO_MAP_ISLANDVIEW_LEVELMAPWIDGET_H

#include "quillo_full/base/animation/simpleanimation.h"
#include "quillo_full/flow/cheapwidgets/cheapwidget.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/ui/button.h"
#include "kest/ui/widget.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/smartptr/smartptr.h"
#include "kest/utils/timer/timer.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CBallRoller;
class CQuilloDrawingData;
class CQuilloDrawingDataCollection;
class CQuilloDrawingResourceManager;
class IMapPopUp;

class ILevelBoxInterface
{
public:
    virtual ~ILevelBoxInterface() {}
    virtual void LoadLevel(const std::string& levelFile) = 0;
    virtual void LoadPlayback(const std::string& playbackFile, const std::string& levelFile) = 0;
    virtual void RefreshLevelFlags(const std::string& levelFile) = 0;
    virtual void RecountStars() = 0;
};

// How the solutions pop-up of a completed level is opened; its module
// installs it. Without one a click on a completed level only rolls the ball.
typedef std::function<IMapPopUp*(const std::string& levelFile, ILevelBoxInterface* boxes)> LevelSolutionsOpener;
void SetLevelSolutionsOpener(LevelSolutionsOpener opener);

extern const char* const MAP_ARROW_FILE;          // "data/gfx/ui/map_arrow.xml"
extern const char* const MAP_ALT_TEXT_FILE;       // "data/gfx/ui/map_alt_text.xml"
extern const char* const MAP_ALT_BACKGROUND_FILE; // "data/gfx/ui/map_alt_background.xml"
extern const char* const SEA_THUMB_FILE;          // "data/gfx/ui/sea_thumb.png"
extern const char* const MAP_BIG_STAR_FILE;       // "data/gfx/ui/map_big_star.xml"

// A widget is a slot target already.
class CLevelMapWidget : public kest::ui::CWidget, public ILevelBoxInterface
{
public:
    static const int PATH_DELAY_MS = 500;
    static const int UNLOCK_PATH_DELAY_MS = 3500;

    CLevelMapWidget();
    ~CLevelMapWidget() override;

    // Not owned.
    void SetDrawingCache(CQuilloDrawingResourceManager* cache) { myDrawingCache = cache; }
    void SetBall(const kest::CSmartPtr<CBallRoller>& ball) { myBall = ball; }
    void SetPathDelay(int ms) { myPathDelay = ms; }

    void LoadIslandDrawing(int island);
    // The lists SwitchIsland builds its boxes from; nothing is built yet.
    void SetLevels(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections);
    void BuildLevelBoxes(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections);
    void SetConnections(const std::vector<Connection>& connections, const std::string& levelName);
    void DrawConnections();
    void SwitchIsland(int island, bool placeBall);
    void Update();
    void FadeOut(unsigned ms);
    void FadeIn();
    void StartLeaving(bool fade);
    void DeleteMouseController();
    void DoStarAnimation(const CVector2<float>& position);
    void AddIslandDrawing(const kest::CSpritePtr& sprite, CQuilloDrawingData* drawing);
    void OnLevelClicked(int index);
    // Map editing: each completed level's small thumbnail above its box.
    void AddThumbnails();
    // Map editing: a left-button drag from one edit button onto another
    // joins their levels; the right button drags an edit button, and its
    // drop stores every edit button's place as its level's position.
    void HandleEvent(kest::ui::IEvent& event) override;
    void AddConnection(int released, int pressed);
    void StoreBoxPositions();
    const std::vector<kest::ui::CModifiedButtonWidget*>& GetEditButtons() const { return myEditButtons; }

    void LoadLevel(const std::string& levelFile) override;
    void LoadPlayback(const std::string& playbackFile, const std::string& levelFile) override;
    void RefreshLevelFlags(const std::string& levelFile) override;
    void RecountStars() override;

    const std::string& GetActionText() const { return myActionText; }
    bool IsPlayback() const { return myPlayback; }
    const std::string& GetPlaybackLevel() const { return myPlaybackLevel; }
    bool IsHidden() const { return myHidden; }
    bool IsLeaving() const { return myLeaving; }
    // The view's clock when it began leaving.
    unsigned GetLeaveTime() const { return myLeaveTime; }
    int GetIsland() const { return myIsland; }
    const std::vector<LevelEntry>& GetLevels() const { return myLevels; }
    const std::vector<Connection>& GetConnections() const { return myConnections; }
    CCheapWidgetContainer& GetBoxes() { return myBoxes; }
    // Null once deleted (a level start, the change to the sea).
    CCheapMouseController* GetMouseController() const { return myMouseController.get(); }
    CQuilloDrawingDataCollection* GetIslandDrawing() const { return myIslandDrawing; }
    const std::vector<kest::CSpritePtr>& GetDrawingSprites() const { return myDrawingSprites; }
    const std::vector<kest::CSpritePtr>& GetPictureSprites() const { return myPictureSprites; }
    const kest::CSpritePtr& GetLinesSprite() const { return myLinesSprite; }
    const kest::CSpritePtr& GetPathSprite() const { return myPathSprite; }
    const kest::CSmartPtr<CQuilloDrawingDataCollection>& GetLinesDrawing() const { return myLinesDrawing; }
    const kest::CSmartPtr<CQuilloDrawingDataCollection>& GetPathDrawing() const { return myPathDrawing; }
    // The box button of a level; null when the level has no box.
    CCheapWidget* FindBox(int index) const;
    int CountFlags(const std::string& levelFile) const;
    unsigned GetTime() const { return myTimer.GetTime(); }

private:
    struct SFlagRecord
    {
        std::string levelFile;
        kest::CSpritePtr first;
        kest::CSpritePtr second;
    };

    void AddLevelBox(const std::string& file, const CVector2<int>& position, bool completed, bool reachable,
                     int index, int type);
    void AddFlags(const std::string& file, const CVector2<int>& position);
    kest::CSpritePtr CreateAltPicture(int index);
    void Fade(const kest::CSpritePtr& sprite, bool out, int value, unsigned ms);
    void DropDrawingSprite(const kest::CSpritePtr& sprite);
    void AddEditButton(const CVector2<int>& position, int index, int type);
    void DeleteEditButtons();
    kest::ui::CModifiedButtonWidget* FindEditButtonAt(const CVector2<int>& point) const;

    std::list<SFlagRecord> myFlagRecords;
    bool myHidden;
    bool myLeaving;
    unsigned myLeaveTime;
    kest::CTimer myTimer;
    unsigned myEffectsTime;
    std::string myActionText;
    bool myPlayback;
    std::string myPlaybackLevel;
    int myIsland;
    int myPathDelay;
    std::vector<kest::CSpritePtr> myPictureSprites;
    std::vector<kest::CSpritePtr> myDrawingSprites;
    std::vector<LevelEntry> myLevels;
    kest::CSpritePtr myAltTextSprite;
    std::vector<Connection> myConnections;
    kest::CSpritePtr myLinesSprite;
    kest::CSpritePtr myPathSprite;
    CQuilloDrawingDataCollection* myIslandDrawing;
    kest::CSmartPtr<CQuilloDrawingDataCollection> myLinesDrawing;
    kest::CSmartPtr<CQuilloDrawingDataCollection> myPathDrawing;
    std::string myLevelName;
    kest::CSmartPtr<CBallRoller> myBall;
    CCheapWidgetContainer myBoxes;
    std::unique_ptr<CCheapMouseController> myMouseController;
    CSimpleUpdatableList myEffects;
    CQuilloDrawingResourceManager* myDrawingCache;
    // Map editing only; children of the view.
    std::vector<kest::ui::CModifiedButtonWidget*> myEditButtons;
    int myDragPress;
};

} // namespace quillo

#endif
