// kest_shot <window> <file>: the window's picture as a PNG file, what
// ImageMagick's import writes, in a small part of its processor time: the
// window tests take many screenshots while the program they watch runs on
// the same cores. Built without the sanitizers, like the other tools the
// tests start (xdotool, import): their start and their leak check at exit
// would cost more than the picture itself.
// Exit code 0 when done; 2 bad arguments, 3 no display, 4 no picture of the
// window (not shown, or not all of it on the screen), 5 the file not written.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <lodepng.h>

#include <cstdlib>
#include <vector>

namespace {

// A failed request (a window gone or off the screen) is an exit code, not
// Xlib's exit.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// How far a colour mask lies from bit 0.
int Shift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int Shot(Display* display, Window window, const char* file)
{
    XSetErrorHandler(IgnoreError);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        return 4;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 4;
    const unsigned w = static_cast<unsigned>(image->width), h = static_cast<unsigned>(image->height);
    const int red = Shift(image->red_mask), green = Shift(image->green_mask), blue = Shift(image->blue_mask);
    // 24-bit TrueColor in 32-bit pixels, low byte first (what Xvfb gives),
    // is read directly, anything else through XGetPixel.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff && image->byte_order == LSBFirst;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    unsigned char* out = rgb.data();
    for (unsigned y = 0; y < h; ++y)
    {
        const unsigned char* row = reinterpret_cast<const unsigned char*>(image->data) +
                                   static_cast<std::size_t>(y) * static_cast<std::size_t>(image->bytes_per_line);
        for (unsigned x = 0; x < w; ++x, out += 3)
        {
            if (direct)
            {
                out[0] = row[4 * x + 2];
                out[1] = row[4 * x + 1];
                out[2] = row[4 * x];
                continue;
            }
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> red);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> green);
            out[2] = static_cast<unsigned char>((pixel & image->blue_mask) >> blue);
        }
    }
    XDestroyImage(image);

    // Stored, unfiltered: the file is read once, right away, on the same
    // machine, so compressing it would only cost time.
    lodepng::State state;
    state.info_raw.colortype = LCT_RGB;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_RGB;
    state.info_png.color.bitdepth = 8;
    state.encoder.auto_convert = 0;
    state.encoder.filter_strategy = LFS_ZERO;
    state.encoder.zlibsettings.btype = 0;
    std::vector<unsigned char> png;
    if (lodepng::encode(png, rgb, w, h, state) != 0) return 5;
    return lodepng::save_file(png, file) == 0 ? 0 : 5;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) return 2;
    char* end = nullptr;
    const Window window = std::strtoul(argv[1], &end, 0);
    if (!end || *end != '\0' || window == 0) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 3;
    const int code = Shot(display, window, argv[2]);
    XCloseDisplay(display);
    return code;
}
