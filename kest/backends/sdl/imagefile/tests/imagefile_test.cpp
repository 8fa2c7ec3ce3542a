// Pictures reach SDL's loaders through the bounded read: a picture loads as
// before, and a pipe named as one is refused at once instead of blocking.
#include "kest/backends/sdl/imagefile/imagefile.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

TEST(ImageFile, PicturesLoadAndPipesAreRefusedWithoutWaiting)
{
    const std::string png = theHome->Path("two.png");
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    ASSERT_EQ(lodepng::encode(png, rgba, 2, 1), 0u);
    SDL_Surface* image = kest::LoadImageFile(png);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 2);
    EXPECT_EQ(image->h, 1);
    SDL_FreeSurface(image);

    const std::string bmp = theHome->Path("one.bmp");
    SDL_Surface* pixel = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 24, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(pixel, nullptr);
    ASSERT_EQ(SDL_SaveBMP(pixel, bmp.c_str()), 0);
    SDL_FreeSurface(pixel);
    SDL_Surface* icon = kest::LoadBmpFile(bmp);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 1);
    SDL_FreeSurface(icon);

    kest_test::CLogCapture log;
    const std::string pipe = theHome->Path("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    kest_test::CHangGuard guard;
    EXPECT_EQ(kest::LoadImageFile(pipe), nullptr);
    EXPECT_EQ(kest::LoadBmpFile(pipe), nullptr);
    EXPECT_EQ(log.Count(pipe + " is no regular file, not read"), 2);
    EXPECT_EQ(kest::LoadImageFile(theHome->Path("missing.png")), nullptr);
    EXPECT_EQ(log.Count("missing.png"), 0);  // the caller tells of a missing file
    unlink(pipe.c_str());
}

} // namespace
