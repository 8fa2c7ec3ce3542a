/*
 * Keeps the device textures behind the Direct3D surfaces: loads them from files or makes them
 * blank, clears them, uploads what was drawn on the processor and rebuilds them around a device
 * reset. Images pass through the texture manager, which shares one record per file name, while
 * blank buffers get a record of their own. Drawing gathers in a record's helper until
 * D3D_UpdateAllDrawingHelpers copies the dirty rectangle into the texture. Uploads and clears also
 * feed one shared list of changed textures. A record outlives its device object, and a null object
 * pointer marks it as waiting to be rebuilt.
 */
#include "kest/backends/d3d/surfaces/d3dtexture.h"

#include "kest/gfx/core/loadreport.h"
#include "kest/gfx/core/surfacetools.h"
#include "kest/backends/d3d/surfaces/pixeld3d.h"
#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace kest {

using namespace d3d9sw;

namespace {

// Raised in this code by new helpers and by dirty rectangles; it goes down only through
// D3D_SetUploadBeforeDrawing.
bool theUploadBeforeDrawing = false;
int theHelperCount = 0;
CChangedTextures theChangedTextures;

// Answers null for an empty or negative size as well as for a failed creation. The dynamic usage
// matters: Direct3D 9 does not let a default-pool texture be locked without it, and both uploads
// and clears lock.
IDirect3DTexture9* NewBlankObject(int w, int h)
{
    IDirect3DTexture9* object = nullptr;
    if (w <= 0 || h <= 0) return nullptr;
    if (Failed(D3DXCreateTexture(D3D_GetDevice(), static_cast<unsigned>(w), static_cast<unsigned>(h), 1,
                                 D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &object)))
        return nullptr;
    return object;
}

// Right and bottom are exclusive: x 10 with width 5 gives left 10 and right 15.
RECT ToRECT(int x, int y, int w, int h)
{
    RECT r = {x, y, x + w, y + h};
    return r;
}

} // namespace

// ---------------------------------------------------------------------------

CD3DDrawingHelper::CD3DDrawingHelper(int w, int h)
    : dirty(false), dirtyX(0), dirtyY(0), dirtyW(0), dirtyH(0), pixels(w, h)
{
}

void CD3DDrawingHelper::AddDirtyRect(int x, int y, int w, int h)
{
    if (GrowDirtyRect(dirty, dirtyX, dirtyY, dirtyW, dirtyH, x, y, w, h, pixels.width, pixels.height))
        theUploadBeforeDrawing = true;
}

// Locks just the dirty rectangle and copies it row by row. When the texture object is missing or
// the lock fails, the dirty mark stays, so the pixels go up at a later call.
void CD3DDrawingHelper::Update(CD3DTexture* texture)
{
    if (!dirty || !texture || !texture->texture || !pixels.IsValid()) return;
    const RECT area = ToRECT(dirtyX, dirtyY, dirtyW, dirtyH);
    D3DLOCKED_RECT locked;
    if (Failed(texture->texture->LockRect(0, &locked, &area, 0)))
    {
        CLog::GetSingletonPtr()->Warning() << "CD3DDrawingHelper::Update() - LockRect failed" << std::endl;
        return;
    }
    // The locked pointer already stands at the rectangle's top left texel, so the target starts at
    // row 0 while the source starts at dirtyX, dirtyY. A 10 by 2 rectangle at (3, 5) copies 40
    // bytes from (3, 5) and 40 from (3, 6). Rows go one at a time because the pitch may be larger
    // than a row's bytes.
    for (int i = 0; i < dirtyH; ++i)
        std::memcpy(static_cast<unsigned char*>(locked.pBits) + static_cast<std::size_t>(i) * locked.Pitch,
                    &pixels.At(dirtyX, dirtyY + i), static_cast<std::size_t>(dirtyW) * 4u);
    texture->texture->UnlockRect(0);
    dirty = false;
    // A texture with changesTold set is left out of the list here, though D3D_ClearBuffer notes it
    // all the same.
    if (!texture->changesTold) theChangedTextures.Note(texture);
}

// ---------------------------------------------------------------------------

CD3DTexture::CD3DTexture(IDirect3DTexture9* object, int w, int h, const std::string& fileName_)
    : texture(object), width(w), height(h), fileName(fileName_), helper(nullptr), changesTold(false)
{
}

// Frees the helper but not the device object. Records must go through Destroy, or their texture
// reference leaks.
CD3DTexture::~CD3DTexture()
{
    if (helper) --theHelperCount;
    delete helper;
}

void CD3DTexture::Destroy(CD3DTexture* record)
{
    if (!record) return;
    // Release answers the references left, so anything but zero means someone else still holds the
    // object. That is only logged; the record is deleted either way.
    if (record->texture && record->texture->Release() != 0)
        CLog::GetSingletonPtr()->Error() << "D3DTexture release failed" << std::endl;
    record->texture = nullptr;
    delete record;
}

// ---------------------------------------------------------------------------

IDirect3DDevice9* D3D_GetDevice()
{
    return impl::CGlobalD3D::GetSingletonPtr()->GetD3DRenderState()->device;
}

IDirect3DTexture9* D3D_LoadTextureObject(const std::string& fileName)
{
    CLog* log = CLog::GetSingletonPtr();
    IDirect3DDevice9* device = D3D_GetDevice();
    if (!device)
    {
        if (D3D_ReportLoadErrors)
            log->Error() << "Couldn't load image (" << fileName << "), because Direct3D device wasn't initialized."
                         << std::endl;
        return nullptr;
    }
    D3DXIMAGE_INFO info;
    if (Failed(D3DXGetImageInfoFromFileA(fileName.c_str(), &info)))
    {
        if (D3D_ReportLoadErrors)
            log->Error() << "Couldn't load image (" << fileName << "), because D3DXGetImageInfoFromFile failed."
                         << std::endl;
        return nullptr;
    }
    IDirect3DTexture9* object = nullptr;
    // The size is passed explicitly because D3DX rounds a defaulted size up to a power of two, and
    // the texture would then no longer match the size kept in its record.
    if (Failed(D3DXCreateTextureFromFileExA(device, fileName.c_str(), info.Width, info.Height, 1, D3DUSAGE_DYNAMIC,
                                            D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                            nullptr, &object)) ||
        !object)
    {
        if (D3D_ReportLoadErrors)
            log->Error() << "Couldn't load image (" << fileName << "), because D3DXCreateTextureFromFileEx failed."
                         << std::endl;
        return nullptr;
    }
    return object;
}

// Reads the image size itself, because the record needs it even when no texture object can be
// made. Such a record is still returned, with a null object that D3D_RecreateAllTextures can fill
// later; null means the file's header could not be read.
CD3DTexture* D3D_TextureFromFile(const std::string& fileName)
{
    D3DXIMAGE_INFO info;
    if (Failed(D3DXGetImageInfoFromFileA(fileName.c_str(), &info)))
    {
        if (D3D_ReportLoadErrors)
            CLog::GetSingletonPtr()->Error() << "Couldn't load image (" << fileName
                                             << "), because D3DXGetImageInfoFromFile failed." << std::endl;
        return nullptr;
    }
    return new CD3DTexture(D3D_LoadTextureObject(fileName), static_cast<int>(info.Width),
                           static_cast<int>(info.Height), fileName);
}

// Every failure answers the null pixel instead of a null pointer. A file that cannot be read is
// not registered, so the next request tries it again.
IPixel* D3D_LoadImage(const std::string& fileName, CColor<unsigned char>)
{
    if (fileName.empty()) return GetNullPixel();
    CD3DTextureManager* manager = CD3DTextureManager::GetSingletonPtr();
    CD3DTexture* texture = nullptr;
    if (!manager->Find(fileName))
    {
        texture = D3D_TextureFromFile(fileName);
        if (!texture) return GetNullPixel();
        manager->AddNew(fileName, texture, false);
    }
    else
    {
        texture = manager->GetPointer(fileName);
        if (!texture) return GetNullPixel();
    }
    return new CPixelD3D(texture, fileName);
}

IPixel* D3D_NewBuffer(int w, int h)
{
    IDirect3DTexture9* object = NewBlankObject(w, h);
    if (!object)
    {
        if (D3D_ReportLoadErrors)
            CLog::GetSingletonPtr()->Error() << "D3D_NewBuffer() - Couldn't create new buffer (" << w << ", " << h
                                             << "), because D3DXCreateTexture failed." << std::endl;
        return GetNullPixel();
    }
    // The empty file name is what makes D3D_RecreateAllTextures rebuild this record as a blank
    // texture instead of loading a file.
    CPixelD3D* surface = new CPixelD3D(new CD3DTexture(object, w, h, std::string()));
    // A new texture's texels are undefined until written, so the whole area is cleaned before the
    // surface is handed out.
    surface->Clean(CRect<int>(0, 0, w, h));
    return surface;
}

void D3D_PreloadImage(const std::string& fileName)
{
    CD3DTextureManager* manager = CD3DTextureManager::GetSingletonPtr();
    // The file is read only when Keep answers false, and a failed load registers nothing.
    if (manager->Keep(fileName)) return;
    if (CD3DTexture* texture = D3D_TextureFromFile(fileName)) manager->AddNew(fileName, texture, true);
}

void D3D_UnloadImage(const std::string& fileName)
{
    CD3DTextureManager::GetSingletonPtr()->UnloadFile(fileName);
}

void D3D_ReleaseTexture(CD3DTexture* texture)
{
    if (texture) CD3DTextureManager::GetSingletonPtr()->Release(texture);
}

void D3D_ShutDownTextureManager()
{
    // Must come before the deletion, which is when unreleased textures are reported.
    CD3DTextureManager::GetSingletonPtr()->SetMessages(true);
    CD3DTextureManager::Delete();
}

// Works on the device texture alone. A helper's pixels stay as they are, and its next upload over
// the same area writes them back.
HRESULT D3D_ClearBuffer(CD3DTexture* texture, const CRect<int>& rect)
{
    if (!texture || !texture->texture) return D3D_OK;
    // Clipped on every side: a rectangle starting left of or above the
    // texture would otherwise lock outside it.
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.w, texture->width);
    const int bottom = std::min(rect.y + rect.h, texture->height);
    if (left >= texture->width || top >= texture->height || right <= left || bottom <= top) return D3D_OK;
    const RECT area = {left, top, right, bottom};
    D3DLOCKED_RECT locked;
    if (Failed(texture->texture->LockRect(0, &locked, &area, 0)))
    {
        CLog::GetSingletonPtr()->Error() << "D3D_ClearBuffer() - LockRect failed" << std::endl;
        return D3DERR_INVALIDCALL;
    }
    // In a 64 by 64 texture, the rectangle (-5, 10, 20, 20) is clipped to columns 0 to 14 and rows
    // 10 to 29, so 20 rows of 60 bytes are zeroed.
    for (int y = 0; y < bottom - top; ++y)
        std::memset(static_cast<unsigned char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch, 0,
                    static_cast<std::size_t>(right - left) * 4u);
    theChangedTextures.Note(texture);
    return texture->texture->UnlockRect(0);
}

// Drops only the device objects. Records, sizes, file names and helpers stay, so pointers to the
// records remain valid and there is enough left to rebuild from.
void D3D_ReleaseAllTextures()
{
    if (CD3DTexture::IsEmpty()) return;
    CD3DTexture::CWalker walker;
    while (CD3DTexture* texture = walker.Next())
    {
        if (!texture->texture) continue;
        if (texture->texture->Release() != 0)
            CLog::GetSingletonPtr()->Error() << "D3D_ReleaseAllTextures - D3DTexture release failed" << std::endl;
        // Cleared even when other references remain, since the rebuild skips records whose pointer
        // is not null.
        texture->texture = nullptr;
    }
}

void D3D_RecreateAllTextures()
{
    if (CD3DTexture::IsEmpty()) return;
    theChangedTextures.NoteAll();
    CLog* log = CLog::GetSingletonPtr();
    CD3DTexture::CWalker walker;
    while (CD3DTexture* texture = walker.Next())
    {
        if (texture->texture) continue;
        if (!texture->fileName.empty())
        {
            texture->texture = D3D_LoadTextureObject(texture->fileName);
            if (!texture->texture)
                log->Error() << "D3D_RecreateAllTextures() - Failed at reloading a texture - " << texture->fileName
                             << std::endl;
            continue;
        }
        // The helper still holds the drawing, so marking all of it dirty makes the next upload
        // restore it. This comes before the creation, so the mark stands even if that fails.
        if (texture->helper)
            texture->helper->AddDirtyRect(0, 0, texture->helper->pixels.width, texture->helper->pixels.height);
        texture->texture = NewBlankObject(texture->width, texture->height);
        if (!texture->texture)
        {
            log->Error() << "D3D_RecreateAllTextures() - Failed at returning a buffer: Couldn't create new buffer ("
                         << texture->width << ", " << texture->height << "), because D3DXCreateTexture failed."
                         << std::endl;
            continue;
        }
        // Without a helper the old contents are gone, and the texture comes back transparent
        // black.
        D3D_ClearBuffer(texture, CRect<int>(0, 0, texture->width, texture->height));
    }
}

// An existing helper is returned as it is, without touching the count or the flag. Nothing here
// copies the texture's present texels into a new one.
CD3DDrawingHelper* D3D_CreateDrawingHelper(CD3DTexture* texture)
{
    if (!texture || !texture->texture) return nullptr;
    if (texture->helper) return texture->helper;
    texture->helper = new CD3DDrawingHelper(texture->width, texture->height);
    ++theHelperCount;
    theUploadBeforeDrawing = true;
    return texture->helper;
}

void D3D_UpdateAllDrawingHelpers()
{
    if (CD3DTexture::IsEmpty()) return;
    CD3DTexture::CWalker walker;
    // Records without an object are passed over and keep their dirty rectangle until they have one
    // again.
    while (CD3DTexture* texture = walker.Next())
        if (texture->texture && texture->helper) texture->helper->Update(texture);
}

void D3D_TakeChangedTextures(std::vector<const void*>& textures) { theChangedTextures.TakeInto(textures); }

void D3D_MarkTextureChanged(const CD3DTexture* texture) { theChangedTextures.Note(texture); }

bool D3D_GetUploadBeforeDrawing() { return theUploadBeforeDrawing; }
void D3D_SetUploadBeforeDrawing(bool raised) { theUploadBeforeDrawing = raised; }
int D3D_GetDrawingHelperCount() { return theHelperCount; }
// Governs the messages of loading and of D3D_NewBuffer; failed locks, releases and rebuilds are
// logged regardless.
void D3D_SetReportErrors(bool on) { D3D_ReportLoadErrors = on; }
bool D3D_GetReportErrors() { return D3D_ReportLoadErrors; }

} // namespace kest
