// Mouse input recording and playback. The recorder (CRecordMouse) writes
// every pointer move and button change with its global time to a text file;
// the player (CPlaybackMouse) feeds them back into the event bridge at the
// recorded times, drives the global time from its own clock while it plays
// and seeds the replayable random generator with the file's seed, so that a
// run of play repeats. The debug task owns at most one of them.
//
// The file: the seed (signed 32-bit) on the first line, then one line per
// event: "<time> mm <x> <y>", "<time> md <button>" or "<time> mu <button>".
//
// Main thread only.
#ifndef KEST_DEVTOOLS_DEBUG_RECORDING_H
#define KEST_DEVTOOLS_DEBUG_RECORDING_H

#include "kest/utils/eventbridge/eventbridge.h"
#include "kest/utils/timer/timer.h"

#include <cstdint>
#include <list>
#include <string>

namespace kest {

class ITaskRecordingDeviceImpl
{
public:
    virtual ~ITaskRecordingDeviceImpl() {}
    // One step per update of the owning task.
    virtual void Update() = 0;
};

class CRecordMouse : public IMouseListener, public ITaskRecordingDeviceImpl
{
public:
    // Listens to the event bridge; empties the file, writes the seed (the
    // calendar time's low 32 bits) and seeds the replayable generator.
    explicit CRecordMouse(const std::string& fileName);
    // The same with a given seed.
    CRecordMouse(const std::string& fileName, std::int32_t seed);
    ~CRecordMouse() override;

    void OnMouseMove(int x, int y) override;
    void OnMouseMoveRelative(int dx, int dy) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    void Update() override {}

    // Opens the file for appending, writes the line and a line end, closes
    // it: every event is on disk right after it came. A file that cannot be
    // written loses the line.
    void AppendLine(const std::string& line);

    std::int32_t GetSeed() const { return mySeed; }
    const std::string& GetFileName() const { return myFileName; }

private:
    void Start();

    std::string myFileName;
    std::int32_t mySeed;
};

// The global time source while a recording plays: a value the player sets.
class CPlaybackTimer : public IGlobalTimerImpl
{
public:
    unsigned GetTime() override { return myTime; }
    void SetTime(unsigned ms) { myTime = ms; }

private:
    unsigned myTime = 0;
};

class CPlaybackMouse : public ITaskRecordingDeviceImpl
{
public:
    enum EKind : int
    {
        KIND_MOVE = 0,
        KIND_UP = 1,
        KIND_DOWN = 2
    };

    // One recorded event.
    class CPlayback
    {
    public:
        // Replays the event through the event bridge.
        void DoTheMagic();

        unsigned time = 0;
        int kind = KIND_MOVE;
        std::int32_t x = 0;
        std::int32_t y = 0;
        unsigned button = 0;
    };

    // Reads the whole file (seeding the generator from its first line), then
    // installs its clock, at 0, as the global time source. Real time comes
    // from SDL's tick count.
    explicit CPlaybackMouse(const std::string& fileName);
    // The same with real time from the given source (owned; tests).
    CPlaybackMouse(const std::string& fileName, IGlobalTimerImpl* realTime);
    // Puts a real-time source back as the global time source when its clock
    // is still installed, so that time never stands still after a playback.
    ~CPlaybackMouse() override;

    // Replays the events that are due, then moves the clock on with real
    // time, never past the next event still waiting.
    void Update() override;

    // One line of a recording; false for a line that is skipped (no time,
    // unknown kind word). A "\r" before the line end is ignored.
    static bool ParseLine(const std::string& line, CPlayback& event);

    int GetMode() const { return myMode; }
    const std::string& GetFileName() const { return myFileName; }
    bool HasSeed() const { return myHasSeed; }
    std::int32_t GetSeed() const { return mySeed; }
    size_t GetEventCount() const { return myEvents.size(); }
    const std::list<CPlayback>& GetEvents() const { return myEvents; }
    CPlaybackTimer* GetClock() const { return myClock; }

private:
    void Construct(IGlobalTimerImpl* realTime);
    void ReadFile();

    int myMode;
    std::string myFileName;
    std::list<CPlayback> myEvents;
    CPlaybackTimer* myClock;
    IGlobalTimerImpl* myRealTime;
    bool myHasSeed;
    std::int32_t mySeed;
};

} // namespace kest

#endif
