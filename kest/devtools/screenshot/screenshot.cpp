/*
 * Keeps a queue of frame and file name pairs, and turns a drawn frame's RGBA bytes into PNG files.
 * Request checks its input and appends a pair, IsDue tells whether a frame has takers, and TakeDue
 * removes their names from the queue. Save is static and uses none of that state: it works only on
 * the names and pixels it is given, and so checks the names again itself. Close empties the queue
 * and makes Request refuse until Open is called.
 */
#include "kest/devtools/screenshot/screenshot.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"

#include <lodepng.h>

#include <algorithm>

namespace kest {

const char* const SCREENSHOT_FOLDER = "screenshots/";

namespace {

const std::size_t MAX_NAME = 64;

// Compares character ranges directly, so the C locale has no influence. Neither kind of slash
// passes, which keeps a name inside one folder.
bool IsNameCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-' ||
           c == '.';
}

// A refused name as the log shows it: a line can be long, the log line stays short.
std::string Shown(const std::string& name)
{
    // Up to 128 characters are shown whole; a longer name becomes its first 128 and three dots.
    const std::size_t most = 2 * MAX_NAME;
    return name.size() > most ? name.substr(0, most) + "..." : name;
}

// Logs the reason and hands the same text back with "Error: " in front, so Request can refuse in a
// single return.
std::string Refused(const std::string& why)
{
    const std::string text = "CScreenshots::Request() - " + why;
    CLog::GetSingletonPtr()->Error() << text << std::endl;
    return "Error: " + text;
}

} // namespace

bool IsScreenshotName(const std::string& name)
{
    const std::string ending = ".png";
    // The length test must come first: it keeps name[0] and the subtraction in the next line
    // valid. ".png" alone has 4 characters, not more than 4, and is refused.
    if (name.size() <= ending.size() || name.size() > MAX_NAME || name[0] == '.') return false;
    if (name.compare(name.size() - ending.size(), ending.size(), ending) != 0) return false;
    return std::all_of(name.begin(), name.end(), IsNameCharacter);
}

std::string CScreenshots::Request(const std::string& name, unsigned frame, unsigned nextFrame)
{
    if (!myOpen) return Refused("the graphics task has stopped: \"" + Shown(name) + "\" is not saved");
    if (!IsScreenshotName(name)) return Refused("not a plain PNG file name: \"" + Shown(name) + "\"");
    // With nextFrame 10, frame 9 is refused and frame 10 is still accepted. Frame 0 skips the test
    // because it stands for the next frame.
    if (frame != 0 && frame < nextFrame)
        return Refused("frame " + std::to_string(frame) + " has been drawn already (next: " +
                       std::to_string(nextFrame) + ")");
    if (myRequests.size() >= MAX_PENDING)
        return Refused("more than " + std::to_string(MAX_PENDING) + " screenshots waiting");
    // Zero is replaced by the number now, so the request stays tied to the frame that was next at
    // the time of the call.
    myRequests.emplace_back(frame == 0 ? nextFrame : frame, name);
    return std::string();
}

void CScreenshots::Close()
{
    for (const std::pair<unsigned, std::string>& request : myRequests)
        CLog::GetSingletonPtr()->Error() << "CScreenshots::Close() - " << request.second << " is not saved: frame "
                                         << request.first << " was not drawn before the graphics task stopped"
                                         << std::endl;
    myRequests.clear();
    myOpen = false;
}

bool CScreenshots::IsDue(unsigned frame) const
{
    return std::any_of(myRequests.begin(), myRequests.end(),
                       [frame](const std::pair<unsigned, std::string>& r) { return r.first <= frame; });
}

std::vector<std::string> CScreenshots::TakeDue(unsigned frame)
{
    std::vector<std::string> due;
    // Erasing gives the iterator after the removed pair, so only the other branch steps on. The
    // names keep the order in which they were asked for.
    for (auto it = myRequests.begin(); it != myRequests.end();)
    {
        if (it->first <= frame)
        {
            due.push_back(it->second);
            it = myRequests.erase(it);
        }
        else
            ++it;
    }
    return due;
}

int CScreenshots::Save(const std::vector<std::string>& names, unsigned frame, const std::vector<unsigned char>& rows,
                       int width, int height, ERowOrder order)
{
    CLog* log = CLog::GetSingletonPtr();
    std::vector<std::string> unique;
    for (const std::string& name : names)
        if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(name);
    // A negative width counts as 0 before the cast, which would otherwise make it huge. Four bytes
    // per pixel: width 2 gives rows of 8 bytes.
    const std::size_t row = static_cast<std::size_t>(width > 0 ? width : 0) * 4;
    std::vector<unsigned char> png;
    unsigned error = 0;
    // When this test fails, png stays empty and error stays 0; the loop below takes that pair as
    // "no picture".
    if (width > 0 && height > 0 && rows.size() == row * height && !unique.empty())
    {
        std::vector<unsigned char> flipped;
        if (order == BOTTOM_ROW_FIRST)
        {
            // For two rows of 8 bytes, y = 0 copies bytes 8 to 15 to the front and y = 1 puts
            // bytes 0 to 7 behind them.
            flipped.resize(rows.size());
            for (int y = 0; y < height; ++y)
                std::copy(rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row),
                          rows.begin() + static_cast<std::ptrdiff_t>((height - y) * row),
                          flipped.begin() + static_cast<std::ptrdiff_t>(y * row));
        }
        // Encoded once, however many names the frame was asked for under.
        error = lodepng::encode(png, order == BOTTOM_ROW_FIRST ? flipped : rows, static_cast<unsigned>(width),
                                static_cast<unsigned>(height));
    }
    int written = 0;
    for (const std::string& name : unique)
    {
        if (!IsScreenshotName(name) || (png.empty() && error == 0))
        {
            log->Error() << "CScreenshots::Save() - no picture to save as " << Shown(name) << std::endl;
            continue;
        }
        const std::string path = GetUserDataPath(SCREENSHOT_FOLDER + name);
        if (path.empty()) continue;
        std::string reason;
        // The encoder's error is tested first, so nothing is written after a failed encoding.
        if (error != 0 || !WriteFileAtomically(path, std::string(png.begin(), png.end()), &reason))
        {
            log->Error() << "CScreenshots::Save() - cannot write " << path << ": "
                         << (error ? std::string(lodepng_error_text(error)) : reason) << std::endl;
            continue;
        }
        *log << "CScreenshots::Save() - frame " << frame << " saved to " << path << std::endl;
        ++written;
    }
    return written;
}

} // namespace kest
