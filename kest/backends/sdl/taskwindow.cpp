/*
 * Opens the program's SDL 1.2 window and carries out changes of its mode, size, caption and icon.
 * At start-up the parameters go into the fields, SDL starts, the flags are worked out, and
 * FinishStartUp registers with the event bridge before it sends the first size. Later sizes reach
 * OnResize through the bridge and mode changes go through SwitchFullscreen. Both routes lead to
 * SetVideoMode, which takes size, depth, mode and flags from the fields, so these must be right
 * before it runs. A null myScreen means that no window is open.
 */
#include "kest/backends/sdl/taskwindow.h"

#include "kest/application/application.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/backends/sdl/imagefile/imagefile.h"
#include "kest/backends/sdl/keeploaded.h"
#include "kest/backends/sdl/ownresize.h"
#include "kest/backends/sdl/windowplacement.h"
#include "kest/tasks/kernel.h"
#include "kest/utils/console/console.h"
#include "kest/utils/eventbridge/eventbridge.h"
#include "kest/utils/log/log.h"
#include "kest/utils/quitrequest/quitrequest.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace kest {

namespace {

const int DEFAULT_WIDTH = 640;
const int DEFAULT_HEIGHT = 480;
const char* const DEFAULT_CAPTION = "SDL Window";
const int MAX_ICON_SIZE = 32;
// After a failed first try this allows 8 more, 250 ms apart, so InitVideo waits at most 2 seconds
// for the display.
const int DISPLAY_RETRIES = 8;
const int DISPLAY_RETRY_MS = 250;

std::string VersionText(const SDL_version& v)
{
    // SDL keeps each part in one byte, so the longest text, "255.255.255", fits with room to
    // spare.
    char text[32];
    std::snprintf(text, sizeof(text), "%d.%d.%d", v.major, v.minor, v.patch);
    return text;
}

} // namespace

bool IsValidWindowSize(double size)
{
    // The upper bound is MAX_SIZE + 1, exclusive, because callers cut the fraction off afterwards:
    // 16384.9 passes and becomes 16384, 16385 is refused. At the lower end 0.9 is refused, as it
    // would become 0.
    return std::isfinite(size) && size >= CTaskWindowSDL::MIN_SIZE &&
           size < CTaskWindowSDL::MAX_SIZE + 1;
}

// --- commands -----------------------------------------------------------------

std::string CTaskWindowSDL::CCommandSetName::Execute(CConsoleArgs* args)
{
    myTask->SetCaption(args->Empty() ? std::string() : args->GetString(0));
    return std::string();
}

std::string CTaskWindowSDL::CCommandSetName::ExecuteNoArgs()
{
    myTask->SetCaption(std::string());
    return std::string();
}

std::string CTaskWindowSDL::CCommandResize::Execute(CConsoleArgs* args)
{
    // Starts from the current size, so an argument that is no number or out of range leaves its
    // own side alone: "abc" and 600 in an 800 x 500 window give 800 x 600.
    int width = myTask->GetWidth();
    int height = myTask->GetHeight();
    if (args->IsType(0, CVariable::TYPE_NUMBER) && IsValidWindowSize(args->GetNumber(0)))
        width = static_cast<int>(args->GetNumber(0));
    if (args->IsType(1, CVariable::TYPE_NUMBER) && IsValidWindowSize(args->GetNumber(1)))
        height = static_cast<int>(args->GetNumber(1));
    // Goes through the event bridge instead of calling OnResize, so the other resize listeners
    // learn of the size too. An unchanged size is not sent, which spares setting the video mode
    // again.
    if (width != myTask->GetWidth() || height != myTask->GetHeight())
        CEventBridge::GetSingletonPtr()->Resize(width, height);
    return std::string();
}

std::string CTaskWindowSDL::CCommandResize::ExecuteNoArgs()
{
    return "[ERROR] You should give atleast two parameters";
}

std::string CTaskWindowSDL::CCommandSetIcon::Execute(CConsoleArgs* args)
{
    // An empty name names no file.
    if (args->Empty() || args->GetString(0).empty()) return ExecuteNoArgs();
    myTask->WindowSetIcon(args->GetString(0));
    return std::string();
}

std::string CTaskWindowSDL::CCommandSetIcon::ExecuteNoArgs()
{
    return "[ERROR] You have to give atleast one parameter";
}

std::string CTaskWindowSDL::CCommandToggleFullscreen::ExecuteNoArgs()
{
    myTask->ToggleFullscreen();
    // SwitchFullscreen has changed only this task's size, so the bridge has to pass it on to the
    // other listeners. In mode 2 the echo equals myWidth and myHeight, and OnResize then leaves
    // the saved window size alone.
    CEventBridge::GetSingletonPtr()->Resize(myTask->GetWidth(), myTask->GetHeight());
    myTask->RequestFullRedraw();
    return std::string();
}

std::string CTaskWindowSDL::CCommandSetFullscreen::Execute(CConsoleArgs* args)
{
    int mode = 1;
    if (args->IsType(0, CVariable::TYPE_NUMBER))
    {
        // The range is checked before the cast, which cuts the fraction off: 2.9 gives mode 2,
        // while 3 and -0.5 give -1.
        const double number = args->GetNumber(0);
        // Anything but 0, 1 and 2 is refused by SwitchFullscreen.
        mode = (number >= 0 && number < 3) ? static_cast<int>(number) : -1;
    }
    // A text ("off", "0" in quotes) is no mode: refused, not taken for the
    // default, which would switch to full screen.
    else if (!args->Empty())
        mode = -1;
    // Asking for the mode already in force does nothing. A refused value is -1, which matches no
    // mode, so it always gets as far as the warning.
    if (mode == myTask->GetFullscreenMode()) return std::string();
    if (mode < 0 || mode > 2)
    {
        CLog::GetSingletonPtr()->Warning()
            << "CTaskWindowSDL::SetFullscreen() - unknown fullscreen mode: " << args->GetString(0)
            << std::endl;
        return std::string();
    }
    myTask->SwitchFullscreen(mode);
    CEventBridge::GetSingletonPtr()->Resize(myTask->GetWidth(), myTask->GetHeight());
    myTask->RequestFullRedraw();
    return std::string();
}

std::string CTaskWindowSDL::CCommandSetFullscreen::ExecuteNoArgs()
{
    // With no arguments the mode stays at its preset 1, so the bare command asks for SDL
    // fullscreen.
    CConsoleArgs none;
    return Execute(&none);
}

std::string CTaskWindowSDL::CCommandGetFullscreen::ExecuteNoArgs()
{
    return std::to_string(myTask->GetFullscreenMode());
}

// --- task -----------------------------------------------------------------------

CTaskWindowSDL::CTaskWindowSDL()
    : CTask(1000, "window"),
      myConsole(nullptr),
      myScreen(nullptr),
      myVideoFlags(0),
      myWidth(DEFAULT_WIDTH),
      myHeight(DEFAULT_HEIGHT),
      myBitsPerPixel(0),
      myFullscreenMode(0),
      myLastFullscreenMode(2),
      mySavedWidth(DEFAULT_WIDTH),
      mySavedHeight(DEFAULT_HEIGHT),
      myResizable(true),
      myFrame(true),
      myCaption(DEFAULT_CAPTION),
      myDesktopWidth(0),
      myDesktopHeight(0),
      myResizeRegistered(false)
{
}

CTaskWindowSDL::~CTaskWindowSDL()
{
    // The bridge must not keep a pointer to a destroyed task. Stop clears the flag, so this
    // matters for a task that ends without a Stop.
    if (myResizeRegistered) CEventBridge::GetSingletonPtr()->RemoveResizeListener(this);
    // The console refers to the command objects, which are members of this task; deleted here, it
    // goes before they do.
    delete myConsole;
}

bool CTaskWindowSDL::Init()
{
    // False here does not signal an error: InitWithParameters returns false after a good start as
    // well. A failed start is reported through EndOnStartFailure.
    if (myScreen) return false;
    return InitWithParameters(nullptr);
}

void CTaskWindowSDL::ReadParameters(CConsoleArgs* args)
{
    // Without arguments these fields go back to their defaults, while resizable, frame and the
    // icon file keep what they hold. With arguments each position is judged alone, and a missing
    // or unfit one leaves its field unchanged: 800, "x", 32 on a new task gives 800 x 480 at 32
    // bits.
    if (!args)
    {
        myVideoFlags = 0;
        myWidth = DEFAULT_WIDTH;
        myHeight = DEFAULT_HEIGHT;
        myBitsPerPixel = 0;
        myFullscreenMode = 0;
        myCaption = DEFAULT_CAPTION;
        return;
    }
    const int number = CVariable::TYPE_NUMBER;
    const int text = CVariable::TYPE_STRING;
    if (args->IsType(0, number) && IsValidWindowSize(args->GetNumber(0)))
        myWidth = static_cast<int>(args->GetNumber(0));
    if (args->IsType(1, number) && IsValidWindowSize(args->GetNumber(1)))
        myHeight = static_cast<int>(args->GetNumber(1));
    // SDL knows depths of 8 to 32 bits; 0 lets it choose.
    if (args->IsType(2, number) && args->GetNumber(2) >= 0 && args->GetNumber(2) <= 32)
        myBitsPerPixel = static_cast<int>(args->GetNumber(2));
    if (args->IsType(3, number))
    {
        const double mode = args->GetNumber(3);
        if (mode >= 0 && mode < 3) myFullscreenMode = static_cast<int>(mode);
    }
    if (args->IsType(4, number)) myResizable = args->GetNumber(4) != 0;
    if (args->IsType(5, text)) myCaption = args->GetString(5);
    if (args->IsType(6, text)) myIconFile = args->GetString(6);
    if (args->IsType(7, number)) myFrame = args->GetNumber(7) != 0;
}

bool CTaskWindowSDL::InitWithParameters(CConsoleArgs* args)
{
    // Must come first: DescribeWindow works out the flags, caption and icon from these fields, and
    // FinishStartUp the size and mode.
    ReadParameters(args);
    if (!InitVideo())
    {
        EndOnStartFailure("the video system did not start");
        return false;
    }
    DescribeWindow();
    FinishStartUp();
    // ReadParameters writes the mode straight into its field, without SwitchFullscreen, so the
    // renderer's window state is told of the start mode here.
    StoreRenderState(myFullscreenMode == 1, myFullscreenMode);
    return false;
}

bool CTaskWindowSDL::InitVideo()
{
    CLog* log = CLog::GetSingletonPtr();
    log->Write("Initializing video ");
    // No SDL_INIT_TIMER: its thread wakes every millisecond, and the engine
    // uses only SDL's tick count, which any start of SDL starts.
    // SDL's X11 driver opens the display once to see that it is there and
    // again to use it; a busy X server now and then refuses the second one
    // for a moment, so that case alone is tried again.
    int result = SDL_Init(SDL_INIT_VIDEO);
    // Both success and any other error end the loop at once. The message is read anew on each
    // pass, so a retry that fails for a different reason is not repeated. The main thread sleeps
    // between tries.
    for (int retry = 0; result == -1 && retry < DISPLAY_RETRIES &&
                        std::strcmp(SDL_GetError(), "Couldn't open X11 display") == 0;
         ++retry)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(DISPLAY_RETRY_MS));
        result = SDL_Init(SDL_INIT_VIDEO);
    }
    if (result == -1)
    {
        log->Write("\n");
        log->Indent();
        log->Error() << "Error on initialing video or timer.\n SDL Says:\n";
        log->Error() << SDL_GetError() << "\n";
        log->Error() << "Exiting on error \n";
        log->Unindent();
        return false;
    }
    // After SDL's own handler, which ours calls on: a TERM during a long
    // load is seen at once, not only when the events are next polled.
    InstallQuitRequestHandler();
    // System window-manager events carry the dropped files.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // SDL tells the desktop's size only until the first video mode is set.
    if (!SDL_GetVideoSurface())
    {
        // If SDL gives no information the desktop size stays 0, which GetDesktopSize takes as
        // unknown.
        if (const SDL_VideoInfo* info = SDL_GetVideoInfo())
        {
            myDesktopWidth = info->current_w;
            myDesktopHeight = info->current_h;
        }
    }
    log->Write("[OK]\n\n");
    return true;
}

void CTaskWindowSDL::DescribeWindow()
{
    CLog* log = CLog::GetSingletonPtr();
    *log << "Creating new window" << std::endl;
    log->Indent();

    SDL_version compiled;
    // The macro gives the version of the headers used for the build, SDL_Linked_Version that of
    // the library loaded at run time; the two can differ.
    SDL_VERSION(&compiled);
    *log << "Compiled with SDL version: " << VersionText(compiled) << std::endl;
    *log << "Running with SDL version: " << VersionText(*SDL_Linked_Version()) << std::endl;
    char driver[256] = {0};
    if (!SDL_VideoDriverName(driver, sizeof(driver))) driver[0] = '\0';
    *log << "Using driver: " << driver << "\n";

    ApplyFlags();

    log->Write("Valid resolutions for current flags\n");
    SDL_Rect** modes = SDL_ListModes(nullptr, myVideoFlags);
    // SDL_ListModes has three kinds of answer: -1 for any size, null for no mode at all, and
    // otherwise an array that ends with a null pointer. For null, nothing is logged.
    if (modes == reinterpret_cast<SDL_Rect**>(-1))
        log->Write("All resolutions available\n");
    else if (modes)
        for (int i = 0; modes[i]; ++i)
            *log << "Width: " << modes[i]->w << "\tHeight:" << modes[i]->h << "\n";

    // Has to follow ApplyFlags, which overwrites myVideoFlags and would wipe these bits out. The
    // modes listed above are therefore those for the flags without the renderer's.
    myVideoFlags |= GetRendererFlags();
    if (!myCaption.empty()) SetCaption(myCaption);
    // SDL wants the icon set before the first SDL_SetVideoMode call, and the window opens only
    // later, in FinishStartUp.
    if (!myIconFile.empty()) WindowSetIcon(myIconFile);
    AcceptDroppedFiles();

    log->Unindent();
    *log << "New window created succesfully" << std::endl << std::endl;
}

// Builds the stored flags from the start-up fields; a resizable, framed window with depth 0 in
// mode 0 gets SDL_RESIZABLE and SDL_ANYFORMAT. SwitchFullscreen does not run this again, so what
// depends on the current mode is added by SetVideoMode for each change.
void CTaskWindowSDL::ApplyFlags()
{
    CLog* log = CLog::GetSingletonPtr();
    Uint32 flags = 0;
    if (myFullscreenMode == 0 && myResizable)
    {
        flags |= SDL_RESIZABLE;
        log->Write("Using resizable ( SDL_RESIZABLE )\n");
    }
    if (myBitsPerPixel == 0 && myFullscreenMode != 1)
    {
        flags |= SDL_ANYFORMAT;
        log->Write("Using anyformat ( SDL_ANYFORMAT )\n");
    }
    if (!myFrame)
    {
        flags |= SDL_NOFRAME;
        log->Write("Using no window frames,\n  ( oh my god our window doesn't have frames!? ) ( SDL_NOFRAME )\n");
    }
    myVideoFlags = flags;
}

void CTaskWindowSDL::FinishStartUp()
{
    // A second start replaces the console instead of leaking the first one.
    delete myConsole;
    myConsole = CApplicationFactory::GetSingletonPtr()->CreateConsole();
    myCmdSetName.myTask = this;
    myCmdResize.myTask = this;
    myCmdSetIcon.myTask = this;
    myCmdToggleFullscreen.myTask = this;
    myCmdSetFullscreen.myTask = this;
    myCmdGetFullscreen.myTask = this;
    if (myConsole)
    {
        myConsole->AddCommand("SetName", &myCmdSetName);
        myConsole->AddCommand("Resize", &myCmdResize);
        myConsole->AddCommand("SetIcon", &myCmdSetIcon);
        myConsole->AddCommand("ToggleFullscreen", &myCmdToggleFullscreen);
        myConsole->AddCommand("SetFullscreen", &myCmdSetFullscreen);
        myConsole->AddCommand("GetFullscreen", &myCmdGetFullscreen);
    }

    CEventBridge* bridge = CEventBridge::GetSingletonPtr();
    // The flag keeps a repeated start from registering the task twice.
    if (!myResizeRegistered)
    {
        bridge->AddResizeListener(this);
        myResizeRegistered = true;
    }
    // Mode 2 keeps the desktop size on a resize, so a start in mode 2 takes
    // the desktop here and opens the window itself.
    if (myFullscreenMode == 2 && !myScreen)
    {
        // Keeps the window size for the way back to mode 0: a start with 800 x 600 on a 1920 x
        // 1080 desktop saves 800 x 600 and opens at 1920 x 1080.
        mySavedWidth = myWidth;
        mySavedHeight = myHeight;
        GetDesktopSize(myWidth, myHeight);
        SetVideoMode();
    }
    // In modes 0 and 1 this opens the window, by way of OnResize, so the listener must be
    // registered by now. In mode 2 the window is already open and the size only goes out to the
    // listeners.
    bridge->Resize(myWidth, myHeight);
}

void CTaskWindowSDL::Stop()
{
    // Leaves the bridge before SDL shuts down, so that no later resize sets a video mode on a
    // closed SDL.
    CEventBridge::GetSingletonPtr()->RemoveResizeListener(this);
    myResizeRegistered = false;
    SDL_Quit();
    // SDL_Quit has freed the surface, so the pointer is only dropped. Null also lets Init start
    // the task again.
    myScreen = nullptr;
}

bool CTaskWindowSDL::ExecuteCommand(const std::string& line)
{
    if (myConsole) ExecuteReportingErrors(*myConsole, line, "CTaskWindowSDL::ExecuteCommand()");
    return true;
}

void CTaskWindowSDL::OnResize(int width, int height)
{
    // In mode 2 the window keeps the desktop's size, and a resize is remembered for the return to
    // mode 0: on a 1920 x 1080 desktop, 800 x 600 becomes the saved size. A side equal to the
    // current one is skipped, because the task's own size comes back this way and would overwrite
    // the saved one.
    if (myFullscreenMode == 2)
    {
        if (width != myWidth) mySavedWidth = width;
        if (height != myHeight) mySavedHeight = height;
        return;
    }
    myWidth = width;
    myHeight = height;
    SetVideoMode();
}

void CTaskWindowSDL::SwitchFullscreen(int mode)
{
    if (mode < 0 || mode > 2)
    {
        CLog::GetSingletonPtr()->Warning()
            << "CTaskWindowSDL::SwitchFullscreen() - unknown fullscreen mode: " << mode << std::endl;
        return;
    }
    // Entering mode 2 saves the size and takes the desktop's; going from 2 to 0 restores it. A
    // change from 2 to 1 keeps the desktop's size. If the mode is the same, the sizes stay and the
    // video mode is still set again below.
    if (mode != myFullscreenMode)
    {
        if (mode == 2)
        {
            mySavedWidth = myWidth;
            mySavedHeight = myHeight;
            GetDesktopSize(myWidth, myHeight);
        }
        else if (myFullscreenMode == 2 && mode == 0)
        {
            myWidth = mySavedWidth;
            myHeight = mySavedHeight;
        }
    }
    myFullscreenMode = mode;
    if (mode != 0) myLastFullscreenMode = mode;
    // Stored before the video mode is set, so the renderer already holds the new mode when
    // OnVideoModeSet is called.
    StoreRenderState(mode == 1, mode);
    SetVideoMode();
    RequestFullRedraw();
}

void CTaskWindowSDL::ToggleFullscreen()
{
    // The last fullscreen mode starts as 2, so the first toggle from a window gives the borderless
    // one. After a spell in mode 1, toggling goes between 0 and 1.
    SwitchFullscreen(myFullscreenMode != 0 ? 0 : myLastFullscreenMode);
}

// The parameters carry values in as well as out: callers pass the current size, which stays when
// the desktop's is unknown.
void CTaskWindowSDL::GetDesktopSize(int& width, int& height) const
{
    // Unknown (SDL could not say): the window keeps its size.
    if (myDesktopWidth > 0 && myDesktopHeight > 0)
    {
        width = myDesktopWidth;
        height = myDesktopHeight;
    }
}

void CTaskWindowSDL::RequestFullRedraw()
{
    GetGfxScene()->RequestFullRedraw();
}

std::string CTaskWindowSDL::FlagNames(Uint32 flags)
{
    std::string names = " ";
    if (flags & SDL_ASYNCBLIT) names += "SDL_ASYNCBLIT ";
    if (flags & SDL_ANYFORMAT) names += "SDL_ANYFORMAT ";
    if (flags & SDL_HWPALETTE) names += "SDL_HWPALETTE ";
    if (flags & SDL_DOUBLEBUF) names += "SDL_DOUBLEBUF ";
    if (flags & SDL_FULLSCREEN) names += "SDL_FULLSCREEN ";
    if (flags & SDL_OPENGL) names += "SDL_OPENGL ";
    // SDL_OPENGLBLIT consists of two bits, one of them SDL_OPENGL. A plain test for non-zero would
    // report it for every OpenGL window.
    if ((flags & SDL_OPENGLBLIT) == SDL_OPENGLBLIT) names += "SDL_OPENGLBLIT ";
    if (flags & SDL_RESIZABLE) names += "SDL_RESIZABLE ";
    if (flags & SDL_NOFRAME) names += "SDL_NOFRAME ";
    return names;
}

bool CTaskWindowSDL::LogModeNotAvailable(int depth, Uint32 flags)
{
    (void)depth;
    CLog::GetSingletonPtr()->Error() << "Flags: " << flags << std::endl;
    return true;
}

void CTaskWindowSDL::SetVideoMode()
{
    CLog* log = CLog::GetSingletonPtr();
    // A local copy, so that the bits of one mode do not stay in myVideoFlags; on the way back from
    // mode 1, SDL_FULLSCREEN is gone by itself.
    Uint32 flags = myVideoFlags | GetModeFlags();
    if (myFullscreenMode == 1)
        flags |= SDL_FULLSCREEN;
    else if (myFullscreenMode == 2)
        flags |= SDL_NOFRAME;

    const int requested = GetRequestedDepth();
    PrepareVideoMode();
    // SDL answers with the nearest depth it can offer, or 0 if it has no such mode at any depth. A
    // 0 is logged but does not stop the change: SDL_SetVideoMode takes depth 0 as the display's
    // current one.
    const int answer = SDL_VideoModeOK(myWidth, myHeight, requested, flags);
    bool depthLines = true;
    if (answer == 0)
    {
        log->Error() << "Error the screen mode is not available" << std::endl;
        log->Error() << "Resolution: " << myWidth << ", " << myHeight << " @ " << requested
                     << std::endl;
        depthLines = LogModeNotAvailable(requested, flags);
    }
    // The window opens with the depth SDL answered, not the one asked for: 16 asked and 32
    // answered gives 32.
    if (depthLines && answer != requested)
    {
        log->Error() << "Error the screen mode is not available with the bpp " << requested
                     << std::endl;
        log->Error() << "Using bpp " << answer << std::endl;
    }

    // Read before the call below overwrites myScreen. It tells a failed first window, which ends
    // the program, from a failed later change, which is only logged and leaves myScreen null.
    const bool hadSurface = myScreen != nullptr;
    LogSettingMode(answer, flags);
    {
        // Mode 2 is a borderless window over the whole desktop.
        CWindowPlacement placement(myFullscreenMode == 2);
        // The surface belongs to SDL and may be replaced by each call, so a pointer from GetScreen
        // must not be kept across a mode change.
        myScreen = SDL_SetVideoMode(myWidth, myHeight, answer, flags);
    }
    LogModeSet();
    AcceptDroppedFiles();
    if (!myScreen)
    {
        log->Error() << "Error creating the new window" << std::endl;
        log->Error() << "  " << SDL_GetError() << std::endl;
    }
    else
    {
        KeepLoadedLibraries();
        DropOwnResizeEvents();
    }
    // Called after a failure too, so an override has to reckon with a null myScreen.
    OnVideoModeSet(hadSurface);
    // Without its first window the program has nothing to show or draw on.
    if (!myScreen && !hadSurface) EndOnStartFailure("the window did not open");
}

void CTaskWindowSDL::EndOnStartFailure(const std::string& what)
{
    // The text is built once, before any output, so stderr and the log show the same SDL message.
    const std::string line = "CTaskWindowSDL::Init() - " + what + ": " + SDL_GetError();
    std::fprintf(stderr, "%s\n", line.c_str());
    CLog::GetSingletonPtr()->Error() << line << std::endl;
    CKernel::GetSingletonPtr()->EndOnError(1);
}

void CTaskWindowSDL::AcceptDroppedFiles()
{
    // Files dropped on the window are not received on this platform yet.
}

void CTaskWindowSDL::SetCaption(const std::string& caption)
{
    // DescribeWindow passes myCaption itself; std::string allows such self-assignment.
    myCaption = caption;
    SDL_WM_SetCaption(myCaption.c_str(), myCaption.c_str());
}

void CTaskWindowSDL::WindowSetIcon(const std::string& fileName)
{
    CLog* log = CLog::GetSingletonPtr();
    SDL_Surface* icon = LoadBmpFile(fileName);
    if (!icon)
    {
        log->Warning() << " CApplicationSDL::WindowSetIcon() Could not load file: " << fileName
                       << "\n";
        return;
    }
    // Only the first side that is too large is reported: a 64 x 64 image gets the width warning
    // alone, while 32 x 32 is accepted. A refused image leaves the present icon in place.
    if (icon->w > MAX_ICON_SIZE)
        log->Warning() << " CApplicationSDL::WindowSetIcon() Image's (" << fileName
                       << ") width is larger than 32 pixels \n";
    else if (icon->h > MAX_ICON_SIZE)
        log->Warning() << " CApplicationSDL::WindowSetIcon() Image's (" << fileName
                       << ") height is larger than 32 pixels \n";
    else if (SDL_WasInit(SDL_INIT_VIDEO))  // SDL reaches its video driver at once
        SDL_WM_SetIcon(icon, nullptr);
    // The surface belongs to this method and is freed on each path after a successful load,
    // whether or not it became the icon.
    SDL_FreeSurface(icon);
}

} // namespace kest
