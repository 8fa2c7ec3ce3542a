// The level map behind the game task's seam, written down as the events of
// the game task fixture (gametasktest.h); the callback is the game task's.
#ifndef QUILLO_FLOW_LEVELPLAY_TESTS_FAKEGAMEMAP_H
#define QUILLO_FLOW_LEVELPLAY_TESTS_FAKEGAMEMAP_H

#include "quillo_full/flow/levelplay/gamemap.h"
#include "quillo_full/flow/levelplay/tests/gametasktest.h"

#include <string>

namespace quillo_test {

// Opened, closed and updated as the game task asks.
class CFakeGameMap : public quillo::IGameMap
{
public:
    // The newest map becomes the current one, so a test can reach a map that the game task made
    // through the maker.
    explicit CFakeGameMap(quillo::IGameMapCallback* callback) : myCallback(callback) { Current() = this; }
    ~CFakeGameMap() override
    {
        // If a newer map was made before this one goes, the pointer already names the newer one
        // and must stay.
        if (Current() == this) Current() = nullptr;
    }
    // Null while no map is alive; returned by reference so that the constructor and destructor can
    // set it.
    static CFakeGameMap*& Current()
    {
        static CFakeGameMap* current = nullptr;
        return current;
    }
    void SetLevelName(const std::string& levelFile) override { myLevelName = levelFile; }
    void OpenMap(bool animate) override
    {
        // Uses the name from the last SetLevelName(), so that call must come first: "map at
        // data/levels/a.xml animated", or without the last word when not animated.
        Events().push_back("map at " + myLevelName + (animate ? " animated" : ""));
        myOpen = true;
    }
    bool IsMapViewOpen() const override { return myOpen; }
    void CloseMapView() override
    {
        Events().push_back("map closed");
        myOpen = false;
    }
    // Counted rather than recorded, so frames behind the map leave the event list empty.
    void Update() override { ++myUpdates; }
    void SetDrawingEnabled(bool on) override { myDrawing = on; }
    void UpdateStarCounterHover(int, int) override {}
    bool IsStarAnimationPlaying() const override { return false; }
    void ShowStarCounter() override {}
    void ReloadMapDrawings() override { Events().push_back("map drawings reloaded"); }
    void SetCurrentLevel(const std::string& levelFile) override { myCurrent = levelFile; }

    // Not deleted here; tests call it to pick a level as the player would.
    quillo::IGameMapCallback* myCallback;
    std::string myLevelName;
    std::string myCurrent;
    bool myOpen = false;
    bool myDrawing = true;
    int myUpdates = 0;
};

struct SGameMapInstalled
{
    SGameMapInstalled()
    {
        quillo::SetGameMapMaker([](quillo::IGameMapCallback* callback) { return new CFakeGameMap(callback); });
    }
    // The maker outlives a test, so it is cleared for later tests to run without a map.
    ~SGameMapInstalled() { quillo::SetGameMapMaker(nullptr); }
};

} // namespace quillo_test

#endif
