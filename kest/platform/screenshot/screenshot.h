// Screenshots a graphics task saves on request ("Gfx::SaveScreenshot( name
// [, frame] )"): the queue of asked frames, counted as the task counts its
// drawn frames (from 1 at its start), and the writing of a frame as a PNG
// file in the per-user folder "screenshots/". A name is a plain file name,
// never a path, so no line can make the program write anywhere else. With
// the kernel's frame time set, frame N of a run shows the same picture in
// every run.
//
// Main thread only.
#ifndef KEST_PLATFORM_SCREENSHOT_SCREENSHOT_H
#define KEST_PLATFORM_SCREENSHOT_SCREENSHOT_H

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
    // that is not plain, a frame already drawn, a full queue.
    std::string Request(const std::string& name, unsigned frame, unsigned nextFrame);
    bool IsDue(unsigned frame) const;
    // The names asked for this frame (or an earlier one), taken out.
    std::vector<std::string> TakeDue(unsigned frame);
    bool IsEmpty() const { return myRequests.empty(); }

    // Writes the picture (RGBA rows, the bottom row first, as OpenGL reads
    // them) to the per-user folder, through a temporary file, so a reader
    // never sees half a file; logs "CScreenshots::Save() - frame N saved to
    // <path>" or an error line. True when written.
    static bool Save(const std::string& name, unsigned frame, const std::vector<unsigned char>& bottomUp,
                     int width, int height);

private:
    std::vector<std::pair<unsigned, std::string> > myRequests;
};

} // namespace kest

#endif
