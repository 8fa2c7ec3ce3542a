/*
 * Draws textures to the screen as immediate-mode OpenGL quads, and copies, clears, stamps and
 * saves their pixels in main memory. A surface wraps one texture, and BlitTo picks the path: a
 * screen target goes to DrawToScreen, which applies scale, camera, rotation and colour, while
 * another texture goes to CopyToTexture, which works on the pixel buffers of the two drawing
 * helpers. Code that writes to a helper's buffer must also record the touched area as dirty.
 * Frames open lazily: the first draw after a Flip clears the screen through BeginFrame, and Flip
 * swaps the buffers and closes the frame. The drawing calls need a current OpenGL context.
 */
#include "kest/gfx/opengl/pixelopengl.h"

#include "kest/gfx/core/camera.h"
#include "kest/gfx/opengl/opengltexture.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/log/log.h"

#include <GL/gl.h>
#include <SDL.h>
#include <lodepng.h>

#include <algorithm>
#include <ostream>

namespace kest {

namespace {

// Pi / 180, so 90 degrees becomes about 1.5708.
const float DegreesToRadians = 0.017453292f;

CLog& Err()
{
    return CLog::GetSingletonPtr()->Error();
}

// The intersection of two rectangles; w or h 0 when they do not meet.
CRect<int> Intersect(const CRect<int>& a, const CRect<int>& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    // Right and bottom are exclusive, so rectangles that merely touch count as apart: x 0 with
    // width 10 against x 10 gives left = right = 10 and an empty result.
    if (right <= left || bottom <= top) return CRect<int>(left, top, 0, 0);
    return CRect<int>(left, top, right - left, bottom - top);
}

} // namespace

// ---------------------------------------------------------------------------

CPixelOpenGL::CPixelOpenGL()
    : myTexture(nullptr), myAngle(0), myScaleX(1.0f), myScaleY(1.0f), myUseCamera(true),
      myAttributePair(nullptr)
{
    // Full white and opaque, the neutral start for the colour that DrawToScreen passes to
    // glColor4f.
    for (int i = 0; i < 4; ++i) myColorValues[i] = 1.0f;
}

// The visible part starts out as the whole texture. With a null texture both rectangles keep their
// default values, and IsEmpty reports true.
CPixelOpenGL::CPixelOpenGL(COpenGLTexture* texture) : CPixelOpenGL()
{
    myTexture = texture;
    if (texture) {
        myRect = CRect<int>(0, 0, texture->width, texture->height);
        myFullRect = myRect;
    }
}

CPixelOpenGL::CPixelOpenGL(COpenGLTexture* texture, const std::string& name) : CPixelOpenGL(texture)
{
    myName = name;
}

// Each surface releases its texture once, so whoever passed the texture in must not release it
// again on the surface's behalf. The attribute pair is allocated on demand, and delete[] accepts
// the null it holds until then.
CPixelOpenGL::~CPixelOpenGL()
{
    OpenGL_ReleaseTexture(myTexture);
    myTexture = nullptr;
    delete[] myAttributePair;
}

bool CPixelOpenGL::IsEmpty() const
{
    // OpenGL reserves texture name 0 for its default texture, so a name of 0 means that nothing
    // was created for this surface.
    return !myTexture || myTexture->name == 0;
}

void CPixelOpenGL::PutPixel(int, int, Color)
{
    // The counter is shared by all surfaces, so a loop over many pixels logs the message once and
    // does not flood the log.
    static int calls = 0;
    if (calls++ == 0) Err() << "CPixelOpenGL::PutPixel() : not implemented!" << std::endl;
}

IPixel::Color CPixelOpenGL::GetPixel(int, int)
{
    Err() << "CPixelOpenGL::GetPixel() : not implemented!" << std::endl;
    return Color(0, 0, 0, 0);
}

// Sets an area to transparent black. The rectangle is relative to myRect: with myRect at (10, 10),
// a request at (2, 3) starts at texture pixel (12, 13). What falls outside myRect or the texture
// is dropped, and an empty remainder ends the call.
void CPixelOpenGL::Clean(const CRect<int>& rect)
{
    if (IsEmpty()) return;
    CRect<int> area = Intersect(CRect<int>(rect.x + myRect.x, rect.y + myRect.y, rect.w, rect.h), myRect);
    // The source rectangle is not clipped to the texture; the area must be.
    area = Intersect(area, myFullRect);
    if (area.w <= 0 || area.h <= 0) return;

    // Once a helper exists, its buffer is the copy to change. This branch writes there and records
    // the area without touching OpenGL itself; the direct upload further down serves textures that
    // have no helper.
    if (COpenGLDrawingHelper* helper = myTexture->helper) {
        if (!helper->pixels.IsValid()) return;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x) helper->pixels.At(x, y) = 0;
        helper->AddDirtyRect(area);
        return;
    }
    // Four bytes per pixel. The casts come before the multiplication so that a large area is not
    // computed in int.
    std::vector<unsigned char> zeros(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) * 4u, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, myTexture->name);
    // Rows of RGBA bytes are a multiple of 4 long, so this alignment matches the tightly packed
    // vector with no padding between rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.w, area.h, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    glDisable(GL_TEXTURE_2D);
}

// No pixels are resampled: the new size is kept as a factor that DrawToScreen applies. A full
// width of 64 and w = 32 give 0.5. The factor is measured from myFullRect, so a second call
// replaces the first and does not build on it. A zero full size falls back to 1 to avoid dividing
// by zero.
IPixel* CPixelOpenGL::Resize(int w, int h)
{
    myScaleX = myFullRect.w ? static_cast<float>(w) / static_cast<float>(myFullRect.w) : 1.0f;
    myScaleY = myFullRect.h ? static_cast<float>(h) / static_cast<float>(myFullRect.h) : 1.0f;
    return this;
}

void CPixelOpenGL::SetScale(float sx, float sy)
{
    myScaleX = sx;
    myScaleY = sy;
}

IPixel* CPixelOpenGL::Rotate(float degrees)
{
    // Subtracting from 360 reverses the direction of turning: 90 degrees is stored as 270, about
    // 4.712 radians. Each call sets the angle afresh and does not add to the last one.
    myAngle = (360.0f - degrees) * DegreesToRadians;
    return this;
}

IPixel* CPixelOpenGL::SetAlpha(int alpha)
{
    // Just the low eight bits count, so 128 gives about 0.502 and 256 wraps to 0. The tint in the
    // other three values stays as it is.
    myColorValues[3] = static_cast<float>(alpha & 0xff) / 255.0f;
    return this;
}

IPixel* CPixelOpenGL::Clone()
{
    Err() << "CPixelOpenGL::Clone() : not implemented!" << std::endl;
    return this;
}

// Reads the helper's buffer if there is one. Otherwise it loads the texture's file and also fills
// a new helper with the result, so this getter can change the texture's state, and later calls
// read the buffer instead of the disk. Without a texture it returns a default image.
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
    if (COpenGLDrawingHelper* helper = OpenGL_CreateDrawingHelper(myTexture)) {
        // The image from the file and the helper's buffer may differ in size; copying the common
        // part keeps both accesses in range.
        const int w = std::min(image.GetWidth(), helper->pixels.width);
        const int h = std::min(image.GetHeight(), helper->pixels.height);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Color& c = image.At(x, y);
                // The shifts are asked from the colour itself, so the packed layout follows Color
                // and is not fixed here.
                helper->pixels.At(x, y) = (std::uint32_t(c.r) << c.GetRShift()) | (std::uint32_t(c.g) << c.GetGShift()) |
                                          (std::uint32_t(c.b) << c.GetBShift()) | (std::uint32_t(c.a) << c.GetAShift());
            }
        }
    }
    return image;
}

// Returns null until the texture has a helper, which GetPixelData, a copy into this surface or a
// brush stamp can create. The buffer belongs to the helper, so the caller must not delete it. A
// caller that intends to write passes true, since later writes through the pointer are not
// tracked.
CPixelBuffer* CPixelOpenGL::GetPixelBuffer(bool markAllDirty)
{
    if (!myTexture || !myTexture->helper) return nullptr;
    if (markAllDirty) myTexture->helper->AddDirtyRect(0, 0, myTexture->width, myTexture->height);
    return &myTexture->helper->pixels;
}

// Copies the part common to both buffers, aligned at their top left corners, without scaling. It
// does nothing if no helper exists yet, so one must be created first. The whole texture is marked
// dirty, even when the given buffer is smaller.
void CPixelOpenGL::SetPixelData(const CPixelBuffer* buffer)
{
    if (!myTexture || !myTexture->helper || !buffer || !buffer->IsValid()) return;
    CPixelBuffer& pixels = myTexture->helper->pixels;
    if (!pixels.IsValid()) return;
    myTexture->helper->AddDirtyRect(0, 0, myTexture->width, myTexture->height);
    const int w = std::min(buffer->width, pixels.width);
    const int h = std::min(buffer->height, pixels.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.At(x, y) = buffer->At(x, y);
}

bool CPixelOpenGL::BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination,
                          const CVector2<float>&)
{
    // The vector argument has no effect on the result.
    return BlitTo(target, source, destination);
}

// Checks run from cheap to specific: an empty source fails silently, while a null or foreign
// target is logged. The destination may be the screen or another OpenGL texture.
bool CPixelOpenGL::BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination)
{
    if (IsEmpty()) return false;
    if (!target || target->IsNull()) {
        Err() << "CPixelOpenGL::BlitTo() - failed because we tried to blit to a null surface." << std::endl;
        return false;
    }
    CPixelOpenGL* openGLTarget = dynamic_cast<CPixelOpenGL*>(target);
    if (!openGLTarget) {
        Err() << "CPixelOpenGL::BlitTo() - failed because the target is not an OpenGL surface." << std::endl;
        return false;
    }
    // The static_cast relies on IsScreen returning true for nothing but a CPixelScreenOpenGL; a
    // new subclass must keep to that.
    if (openGLTarget->IsScreen())
        return DrawToScreen(static_cast<CPixelScreenOpenGL*>(openGLTarget), source, destination);
    return CopyToTexture(openGLTarget, source, destination);
}

bool CPixelOpenGL::BlitTo(IPixel* target)
{
    // One rectangle serves as source and destination, so the visible part lands at the target's
    // origin in its own size, before any scale that DrawToScreen applies.
    const CRect<int> whole(0, 0, myRect.w, myRect.h);
    return BlitTo(target, whole, whole);
}

bool CPixelOpenGL::DrawToScreen(CPixelScreenOpenGL* screen, const CRect<int>& source, const CRect<int>& destination)
{
    // Must precede the quad: the first draw of a frame clears the screen, and a later clear would
    // wipe what was drawn.
    screen->BeginFrame();

    // Scale changes the size but not the position, so the quad grows from its top left corner: a
    // width of 100 at scale 0.5 becomes 50 with x unchanged.
    CRect<float> quad(static_cast<float>(destination.x), static_cast<float>(destination.y),
                      static_cast<float>(destination.w) * myScaleX, static_cast<float>(destination.h) * myScaleY);
    float angle = myAngle;
    if (myUseCamera) {
        // Transform writes its result into quad and angle, so the input rectangle is kept in a
        // separate copy.
        const CRect<float> world = quad;
        GetCamera()->Transform(quad, angle, world, myAngle);
    }

    // The order left top, left bottom, right top, right bottom is what a triangle strip needs: the
    // first three points form one triangle and the last three the other.
    CVector2<float> p1(quad.x, quad.y);
    CVector2<float> p2(quad.x, quad.y + quad.h);
    CVector2<float> p3(quad.x + quad.w, quad.y);
    CVector2<float> p4(quad.x + quad.w, quad.y + quad.h);
    if (angle != 0.0f) {
        // The centre is taken after scale and camera, so the quad turns in place on the screen.
        const CVector2<float> centre(quad.x + quad.w * 0.5f, quad.y + quad.h * 0.5f);
        p1.RotateAround(centre, angle);
        p2.RotateAround(centre, angle);
        p3.RotateAround(centre, angle);
        p4.RotateAround(centre, angle);
    }

    const CRect<int> t = ToTextureRect(source);
    // A texture without a size would otherwise cause a division by zero.
    const float texW = static_cast<float>(myTexture->width > 0 ? myTexture->width : 1);
    const float texH = static_cast<float>(myTexture->height > 0 ? myTexture->height : 1);
    const float left = static_cast<float>(t.x);
    const float top = static_cast<float>(t.y);
    const float right = static_cast<float>(std::min(t.x + t.w, myTexture->width));
    const float bottom = static_cast<float>(std::min(t.y + t.h, myTexture->height));
    const std::vector<float>& tc = myTexture->texCoords;
    // Entries 2 and 3 of texCoords are the coordinates that the full width and height map to, so
    // the vector needs at least four entries. With width 100 and tc[2] = 0.78125, a left edge of
    // 50 becomes 0.5 * 0.78125 = 0.390625.
    const float s0 = left / texW * tc[2];
    const float t0 = top / texH * tc[3];
    const float s1 = right / texW * tc[2];
    const float t1 = bottom / texH * tc[3];

    // Binding and state changes have to come before glBegin, as OpenGL rejects them between
    // glBegin and glEnd.
    glBindTexture(GL_TEXTURE_2D, myTexture->name);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(myColorValues[0], myColorValues[1], myColorValues[2], myColorValues[3]);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(s0, t0);
    glVertex2f(p1.x, p1.y);
    glTexCoord2f(s0, t1);
    glVertex2f(p2.x, p2.y);
    glTexCoord2f(s1, t0);
    glVertex2f(p3.x, p3.y);
    glTexCoord2f(s1, t1);
    glVertex2f(p4.x, p4.y);
    glEnd();
    // Blending and texturing are switched off again so that later drawing, such as the debug
    // lines, does not inherit them. The current colour and the bound texture do stay set.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    return true;
}

// Copies pixels between helper buffers, without scale, rotation, tint or blending. A source
// without a helper ends the call with true and leaves the target unchanged, so true does not
// promise that pixels moved.
bool CPixelOpenGL::CopyToTexture(CPixelOpenGL* target, const CRect<int>& source, const CRect<int>& destination)
{
    COpenGLTexture* targetTexture = target->myTexture;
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

    const CPixelBuffer& from = myTexture->helper->pixels;
    CPixelBuffer& to = targetHelper->pixels;
    if (from.IsValid() && to.IsValid()) {
        // The areas are not clipped at their left and top, nor to the
        // textures: only pixels inside both buffers are copied.
        const int w = std::min(s.w, t.w);
        const int h = std::min(s.h, t.h);
        // The loop variables are offsets shared by both areas. With s.x = -3, t.x = 0, w = 10 and
        // a source 5 wide, jStart is 3 and jEnd is min(10, 5 + 3) = 8, so source columns 0 to 4
        // land in target columns 3 to 7.
        const int jStart = std::max({0, -s.x, -t.x});
        const int iStart = std::max({0, -s.y, -t.y});
        const int jEnd = std::min({w, from.width - s.x, to.width - t.x});
        const int iEnd = std::min({h, from.height - s.y, to.height - t.y});
        for (int i = iStart; i < iEnd; ++i)
            for (int j = jStart; j < jEnd; ++j) to.At(t.x + j, t.y + i) = from.At(s.x + j, s.y + i);
    }
    // The whole target is marked, not just the copied area. Update follows at once, whereas Clean,
    // SetPixelData and the brush stamper just record their area.
    targetHelper->AddDirtyRect(0, 0, targetTexture->width, targetTexture->height);
    targetHelper->Update(targetTexture);
    return true;
}

IBrushBlittingInterface* CPixelOpenGL::GetBrushBlittingInterface()
{
    // One instance serves every surface and lives until the program ends, so callers must not
    // delete it. The surface to paint on is passed to each Blit.
    static CBrushBlittingInterfaceOpenGL stamper;
    return &stamper;
}

// The id decides which type the container must hold: bool for the camera switch, CColor<unsigned
// char> for the tint and int for the pair. Unknown ids are ignored.
void CPixelOpenGL::SetAttribute(unsigned int id, const CAnyContainer& value)
{
    switch (id) {
    case PIXEL_ATTRIBUTE_USE_CAMERA:
        myUseCamera = CAnyContainerCast<bool>(value);
        break;
    case PIXEL_ATTRIBUTE_TINT: {
        const CColor<unsigned char> tint = CAnyContainerCast<CColor<unsigned char> >(value);
        // The double constant prevents integer division: 51 becomes 0.2, not 0. The tint's alpha
        // is not read; SetAlpha governs that channel.
        myColorValues[0] = static_cast<float>(tint.r / 255.0);
        myColorValues[1] = static_cast<float>(tint.g / 255.0);
        myColorValues[2] = static_cast<float>(tint.b / 255.0);
        break;
    }
    case PIXEL_ATTRIBUTE_PAIR_FIRST:
    case PIXEL_ATTRIBUTE_PAIR_SECOND:
        // The parentheses zero both entries, so the one not yet set reads as 0.
        if (!myAttributePair) myAttributePair = new int[2]();
        // Relies on the two ids being consecutive, giving index 0 or 1.
        myAttributePair[id - PIXEL_ATTRIBUTE_PAIR_FIRST] = CAnyContainerCast<int>(value);
        break;
    default:
        break;
    }
}

bool CPixelOpenGL::SaveTo(const std::string& fileName)
{
    // The test is case-sensitive and looks at the last three characters alone, so a name ending in
    // PNG is refused before any pixels are read.
    if (fileName.size() < 3 || fileName.compare(fileName.size() - 3, 3, "png") != 0) return false;

    const PixelData image = GetPixelData();
    const unsigned w = static_cast<unsigned>(image.GetWidth());
    const unsigned h = static_cast<unsigned>(image.GetHeight());
    std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * h * 4u, 0);
    std::size_t k = 0;
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const Color& c = image.At(static_cast<int>(x), static_cast<int>(y));
            bytes[k++] = c.b;
            bytes[k++] = c.g;
            bytes[k++] = c.r;
            bytes[k++] = c.a;
        }
    }

    lodepng::State state;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    // Keeps the encoder from choosing a smaller colour type, so the file stays 8-bit RGBA as set
    // above.
    state.encoder.auto_convert = 0;
    state.encoder.text_compression = 0;
    state.encoder.zlibsettings.windowsize = 2048;
    lodepng_add_text(&state.info_png, "Comment", "Created with LodePNG");

    std::vector<unsigned char> png;
    unsigned error = lodepng::encode(png, bytes, w, h, state);
    // Saving is tried only after encoding succeeded, so one error code covers both steps and 0
    // means that both worked.
    if (!error) error = lodepng::save_file(png, fileName);
    if (error) {
        Err() << "CPixelOpenGL::SaveTo() - could not write " << fileName << ": " << lodepng_error_text(error)
              << std::endl;
        return false;
    }
    return true;
}

std::string CPixelOpenGL::GetFileName() const
{
    // The name given to the constructor is used just when there is no texture; otherwise the
    // texture's own file name wins.
    return myTexture ? myTexture->fileName : myName;
}

std::vector<float> CPixelOpenGL::GetColorValues() const
{
    std::vector<float> values(4);
    for (int i = 0; i < 4; ++i) values[static_cast<std::size_t>(i)] = myColorValues[i];
    return values;
}

void CPixelOpenGL::SetColorValues(const std::vector<float>& values)
{
    // A vector of the wrong length is ignored, which also keeps the loop from reading past its
    // end.
    if (values.size() != static_cast<std::size_t>(myColorValues.GetSize())) return;
    for (int i = 0; i < 4; ++i) myColorValues[i] = values[static_cast<std::size_t>(i)];
}

// Moves a rectangle from surface to texture coordinates and cuts it at the right and bottom of
// myRect. With myRect (10, 10, 20, 20), the input (15, 0, 10, 5) becomes (25, 10, 5, 5). Left and
// top are not clipped, so callers that index pixels must handle negative positions themselves.
CRect<int> CPixelOpenGL::ToTextureRect(const CRect<int>& rect) const
{
    CRect<int> result(rect.x + myRect.x, rect.y + myRect.y, rect.w, rect.h);
    const int right = myRect.x + myRect.w;
    const int bottom = myRect.y + myRect.h;
    if (result.x + result.w > right) result.w = right - result.x;
    if (result.y + result.h > bottom) result.h = bottom - result.y;
    // A rectangle that starts beyond the edge would get a negative size; zero makes it plainly
    // empty.
    if (result.w < 0) result.w = 0;
    if (result.h < 0) result.h = 0;
    return result;
}

// ---------------------------------------------------------------------------

void CPixelOpenGL::CBrushBlittingInterfaceOpenGL::Blit(IPixel* target, const CAlphaMap* mask, int x, int y,
                                                       const CColor<unsigned char>& color, IColorMixer* mixer,
                                                       int maxAlpha)
{
    if (!target || target->IsNull() || !mask || !mixer) return;
    CPixelOpenGL* surface = dynamic_cast<CPixelOpenGL*>(target);
    if (!surface) return;

    // Half the mask size, rounded up for odd sizes: a mask 5 wide at x = 10 covers columns 7 to
    // 11, one 4 wide covers 8 to 11.
    int left = x - static_cast<int>(mask->width * 0.5 + 0.5);
    int top = y - static_cast<int>(mask->height * 0.5 + 0.5);
    int right = left + mask->width;
    int bottom = top + mask->height;
    int windowLeft = 0;
    int windowTop = 0;
    int windowW = mask->width;
    int windowH = mask->height;
    // Cutting the left side also shifts the start inside the mask, so the visible part keeps its
    // place. With left = -3 and a width of 5, the window starts at mask column 3 and is 2 wide.
    // The right and bottom cuts below need to shrink the window only.
    if (left < 0) {
        windowLeft = -left;
        windowW += left;
        left = 0;
    }
    if (top < 0) {
        windowTop = -top;
        windowH += top;
        top = 0;
    }
    if (right > surface->GetWidth()) {
        windowW -= right - surface->GetWidth();
        right = surface->GetWidth();
    }
    if (bottom > surface->GetHeight()) {
        windowH -= bottom - surface->GetHeight();
        bottom = surface->GetHeight();
    }

    COpenGLTexture* texture = surface->GetTexture();
    if (!texture || !texture->name) return;
    COpenGLDrawingHelper* helper = OpenGL_CreateDrawingHelper(texture);
    if (!helper || !helper->pixels.IsValid()) return;
    CPixelBuffer& pixels = helper->pixels;

    const int cells = mask->width * mask->height;
    // The source rectangle may be larger than the texture: stay inside it.
    const int rows = std::min(windowH, pixels.height - top);
    const int columns = std::min(windowW, pixels.width - left);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Rows in the mask are pitch entries apart, which need not equal its width.
            const int k = (windowTop + i) * mask->pitch + windowLeft + j;
            if (k < 0 || k >= cells || static_cast<std::size_t>(k) >= mask->values.size()) continue;
            const int coverage = mask->values[static_cast<std::size_t>(k)];
            // Uncovered cells leave the pixel exactly as it was, without a call to the mixer.
            if (coverage == 0) continue;
            std::uint32_t& pixel = pixels.At(left + j, top + i);
            const CColor<unsigned char> destination(static_cast<unsigned int>(pixel));
            // The mask's coverage takes the place of the brush colour's own alpha, which is not
            // used.
            const CColor<unsigned char> source(color.r, color.g, color.b, static_cast<unsigned char>(coverage & 0xff));
            const CColor<unsigned char> mixed = mixer->Mix(source, destination, static_cast<unsigned char>(maxAlpha));
            // Red goes in the lowest byte: r 0x11, g 0x22, b 0x33, a 0xff give 0xff332211. On a
            // little-endian machine that lies in memory as R, G, B, A.
            pixel = std::uint32_t(mixed.r) | (std::uint32_t(mixed.g) << 8) | (std::uint32_t(mixed.b) << 16) |
                    (std::uint32_t(mixed.a) << 24);
        }
    }
    helper->AddDirtyRect(left, top, right - left, bottom - top);
}

// ---------------------------------------------------------------------------

CPixelScreenOpenGL::CPixelScreenOpenGL() : myFrameBegun(new unsigned char(0))
{
}

CPixelScreenOpenGL::~CPixelScreenOpenGL()
{
    delete myFrameBegun;
}

void CPixelScreenOpenGL::PutPixel(int, int, Color)
{
    Err() << "CPixelScreenOpenGL::PutPixel() : not implemented!" << std::endl;
}

IPixel::Color CPixelScreenOpenGL::GetPixel(int, int)
{
    Err() << "CPixelScreenOpenGL::GetPixel() : not implemented!" << std::endl;
    return Color(0, 0, 0, 0);
}

void CPixelScreenOpenGL::Clean(const CRect<int>&)
{
    Err() << "CPixelScreenOpenGL::Clean() : not implemented!" << std::endl;
}

IPixel* CPixelScreenOpenGL::Resize(int, int)
{
    Err() << "CPixelScreenOpenGL::Resize() : not implemented!" << std::endl;
    return this;
}

IPixel* CPixelScreenOpenGL::Rotate(float)
{
    Err() << "CPixelScreenOpenGL::Rotate() : not implemented!" << std::endl;
    return this;
}

IPixel* CPixelScreenOpenGL::SetAlpha(int)
{
    Err() << "CPixelScreenOpenGL::SetAlpha() : not implemented!" << std::endl;
    return this;
}

IPixel* CPixelScreenOpenGL::Clone()
{
    Err() << "CPixelScreenOpenGL::Clone() : not implemented!" << std::endl;
    return this;
}

bool CPixelScreenOpenGL::BlitTo(IPixel*, const CRect<int>&, const CRect<int>&)
{
    Err() << "CPixelScreenOpenGL::BlitTo() : not implemented!" << std::endl;
    return true;
}

bool CPixelScreenOpenGL::BlitTo(IPixel*)
{
    Err() << "CPixelScreenOpenGL::BlitTo() : not implemented!" << std::endl;
    return true;
}

bool CPixelScreenOpenGL::SaveTo(const std::string&)
{
    Err() << "CPixelScreenOpenGL::SaveTo() : not implemented!" << std::endl;
    return false;
}

// Can be called before every draw: the flag lets the clear happen once per frame, and Flip resets
// it.
void CPixelScreenOpenGL::BeginFrame()
{
    if (*myFrameBegun) return;
    *myFrameBegun = 1;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CPixelScreenOpenGL::Flip()
{
    // If nothing was drawn since the last Flip there is no swap, and the picture on display stays.
    if (!*myFrameBegun) return;
    *myFrameBegun = 0;
    CDebugLines* lines = impl::CGlobalOpenGL::GetSingletonPtr()->GetDebugLines();
    // The lines go in after all the quads and before the swap, so they lie on top of the frame
    // being shown.
    if (!lines->IsEmpty()) lines->Draw();
    SDL_GL_SwapBuffers();
}

} // namespace kest
