/*
 * Reads recorded actions into a queue sorted by frame and plays them back through the mouse
 * controller. LoadFile fills the queue; each Tick advances the frame, may begin an animated
 * preview of the coming stroke, then pops and executes what is due. Reset clears the clock and the
 * preview but leaves the queue alone. Playing consumes the actions, so a player replays its
 * recording once. A large queue is handed to a background thread for freeing when the player is
 * destroyed.
 */
#include "quillo_full/play/playback/playbackplayer.h"

#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/play/stroke/mousepath.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace quillo {

const char* const RAW_RECORDING_FILE = "data/recordings/temp/current_recording.tmp";

namespace {

const char* const RECORDING_FOLDER = "data/recordings/temp/";
const char* const STROKE_PREFIX = "mouse_path_";

typedef std::unique_ptr<std::deque<CPlaybackAction>> ActionStorage;

// One worker, started on first use, frees what it is handed in turn; the
// program's end waits for it. Storage handed after that is freed at once.
bool theFreerGone = false;

class CStorageFreer
{
public:
    // The flag is set under the lock so the worker cannot miss it between testing its condition
    // and going to sleep. The join lets the queue drain before the members are destroyed.
    ~CStorageFreer()
    {
        {
            std::lock_guard<std::mutex> lock(myMutex);
            myStopping = true;
        }
        myWake.notify_one();
        if (myWorker.joinable()) myWorker.join();
        theFreerGone = true;
    }

    void Free(ActionStorage storage)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        if (!myWorker.joinable()) myWorker = std::thread([this] { Run(); });
        myQueue.push_back(std::move(storage));
        ++myHanded;
        myWake.notify_one();
    }

    // Returns at once when nothing was ever handed over. The result is the total handed over since
    // the start, not the number freed during this wait.
    std::size_t Wait()
    {
        std::unique_lock<std::mutex> lock(myMutex);
        myIdle.wait(lock, [this] { return myQueue.empty() && !myFreeing; });
        return myHanded;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(myMutex);
        for (;;) {
            myWake.wait(lock, [this] { return myStopping || !myQueue.empty(); });
            // Tested after waking and before looking at myStopping, so a stop request still frees
            // everything queued.
            if (myQueue.empty()) return;
            ActionStorage storage = std::move(myQueue.front());
            myQueue.pop_front();
            // The item has left the queue but is not yet freed; without this flag Wait would
            // return too early.
            myFreeing = true;
            // Freeing happens outside the lock so that Free does not block the main thread behind
            // a long one.
            lock.unlock();
            storage.reset();
            lock.lock();
            myFreeing = false;
            myIdle.notify_all();
        }
    }

    std::mutex myMutex;
    std::condition_variable myWake;
    std::condition_variable myIdle;
    std::deque<ActionStorage> myQueue;
    bool myStopping = false;
    bool myFreeing = false;
    std::size_t myHanded = 0;
    std::thread myWorker;
};

CStorageFreer& Freer()
{
    static CStorageFreer freer;
    return freer;
}

} // namespace

std::size_t WaitForPlayersFreed() { return Freer().Wait(); }

// Defined here because the header only declares CMousePath, and its unique_ptr needs the full type
// to delete it.
CPlaybackAction::CPlaybackAction() = default;
CPlaybackAction::~CPlaybackAction() = default;
CPlaybackAction::CPlaybackAction(CPlaybackAction&&) noexcept = default;
CPlaybackAction& CPlaybackAction::operator=(CPlaybackAction&&) noexcept = default;

std::string StrokeFileName(unsigned int n)
{
    return std::string(RECORDING_FOLDER) + STROKE_PREFIX + std::to_string(n) + ".xml";
}

// The name must be longer than prefix and ending together, 11 + 4 characters, so at least one
// character lies between them, and that part must be all digits. For mouse_path_12.xml the number
// is 12. Digits alone leave no room for a separator that would lead to another folder.
bool IsRecordingStrokeFile(const std::string& path)
{
    const std::string folder = kest::GetUserDataPath(RECORDING_FOLDER);
    if (path.compare(0, folder.size(), folder) != 0) return false;
    const std::string name = path.substr(folder.size());
    const std::string prefix = STROKE_PREFIX;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() <= prefix.size() + 4 ||
        name.compare(name.size() - 4, 4, ".xml") != 0)
        return false;
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    return number.find_first_not_of("0123456789") == std::string::npos;
}

// Due at 160 with the clock at 100 gives 60 * 16.666666, just under 1000, which is cut to 999 ms.
// The early return also keeps the unsigned subtraction from wrapping.
unsigned StrokePreviewDuration(std::uint32_t due, std::uint32_t frame)
{
    if (due <= frame) return 0;
    // In double: a frame count far ahead would not fit an unsigned in ms.
    const double ms = static_cast<double>(due - frame) * 16.666666f;
    return ms < static_cast<double>(std::numeric_limits<unsigned>::max())
               ? static_cast<unsigned>(ms)
               : std::numeric_limits<unsigned>::max();
}

std::string GetSolutionSealKey() { return QUILLO_SOLUTION_SEAL_KEY; }

CPlaybackPlayer::CPlaybackPlayer() = default;
CPlaybackPlayer::~CPlaybackPlayer()
{
    // Played actions count as well, so the choice depends on the size of the recording and not on
    // how far it got. Once the freer is gone the deque is simply destroyed with the player.
    if (myActions.size() + myPlayedActions < PLAYER_FREED_IN_BACKGROUND_FROM || theFreerGone) return;
    // The deque's map and blocks go with it; the preview sprite stays here.
    ActionStorage storage(new std::deque<CPlaybackAction>);
    storage->swap(myActions);
    Freer().Free(std::move(storage));
}

// Parses the text anew on each call, so every caller gets a tree of its own to free.
kest::CXmlNode* CPlaybackPlayer::Load()
{
    return myLevelText.empty() ? nullptr : kest::XmlReadString(myLevelText);
}

void CPlaybackPlayer::SetLevelStats(const CLevelStats* stats)
{
    myLevelStats.reset(stats ? new CLevelStats(*stats) : nullptr);
}

// Needs the queue to be sorted already. With frames 5, 5, 9 a new action for frame 5 goes in
// third, before the 9.
void CPlaybackPlayer::AddAction(CPlaybackAction action)
{
    // After every action of the same frame, so those replay in recorded order.
    const auto at = std::upper_bound(
        myActions.begin(), myActions.end(), action.time,
        [](std::uint32_t time, const CPlaybackAction& other) { return time < other.time; });
    myActions.insert(at, std::move(action));
}

// Chosen by the last three characters, case included. Any other ending loads nothing and reports
// nothing.
void CPlaybackPlayer::LoadFile(const std::string& path)
{
    const std::string ending = path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
    if (ending == "tmp")
        LoadRecording(path);
    else if (ending == "xml")
        LoadSolution(path);
}

// The first line names the level; each further line holds action, frame, x and y, then optionally
// a stroke file and a hexadecimal colour, separated by bars. A line with fewer than four fields
// ends the reading, and the actions before it are kept.
void CPlaybackPlayer::LoadRecording(const std::string& path)
{
    std::string text;
    if (!kest::ReadFileLimited(path, text, kest::FILE_READ_MAX_BYTES, false)) return;
    std::istringstream file(text);
    std::string line;
    if (!kest::GetTextLine(file, line) || line.empty()) return;
    myLevelFileName = line;
    while (kest::GetTextLine(file, line)) {
        const std::vector<std::string> pieces = kest::Split(line, "|");
        if (pieces.size() < 4) break;
        CPlaybackAction action;
        // Text that is not a number becomes 0, which is no EType value, so ExecuteAction drops it.
        action.action = std::atoi(pieces[0].c_str());
        action.time = static_cast<std::uint32_t>(std::strtoul(pieces[1].c_str(), nullptr, 10));
        action.position.x = std::atoi(pieces[2].c_str());
        action.position.y = std::atoi(pieces[3].c_str());
        if (pieces.size() > 4 && !pieces[4].empty()) {
            action.mousePath.reset(new CMousePath);
            // The name comes from a file a user can edit: only our own stroke
            // files are read.
            if (IsRecordingStrokeFile(pieces[4]))
                kest::XmlFileToValue(*action.mousePath, pieces[4], "MousePath");
            else
                kest::CLog::GetSingletonPtr()->Warning()
                    << "CPlaybackPlayer::LoadRecording() - not a stroke file of the recording: "
                    << pieces[4] << std::endl;
        }
        if (pieces.size() > 5)
            action.color = kest::CColor<unsigned char>(
                static_cast<unsigned int>(std::strtoul(pieces[5].c_str(), nullptr, 16)));
        myActions.push_back(std::move(action));
    }
    // Tick looks only at the front, so the earliest frame must come first. The stable sort keeps
    // actions of one frame in file order.
    std::stable_sort(myActions.begin(), myActions.end(),
                     [](const CPlaybackAction& a, const CPlaybackAction& b) { return a.time < b.time; });
}

// The frame is advanced first, so actions for frames 0 and 1 both run on the first tick. Several
// due actions run in the same tick.
void CPlaybackPlayer::Tick()
{
    ++myFrame;
    if (myActions.empty()) return;
    StartPreview();
    while (!myActions.empty() && myActions.front().time <= myFrame) {
        // Taken out of the queue before it runs, so the queue no longer holds an action that is
        // being executed.
        CPlaybackAction action = std::move(myActions.front());
        myActions.pop_front();
        ++myPlayedActions;
        ExecuteAction(action);
    }
}

// The caller must make sure the queue is not empty. At most one preview runs at a time, until
// ExecuteAction or Reset clears the flag.
void CPlaybackPlayer::StartPreview()
{
    const CPlaybackAction& next = myActions.front();
    if (myPreviewing || myFrame <= myNoPreviewBefore || next.action != CPlaybackAction::STROKE) return;
    if (next.mousePath) {
        const CVector2<float> size = next.mousePath->GetRectMax() - next.mousePath->GetRectMin();
        // Too small to be worth watching: it shows up when it is due.
        if (size.x < 30 && size.y < 30) {
            // Puts off the next look by 1000 frames instead of measuring the same stroke on every
            // tick; the next executed action sets a nearer limit. A stroke of 25 by 40 still gets
            // its preview, since both sides must be under 30.
            myNoPreviewBefore += 1000;
            return;
        }
    }
    // Set even for a stroke without a path, so that it is not examined again on each tick.
    myPreviewing = true;
    if (!next.mousePath) return;
    const unsigned duration = StrokePreviewDuration(next.time, myFrame);
    const CVector2<float> min = next.mousePath->GetRectMin(), max = next.mousePath->GetRectMax();
    const CVector2<int> centre(static_cast<int>(min.x + (max.x - min.x) * 0.5f),
                               static_cast<int>(min.y + (max.y - min.y) * 0.5f));
    myPreviewDrawing.reset(new CQuilloDrawingData(next.mousePath->GetPathPoints(), next.color, centre));
    // Switched on just around CreateDrawing, so drawings made elsewhere are not animated.
    SetDrawingAnimation(true, duration);
    myPreviewSprite = CreateDrawing(myPreviewDrawing.get(), 0, 1);
    SetDrawingAnimation(false, 0);
}

// Does not bring back played actions; a second replay needs the file loaded again.
void CPlaybackPlayer::Reset()
{
    myFrame = 0;
    myNoPreviewBefore = 0;
    myPreviewing = false;
    mySealIntact = false;
    // The sprite was made from the drawing data, so it is let go first.
    myPreviewSprite = kest::CSpritePtr();
    myPreviewDrawing.reset();
}

void CPlaybackPlayer::ExecuteAction(CPlaybackAction& action)
{
    // Without a controller the action is dropped all the same.
    if (CMouseController* controller = myMouseController) {
        const CVector2<float> at(static_cast<float>(action.position.x), static_cast<float>(action.position.y));
        switch (action.action) {
        case CPlaybackAction::RIGHT_CLICK:
        case CPlaybackAction::LEFT_CLICK: {
            const int button = action.action == CPlaybackAction::LEFT_CLICK ? 1 : 4;
            // The pointer goes to the recorded place before the press, so the click lands there.
            controller->MouseMoveTo(at);
            controller->OnMouseButtonDown(button);
            controller->OnMouseButtonUp(button);
            break;
        }
        case CPlaybackAction::STROKE:
            // A stroke without points has no place to be drawn at.
            if (!action.mousePath || action.mousePath->GetPathPoints().empty()) {
                kest::CLog::GetSingletonPtr()->Warning()
                    << "CPlaybackPlayer::ExecuteAction() - stroke action without a stroke at frame "
                    << action.time << " skipped" << std::endl;
                break;
            }
            // Without a recorded colour the controller keeps the one it has.
            if (action.color.a != 0) controller->SetDrawingColor(action.color);
            controller->ProcessMousePath(*action.mousePath, myPreviewSprite);
            break;
        case CPlaybackAction::NEXT_LEVEL:
            ExecuteCommand("Game::LoadNextLevel()");
            break;
        case CPlaybackAction::RESET:
            ExecuteCommand("Game::Reset()");
            break;
        default:
            break;
        }
    }
    myPreviewing = false;
    myPreviewSprite = kest::CSpritePtr();
    myPreviewDrawing.reset();
    // Holds the next preview back by a random pause: an action run at frame 100 sets a limit
    // somewhere from 102 to 220. The draw advances the random generator, so adding or removing it
    // changes the numbers drawn later in a replay.
    myNoPreviewBefore = myFrame + static_cast<std::uint32_t>(kest::Random(2, 120));
}

} // namespace quillo
