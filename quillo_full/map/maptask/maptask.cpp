/*
 * Runs the level map as a task of its own and moves the game camera by held keys. The two console
 * commands set or clear bits in the task's CCameraKeyState; each Update() updates the map first
 * and then lets Step() apply those bits to the camera singleton. ExecuteCommand() handles two
 * exact lines itself and gives the rest to the console. The commands hold plain pointers to the
 * keys and the map, which must therefore outlive them.
 */
#include "quillo_full/map/maptask/maptask.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/map/levelmap/levelmap.h"

#include "kest/utils/console/consoleargs.h"
#include "kest/utils/console/consolecommand.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

namespace quillo {

namespace {

// In the order of ECameraKey, since the index found here is returned as the key. The extra last
// name maps to CAMERA_COUNT.
const char* const KEY_NAMES[CAMERA_COUNT + 1] = {
    "camera_up",     "camera_down",        "camera_left",          "camera_right",        "camera_zoomin",
    "camera_zoomout", "camera_rotateclock", "camera_rotatecounter", "camera_speed_things", "camera_slow_things",
    "camera_count"};

const float ZOOM_STEP = 0.01f;
const float TURN_STEP = 0.025f;

// One class serves both commands: myDown is the value written to the key's bit.
class CCameraButton : public kest::CConsoleCommand
{
public:
    CCameraButton(CCameraKeyState* keys, const std::string& name, bool down) : myKeys(keys), myName(name), myDown(down)
    {
    }

    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (!myKeys || !args) return std::string();
        if (args->Size() >= 1 && args->IsType(0, kest::CVariable::TYPE_STRING)) {
            const int key = CameraKeyFromName(args->GetString(0));
            // "camera_count" gives 10, one past the last bit, and bitset::set() would throw on it.
            // It is dropped and still answered with an empty string.
            if (key >= 0 && key < CAMERA_COUNT) myKeys->myKeys.set(static_cast<std::size_t>(key), myDown);
            return std::string();
        }
        return "Error, " + myName + " Couldn't figure out the given parameter.";
    }
    std::string ExecuteNoArgs() override { return "Error, " + myName + " needs a parameter"; }

private:
    CCameraKeyState* myKeys;
    std::string myName;
    bool myDown;
};

} // namespace

int CameraKeyFromName(const std::string& name)
{
    const std::string key = kest::Trim(name);
    for (int i = 0; i <= CAMERA_COUNT; ++i)
        if (key == KEY_NAMES[i]) return i;
    return CAMERA_UP;
}

void CCameraKeyState::Step()
{
    // The timer is not restarted on this way out, so short frames add up: two of 10 ms give one
    // step at 20 ms.
    if (myTimer.GetDeltaTime() < STEP_MS) return;
    myTimer.Update();
    float s = 1.0f;
    if (myKeys[CAMERA_SPEED_THINGS]) s = 5.0f;
    // Tested after the speed key, so slow wins when both are held.
    if (myKeys[CAMERA_SLOW_THINGS]) s = 0.25f;
    float dx = 0, dy = 0, turn = 0, zoom = 0;
    // Opposite keys add up to zero instead of one overriding the other.
    if (myKeys[CAMERA_UP]) dy += s;
    if (myKeys[CAMERA_DOWN]) dy -= s;
    if (myKeys[CAMERA_LEFT]) dx += s;
    if (myKeys[CAMERA_RIGHT]) dx -= s;
    if (myKeys[CAMERA_ZOOMIN]) zoom += ZOOM_STEP * s;
    if (myKeys[CAMERA_ZOOMOUT]) zoom -= ZOOM_STEP * s;
    if (myKeys[CAMERA_ROTATECLOCK]) turn -= TURN_STEP * s;
    if (myKeys[CAMERA_ROTATECOUNTER]) turn += TURN_STEP * s;
    CCamera* camera = CCamera::GetSingletonPtr();
    // The new values are all worked out from one reading of the camera before the first setter
    // runs.
    const float angle = camera->GetAngle() + turn;
    const float scale = camera->GetScale() + zoom;
    const CVector2<float> offset = camera->GetOffset() + CVector2<float>(dx, dy);
    camera->SetAngle(angle);
    camera->SetScale(scale);
    camera->SetOffset(offset);
}

CMapTaskCommands::CMapTaskCommands(CCameraKeyState* keys)
    : myLevelMap(nullptr), myDown(new CCameraButton(keys, "CameraButtonDown", true)),
      myUp(new CCameraButton(keys, "CameraButtonUp", false))
{
    // The console gets plain pointers; myDown and myUp keep the ownership.
    myConsole.AddCommand("CameraButtonDown", myDown.get());
    myConsole.AddCommand("CameraButtonUp", myUp.get());
}

CMapTaskCommands::~CMapTaskCommands() {}

CMapTask::CMapTask() : myKeys(new CCameraKeyState) {}

CMapTask::~CMapTask()
{
    // First, because the commands point at both the keys and the map.
    myCommands.reset();
    myKeys.reset();
    myLevelMap.reset();
}

bool CMapTask::Init() { return InitWithParameters(nullptr); }

bool CMapTask::InitWithParameters(kest::CConsoleArgs* args)
{
    (void)args;
    myCommands.reset();
    myCommands.reset(new CMapTaskCommands(myKeys.get()));
    // No level callback: nothing can be started from this map.
    myLevelMap.reset();
    // The old map is already destroyed here, so a second Init never has two maps alive at once.
    myLevelMap.reset(new CQuilloLevelMap);
    myLevelMap->OpenMap(false);
    myCommands->myLevelMap = myLevelMap.get();
    return true;
}

void CMapTask::Update()
{
    if (myLevelMap) myLevelMap->Update();
    if (myKeys) myKeys->Step();
}

void CMapTask::Stop()
{
    // The key state is kept; only the destructor drops it.
    myCommands.reset();
    myLevelMap.reset();
}

bool CMapTask::ExecuteCommand(const std::string& line)
{
    // The whole line must match: a leading blank sends it to the console instead.
    if (line == "RemovePathAtMousePos()") {
        if (myLevelMap) myLevelMap->RemovePathAtMousePos();
        return false;
    }
    if (line == "DumpCameraData()") {
        const CCamera* camera = CCamera::GetSingletonPtr();
        const CVector2<float> offset = camera->GetOffset();
        // The world positions of two opposite corners of a 1024 x 768 screen.
        const CVector2<float> topLeft = camera->ScreenToWorld(CVector2<int>(0, 0));
        const CVector2<float> bottomRight = camera->ScreenToWorld(CVector2<int>(1024, 768));
        kest::CLog* log = kest::CLog::GetSingletonPtr();
        *log << "Camera dump: " << offset.x << ", " << offset.y << "\t" << camera->GetScale() << "\t"
             << camera->GetAngle() << std::endl;
        *log << "Position dump: " << topLeft.x << ", " << topLeft.y << " \t" << bottomRight.x << ", " << bottomRight.y
             << std::endl;
        return false;
    }
    if (myCommands) myCommands->myConsole.Execute(line);
    return false;
}

} // namespace quillo
