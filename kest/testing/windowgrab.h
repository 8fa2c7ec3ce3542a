// The pixels of a window as the X server shows them, read over a connection
// of the test's own (XCB: a lost server is an error code, not an exit).
// A window test polls screenshots for as long as it waits; this costs a few
// milliseconds where a screenshot through ImageMagick's import costs a
// process, a PNG and its decoding, a core's worth of time on a small machine.
//
// Needs libxcb (X11::xcb).
#ifndef KEST_TESTING_WINDOWGRAB_H
#define KEST_TESTING_WINDOWGRAB_H

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kest_test {

namespace grab_detail {

struct SConnectionCloser
{
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
struct SReplyFree
{
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using TReply = std::unique_ptr<T, SReplyFree>;

// The shift that brings a mask's lowest bit to bit 0, and its width.
inline void MaskShift(uint32_t mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    if (!mask) return;
    while (!(mask & 1u)) { mask >>= 1; ++shift; }
    while (mask & 1u) { mask >>= 1; ++bits; }
}

inline uint8_t Channel(uint32_t pixel, int shift, int bits)
{
    if (bits <= 0) return 0;
    const uint32_t value = (pixel >> shift) & ((1u << bits) - 1u);
    return static_cast<uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255u / ((1u << bits) - 1u));
}

// The visual of that id on the connection's screens (null when none).
inline const xcb_visualtype_t* FindVisual(xcb_connection_t* c, xcb_visualid_t id, uint8_t& depth)
{
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s))
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id) {
                    depth = d.data->depth;
                    return v.data;
                }
    return nullptr;
}

// The bits per pixel of the server's Z pixmaps of that depth (0: none).
inline int BitsPerPixel(xcb_connection_t* c, uint8_t depth)
{
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) return f.data->bits_per_pixel;
    return 0;
}

} // namespace grab_detail

// RGBA rows of the window (id as xdotool prints it) on DISPLAY; false when
// there is no such window, it is not wholly on the screen, or its visual is
// not a true- or direct-colour one of 24 or 32 bits a pixel: the caller
// falls back then.
inline bool GrabWindow(const std::string& window, std::vector<unsigned char>& rgba, unsigned& width,
                       unsigned& height)
{
    using namespace grab_detail;
    char* end = nullptr;
    const unsigned long id = std::strtoul(window.c_str(), &end, 0);
    if (window.empty() || *end != '\0' || id == 0 || id > 0xffffffffUL) return false;
    std::unique_ptr<xcb_connection_t, SConnectionCloser> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get())) return false;
    const xcb_window_t w = static_cast<xcb_window_t>(id);

    TReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), w), nullptr));
    TReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), w), nullptr));
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    uint8_t depth = 0;
    const xcb_visualtype_t* visual = FindVisual(c.get(), attributes->visual, depth);
    const bool direct = visual && visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    if (!visual || (!direct && visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) || depth != geometry->depth)
        return false;
    const int bpp = BitsPerPixel(c.get(), depth);
    if (bpp != 32 && bpp != 24) return false;

    TReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c.get(),
        xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    if (!image) return false;  // not wholly on the screen (BadMatch), or the server went
    const unsigned wide = geometry->width, high = geometry->height;
    const int length = xcb_get_image_data_length(image.get());
    const size_t pixelBytes = static_cast<size_t>(bpp / 8);
    if (wide == 0 || high == 0 || length <= 0 || static_cast<size_t>(length) % high != 0) return false;
    const size_t stride = static_cast<size_t>(length) / high;
    if (stride < wide * pixelBytes) return false;

    // Server and client on one machine: the pixels come in its byte order.
    const bool lsbFirst = xcb_get_setup(c.get())->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    int rs, rb, gs, gb, bs, bb;
    MaskShift(visual->red_mask, rs, rb);
    MaskShift(visual->green_mask, gs, gb);
    MaskShift(visual->blue_mask, bs, bb);
    // Each channel's value through a ramp: TrueColor's is fixed, DirectColor
    // (Xvfb's 24-bit windows) looks its subfields up in the window's
    // colour map, as import does.
    uint8_t ramp[3][256];
    const int widths[3] = {rb, gb, bb};
    for (int k = 0; k < 3; ++k) {
        if (widths[k] <= 0 || widths[k] > 8) return false;
        for (uint32_t i = 0; i < (1u << widths[k]); ++i) ramp[k][i] = Channel(i, 0, widths[k]);
    }
    if (direct) {
        const int entries = 1 << std::max(rb, std::max(gb, bb));
        std::vector<uint32_t> pixels(entries);
        for (int i = 0; i < entries; ++i)
            pixels[i] = (static_cast<uint32_t>(i & ((1 << rb) - 1)) << rs) |
                        (static_cast<uint32_t>(i & ((1 << gb) - 1)) << gs) |
                        (static_cast<uint32_t>(i & ((1 << bb) - 1)) << bs);
        TReply<xcb_query_colors_reply_t> colours(xcb_query_colors_reply(
            c.get(), xcb_query_colors(c.get(), attributes->colormap, static_cast<uint32_t>(entries), pixels.data()),
            nullptr));
        if (!colours || xcb_query_colors_colors_length(colours.get()) != entries) return false;
        const xcb_rgb_t* rgb = xcb_query_colors_colors(colours.get());
        for (int i = 0; i < entries; ++i) {
            if (i < (1 << rb)) ramp[0][i] = static_cast<uint8_t>(rgb[i].red >> 8);
            if (i < (1 << gb)) ramp[1][i] = static_cast<uint8_t>(rgb[i].green >> 8);
            if (i < (1 << bb)) ramp[2][i] = static_cast<uint8_t>(rgb[i].blue >> 8);
        }
    }
    const uint32_t rm = (1u << rb) - 1u, gm = (1u << gb) - 1u, bm = (1u << bb) - 1u;
    const uint8_t* data = xcb_get_image_data(image.get());
    rgba.resize(static_cast<size_t>(wide) * high * 4);
    unsigned char* out = rgba.data();
    for (unsigned y = 0; y < high; ++y) {
        const uint8_t* row = data + y * stride;
        for (unsigned x = 0; x < wide; ++x, out += 4) {
            const uint8_t* p = row + x * pixelBytes;
            uint32_t pixel = 0;
            for (size_t i = 0; i < pixelBytes; ++i)
                pixel |= static_cast<uint32_t>(p[lsbFirst ? i : pixelBytes - 1 - i]) << (8 * i);
            out[0] = ramp[0][(pixel >> rs) & rm];
            out[1] = ramp[1][(pixel >> gs) & gm];
            out[2] = ramp[2][(pixel >> bs) & bm];
            out[3] = 255;
        }
    }
    width = wide;
    height = high;
    return true;
}

} // namespace kest_test

#endif
