// The start-up benchmark's probe: quillo_opengl (or, built with
// KEST_PROBE_SOFTWARE_PRESENT, quillo_full) itself, linked with wrappers
// (ld --wrap) around the calls that open the window, drive the GL driver,
// upload textures and sleep, and with a task type "startupprobe" that puts a
// first screen up (the paper background and three buttons). When the first
// frame has been swapped (or, from the software device, put on the window)
// it writes its figures to the file descriptor in KEST_STARTUP_FD and ends
// at once. startup_bench runs it and reports.
#include "bench/benchclock.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/tasks/task.h"
#include "kest/tasks/taskfactory.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using kest_bench::MonotonicMs;

struct CFigures
{
    double constructed = 0;   // first static initialiser of the program
    double mainEntered = 0;
    double window = 0;        // time inside SDL's init, video mode and caption calls
    double gl = 0;            // inside GL calls before the first swap, but the uploads
    double uploads = 0;       // our texture uploads (glTexImage2D, glTexSubImage2D)
    double sleep = 0;         // the main loop's idle sleeps
    double swap = 0;          // the first swap itself
    int glCalls = 0;
};

CFigures theFigures;
bool theFirstSwapDone = false;

__attribute__((constructor(101))) void MarkConstructed()
{
    theFigures.constructed = MonotonicMs();
}

// Adds the time of one wrapped call to a figure.
class CSpan
{
public:
    explicit CSpan(double& into) : myInto(into), myStart(MonotonicMs()) {}
    ~CSpan() { myInto += MonotonicMs() - myStart; }

private:
    double& myInto;
    double myStart;
};

void Report(double swapped)
{
    const char* fd = std::getenv("KEST_STARTUP_FD");
    if (!fd) return;
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %d %.3f\n",
                                     theFigures.constructed, theFigures.mainEntered, swapped, theFigures.window,
                                     theFigures.gl, theFigures.sleep, theFigures.swap, theFigures.glCalls,
                                     theFigures.uploads);
    if (length > 0 && ::write(std::atoi(fd), line, static_cast<std::size_t>(length)) < 0) std::perror("write");
}

// The first screen: what a menu shows, loaded through the sprite factory.
class CStartupProbeTask : public kest::CTask
{
public:
    bool Init() override
    {
        kest::LoadImageSprite("data/gui/background.png");
        for (int i = 0; i < 3; ++i) {
            kest::CSprite* button = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite("data/gui/button.xml");
            if (!button) continue;
            button->SetParent(kest::CScreenLayer::GetSingletonPtr());
            button->MoveTo(452, 300 + i * 60);
        }
        return true;
    }
    void Update() override {}
};

const kest::CTaskRegistrar<CStartupProbeTask> theProbeRegistrar("startupprobe");

// Times the first present (present() puts the frame on the window) and
// reports; nothing after the first frame is measured.
template <typename Present> void FirstPresent(const Present& present)
{
    if (theFirstSwapDone) {
        present();
        return;
    }
    {
        CSpan span(theFigures.swap);
        present();
    }
    theFirstSwapDone = true;
    Report(MonotonicMs());
    ::_exit(0);
}

} // namespace

extern "C" {

int __real_SDL_main(int argc, char* argv[]);
int __wrap_SDL_main(int argc, char* argv[])
{
    theFigures.mainEntered = MonotonicMs();
    return __real_SDL_main(argc, argv);
}

int __real_SDL_Init(Uint32 flags);
int __wrap_SDL_Init(Uint32 flags)
{
    CSpan span(theFigures.window);
    return __real_SDL_Init(flags);
}

int __real_SDL_InitSubSystem(Uint32 flags);
int __wrap_SDL_InitSubSystem(Uint32 flags)
{
    CSpan span(theFigures.window);
    return __real_SDL_InitSubSystem(flags);
}

SDL_Surface* __real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    CSpan span(theFigures.window);
    return __real_SDL_SetVideoMode(width, height, bpp, flags);
}

void __real_SDL_WM_SetCaption(const char* title, const char* icon);
void __wrap_SDL_WM_SetCaption(const char* title, const char* icon)
{
    CSpan span(theFigures.window);
    __real_SDL_WM_SetCaption(title, icon);
}

void __real_SDL_GL_SwapBuffers();
void __wrap_SDL_GL_SwapBuffers()
{
    FirstPresent([] {
        __real_SDL_GL_SwapBuffers();
        glFinish();
    });
}

#ifdef KEST_PROBE_SOFTWARE_PRESENT
void __real_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __wrap_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    FirstPresent([&] { __real_SDL_UpdateRect(screen, x, y, w, h); });
}

void __real_SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects);
void __wrap_SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects)
{
    FirstPresent([&] { __real_SDL_UpdateRects(screen, count, rects); });
}
#endif

int __real_nanosleep(const timespec* request, timespec* remaining);
int __wrap_nanosleep(const timespec* request, timespec* remaining)
{
    CSpan span(theFigures.sleep);
    return __real_nanosleep(request, remaining);
}

// A wrapped GL call whose time goes to a figure.
#define KEST_PROBE_TIMED(figure, ret, name, params, args)                                                          \
    ret __real_##name params;                                                                                     \
    ret __wrap_##name params                                                                                      \
    {                                                                                                             \
        ++theFigures.glCalls;                                                                                     \
        CSpan span(theFigures.figure);                                                                            \
        return __real_##name args;                                                                                \
    }
// The GL calls that do work in the driver (state setters only record).
#define KEST_PROBE_GL(ret, name, params, args) KEST_PROBE_TIMED(gl, ret, name, params, args)
// Texture uploads copy our pixels: ours, not the driver's.
#define KEST_PROBE_UPLOAD(ret, name, params, args) KEST_PROBE_TIMED(uploads, ret, name, params, args)

KEST_PROBE_GL(void, glClear, (GLbitfield mask), (mask))
KEST_PROBE_GL(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
KEST_PROBE_UPLOAD(void, glTexImage2D,
                  (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                   GLenum type, const void* pixels),
                  (target, level, internal, w, h, border, format, type, pixels))
KEST_PROBE_UPLOAD(void, glTexSubImage2D,
                  (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                   const void* pixels),
                  (target, level, x, y, w, h, format, type, pixels))
KEST_PROBE_GL(void, glGenTextures, (GLsizei n, GLuint* names), (n, names))
KEST_PROBE_GL(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
KEST_PROBE_GL(void, glEnd, (), ())
KEST_PROBE_GL(void, gluOrtho2D, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top),
              (left, right, bottom, top))
KEST_PROBE_GL(unsigned int, glewInit, (), ())

} // extern "C"
