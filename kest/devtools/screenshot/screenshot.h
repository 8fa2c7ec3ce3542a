// Screenshots a graphics task saves on request ("Gfx::SaveScreenshot( name
// [, frame] )"): the queue of asked frames, counted as the task counts its
// drawn frames (from 1 at its start), and the writing of a frame as a PNG
// file in the per-user folder "screenshots/". A name is a plain file name,
// never a path, so no line can make the program write anywhere else. With
// the kernel's frame time set, frame N of a run shows the same picture in
// every run.
//
// Main thread only.
#ifndef KEST_DEVTOOLS_SCREENSHOT_SCREENSHOT_H
#define KEST_DEVTOOLS_SCREENSHOT_SCREENSHOT_H

#include <string>
#include <utility>
#include <vector>

namespace kest {

extern const char* const SCREENSHOT_FOLDER;  // "screenshots/" in the per-user folder

// 1 to 64 of 0-9 A-Z a-z _ - ., not beginning with ".", ending in ".png".
bool IsScreenshotName(const std::string& name);

class CScreenshots
{
public:
    static constexpr std::size_t MAX_PENDING = 64;

    // Frame 0 asks for the next frame drawn; nextFrame is the number that
    // frame will have. The empty text, or the error (also logged): a name
    // that is not plain, a frame already drawn, a full queue, a closed
    // queue.
    std::string Request(const std::string& name, unsigned frame, unsigned nextFrame);
    bool IsDue(unsigned frame) const;
    // The names asked for this frame (or an earlier one), taken out.
    std::vector<std::string> TakeDue(unsigned frame);
    bool IsEmpty() const { return myRequests.empty(); }
    // The graphics task has stopped: the requests still waiting are dropped,
    // each with an error line, and new ones are refused until it opens the
    // queue again at its next start.
    void Close();
    void Open() { myOpen = true; }

    enum ERowOrder { BOTTOM_ROW_FIRST, TOP_ROW_FIRST };

    // Writes the picture (RGBA rows, by default the bottom row first, as
    // OpenGL reads them; Direct3D's back buffer has the top row first) under
    // each name in the per-user folder, encoded once, a name given twice
    // written once, each through a temporary file, so a reader never sees
    // half a file; logs "CScreenshots::Save() - frame N saved to <path>" or
    // an error line for each. The number of files written.
    static int Save(const std::vector<std::string>& names, unsigned frame, const std::vector<unsigned char>& rows,
                    int width, int height, ERowOrder order = BOTTOM_ROW_FIRST);

private:
    std::vector<std::pair<unsigned, std::string> > myRequests;
    bool myOpen = true;
};

} // namespace kest

#endif
