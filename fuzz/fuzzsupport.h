// What the fuzz targets share: a quiet per-user folder and log, a scratch
// file for parsers that read files, and surfaces without a window (sizes
// only, no pixels), so fonts and sprites load and draw anywhere.
#ifndef KEST_FUZZ_FUZZSUPPORT_H
#define KEST_FUZZ_FUZZSUPPORT_H

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelnull.h"
#include "kest/testing/stubpixel.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kest_fuzz {

// A fresh per-user folder (HOME, XDG_DATA_HOME) for this process and a log
// that writes no file, so that runs stay fast and leave nothing behind.
void SetUpQuietProcess();

// SetUpQuietProcess, and surfaces from a CFuzzFactory for the process's life.
void SetUpQuietProcessWithSurfaces();

// SetUpQuietProcess, and the process's working folder in that fresh folder,
// so that files the game names relative to it ("data/...") are the
// target's own: none of the repository's is read or written. The relative
// files and folders of the command line are made absolute first (call it
// from LLVMFuzzerInitialize with its arguments).
void WorkInScratchFolder(int* argc, char*** argv);

// A name under the fresh folder.
std::string ScratchPath(const std::string& name);

// Writes data to the file, replacing it.
void WriteFile(const std::string& path, const std::string& data);

// Empties the working folder's "data" folder (see WorkInScratchFolder) and
// writes data to the file, a name under it: a reader then finds only the
// file this input wrote, none an earlier input left.
void WriteOnlyDataFile(const std::string& path, const std::string& data);

// LLVMFuzzerInitialize of a target that works in a scratch folder and
// makes surfaces: WorkInScratchFolder, then SetUpQuietProcessWithSurfaces.
int InitializeInScratchFolderWithSurfaces(int* argc, char*** argv);

// A target of several readers: the input's first byte picks one, which
// reads the rest as a file's text.
using Reader = void (*)(const std::string& text);
void ReadWithOneOf(const uint8_t* data, size_t size, std::initializer_list<Reader> readers);

// Writes data to this process's scratch file and returns its name.
std::string WriteScratchFile(const std::string& data, const std::string& suffix);

// A surface of a size, without pixels (the tests' stub surface), that
// keeps its scale and can be cloned.
class CFuzzPixel : public kest_test::CStubPixel
{
public:
    CFuzzPixel(int w, int h) : CStubPixel(w, h) {}

    IPixel* Resize(int w, int h) override
    {
        myScaleX = myTextureW > 0 ? static_cast<float>(w) / static_cast<float>(myTextureW) : 1.0f;
        myScaleY = myTextureH > 0 ? static_cast<float>(h) / static_cast<float>(myTextureH) : 1.0f;
        return this;
    }
    void SetScale(float sx, float sy) override
    {
        myScaleX = sx;
        myScaleY = sy;
    }
    CVector2<float> GetScale() const override { return CVector2<float>(myScaleX, myScaleY); }
    IPixel* Clone() override { return new CFuzzPixel(*this); }

private:
    float myScaleX = 1.0f;
    float myScaleY = 1.0f;
};

// Images are "loaded" by name: the first "<w>x<h>" in the name gives the
// size (each at most 4096, as a loaded sheet could be), else 64 x 64; a name without "." loads nothing.
class CFuzzFactory : public kest::CGfxFactory
{
public:
    kest::IPixel* NewBuffer(int w, int h, kest::CColor<unsigned char>) override { return NewBuffer(w, h); }
    kest::IPixel* NewBuffer(int w, int h) override { return new CFuzzPixel(w, h); }
    kest::IPixel* LoadImage(const std::string& fileName, kest::CColor<unsigned char>) override;
    kest::IPixel* NewSurface(kest::IPixel*) override { return new CFuzzPixel(0, 0); }
    void FreeImage(kest::IPixel* surface) override
    {
        if (surface && !surface->IsNull()) delete surface;
    }
};

} // namespace kest_fuzz

#endif
