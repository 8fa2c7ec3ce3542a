// CMapTask (task type "map"): the level map on its own, outside the game,
// to look at it, move the camera by keys and, with the debug option
// mapEditing, edit the map data. It has no level callback, so a click on a
// level starts nothing. Its console knows CameraButtonDown( key ) and
// CameraButtonUp( key ) for ten camera keys; while a key is held the map's
// camera moves, turns or zooms one fixed step every 16 ms or more. The text
// commands "DumpCameraData()" and "RemovePathAtMousePos()" come first.
// Main thread only.
#ifndef QUILLO_MAP_MAPTASK_MAPTASK_H
#define QUILLO_MAP_MAPTASK_MAPTASK_H

#include "kest/tasks/task.h"
#include "kest/utils/console/console.h"
#include "kest/utils/timer/timer.h"

#include <bitset>
#include <memory>
#include <string>

namespace quillo {

class CQuilloLevelMap;

enum ECameraKey
{
    CAMERA_UP,
    CAMERA_DOWN,
    CAMERA_LEFT,
    CAMERA_RIGHT,
    CAMERA_ZOOMIN,
    CAMERA_ZOOMOUT,
    CAMERA_ROTATECLOCK,
    CAMERA_ROTATECOUNTER,
    CAMERA_SPEED_THINGS,
    CAMERA_SLOW_THINGS,
    CAMERA_COUNT
};

// The key of the name (blanks around it ignored); any other text is
// CAMERA_UP.
int CameraKeyFromName(const std::string& name);

struct CCameraKeyState
{
    static const unsigned STEP_MS = 16;

    // One step of the held keys on the game camera, when 16 ms or more
    // passed since the last one; the step does not grow with the time.
    void Step();

    std::bitset<CAMERA_COUNT> myKeys;
    kest::CTimer myTimer;
};

// The task's own console with the two key commands.
class CMapTaskCommands
{
public:
    explicit CMapTaskCommands(CCameraKeyState* keys);
    ~CMapTaskCommands();

    CQuilloLevelMap* myLevelMap;   // not owned
    kest::CConsole myConsole;

private:
    CMapTaskCommands(const CMapTaskCommands&) = delete;
    CMapTaskCommands& operator=(const CMapTaskCommands&) = delete;

    std::unique_ptr<kest::CConsoleCommand> myDown;
    std::unique_ptr<kest::CConsoleCommand> myUp;
};

class CMapTask : public kest::CTask
{
public:
    CMapTask();
    ~CMapTask() override;

    bool InitWithParameters(kest::CConsoleArgs* args) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override {}
    void Resume() override {}
    // Always false.
    bool ExecuteCommand(const std::string& line) override;
    bool PauseOnFocusLoss() const override { return true; }

    CQuilloLevelMap* GetLevelMap() const { return myLevelMap.get(); }
    CCameraKeyState* GetKeys() const { return myKeys.get(); }
    CMapTaskCommands* GetCommands() const { return myCommands.get(); }

private:
    std::unique_ptr<CQuilloLevelMap> myLevelMap;
    std::unique_ptr<CCameraKeyState> myKeys;
    std::unique_ptr<CMapTaskCommands> myCommands;
};

} // namespace quillo

#endif
