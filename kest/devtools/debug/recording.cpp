/*
 * Writes mouse input to a text file line by line and later feeds it back into the event bridge.
 * The recorder registers as a listener when built, and its callbacks stamp events with the global
 * time and append them. The player parses the whole file into a list when built and installs its
 * own clock; after that each Update replays what has come due and then moves the clock. Both seed
 * the random generator with the number on the file's first line, so the draws start from the same
 * point.
 */
#include "kest/devtools/debug/recording.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/string/string.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace kest {

namespace {

// Decimal digits with an optional sign, within the range of the type.
bool ReadSigned(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    // The parse has to reach the terminating zero, so "12a" is refused rather than read as 12. The
    // value is written only on success.
    if (errno != 0 || end == begin || *end != '\0' || number < low || number > high) return false;
    value = number;
    return true;
}

bool ReadUnsigned(const std::string& text, unsigned& value)
{
    // The range check alone would accept "-0" as 0.
    if (text.empty() || text[0] == '-') return false;
    long long number = 0;
    if (!ReadSigned(text, 0, UINT_MAX, number)) return false;
    value = static_cast<unsigned>(number);
    return true;
}

bool ReadInt32(const std::string& text, std::int32_t& value)
{
    long long number = 0;
    if (!ReadSigned(text, INT32_MIN, INT32_MAX, number)) return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

// A line without its line end ("\n", "\r\n" or a lone "\r").
std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

std::int32_t CalendarSeed()
{
    const long long seconds = static_cast<long long>(std::time(nullptr));
    // Keeps the low 32 bits and reads them as signed: 2147483648 seconds becomes -2147483648,
    // which ReadInt32 accepts again when the file is played.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds & 0xffffffffLL));
}

} // namespace

// --- recorder -------------------------------------------------------------------

CRecordMouse::CRecordMouse(const std::string& fileName) : myFileName(fileName), mySeed(CalendarSeed())
{
    Start();
}

CRecordMouse::CRecordMouse(const std::string& fileName, std::int32_t seed)
    : myFileName(fileName), mySeed(seed)
{
    Start();
}

void CRecordMouse::Start()
{
    CEventBridge::GetSingletonPtr()->AddMouseListener(this);
    // Replaces the old contents, where AppendLine adds to them. A failure is only logged: the
    // recorder goes on listening and still seeds the generator.
    if (!WriteFileNoFollow(myFileName, std::to_string(mySeed) + '\n', false))
        CLog::GetSingletonPtr()->Error() << "CRecordMouse::CRecordMouse() - cannot write the recording "
                                         << myFileName << std::endl;
    SetRandomSeed(mySeed);
    *CLog::GetSingletonPtr() << "CRecordMouse::CRecordMouse() - recording the mouse to " << myFileName << ", random seed " << mySeed << std::endl;
}

CRecordMouse::~CRecordMouse()
{
    CEventBridge::GetSingletonPtr()->RemoveMouseListener(this);
}

void CRecordMouse::AppendLine(const std::string& line)
{
    WriteFileNoFollow(myFileName, line + '\n', true);
}

void CRecordMouse::OnMouseMove(int x, int y)
{
    std::ostringstream line;
    line << GetGlobalTime() << " mm " << x << ' ' << y;
    AppendLine(line.str());
}

// Relative moves are not recorded; the player sends a delta of 0, 0 with each replayed position.
void CRecordMouse::OnMouseMoveRelative(int, int) {}

void CRecordMouse::OnMouseButtonDown(int button)
{
    std::ostringstream line;
    // Written as unsigned because ReadUnsigned refuses a minus sign. With a 32-bit int, button -1
    // is stored as 4294967295, and DoTheMagic casts it back to -1.
    line << GetGlobalTime() << " md " << static_cast<unsigned>(button);
    AppendLine(line.str());
}

void CRecordMouse::OnMouseButtonUp(int button)
{
    std::ostringstream line;
    line << GetGlobalTime() << " mu " << static_cast<unsigned>(button);
    AppendLine(line.str());
}

// --- player -----------------------------------------------------------------------

void CPlaybackMouse::CPlayback::DoTheMagic()
{
    CEventBridge* bridge = CEventBridge::GetSingletonPtr();
    switch (kind)
    {
    case KIND_MOVE:
        CLog::GetSingletonPtr()->Error()
            << "CPlaybackMouse::CPlayback::DoTheMagic() - HelperPlayback doesn't work properly with delta"
            << std::endl;
        bridge->MouseMove(x, y, 0, 0);
        break;
    case KIND_UP:
        bridge->MouseButtonUp(static_cast<int>(button));
        break;
    case KIND_DOWN:
        bridge->MouseButtonDown(static_cast<int>(button));
        break;
    default:
        break;
    }
}

CPlaybackMouse::CPlaybackMouse(const std::string& fileName)
    : myMode(2), myFileName(fileName), myClock(nullptr), myRealTime(nullptr), myHasSeed(false), mySeed(0)
{
    Construct(new CGlobalTimerImplTimeH);
}

CPlaybackMouse::CPlaybackMouse(const std::string& fileName, IGlobalTimerImpl* realTime)
    : myMode(2), myFileName(fileName), myClock(nullptr), myRealTime(nullptr), myHasSeed(false), mySeed(0)
{
    // A null source falls back to the default one; either way the player owns it until its
    // destructor hands it on.
    Construct(realTime ? realTime : new CGlobalTimerImplTimeH);
}

void CPlaybackMouse::Construct(IGlobalTimerImpl* realTime)
{
    myRealTime = realTime;
    // Reading comes before the clock is installed, but a file that cannot be read does not prevent
    // the installation: with no events, Update simply lets the clock follow real time.
    ReadFile();
    myClock = new CPlaybackTimer;
    SetGlobalTimerImpl(myClock);
}

CPlaybackMouse::~CPlaybackMouse()
{
    myEvents.clear();
    // The clock would stand still once nothing sets it: give the global time
    // back to real time, unless someone has installed another source since.
    if (GetGlobalTimerImpl() == myClock)
    {
        // Handing the source over passes on its ownership, so the member is cleared first;
        // otherwise the delete below would free the timer just installed.
        IGlobalTimerImpl* source = myRealTime;
        myRealTime = nullptr;
        SetGlobalTimerImpl(source);
    }
    delete myRealTime;
}

bool CPlaybackMouse::ParseLine(const std::string& line, CPlayback& event)
{
    const std::vector<std::string> pieces = Split(WithoutLineEnd(line), " ");
    if (pieces.size() < 2) return false;
    // Parsed into a local, so the caller's event is unchanged when the line is refused.
    CPlayback read;
    if (!ReadUnsigned(pieces[0], read.time)) return false;
    if (pieces[1] == "mm") read.kind = KIND_MOVE;
    else if (pieces[1] == "mu") read.kind = KIND_UP;
    else if (pieces[1] == "md") read.kind = KIND_DOWN;
    else return false;
    // Numbers that are missing or unreadable stay 0.
    if (read.kind == KIND_MOVE)
    {
        // Coordinates are read only as a pair: "50 mm 9" gives a move to 0, 0, not to 9, 0.
        if (pieces.size() >= 4)
        {
            if (!ReadInt32(pieces[2], read.x)) read.x = 0;
            if (!ReadInt32(pieces[3], read.y)) read.y = 0;
        }
    }
    else if (pieces.size() >= 3)
    {
        if (!ReadUnsigned(pieces[2], read.button)) read.button = 0;
    }
    event = read;
    return true;
}

void CPlaybackMouse::ReadFile()
{
    if (myFileName.empty()) return;
    std::string bytes;
    if (!ReadFileLimited(myFileName, bytes))
    {
        CLog::GetSingletonPtr()->Error() << "CPlaybackMouse::CPlaybackMouse() - cannot read the recording "
                                         << myFileName << std::endl;
        return;
    }
    std::istringstream file(bytes);
    std::string line;
    // An empty file leaves HasSeed() false and the generator unseeded.
    if (!std::getline(file, line)) return;
    std::int32_t seed = 0;
    // An unreadable first line still counts as the seed line: the seed becomes 0 and is applied,
    // and the line is not tried as an event.
    if (!ReadInt32(Trim(WithoutLineEnd(line)), seed)) seed = 0;
    mySeed = seed;
    myHasSeed = true;
    SetRandomSeed(seed);
    while (std::getline(file, line))
    {
        CPlayback event;
        // Skipped lines do not end the reading. Events keep the file's order and are not sorted by
        // time.
        if (ParseLine(line, event)) myEvents.push_back(event);
    }
    *CLog::GetSingletonPtr() << "CPlaybackMouse::CPlaybackMouse() - playing the mouse back from "
                             << myFileName << ", random seed " << mySeed << ", " << myEvents.size()
                             << " events" << std::endl;
}

// Events wait for the clock to reach them, and the clock waits for the events. With events at 100
// and 150 and the clock at 0, an update at real time 130 replays nothing and sets the clock to
// 100; the next, at 140, replays the first event and sets 140; one at 170 stops at 150; the one
// after that replays the second event and lets the clock run with real time.
void CPlaybackMouse::Update()
{
    // Another source replaced (and deleted) the clock: nothing to drive.
    if (myClock && GetGlobalTimerImpl() != myClock) myClock = nullptr;
    while (!myEvents.empty())
    {
        // Only the front is tested, so events sharing a time all go out in the same update, in
        // file order.
        if (GetGlobalTime() < myEvents.front().time) break;
        // Off the list first: a replayed click may run any line.
        CPlayback event = myEvents.front();
        myEvents.pop_front();
        event.DoTheMagic();
    }
    // When another time source has taken over, due events are still replayed against it, but no
    // time is set.
    if (!myClock) return;
    const unsigned real = myRealTime->GetTime();
    if (myEvents.empty())
    {
        myClock->SetTime(real);
        return;
    }
    const unsigned next = myEvents.front().time;
    // Capping at the next event means that even after a long frame it is replayed at its recorded
    // time, not at a later one.
    myClock->SetTime(real <= next ? real : next);
}

} // namespace kest
