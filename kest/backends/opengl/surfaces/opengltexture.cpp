#include "kest/backends/opengl/surfaces/opengltexture.h"

#include "kest/gfx/core/surfacetools.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/backends/opengl/surfaces/spritebatch.h"
#include "kest/backends/sdl/imagefile/imagefile.h"
#include "kest/utils/log/log.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>

namespace kest {

namespace {

bool theUploadBeforeDrawing = false;

// Every upload goes through here; larger areas are sent in pieces.
unsigned char theStaging[OpenGLStagingPixels * 4];

void SetTextureParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A texture object of w x h without data.
unsigned int NewTextureName(int w, int h)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    SetTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

// Raw pixel value at (x, y) of a locked surface.
Uint32 ReadRawPixel(const SDL_Surface* surface, int x, int y)
{
    const int bpp = surface->format->BytesPerPixel;
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
    switch (bpp) {
    case 1: return *p;
    case 2: { Uint16 v; std::memcpy(&v, p, 2); return v; }
    case 3: return Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
    case 4: { Uint32 v; std::memcpy(&v, p, 4); return v; }
    default: return 0;
    }
}

// A 32-bit RGBA copy of the surface (red in the lowest byte), as
// ConvertTo32 makes it; null when it cannot be made.
SDL_Surface* ToRgbaSurface(SDL_Surface* surface) { return ConvertTo32(surface, PIXELS_RGBA); }

// The file's pixels in that order; null when it cannot be read. Freed by
// the caller.
SDL_Surface* LoadRgbaFile(const std::string& fileName) { return LoadImageFile32(fileName, PIXELS_RGBA); }

const Uint32* RgbaRow(const SDL_Surface* image, int y)
{
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) + y * image->pitch);
}

// Of a locked RGBA surface.
bool IsOpaque(const SDL_Surface* image)
{
    for (int y = 0; y < image->h; ++y) {
        const Uint32* row = RgbaRow(image, y);
        for (int x = 0; x < image->w; ++x)
            if ((row[x] & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

// Of a locked RGBA surface, for a texture that is not opaque: the blocks
// whose pixels can show. A block's pixels sample texels one beyond it at
// most (two kept for rounding); the clamped edge stands for the atlas
// padding and the texture's own edge alike.
void FindShownCells(COpenGLTexture* texture, const SDL_Surface* image)
{
    texture->shownCells.clear();
    texture->cellColumns = 0;
    const int cell = OpenGLShownCell;
    const int reach = 2;
    const int columns = (image->w + cell - 1) / cell;
    const int rows = (image->h + cell - 1) / cell;
    if (columns * rows <= 1) return;
    std::vector<unsigned char> cells(static_cast<std::size_t>(columns) * rows, 0);
    bool hidden = false;
    for (int cy = 0; cy < rows; ++cy) {
        const int y0 = std::max(cy * cell - reach, 0);
        const int y1 = std::min((cy + 1) * cell + reach, image->h);
        for (int cx = 0; cx < columns; ++cx) {
            const int x0 = std::max(cx * cell - reach, 0);
            const int x1 = std::min((cx + 1) * cell + reach, image->w);
            bool shows = false;
            for (int y = y0; y < y1 && !shows; ++y) {
                const Uint32* row = RgbaRow(image, y);
                for (int x = x0; x < x1; ++x)
                    if (row[x] & 0xff000000u) {
                        shows = true;
                        break;
                    }
            }
            cells[static_cast<std::size_t>(cy) * columns + cx] = shows ? 1 : 0;
            hidden = hidden || !shows;
        }
    }
    if (!hidden) return;
    texture->shownCells.swap(cells);
    texture->cellColumns = columns;
}

// A new texture object of w x h RGBA pixels, rows packed.
unsigned int UploadOwnTexture(int w, int h, const void* pixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetTextureParameters();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

// A new texture object of the decoded picture (opaque whatever its pixels,
// ConvertsOpaque), converted a band at a time in the staging area: a
// converted copy of a screen-sized picture would be megabytes of new
// memory, each page of it dear to touch the first time. 0 when it fails.
unsigned int UploadConvertedInBands(SDL_Surface* decoded)
{
    const int w = decoded->w;
    const int h = decoded->h;
    const int bandBytes = 256 * 1024;
    const int band = std::max(1, std::min(h, std::min(bandBytes, static_cast<int>(sizeof(theStaging))) / (w * 4)));
    const unsigned int name = NewTextureName(w, h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int y = 0; y < h; y += band) {
        const int rows = std::min(band, h - y);
        if (!ConvertRowsInto32(decoded, PIXELS_RGBA, y, rows, theStaging, w * 4)) {
            GLuint failed = name;
            glDeleteTextures(1, &failed);
            return 0;
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, theStaging);
    }
    return name;
}

// Of a texture object of its own: all of it.
void SetWholeTexCoords(std::vector<float>& texCoords)
{
    texCoords.assign(4, 0.0f);
    texCoords[2] = 1.0f;
    texCoords[3] = 1.0f;
}

// ---------------------------------------------------------------------------
// Atlas pages

bool theAtlasEnabled = true;

CAtlasPacker& Packer()
{
    static CAtlasPacker packer(OpenGLAtlasPageSize, OpenGLAtlasPageSize);
    return packer;
}

// Texture objects by page number; 0 for a page not in use.
std::vector<unsigned int>& PageNames()
{
    static std::vector<unsigned int> names;
    return names;
}

bool FitsAtlas(int w, int h)
{
    return theAtlasEnabled && w > 0 && h > 0 && w <= OpenGLAtlasLargestImage && h <= OpenGLAtlasLargestImage;
}

void FreePlace(COpenGLTexture* texture)
{
    if (!texture->place.IsPlaced()) return;
    const int page = texture->place.page;
    if (Packer().Free(texture->place)) {
        // Quads queued earlier may still show the page.
        OpenGL_FlushSpriteBatch();
        GLuint name = PageNames()[static_cast<std::size_t>(page)];
        if (name) glDeleteTextures(1, &name);
        PageNames()[static_cast<std::size_t>(page)] = 0;
    }
    texture->place = CAtlasPlace();
    texture->name = 0;
}

// Puts the locked RGBA surface in a page, its edge pixels copied outwards
// into the padding; false when there is no place.
bool PlaceInAtlas(COpenGLTexture* texture, const SDL_Surface* image)
{
    const int pad = OpenGLAtlasPadding;
    const int w = image->w + 2 * pad;
    const int h = image->h + 2 * pad;
    const CAtlasPlace place = Packer().Place(w, h);
    if (!place.IsPlaced()) return false;
    std::vector<unsigned int>& names = PageNames();
    if (names.size() <= static_cast<std::size_t>(place.page))
        names.resize(static_cast<std::size_t>(place.page) + 1, 0);
    unsigned int& page = names[static_cast<std::size_t>(place.page)];
    // Made without data: only the places are ever sampled.
    if (!page) page = NewTextureName(OpenGLAtlasPageSize, OpenGLAtlasPageSize);

    Uint32* out = reinterpret_cast<Uint32*>(theStaging);
    for (int y = 0; y < h; ++y) {
        const Uint32* row = RgbaRow(image, std::min(std::max(y - pad, 0), image->h - 1));
        for (int x = 0; x < w; ++x) *out++ = row[std::min(std::max(x - pad, 0), image->w - 1)];
    }
    glBindTexture(GL_TEXTURE_2D, page);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, place.x, place.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, theStaging);

    const float side = static_cast<float>(OpenGLAtlasPageSize);
    texture->name = page;
    texture->place = place;
    texture->texCoords.assign(4, 0.0f);
    texture->texCoords[0] = static_cast<float>(place.x + pad) / side;
    texture->texCoords[1] = static_cast<float>(place.y + pad) / side;
    texture->texCoords[2] = static_cast<float>(place.x + pad + image->w) / side;
    texture->texCoords[3] = static_cast<float>(place.y + pad + image->h) / side;
    return true;
}

// The record of an image file gets the locked RGBA surface's pixels: in an
// atlas page when small and never drawn into, else in an object of its own.
void GiveImage(COpenGLTexture* texture, const SDL_Surface* image)
{
    if (!texture->helper && FitsAtlas(image->w, image->h) && PlaceInAtlas(texture, image)) return;
    SetWholeTexCoords(texture->texCoords);
    texture->name = UploadOwnTexture(image->w, image->h, image->pixels);
}

// After a lost context or at a stop: every place is forgotten with its page.
void DeleteAtlasPages()
{
    for (unsigned int& name : PageNames()) {
        if (!name) continue;
        GLuint page = name;
        glDeleteTextures(1, &page);
        name = 0;
    }
    PageNames().clear();
    Packer().Clear();
}

// The texture's file loaded again into the record (a page when it fits);
// its name, 0 when the file cannot be read.
unsigned int ReloadImage(COpenGLTexture* texture)
{
    SDL_Surface* image = LoadRgbaFile(texture->fileName);
    if (!image) return 0;
    if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
    GiveImage(texture, image);
    if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    return texture->name;
}

} // namespace

// ---------------------------------------------------------------------------

COpenGLDrawingHelper::COpenGLDrawingHelper(int w, int h)
    : dirty(false), dirtyX(0), dirtyY(0), dirtyW(0), dirtyH(0), pixels(w, h)
{
}

void COpenGLDrawingHelper::AddDirtyRect(int x, int y, int w, int h)
{
    if (GrowDirtyRect(dirty, dirtyX, dirtyY, dirtyW, dirtyH, x, y, w, h, pixels.width, pixels.height))
        theUploadBeforeDrawing = true;
}

void COpenGLDrawingHelper::Update(COpenGLTexture* texture)
{
    if (!dirty || !texture || !texture->name || !pixels.IsValid()) return;

    // Quads queued earlier in the frame show the texture as it was.
    OpenGL_FlushSpriteBatch();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // Straight from the buffer, no copy: its 0xAARRGGBB words are what GL
    // calls BGRA in 8_8_8_8_REV order, the rows a pitch apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.pitch);
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirtyX, dirtyY, dirtyW, dirtyH, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    &pixels.At(dirtyX, dirtyY));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDisable(GL_TEXTURE_2D);
    dirty = false;
    if (!texture->changesTold) OpenGL_NoteTextureChanged(texture);
}

// ---------------------------------------------------------------------------

COpenGLTexture::COpenGLTexture(unsigned int name_, int w, int h, const std::string& fileName_)
    : name(name_), width(w), height(h), fileName(fileName_), helper(nullptr), opaque(false),
      cellColumns(0), changesTold(false)
{
    SetWholeTexCoords(texCoords);
}

COpenGLTexture::~COpenGLTexture()
{
    delete helper;
}

void COpenGLTexture::Destroy(COpenGLTexture* texture)
{
    if (!texture) return;
    if (texture->place.IsPlaced()) {
        FreePlace(texture);
    } else if (texture->name) {
        OpenGL_FlushSpriteBatch();
        GLuint name = texture->name;
        glDeleteTextures(1, &name);
        texture->name = 0;
    }
    delete texture->helper;
    texture->helper = nullptr;
    delete texture;
}

// ---------------------------------------------------------------------------

bool OpenGL_TextureFromSurface(SDL_Surface* surface, unsigned int& name, std::vector<float>& texCoords,
                               bool* opaque)
{
    SetWholeTexCoords(texCoords);
    SDL_Surface* image = ToRgbaSurface(surface);
    if (!image) return false;
    if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
    if (opaque) *opaque = IsOpaque(image);
    name = UploadOwnTexture(image->w, image->h, image->pixels);
    if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    return true;
}

unsigned int OpenGL_LoadTextureName(const std::string& fileName)
{
    SDL_Surface* surface = LoadImageFile(fileName);
    if (!surface) return 0;
    unsigned int name = 0;
    std::vector<float> texCoords;
    if (!OpenGL_TextureFromSurface(surface, name, texCoords)) name = 0;
    SDL_FreeSurface(surface);
    return name;
}

COpenGLTexture* OpenGL_TextureFromFile(const std::string& fileName)
{
    SDL_Surface* decoded = LoadImageFile(fileName);
    if (!decoded) return nullptr;
    // A row wider than the staging area cannot go up in bands.
    if (ConvertsOpaque(decoded) && !FitsAtlas(decoded->w, decoded->h) && decoded->w <= OpenGLStagingPixels) {
        COpenGLTexture* texture = new COpenGLTexture(0, decoded->w, decoded->h, fileName);
        texture->opaque = true;
        texture->name = UploadConvertedInBands(decoded);
        SDL_FreeSurface(decoded);
        if (texture->name) return texture;
        delete texture;
        return nullptr;
    }
    SDL_Surface* image = IsInPixelOrder(decoded, PIXELS_RGBA) ? decoded : ToRgbaSurface(decoded);
    if (image != decoded) SDL_FreeSurface(decoded);
    if (!image) return nullptr;
    COpenGLTexture* texture = new COpenGLTexture(0, image->w, image->h, fileName);
    if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
    texture->opaque = IsOpaque(image);
    if (!texture->opaque) FindShownCells(texture, image);
    GiveImage(texture, image);
    if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    return texture;
}

void OpenGL_UploadZeros(unsigned int name, int x, int y, int w, int h)
{
    if (!name || w <= 0 || h <= 0) return;
    // Blank areas go up in bands from one block of zeros that is never
    // written (its pages stay the system's shared zero page): no buffer of
    // the area's size is made for each blank.
    static const unsigned char zeros[256 * 1024] = {};
    const int rowBytes = w * 4;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (rowBytes > static_cast<int>(sizeof(zeros))) {
        for (int row = 0; row < h; ++row) {
            for (int column = 0; column < w; column += static_cast<int>(sizeof(zeros) / 4)) {
                const int span = std::min(w - column, static_cast<int>(sizeof(zeros) / 4));
                glTexSubImage2D(GL_TEXTURE_2D, 0, x + column, y + row, span, 1, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
            }
        }
    } else {
        const int band = static_cast<int>(sizeof(zeros)) / rowBytes;
        for (int row = 0; row < h; row += band) {
            const int rows = std::min(band, h - row);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
        }
    }
    glDisable(GL_TEXTURE_2D);
}

unsigned int OpenGL_CreateBlankTexture(int w, int h)
{
    if (w <= 0 || h <= 0) return NewTextureName(w > 0 ? w : 0, h > 0 ? h : 0);
    const unsigned int name = NewTextureName(w, h);
    OpenGL_UploadZeros(name, 0, 0, w, h);
    return name;
}

// ---------------------------------------------------------------------------

IPixel* OpenGL_LoadImage(const std::string& fileName, CColor<unsigned char> color)
{
    (void)color;
    if (fileName.empty()) return GetNullPixel();

    COpenGLTextureManager* manager = COpenGLTextureManager::GetSingletonPtr();
    COpenGLTexture* texture = nullptr;
    if (!manager->Find(fileName)) {
        texture = OpenGL_TextureFromFile(fileName);
        if (!texture) {
            CLog::GetSingletonPtr()->Error() << "COULDN'T LOAD IMAGE: " << fileName << std::endl;
            return GetNullPixel();
        }
        manager->AddNew(fileName, texture, false);
    } else {
        texture = manager->GetPointer(fileName);
        if (!texture) return GetNullPixel();
    }
    return new CPixelOpenGL(texture, fileName);
}

IPixel* OpenGL_NewBuffer(int w, int h)
{
    const unsigned int name = NewTextureName(w, h);
    COpenGLTexture* texture = new COpenGLTexture(name, w, h, std::string());
    CPixelOpenGL* surface = new CPixelOpenGL(texture);
    surface->Clean(CRect<int>(0, 0, w, h));
    return surface;
}

void OpenGL_PreloadImage(const std::string& fileName)
{
    COpenGLTextureManager* manager = COpenGLTextureManager::GetSingletonPtr();
    if (manager->Keep(fileName)) return;
    COpenGLTexture* texture = OpenGL_TextureFromFile(fileName);
    if (texture) manager->AddNew(fileName, texture, true);
}

void OpenGL_UnloadImage(const std::string& fileName)
{
    COpenGLTextureManager::GetSingletonPtr()->UnloadFile(fileName);
}

void OpenGL_ReleaseTexture(COpenGLTexture* texture)
{
    if (!texture) return;
    COpenGLTextureManager::GetSingletonPtr()->Release(texture);
}

CArray2D<CColor<unsigned char> > OpenGL_LoadImageData(const std::string& fileName)
{
    CArray2D<CColor<unsigned char> > image;
    SDL_Surface* surface = LoadImageFile(fileName);
    if (!surface) {
        CLog::GetSingletonPtr()->Error() << "OpenGL_LoadImageData() - Failed to load image: " << fileName
                                         << std::endl;
        return image;
    }
    image.SetSize(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Through the surface's own format, so palettes and images without an
    // alpha channel (opaque) come out as the colours they show.
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGBA(ReadRawPixel(surface, x, y), surface->format, &r, &g, &b, &a);
            image.Set(x, y, CColor<unsigned char>(r, g, b, a));
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return image;
}

// ---------------------------------------------------------------------------

COpenGLDrawingHelper* OpenGL_CreateDrawingHelper(COpenGLTexture* texture)
{
    if (!texture || !texture->name) return nullptr;
    if (texture->helper) return texture->helper;
    // What is drawn into a page would be drawn under every image there.
    OpenGL_TakeOutOfAtlas(texture);
    if (!texture->name) return nullptr;
    texture->helper = new COpenGLDrawingHelper(texture->width, texture->height);
    OpenGL_ForgetShownCells(texture);
    theUploadBeforeDrawing = true;
    return texture->helper;
}

void OpenGL_ForgetShownCells(COpenGLTexture* texture)
{
    texture->opaque = false;
    texture->shownCells.clear();
    texture->cellColumns = 0;
}

void OpenGL_UpdateAllDrawingHelpers()
{
    if (COpenGLTexture::IsEmpty()) return;
    COpenGLTexture::CWalker walker;
    while (COpenGLTexture* texture = walker.Next()) {
        if (texture->name && texture->helper) texture->helper->Update(texture);
    }
}

namespace {
CChangedTextures theChangedTextures;
}

void OpenGL_NoteTextureChanged(const COpenGLTexture* texture) { theChangedTextures.Note(texture); }

void OpenGL_TakeChangedTextures(std::vector<const void*>& textures) { theChangedTextures.TakeInto(textures); }

bool OpenGL_GetUploadBeforeDrawing()
{
    return theUploadBeforeDrawing;
}

void OpenGL_SetUploadBeforeDrawing(bool raised)
{
    theUploadBeforeDrawing = raised;
}

void OpenGL_DeleteAllTextureNames()
{
    // The context the queued quads were meant for is gone.
    OpenGL_GetSpriteBatch().Discard();
    if (COpenGLTexture::IsEmpty()) {
        DeleteAtlasPages();
        return;
    }
    COpenGLTexture::CWalker walker;
    while (COpenGLTexture* texture = walker.Next()) {
        if (texture->place.IsPlaced()) {
            texture->place = CAtlasPlace();
            texture->name = 0;
        }
        if (!texture->name) continue;
        GLuint name = texture->name;
        glDeleteTextures(1, &name);
        texture->name = 0;
    }
    DeleteAtlasPages();
}

void OpenGL_RecreateAllTextures()
{
    if (COpenGLTexture::IsEmpty()) return;
    COpenGLTexture::CWalker walker;
    while (COpenGLTexture* texture = walker.Next()) {
        if (texture->name) continue;
        if (!texture->fileName.empty()) {
            // Small and never drawn into: packed again.
            texture->name = texture->helper ? OpenGL_LoadTextureName(texture->fileName) : ReloadImage(texture);
            if (!texture->name) {
                CLog::GetSingletonPtr()->Error()
                    << "OpenGL_RecreateAllTextures() - Failed at reloading a texture - " << texture->fileName
                    << std::endl;
            }
            continue;
        }
        if (texture->helper) {
            texture->helper->AddDirtyRect(0, 0, texture->helper->pixels.width, texture->helper->pixels.height);
        }
        texture->name = OpenGL_CreateBlankTexture(texture->width, texture->height);
    }
}

void OpenGL_SetAtlasEnabled(bool enabled)
{
    theAtlasEnabled = enabled;
}

bool OpenGL_GetAtlasEnabled()
{
    return theAtlasEnabled;
}

const CAtlasPacker& OpenGL_GetAtlasPacker()
{
    return Packer();
}

unsigned int OpenGL_GetAtlasPageName(int page)
{
    const std::vector<unsigned int>& names = PageNames();
    return page >= 0 && static_cast<std::size_t>(page) < names.size() ? names[static_cast<std::size_t>(page)] : 0;
}

void OpenGL_TakeOutOfAtlas(COpenGLTexture* texture)
{
    if (!texture || !texture->place.IsPlaced()) return;
    // The page read back whole: a place cannot be read alone.
    const int side = OpenGLAtlasPageSize;
    std::vector<Uint32> page(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, page.data());
    // The image as placed (its file may have changed size since the record was made).
    const CAtlasPlace place = texture->place;
    const int w = place.w - 2 * OpenGLAtlasPadding;
    const int h = place.h - 2 * OpenGLAtlasPadding;
    std::vector<Uint32> pixels;
    pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const std::size_t top = static_cast<std::size_t>(place.y + OpenGLAtlasPadding + y);
        const std::size_t left = static_cast<std::size_t>(place.x + OpenGLAtlasPadding);
        const Uint32* row = &page[top * static_cast<std::size_t>(side) + left];
        pixels.insert(pixels.end(), row, row + w);
    }
    FreePlace(texture);

    texture->name = UploadOwnTexture(w, h, pixels.data());
    SetWholeTexCoords(texture->texCoords);
}

void OpenGL_ShutDownTextureManager()
{
    COpenGLTextureManager::GetSingletonPtr()->SetMessages(true);
    COpenGLTextureManager::Delete();
}

} // namespace kest
