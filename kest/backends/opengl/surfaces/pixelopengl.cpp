/*
 * Draws textures as quads on the screen, reads and writes their pixels on the processor, and
 * brings finished frames to the window. A sprite's draw notes its bounds, begins the frame and
 * queues quads in the shared sprite batch; steps that change the scissor, finish the frame or copy
 * the back buffer away flush that batch first, or the quads would land too late. A frame starts in
 * BeginFrame, BeginArea or PutBackdrop and passes through FinishFrame to Flip, with FrameState
 * telling how far it is. Flip swaps the buffers or copies out of the back buffer; partial frames
 * and the kept backdrop rest on the copy, which leaves the back buffer's content in place.
 */
#include "kest/backends/opengl/surfaces/pixelopengl.h"

#include "kest/gfx/core/camera.h"
#include "kest/gfx/core/surfacetools.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/spritebatch.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/utils/log/log.h"

#include <GL/gl.h>
#include <SDL.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace kest {

namespace {

// A part of a quad, as fractions of its width (u) and height (v).
struct SQuadPart
{
    // u runs from the quad's left edge to its right and v from its top to its bottom, so the same
    // fractions cut the corners and the texture coordinates.
    float u0, v0, u1, v1;
};

// Kept from draw to draw: no allocation per sprite.
std::vector<SQuadPart>& QuadParts()
{
    // One list for the whole program: DrawToScreen clears and refills it, so its content holds
    // only until the next draw.
    static std::vector<SQuadPart> parts;
    return parts;
}

// The runs of shown blocks within the texels [left, right) x [top, bottom)
// of the texture, each as fractions of that area; false when the whole area
// is drawn (the texture knows no blocks, the area reaches beyond it, or
// every block in it shows). True with no parts: nothing in it can show.
bool FindShownParts(const COpenGLTexture& texture, float left, float top, float right, float bottom,
                    std::vector<SQuadPart>& parts)
{
    const std::vector<unsigned char>& cells = texture.shownCells;
    const int columns = texture.cellColumns;
    // Turning away areas of no or negative size also keeps the divisions by w and h below from
    // meeting zero, and with left and top at least 0 the casts to int round down.
    if (cells.empty() || columns <= 0 || left < 0 || top < 0 || right <= left || bottom <= top ||
        right > texture.width || bottom > texture.height)
        return false;
    const int rows = static_cast<int>(cells.size()) / columns;
    const float cell = static_cast<float>(OpenGLShownCell);
    // The blocks touched, with the end excluded: texels 40 to 100 give cx0 = 1 and cx1 =
    // ceil(3.125) = 4, so blocks 1, 2 and 3. The limits to columns and rows keep the index inside
    // cells.
    const int cx0 = static_cast<int>(left) / OpenGLShownCell;
    const int cy0 = static_cast<int>(top) / OpenGLShownCell;
    const int cx1 = std::min(static_cast<int>(std::ceil(right / cell)), columns);
    const int cy1 = std::min(static_cast<int>(std::ceil(bottom / cell)), rows);
    const float w = right - left, h = bottom - top;
    bool hidden = false;
    for (int cy = cy0; cy < cy1; ++cy) {
        const unsigned char* row = &cells[static_cast<std::size_t>(cy) * columns];
        // The first and last block rows may lie partly outside the area, so each is cut to it;
        // runs are cut the same way from left to right.
        const float y0 = std::max(cy * cell, top), y1 = std::min((cy + 1) * cell, bottom);
        for (int cx = cx0; cx < cx1;) {
            if (!row[cx]) {
                hidden = true;
                ++cx;
                continue;
            }
            // Neighbouring shown blocks of a row join into one part. With an area 128 texels wide
            // and the blocks 1, 1, 0, 1, the parts run from 0 to 0.5 and from 0.75 to 1. Runs are
            // not joined across rows.
            const int first = cx;
            while (cx < cx1 && row[cx]) ++cx;
            const float x0 = std::max(first * cell, left), x1 = std::min(cx * cell, right);
            // The area's own edges as exact 0 and 1.
            const float u0 = x0 == left ? 0.0f : (x0 - left) / w, u1 = x1 == right ? 1.0f : (x1 - left) / w;
            const float v0 = y0 == top ? 0.0f : (y0 - top) / h, v1 = y1 == bottom ? 1.0f : (y1 - top) / h;
            parts.push_back(SQuadPart{u0, v0, u1, v1});
        }
    }
    // With nothing hidden, the parts would only cut the area into one strip per block row;
    // dropping them lets the caller draw a single quad.
    if (!hidden) parts.clear();
    return hidden;
}

} // namespace

// ---------------------------------------------------------------------------

CPixelOpenGL::CPixelOpenGL() : CTexturePixelBase("CPixelOpenGL", "an OpenGL") {}

CPixelOpenGL::CPixelOpenGL(COpenGLTexture* texture) : CTexturePixelBase("CPixelOpenGL", "an OpenGL", texture) {}

CPixelOpenGL::CPixelOpenGL(COpenGLTexture* texture, const std::string& name)
    : CTexturePixelBase("CPixelOpenGL", "an OpenGL", texture, name)
{
}

CPixelOpenGL::~CPixelOpenGL()
{
    // Gives up this surface's hold only: a texture shared by file name may live on for other
    // surfaces.
    OpenGL_ReleaseTexture(myTexture);
    // The base class's destructor runs after this one and must not find a pointer to a record that
    // may be gone.
    myTexture = nullptr;
}

// A record can stand without an OpenGL object, as between dropping and rebuilding all textures for
// a new video mode, so the name is tested as well as the pointer.
bool CPixelOpenGL::IsEmpty() const
{
    return !myTexture || myTexture->name == 0;
}

void CPixelOpenGL::PutPixel(int, int, Color)
{
    static int calls = 0;
    if (calls++ == 0) Err() << "CPixelOpenGL::PutPixel() : not implemented!" << std::endl;
}

// Clears the area directly in the texture object, without making a drawing helper. A texture must
// be set. The flush has to come before the texture leaves its atlas page, because quads already
// queued name the page's object and carry coordinates within it.
void CPixelOpenGL::CleanTexels(const CRect<int>& area)
{
    OpenGL_ForgetShownCells(myTexture);
    // Quads queued earlier in the frame show the texture as it was.
    OpenGL_FlushSpriteBatch();
    // The cleared area is this image's alone.
    OpenGL_TakeOutOfAtlas(myTexture);
    // The name is read only now, since leaving a page gives the texture an object of its own; the
    // area then counts from that object's corner, not from the page's.
    OpenGL_UploadZeros(myTexture->name, area.x, area.y, area.w, area.h);
    OpenGL_NoteTextureChanged(myTexture);
}

// Returns a copy of the pixels. An existing helper is the source, as it holds what was drawn on
// the processor; otherwise the file is read again and a helper is filled from it, so the next call
// need not load the file.
IPixel::PixelData CPixelOpenGL::GetPixelData()
{
    PixelData image;
    if (!myTexture) return image;
    if (COpenGLDrawingHelper* helper = myTexture->helper) {
        const CPixelBuffer& buffer = helper->pixels;
        image.SetSize(buffer.width, buffer.height);
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x) image.Set(x, y, Color(static_cast<unsigned int>(buffer.At(x, y))));
        return image;
    }
    image = OpenGL_LoadImageData(myTexture->fileName);
    // No dirty rectangle is added for this fill: the texture object already has the file's pixels.
    if (COpenGLDrawingHelper* helper = OpenGL_CreateDrawingHelper(myTexture)) {
        // An image that could not be loaded is 0 x 0, so the loops then copy nothing and the
        // helper stays as it was made.
        const int w = std::min(image.GetWidth(), helper->pixels.width);
        const int h = std::min(image.GetHeight(), helper->pixels.height);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Color& c = image.At(x, y);
                // Packed channel by channel, because a loaded image has red in bits 0-7 of its
                // value while a helper pixel has it in bits 16-23.
                helper->pixels.At(x, y) = (std::uint32_t(c.r) << c.GetRShift()) | (std::uint32_t(c.g) << c.GetGShift()) |
                                          (std::uint32_t(c.b) << c.GetBShift()) | (std::uint32_t(c.a) << c.GetAShift());
            }
        }
    }
    return image;
}

// The buffer returned belongs to the texture's helper, so the caller must not free it. A caller
// that writes without markAllDirty has to add its own dirty rectangle to the helper, or the change
// is not uploaded.
CPixelBuffer* CPixelOpenGL::GetPixelBuffer(bool markAllDirty)
{
    if (!myTexture) return nullptr;
    // Made on first use: a buffer made in memory starts clean (all zero),
    // an image's buffer is filled from its file.
    if (!myTexture->helper) {
        if (myTexture->fileName.empty())
            OpenGL_CreateDrawingHelper(myTexture);
        else
            GetPixelData();
    }
    // Still missing when the texture has no OpenGL name, so callers must be ready for null.
    if (!myTexture->helper) return nullptr;
    if (markAllDirty) myTexture->helper->AddDirtyRect(0, 0, myTexture->width, myTexture->height);
    return &myTexture->helper->pixels;
}

// The target has to be a CPixelScreenOpenGL, as the cast does not check it. Returns true also when
// nothing is queued: in a measuring pass, at alpha 0 or with no block to show.
bool CPixelOpenGL::DrawToScreen(CTexturePixelBase* target, const CRect<int>& source, const CRect<int>& destination)
{
    CPixelScreenOpenGL* screen = static_cast<CPixelScreenOpenGL*>(target);
    const CScreenQuad q = PlaceOnScreen(destination);
    const CTexelArea texels = TexelsOf(source);
    const float texW = texels.textureW, texH = texels.textureH;
    const float left = texels.left, top = texels.top, right = texels.right, bottom = texels.bottom;
    // Within the texture's part of its texture object (all of it, or its
    // place in an atlas page).
    const std::vector<float>& tc = myTexture->texCoords;
    // Example: an image 64 texels wide in a page of 1024 may span 0.25 to 0.3125, so spanS is
    // 0.0625. A source starting at texel 32 then gets s0 = 0.25 + 0.5 * 0.0625 = 0.28125.
    const float spanS = tc[2] - tc[0];
    const float spanT = tc[3] - tc[1];
    const float s0 = tc[0] + left / texW * spanS;
    const float t0 = tc[1] + top / texH * spanT;
    const float s1 = tc[0] + right / texW * spanS;
    const float t1 = tc[1] + bottom / texH * spanT;

    // The parts of the quad to draw, as fractions of its width and height:
    // all of it, or the runs of blocks that can show.
    std::vector<SQuadPart>& parts = QuadParts();
    parts.clear();
    if (!FindShownParts(*myTexture, left, top, right, bottom, parts))
        parts.push_back(SQuadPart{0.0f, 0.0f, 1.0f, 1.0f});
    // The ends themselves at 0 and 1; neighbouring parts get the same point
    // for the same fractions.
    const auto mix = [](auto from, auto to, float f) -> decltype(from) {
        return f == 0.0f ? from : f == 1.0f ? to : from * (1.0f - f) + to * f;
    };
    // Goes along the top and bottom edges by u, then between those two points by v, so a rotated
    // quad is cut along its own sides: u = 0.5, v = 0 is the middle of its top edge.
    const auto at = [&](float u, float v) {
        return mix(mix(q.topLeft, q.topRight, u), mix(q.bottomLeft, q.bottomRight, u), v);
    };
    // Noted part by part, so hidden blocks do not count as drawn. This stands before the alpha
    // test, so a sprite at alpha 0 has its bounds noted too.
    for (const SQuadPart& part : parts) {
        const CVector2<float> a = at(part.u0, part.v0), b = at(part.u0, part.v1);
        const CVector2<float> c = at(part.u1, part.v0), d = at(part.u1, part.v1);
        const float xs[4] = {a.x, b.x, c.x, d.x};
        const float ys[4] = {a.y, b.y, c.y, d.y};
        screen->NoteDrawn(BoundsOfPoints(xs, ys, 4));
    }
    // A measuring pass wants only the bounds: it must neither begin a frame, which would clear the
    // buffer, nor queue quads.
    if (screen->IsMeasuring()) return true;
    // Begun even when nothing of it shows: the frame is cleared and presented.
    screen->BeginFrame();
    // A blend at alpha 0 leaves every pixel as it is: a shade waiting at 0
    // over the whole screen would cost a full-screen pass for nothing.
    if (myColorValues[3] <= 0.0f) return true;

    // Queued, not drawn: the batch draws the frame's quads in few calls.
    const float color[4] = {myColorValues[0], myColorValues[1], myColorValues[2], myColorValues[3]};
    // Both must hold: opaque texels drawn at a sprite alpha below 1 still let the background
    // through.
    const bool opaque = myTexture->opaque && color[3] >= 1.0f;
    for (const SQuadPart& part : parts) {
        const float u0 = part.u0, u1 = part.u1, v0 = part.v0, v1 = part.v1;
        const CVector2<float> a = at(u0, v0), b = at(u0, v1), c = at(u1, v0), d = at(u1, v1);
        // Top left, bottom left, top right, bottom right: the order AddQuad is given its corners
        // in.
        const float corners[8] = {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y};
        // The texture coordinates are cut by the same fractions as the corners, so each part shows
        // the texels it would show in the uncut quad.
        OpenGL_GetSpriteBatch().AddQuad(myTexture->name, corners, mix(s0, s1, u0), mix(t0, t1, v0), mix(s0, s1, u1),
                                        mix(t0, t1, v1), color, opaque);
    }
    return true;
}

// Copies on the processor from one helper to the other, without scaling or blending through the
// sprite batch. The target's helper is made when missing.
bool CPixelOpenGL::CopyToTexture(CTexturePixelBase* target, const CRect<int>& source, const CRect<int>& destination)
{
    COpenGLTexture* targetTexture = target->GetTexture();
    if (!targetTexture || !targetTexture->name) {
        Err() << "CPixelOpenGL::BlitTo() failed because destination didn't have a texture set." << std::endl;
        return false;
    }
    if (!myTexture) {
        Err() << "CPixelOpenGL::BlitTo() failed because source didn't have a texture set." << std::endl;
        return false;
    }
    const CRect<int> s = ToTextureRect(source);
    const CRect<int> t = target->ToTextureRect(destination);
    if (!myTexture->helper) return true;
    COpenGLDrawingHelper* targetHelper = OpenGL_CreateDrawingHelper(targetTexture);
    if (!targetHelper) return true;

    // The areas are not clipped at their left and top, nor to the
    // textures: only pixels inside both buffers are copied.
    int x, y, w, h;
    // The smaller of both sizes counts: a source of 50 x 20 and a destination of 30 x 40 copy 30 x
    // 20 pixels.
    targetHelper->pixels.CopyFrom(myTexture->helper->pixels, s.x, s.y, t.x, t.y, std::min(s.w, t.w),
                                  std::min(s.h, t.h), x, y, w, h);
    targetHelper->AddDirtyRect(0, 0, targetTexture->width, targetTexture->height);
    // Uploaded at once instead of waiting for the graphics task's upload, so sprites drawn later
    // in this frame already show the copy.
    targetHelper->Update(targetTexture);
    return true;
}

COpenGLDrawingHelper* CPixelOpenGL::MakeDrawingHelper() { return OpenGL_CreateDrawingHelper(myTexture); }

// ---------------------------------------------------------------------------

namespace {

// GLX signatures with Display* written as void* and GLXDrawable as unsigned long, which spares the
// X11 headers. They must match the real functions, as the casts below check nothing.
typedef void* (*GetCurrentDisplayFunction)();
typedef unsigned long (*GetCurrentDrawableFunction)();
typedef const char* (*QueryExtensionsStringFunction)(void*, int);
typedef void (*CopySubBufferFunction)(void*, unsigned long, int, int, int, int);

struct CCopySubBuffer
{
    // Set before the lookup ends and whatever it finds, so a null copy afterwards means not
    // available rather than not tried.
    bool resolved = false;
    GetCurrentDisplayFunction currentDisplay = nullptr;
    GetCurrentDrawableFunction currentDrawable = nullptr;
    CopySubBufferFunction copy = nullptr;
};

// Looked up once, through SDL, with a context current: the functions stay
// valid for every later context of the same driver.
CCopySubBuffer& GetCopySubBuffer()
{
    static CCopySubBuffer functions;
    if (functions.resolved) return functions;
    functions.resolved = true;
    functions.currentDisplay =
        reinterpret_cast<GetCurrentDisplayFunction>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    functions.currentDrawable =
        reinterpret_cast<GetCurrentDrawableFunction>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    QueryExtensionsStringFunction query =
        reinterpret_cast<QueryExtensionsStringFunction>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    void* display = functions.currentDisplay ? functions.currentDisplay() : nullptr;
    const char* extensions = display && query ? query(display, 0) : nullptr;
    // The extension string decides, not the address: GLX may return a non-null address for a
    // function the driver does not support.
    if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
        functions.copy = reinterpret_cast<CopySubBufferFunction>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    // Callers test copy alone, so it must imply the others. currentDisplay needs no test, since
    // the extension string could only be had through it.
    if (!functions.copy || !functions.currentDrawable) functions.copy = nullptr;
    *CLog::GetSingletonPtr() << "OpenGL partial frames: "
                             << (functions.copy ? "GLX_MESA_copy_sub_buffer" : "not available, whole frames only")
                             << std::endl;
    return functions;
}

// Every entry as a closed line loop in its colour, through the current camera.
void DrawDebugLines(CDebugLines& lines)
{
    ICamera* camera = GetCamera();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const CDebugLines::CEntry& entry : lines.GetEntries()) {
        glColor4f(entry.color.r / 255.0f, entry.color.g / 255.0f, entry.color.b / 255.0f, entry.color.a / 255.0f);
        glBegin(GL_LINE_LOOP);
        for (const CVector2<int>& at : entry.points) {
            // The camera transforms rectangles, so each point goes in as one of size zero and only
            // the position of the result is used.
            CRect<float> point(static_cast<float>(at.x), static_cast<float>(at.y), 0, 0);
            CRect<float> result;
            float angle = 0;
            camera->Transform(result, angle, point, 0.0f);
            glVertex2f(result.x, result.y);
        }
        glEnd();
    }
    glDisable(GL_BLEND);
    lines.SetDrawn(true);
}

} // namespace

// No window is -1 wide, so the first Flip with a window sees a new size and starts the settling
// frames.
CPixelScreenOpenGL::CPixelScreenOpenGL()
    : CPixelScreenBase<CPixelOpenGL>("CPixelScreenOpenGL"), myPartialFrame(false), myPresentedWidth(-1),
      myPresentedHeight(-1), mySettleFrames(0), myBackdropFrame(0), myBackdropStore(0), myBackdropWidth(0),
      myBackdropHeight(0)
{
}

// Each sprite drawn calls this, but only the first call of a frame clears. After BeginArea or
// PutBackdrop the frame counts as begun, so the kept picture is not wiped.
void CPixelScreenOpenGL::BeginFrame()
{
    if (FrameState()) return;
    FrameState() = 1;
    myPartialFrame = false;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// May run ahead of Flip, which calls it again: the second call finds state 2 and does nothing, so
// the debug lines are drawn once a frame.
void CPixelScreenOpenGL::FinishFrame()
{
    // 1: begun, 2: begun and finished.
    if (FrameState() != 1) return;
    FrameState() = 2;
    // Flushed before the debug lines, which are drawn directly and have to lie on top of the
    // sprites.
    OpenGL_FlushSpriteBatch();
    CDebugLines* lines = impl::CGlobalOpenGL::GetSingletonPtr()->GetDebugLines();
    if (!lines->IsEmpty()) DrawDebugLines(*lines);
}

// True when the back buffer can be relied on to keep the last frame: the copy function exists, the
// settling frames are over and the window still has the size last presented.
bool CPixelScreenOpenGL::CanDrawPartially() const
{
    const SDL_Surface* window = SDL_GetVideoSurface();
    return window && GetCopySubBuffer().copy && mySettleFrames == 0 && window->w == myPresentedWidth &&
           window->h == myPresentedHeight;
}

bool CPixelScreenOpenGL::PresentsByCopy() const { return GetPartialFramesAllowed() && CanDrawPartially(); }



// Turns an area in the camera's internal coordinates into window pixels as glScissor counts them.
// With 800 x 600 internal and a viewport of 1600 x 1200 at 0, 0, the area 10, 20, 5, 5 becomes x
// 20 to 30 and y 1150 to 1160.
CRect<int> CPixelScreenOpenGL::ToWindow(const CRect<int>& area) const
{
    const CScreenCoordinates* coordinates = impl::CGlobalOpenGL::GetSingletonPtr()->GetScreenCoordinates();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double iw = coordinates->internalWidth > 0 ? coordinates->internalWidth : 1;
    const double ih = coordinates->internalHeight > 0 ? coordinates->internalHeight : 1;
    const double sx = viewport[2] / iw;
    const double sy = viewport[3] / ih;
    // Outwards to whole pixels; y counts up from the window's bottom.
    const int x0 = viewport[0] + static_cast<int>(std::floor(area.x * sx));
    // The far edge rounds up and the near one down: at a scale of 1.5, an area from 1 to 2 covers
    // pixels 1 to 3, so no partly touched pixel is left out.
    const int x1 = viewport[0] + static_cast<int>(std::ceil((area.x + area.w) * sx));
    const int top = viewport[1] + viewport[3] - static_cast<int>(std::floor(area.y * sy));
    const int bottom = viewport[1] + viewport[3] - static_cast<int>(std::ceil((area.y + area.h) * sy));
    // Before the first Flip the presented size is -1, which the outer max turns into an empty
    // window rectangle.
    const CRect<int> window(0, 0, std::max(std::min(coordinates->externalWidth, myPresentedWidth), 0),
                            std::max(std::min(coordinates->externalHeight, myPresentedHeight), 0));
    return IntersectRects(CRect<int>(x0, bottom, x1 - x0, top - bottom), window);
}

// Opens one area to draw in; several may follow each other in a frame. As the first step of a
// frame it makes the frame partial. Within a frame already begun whole, it still limits and clears
// the area, but Flip presents everything.
void CPixelScreenOpenGL::BeginArea(const CRect<int>& area)
{
    if (!FrameState()) {
        FrameState() = 1;
        myPartialFrame = true;
        myWindowAreas.clear();
    }
    // Queued quads belong to the area before.
    OpenGL_FlushSpriteBatch();
    const CRect<int> window = ToWindow(area);
    glEnable(GL_SCISSOR_TEST);
    // A negative size would be an OpenGL error and leave the previous area's scissor in force.
    glScissor(window.x, window.y, std::max(window.w, 0), std::max(window.h, 0));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear obeys the scissor, so only this area is wiped and the rest of the back buffer keeps
    // the last frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Flip copies exactly these rectangles to the window, so drawing outside them would not appear
    // there.
    if (myPartialFrame && window.w > 0 && window.h > 0) myWindowAreas.push_back(window);
}

void CPixelScreenOpenGL::EndAreas()
{
    // The last area's quads must be drawn while its scissor still holds, or they would spill over
    // the rest of the window.
    OpenGL_FlushSpriteBatch();
    glDisable(GL_SCISSOR_TEST);
}

namespace {

// OpenGL 3.0 tokens under names of their own, as the basic GL/gl.h does not define them
// everywhere.
const unsigned FRAMEBUFFER = 0x8D40;
const unsigned READ_FRAMEBUFFER = 0x8CA8;
const unsigned DRAW_FRAMEBUFFER = 0x8CA9;
const unsigned RENDERBUFFER = 0x8D41;
const unsigned COLOR_ATTACHMENT0 = 0x8CE0;
const unsigned FRAMEBUFFER_COMPLETE = 0x8CD5;

struct CFrameBufferFunctions
{
    bool resolved = false;
    void (*genFramebuffers)(int, unsigned*) = nullptr;
    void (*deleteFramebuffers)(int, const unsigned*) = nullptr;
    void (*bindFramebuffer)(unsigned, unsigned) = nullptr;
    void (*genRenderbuffers)(int, unsigned*) = nullptr;
    void (*deleteRenderbuffers)(int, const unsigned*) = nullptr;
    void (*bindRenderbuffer)(unsigned, unsigned) = nullptr;
    void (*renderbufferStorage)(unsigned, unsigned, int, int) = nullptr;
    void (*framebufferRenderbuffer)(unsigned, unsigned, unsigned, unsigned) = nullptr;
    unsigned (*checkFramebufferStatus)(unsigned) = nullptr;
    void (*blitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned) = nullptr;

    // All or nothing: after this one test KeepBackdrop calls the functions without checking them
    // singly.
    bool Has() const
    {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
               bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus &&
               blitFramebuffer;
    }
};

template <class F>
void Resolve(F& function, const char* name)
{
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// Looked up once with a context current, as the partial frames' copy.
const CFrameBufferFunctions& GetFrameBufferFunctions()
{
    static CFrameBufferFunctions functions;
    if (functions.resolved) return functions;
    functions.resolved = true;
    // atoi stops at the first character that is not a digit, so a version starting with 4.6 gives
    // 4 and 2.1 gives 2. The first answer is kept, so a context must be current at the first call.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Frame buffer objects are core from 3.0 on.
    if (!version || std::atoi(version) < 3) return functions;
    Resolve(functions.genFramebuffers, "glGenFramebuffers");
    Resolve(functions.deleteFramebuffers, "glDeleteFramebuffers");
    Resolve(functions.bindFramebuffer, "glBindFramebuffer");
    Resolve(functions.genRenderbuffers, "glGenRenderbuffers");
    Resolve(functions.deleteRenderbuffers, "glDeleteRenderbuffers");
    Resolve(functions.bindRenderbuffer, "glBindRenderbuffer");
    Resolve(functions.renderbufferStorage, "glRenderbufferStorage");
    Resolve(functions.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    Resolve(functions.checkFramebufferStatus, "glCheckFramebufferStatus");
    Resolve(functions.blitFramebuffer, "glBlitFramebuffer");
    return functions;
}

} // namespace

// Stores what the frame shows so far in an off-screen buffer, from which PutBackdrop can start a
// later frame without drawing it again. Returns false when the picture cannot be kept.
bool CPixelScreenOpenGL::KeepBackdrop()
{
    // In a partial frame, the back buffer outside the areas holds the finished last frame, not
    // just what was drawn so far.
    if (!CanDrawPartially() || myPartialFrame) return false;
    const CFrameBufferFunctions& gl = GetFrameBufferFunctions();
    if (!gl.Has()) return false;
    BeginFrame();
    // Queued quads are not in the back buffer yet and would be missing from the copy.
    OpenGL_FlushSpriteBatch();
    const int w = myPresentedWidth;
    const int h = myPresentedHeight;
    // Made anew each time: a context made since (a new window) knows none
    // of the old names.
    if (myBackdropFrame) gl.deleteFramebuffers(1, &myBackdropFrame);
    if (myBackdropStore) gl.deleteRenderbuffers(1, &myBackdropStore);
    myBackdropFrame = myBackdropStore = 0;
    gl.genRenderbuffers(1, &myBackdropStore);
    gl.bindRenderbuffer(RENDERBUFFER, myBackdropStore);
    // Colour only: depth is not kept, which is why PutBackdrop clears it.
    gl.renderbufferStorage(RENDERBUFFER, GL_RGBA8, w, h);
    gl.bindRenderbuffer(RENDERBUFFER, 0);
    gl.genFramebuffers(1, &myBackdropFrame);
    gl.bindFramebuffer(FRAMEBUFFER, myBackdropFrame);
    gl.framebufferRenderbuffer(FRAMEBUFFER, COLOR_ATTACHMENT0, RENDERBUFFER, myBackdropStore);
    const bool complete = gl.checkFramebufferStatus(FRAMEBUFFER) == FRAMEBUFFER_COMPLETE;
    gl.bindFramebuffer(FRAMEBUFFER, 0);
    // Both names go back to 0, so PutBackdrop declines instead of using a half-made buffer.
    if (!complete) {
        gl.deleteFramebuffers(1, &myBackdropFrame);
        gl.deleteRenderbuffers(1, &myBackdropStore);
        myBackdropFrame = myBackdropStore = 0;
        return false;
    }
    // Frame buffer 0 is the window's own, so this reads from its back buffer.
    gl.bindFramebuffer(READ_FRAMEBUFFER, 0);
    gl.bindFramebuffer(DRAW_FRAMEBUFFER, myBackdropFrame);
    gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(FRAMEBUFFER, 0);
    myBackdropWidth = w;
    myBackdropHeight = h;
    return true;
}

// Starts a whole frame from the kept picture. It has to be the first step of a frame: once
// anything has begun one, it returns false, as the copy would cover what was drawn.
bool CPixelScreenOpenGL::PutBackdrop()
{
    if (!myBackdropFrame || FrameState() || !CanDrawPartially()) return false;
    if (myBackdropWidth != myPresentedWidth || myBackdropHeight != myPresentedHeight) return false;
    // No Has() test is needed: myBackdropFrame is non-zero only after KeepBackdrop has found every
    // function.
    const CFrameBufferFunctions& gl = GetFrameBufferFunctions();
    FrameState() = 1;
    myPartialFrame = false;
    // The colour needs no clearing, since the copy below covers the whole window.
    glClear(GL_DEPTH_BUFFER_BIT);
    gl.bindFramebuffer(READ_FRAMEBUFFER, myBackdropFrame);
    gl.bindFramebuffer(DRAW_FRAMEBUFFER, 0);
    gl.blitFramebuffer(0, 0, myBackdropWidth, myBackdropHeight, 0, 0, myBackdropWidth, myBackdropHeight,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(FRAMEBUFFER, 0);
    return true;
}

// Presents the frame and resets the state for the next one. Without a begun frame nothing happens
// and the window keeps its picture.
void CPixelScreenOpenGL::Flip()
{
    if (!FrameState()) return;
    FinishFrame();
    FrameState() = 0;
    const SDL_Surface* window = SDL_GetVideoSurface();
    if (window && (window->w != myPresentedWidth || window->h != myPresentedHeight)) {
        myPresentedWidth = window->w;
        myPresentedHeight = window->h;
        // The frame that meets the new size and the two after it are swapped, the count going 3,
        // 2, 1, 0; the fourth may be copied. Until then CanDrawPartially is false, so no caller
        // relies on the back buffer.
        mySettleFrames = 3;
    }
    if (mySettleFrames > 0 || !PresentsByCopy()) {
        if (mySettleFrames > 0) --mySettleFrames;
        myPartialFrame = false;
        myWindowAreas.clear();
        // After a swap the back buffer's content is undefined, so this path cannot serve partial
        // frames.
        SDL_GL_SwapBuffers();
        return;
    }
    // The back buffer is never swapped: it keeps this frame for the next.
    const CCopySubBuffer& functions = GetCopySubBuffer();
    void* display = functions.currentDisplay();
    const unsigned long drawable = functions.currentDrawable();
    if (myPartialFrame) {
        // The areas already count y from the window's bottom, as glXCopySubBufferMESA expects.
        for (const CRect<int>& r : myWindowAreas) functions.copy(display, drawable, r.x, r.y, r.w, r.h);
    } else {
        functions.copy(display, drawable, 0, 0, myPresentedWidth, myPresentedHeight);
    }
    myPartialFrame = false;
    myWindowAreas.clear();
}

} // namespace kest
