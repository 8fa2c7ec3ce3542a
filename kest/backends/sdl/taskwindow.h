// CTaskWindowSDL: the one SDL 1.2 video window of the program, the part of
// the window task that both renderers share. It reads its start-up
// parameters from the "starttask" line (width, height, depth, fullscreen
// mode, resizable, caption, icon, frame), initialises SDL's video and timer
// subsystems, sets the video mode and switches between windowed mode (0),
// SDL fullscreen (1) and a borderless window of the desktop's size (2).
// Six commands live on a console of its own, reached by "Window::" lines.
// The renderer classes (CTaskWindowOpenGL, and the Direct3D twin) add their
// video flags and what follows a new video mode.
//
// Window sizes here are window pixels; the renderer globals relate them to
// the internal 1024 x 768 screen. The task owns its console; SDL owns the
// screen surface. After its start-up the task sits in the kernel's paused
// list: it acts only through its commands and its resize record.
//
// Main thread only.
#ifndef KEST_BACKENDS_SDL_TASKWINDOW_H
#define KEST_BACKENDS_SDL_TASKWINDOW_H

#include "kest/tasks/task.h"
#include "kest/utils/console/consolecommand.h"

#include <SDL.h>

#include <string>

namespace kest {

class CConsole;

class CTaskWindowSDL : public CTask
{
public:
    // Accepted window sizes: anything else in a command or a start-up
    // parameter leaves the size as it is.
    static constexpr int MIN_SIZE = 1;
    static constexpr int MAX_SIZE = 16384;

    class CCommandSetName : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleArgs* args) override;
        std::string ExecuteNoArgs() override;
        CTaskWindowSDL* myTask = nullptr;
    };
    class CCommandResize : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleArgs* args) override;
        std::string ExecuteNoArgs() override;
        CTaskWindowSDL* myTask = nullptr;
    };
    class CCommandSetIcon : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleArgs* args) override;
        std::string ExecuteNoArgs() override;
        CTaskWindowSDL* myTask = nullptr;
    };
    class CCommandToggleFullscreen : public CConsoleCommand
    {
    public:
        std::string ExecuteNoArgs() override;
        CTaskWindowSDL* myTask = nullptr;
    };
    class CCommandSetFullscreen : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleArgs* args) override;
        std::string ExecuteNoArgs() override;
        CTaskWindowSDL* myTask = nullptr;
    };
    class CCommandGetFullscreen : public CConsoleCommand
    {
    public:
        std::string ExecuteNoArgs() override;
        CTaskWindowSDL* myTask = nullptr;
    };

    // Priority 1000, name "window".
    CTaskWindowSDL();
    ~CTaskWindowSDL() override;

    // False (and nothing done) once a window exists; else the start-up
    // sequence with the default parameters.
    bool Init() override;
    // The start-up sequence; always false: the task needs no updates.
    bool InitWithParameters(CConsoleArgs* args) override;
    void Update() override {}
    // Leaves the event bridge and shuts SDL down.
    void Stop() override;
    // Runs the line on the own console; the result text is dropped.
    bool ExecuteCommand(const std::string& line) override;

    // The task's resize record lands here (window pixels).
    void OnResize(int width, int height);

    // Switches to mode 0, 1 or 2 (sets the video mode again); other modes
    // are refused with a warning.
    void SwitchFullscreen(int mode);
    // 0 when a fullscreen mode is on, else the last fullscreen mode.
    void ToggleFullscreen();
    // A BMP of at most 32 x 32 pixels as the window icon.
    void WindowSetIcon(const std::string& fileName);
    // Window and icon title.
    void SetCaption(const std::string& caption);

    int GetFullscreenMode() const { return myFullscreenMode; }
    int GetLastFullscreenMode() const { return myLastFullscreenMode; }
    int GetWidth() const { return myWidth; }
    int GetHeight() const { return myHeight; }
    int GetSavedWidth() const { return mySavedWidth; }
    int GetSavedHeight() const { return mySavedHeight; }
    const std::string& GetCaption() const { return myCaption; }
    Uint32 GetVideoFlags() const { return myVideoFlags; }
    SDL_Surface* GetScreen() const { return myScreen; }
    // The own console; null before the start-up sequence.
    CConsole* GetConsole() const { return myConsole; }

    // " SDL_ANYFORMAT SDL_OPENGL ..." for the flags set, in SDL's order.
    static std::string FlagNames(Uint32 flags);

protected:
    // Flags the renderer always adds to the stored ones (OpenGL: SDL_OPENGL).
    virtual Uint32 GetRendererFlags() const { return 0; }
    // Flags added for one mode change on top of the stored ones and the
    // mode's own (OpenGL: SDL_RESIZABLE in mode 0).
    virtual Uint32 GetModeFlags() const { return 0; }
    // The depth asked of SDL for the requested one (OpenGL: 0 becomes 32).
    virtual int GetRequestedDepth() const { return myBitsPerPixel; }
    // Just before the mode check (OpenGL: its framebuffer attributes).
    virtual void PrepareVideoMode() {}
    // The error lines for a mode that SDL refuses, after the first two;
    // true when the depth lines follow.
    virtual bool LogModeNotAvailable(int depth, Uint32 flags);
    // The lines just before and after SDL_SetVideoMode.
    virtual void LogSettingMode(int depth, Uint32 flags) { (void)depth; (void)flags; }
    virtual void LogModeSet() {}
    // The new window size reaches the renderer; hadSurface tells whether a
    // window existed before this mode change.
    virtual void OnVideoModeSet(bool hadSurface) = 0;
    // Fullscreen flag and mode into the renderer's window state.
    virtual void StoreRenderState(bool fullscreen, int mode) = 0;
    // Asks the root screen layer to redraw everything.
    virtual void RequestFullRedraw();
    // The desktop's size, for mode 2; recorded before the first video mode.
    virtual void GetDesktopSize(int& width, int& height) const;

    // Sets the video mode from the current fields.
    virtual void SetVideoMode();
    // Makes the window a target for dropped files; nothing on this platform
    // yet.
    virtual void AcceptDroppedFiles();

    // A start that cannot go on: one line on stderr and in the log (what
    // failed and SDL's message), and the program ends with a code not 0.
    void EndOnStartFailure(const std::string& what);

    // The whole start-up sequence needs SDL; a test double replaces these.
    virtual bool InitVideo();
    virtual void DescribeWindow();

    // Makes the console, its commands and the resize record, then sets the
    // first video mode through the event bridge.
    void FinishStartUp();
    void ReadParameters(CConsoleArgs* args);
    void ApplyFlags();

    CConsole* myConsole;
    CCommandSetName myCmdSetName;
    CCommandResize myCmdResize;
    CCommandSetIcon myCmdSetIcon;
    CCommandToggleFullscreen myCmdToggleFullscreen;
    CCommandSetFullscreen myCmdSetFullscreen;
    CCommandGetFullscreen myCmdGetFullscreen;

    SDL_Surface* myScreen;
    Uint32 myVideoFlags;
    int myWidth;
    int myHeight;
    int myBitsPerPixel;
    int myFullscreenMode;
    int myLastFullscreenMode;
    int mySavedWidth;
    int mySavedHeight;
    bool myResizable;
    bool myFrame;
    std::string myCaption;
    std::string myIconFile;

    // The desktop as SDL reported it before the first video mode; 0 unknown.
    int myDesktopWidth;
    int myDesktopHeight;
    bool myResizeRegistered;
};

// True for a window size the task accepts (MIN_SIZE to MAX_SIZE).
bool IsValidWindowSize(double size);

} // namespace kest

#endif
