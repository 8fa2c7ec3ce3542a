// Colour value of the engine: four byte channels (red, green, blue, alpha)
// with the channel masks and shifts that map it to and from one 32-bit pixel
// value. A plain value without virtual operations, copied freely by sprites,
// brushes, surfaces and fonts on the main thread.
//
// Copy semantics are deliberate: copy construction takes only the channels
// (the new colour gets the default masks and shifts), assignment copies only
// the channels (the target keeps its own masks and shifts), and equality
// compares only the channels.
#ifndef KEST_UTILS_COLOR_COLOR_H
#define KEST_UTILS_COLOR_COLOR_H

#include <cstdint>

namespace kest {

// Only the byte form exists.
template <class T>
class CColor;

template <>
class CColor<unsigned char>
{
public:
    static constexpr std::uint32_t DefaultRMask = 0x000000ffu;
    static constexpr std::uint32_t DefaultGMask = 0x0000ff00u;
    static constexpr std::uint32_t DefaultBMask = 0x00ff0000u;
    static constexpr std::uint32_t DefaultAMask = 0xff000000u;
    static constexpr std::uint8_t DefaultRShift = 0;
    static constexpr std::uint8_t DefaultGShift = 8;
    static constexpr std::uint8_t DefaultBShift = 16;
    static constexpr std::uint8_t DefaultAShift = 24;

    CColor() : CColor(0, 0, 0, 0) {}

    CColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    // r from bits 0-7, g 8-15, b 16-23, a 24-31.
    explicit CColor(unsigned int value)
        : r(static_cast<unsigned char>(value & 0xffu)),
          g(static_cast<unsigned char>((value >> 8) & 0xffu)),
          b(static_cast<unsigned char>((value >> 16) & 0xffu)),
          a(static_cast<unsigned char>((value >> 24) & 0xffu))
    {
    }

    // The source's masks and shifts are not taken.
    CColor(const CColor& other) : r(other.r), g(other.g), b(other.b), a(other.a) {}

    // The target keeps its own masks and shifts.
    CColor& operator=(const CColor& other)
    {
        r = other.r;
        g = other.g;
        b = other.b;
        a = other.a;
        return *this;
    }

    bool operator==(const CColor& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const CColor& other) const { return !(*this == other); }

    unsigned char GetR() const { return r; }
    unsigned char GetG() const { return g; }
    unsigned char GetB() const { return b; }
    unsigned char GetA() const { return a; }
    void SetR(unsigned char value) { r = value; }
    void SetG(unsigned char value) { g = value; }
    void SetB(unsigned char value) { b = value; }
    void SetA(unsigned char value) { a = value; }

    // Packs the channels with the shifts (a in the top byte by default).
    std::uint32_t Get32() const
    {
        return (std::uint32_t(a) << myAShift) | (std::uint32_t(b) << myBShift) |
               (std::uint32_t(g) << myGShift) | (std::uint32_t(r) << myRShift);
    }

    // Unpacks each channel with its mask and shift, truncated to a byte.
    void Set32(std::uint32_t value)
    {
        r = static_cast<unsigned char>((value & myRMask) >> myRShift);
        g = static_cast<unsigned char>((value & myGMask) >> myGShift);
        b = static_cast<unsigned char>((value & myBMask) >> myBShift);
        a = static_cast<unsigned char>((value & myAMask) >> myAShift);
    }

    // For pixel formats other than the default; shifts above 31 are taken
    // modulo 32 so that packing never shifts past the word.
    void SetMasks(std::uint32_t rMask, std::uint32_t gMask, std::uint32_t bMask,
                  std::uint32_t aMask)
    {
        myRMask = rMask;
        myGMask = gMask;
        myBMask = bMask;
        myAMask = aMask;
    }
    void SetShifts(std::uint8_t rShift, std::uint8_t gShift, std::uint8_t bShift,
                   std::uint8_t aShift)
    {
        myRShift = rShift & 31u;
        myGShift = gShift & 31u;
        myBShift = bShift & 31u;
        myAShift = aShift & 31u;
    }

    std::uint32_t GetRMask() const { return myRMask; }
    std::uint32_t GetGMask() const { return myGMask; }
    std::uint32_t GetBMask() const { return myBMask; }
    std::uint32_t GetAMask() const { return myAMask; }
    std::uint8_t GetRShift() const { return myRShift; }
    std::uint8_t GetGShift() const { return myGShift; }
    std::uint8_t GetBShift() const { return myBShift; }
    std::uint8_t GetAShift() const { return myAShift; }

    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;

private:
    std::uint32_t myRMask = DefaultRMask;
    std::uint32_t myGMask = DefaultGMask;
    std::uint32_t myBMask = DefaultBMask;
    std::uint32_t myAMask = DefaultAMask;
    std::uint8_t myRShift = DefaultRShift;
    std::uint8_t myGShift = DefaultGShift;
    std::uint8_t myBShift = DefaultBShift;
    std::uint8_t myAShift = DefaultAShift;
};

} // namespace kest

#endif
