/*
 * Logs strokes, clicks and level resets as lines of text during play, and turns that log into a
 * solution file on request. SetFileName has to come first: it sets the path and starts the log,
 * and until then WriteAction drops whatever it is given. The mouse and reset callbacks all end in
 * WriteAction, which appends one line holding the current frame. Actions are not kept in memory,
 * so SaveSolution reads the log back through a CPlaybackPlayer, which then writes the solution.
 */
#include "quillo_full/play/playback/playbackrecorder.h"
#include "quillo_full/play/controller/mousecontroller.h"

#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/base/progress/solutionrecords.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/world/model/levelmetadata.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/core/physicstask.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"

#include <ctime>
#include <sstream>

namespace quillo {

namespace {

// Drops path separators and punctuation, so a level name cannot add folders to the path: "A/B:
// level?" becomes "AB level". Bytes outside ASCII go too, so the result may be empty.
std::string KeepAlphanumeric(const std::string& text)
{
    std::string out;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ')
            out += c;
    return out;
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    char text[32] = "";
    // Resolution is one minute, so two saves can share a stamp; SaveSolution relies on a unique
    // file name to part them. The text stays empty if the local time cannot be had.
    if (localtime_r(&now, &local)) std::strftime(text, sizeof(text), "%y%m%d-%I%M", &local);
    return text;
}

// Red in the lowest byte, alpha in the highest; lower-case, no leading zeros.
std::string ColorToRecordingText(const kest::CColor<unsigned char>& color)
{
    // Each channel is widened before the shift, since 255 << 24 would not fit a signed int. Opaque
    // red gives ff0000ff.
    const unsigned int value = static_cast<unsigned int>(color.r) |
                               (static_cast<unsigned int>(color.g) << 8) |
                               (static_cast<unsigned int>(color.b) << 16) |
                               (static_cast<unsigned int>(color.a) << 24);
    char text[16];
    std::snprintf(text, sizeof(text), "%x", value);
    return text;
}

const kest::CColor<unsigned char> NO_COLOR(0, 0, 0, 0);

} // namespace

CPlaybackRecorder::~CPlaybackRecorder()
{
    // The controller outlives us: it must not call a recorder that is gone.
    if (myMouseController && myMouseController->GetListener() == this) myMouseController->SetListener(nullptr);
}

void CPlaybackRecorder::SetFileName(const std::string& levelFile)
{
    myLevelFileName = levelFile;
    myRecordingPath = kest::GetUserDataPath(RAW_RECORDING_FILE);
    // A link planted in its place is refused, never written through.
    std::string error;
    if (!kest::WriteFileNoFollow(myRecordingPath, myLevelFileName + '\n', false, &error))
        kest::CLog::GetSingletonPtr()->Error() << "CPlaybackRecorder - cannot write the recording "
                                               << myRecordingPath << ": " << error << std::endl;
}

void CPlaybackRecorder::SetMouseController(CMouseController* controller)
{
    IPlayback::SetMouseController(controller);
    if (controller) controller->SetListener(this);
}

void CPlaybackRecorder::WriteAction(int action, std::uint32_t frame, const CVector2<int>& position,
                                    const std::string& strokeFile,
                                    const kest::CColor<unsigned char>& color)
{
    // No path means no recording has been started.
    if (myRecordingPath.empty()) return;
    std::ostringstream line;
    // A click leaves the stroke field empty but keeps its bar, as in "4|60|512|384|".
    line << action << '|' << frame << '|' << position.x << '|' << position.y << '|' << strokeFile;
    if (color.a != 0) line << '|' << ColorToRecordingText(color);
    line << '\n';
    kest::WriteFileNoFollow(myRecordingPath, line.str(), true);
}

void CPlaybackRecorder::OnMousePath(const CMousePath& stroke, const kest::CColor<unsigned char>& color)
{
    // Reset leaves the counter alone, so stroke file numbers keep rising for the life of the
    // recorder.
    const std::string strokeFile = kest::GetUserDataPath(StrokeFileName(++myStrokeCounter));
    kest::XmlValueToFile(stroke, strokeFile, "MousePath");
    WriteAction(CPlaybackAction::STROKE, myFrame, CVector2<int>(0, 0), strokeFile, color);
}

void CPlaybackRecorder::OnRightClick(const CVector2<int>& point)
{
    WriteAction(CPlaybackAction::RIGHT_CLICK, myFrame, point, std::string(), NO_COLOR);
}

void CPlaybackRecorder::OnLeftClick(const CVector2<int>& point)
{
    WriteAction(CPlaybackAction::LEFT_CLICK, myFrame, point, std::string(), NO_COLOR);
}

void CPlaybackRecorder::OnLevelReset()
{
    WriteAction(CPlaybackAction::RESET, myFrame, CVector2<int>(0, 0), std::string(), NO_COLOR);
}

void CPlaybackRecorder::Reset()
{
    if (!myRecordingPath.empty())
        WriteAction(CPlaybackAction::NEXT_LEVEL, myFrame, CVector2<int>(0, 0), std::string(), NO_COLOR);
    myFrame = 0;
    // Starts the log again for the same level, leaving just the level name in it.
    SetFileName(myLevelFileName);
}

void CPlaybackRecorder::SaveSolution(CPhysicsTask* physics)
{
    std::string name;
    if (physics) name = physics->GetLevelMetaData().LevelName;
    // Without a physics task, or with an unnamed level, the level list supplies the name.
    if (name.empty()) name = CQuilloLevelList::GetSingletonPtr()->GetLevelName(myLevelFileName);
    name = KeepAlphanumeric(name);

    const std::string base = kest::GetDocumentsPath("My Solutions/" + name + " - " + TimeStamp());
    *kest::CLog::GetSingletonPtr() << "Saving solution to: " << base << std::endl;
    const std::string file = kest::MakeUniqueFileName(base, "xml") + ".xml";

    CPlaybackPlayer player;
    player.LoadFile(myRecordingPath);
    // Must follow LoadFile, which fills in the level file name from the recording.
    player.SetLevelText(ReadLevelText(player.GetLevelFileName()));
    if (physics) {
        CLevelStats stats = physics->GetScriptedEvents().GetLevelStats();
        // The statistics are part of the sealed identity, so they have to be set before
        // SaveToFile.
        player.SetLevelStats(&stats);
        CSolutionManager::GetSingletonPtr()->AddSolution(myLevelFileName, MakeSolutionRecord(stats, file));
    }
    if (player.SaveToFile(file)) myLastSolutionFile = file;
}

} // namespace quillo
