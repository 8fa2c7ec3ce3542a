// CTaskGfxD3D: the graphics task of the Direct3D renderer (full build), on
// the software device. It creates the Direct3D object, the device (with a
// 1024 x 768 back buffer, the internal screen) and the sprite device,
// installs the Direct3D graphics factory and screen surface (published as
// ScreenSurface), and draws at most one frame per 16 ms of real time. A
// device that reports itself lost draws nothing; once it can be reset, the
// task resets it, releasing and recreating every texture around the reset.
// Every window resize, and a regained focus in SDL fullscreen, also resets
// it. The console variable "d3d_use_sprite_device" lives on the application
// console while the task runs.
//
// Its console line "Gfx::SaveScreenshot( name [, frame] )" saves the drawn
// frame of that number (counted from 1 at the task's start; without a
// number the next one) as a PNG file under the per-user folder
// "screenshots/" (screenshot.h): the frame is drawn in full and read back
// from the device's back buffer (1024 x 768, the internal screen) before
// it is presented, so the file holds what the window shows, unscaled.
//
// The task owns its device record, factory and screen surface. Textures
// that surfaces still use when it stops stay registered, and the next
// graphics task rebuilds their objects when it starts.
//
// It does not start while another graphics task draws (taskgfx.h).
//
// Registered as "gfx" by TaskLoad("d3d"). Main thread only.
#ifndef KEST_BACKENDS_D3D_TASKS_TASKGFXD3D_H
#define KEST_BACKENDS_D3D_TASKS_TASKGFXD3D_H

#include "kest/backends/d3d/surfaces/gfxfactoryd3d.h"
#include "kest/backends/d3d/surfaces/pixeld3d.h"
#include "kest/backends/d3d/sw9/d3d9sw.h"
#include "kest/backends/sdl/taskgfxbase.h"

namespace kest {

class CTaskGfxD3D : public CTaskGfxBase<CGfxFactoryD3D, CPixelScreenD3D>
{
public:
    struct CDeviceRecord
    {
        d3d9sw::IDirect3D9* direct3D = nullptr;
        d3d9sw::IDirect3DDevice9* device = nullptr;
        d3d9sw::ID3DXSprite* spriteDevice = nullptr;
    };

    // Starts the frame timer; from now on every resize reaches ScreenRect.
    CTaskGfxD3D();
    ~CTaskGfxD3D() override;

    // Resets the device, or creates it when there is none yet.
    void OnResize(int width, int height) override;
    // Back in SDL fullscreen: the device is reset.
    void OnFocusChange(bool gained) override;

    // False when the Direct3D object or the device could not be made.
    bool CreateDevice();
    // False when the device refused the reset; it is tried again when the
    // device next reports that it can be reset.
    bool ResetDirect3D();

    const CDeviceRecord& GetDeviceRecord() const { return *myRecord; }

protected:
    void OnDeviceReady() override;
    void OnStarted() override;
    // A device that reports itself lost draws nothing; once it can be
    // reset, it is.
    bool IsDeviceReady() override;
    void OnStopping() override;
    // Releases the sprite device, the device and the Direct3D object.
    void OnStopped() override;
    bool GetUploadBeforeDrawing() override;
    void SetUploadBeforeDrawing(bool upload) override;
    void FlushTextureBuffers() override;
    void TakeChangedTextures(std::vector<const void*>& textures) override;
    TextureOfSurface GetTextureOf() const override;
    bool HasDebugLines() override;
    int UnloadUnusedTextures() override;
    void ShutDownTextureManager() override;
    void ReleaseAllTextures() override;
    CScreenshots::ERowOrder ReadScreen(std::vector<unsigned char>& pixels, int& width, int& height) override;

private:
    CTaskGfxD3D(const CTaskGfxD3D&) = delete;
    CTaskGfxD3D& operator=(const CTaskGfxD3D&) = delete;

    void FillPresentParameters(d3d9sw::D3DPRESENT_PARAMETERS& parameters);
    void SetDeviceStates();
    // The record's device and sprite device to the renderer globals and the
    // screen surface.
    void PublishDevice();

    CDeviceRecord* myRecord;
    int myBackBufferWidth;
    int myBackBufferHeight;
};

} // namespace kest

#endif
