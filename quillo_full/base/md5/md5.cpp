/*
 * Computes MD5 digests of data that may arrive in pieces. Update cuts the input into 64-byte
 * blocks, hashing whole ones straight from the caller's memory and holding a remainder in
 * myBuffer, while Transform folds each block into myState. Finalise sends the padding and the
 * length through Update too, then keeps the digest for repeated calls. myByteCount modulo 64 tells
 * how full myBuffer is, so the count and the buffer must move together.
 */
#include "quillo_full/base/md5/md5.h"

#include <cstring>

namespace quillo {

namespace {

// Per-round shift amounts and the sine table of RFC 1321, section 3.4.
const unsigned kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie in 1 to 31, since a shift by 32 is undefined; kShifts stays within 4 to 23.
inline std::uint32_t RotateLeft(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

} // namespace

CMd5::CMd5() : myState{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, myByteCount(0), myBuffer{},
               myFinished(false), myDigest{}
{
}

void CMd5::Transform(const unsigned char block[64])
{
    std::uint32_t m[16];
    // Low byte first whatever the host's byte order, and with no alignment demand on block: bytes
    // 01 02 00 00 become 0x00000201.
    for (int i = 0; i < 16; ++i)
        m[i] = std::uint32_t(block[i * 4]) | std::uint32_t(block[i * 4 + 1]) << 8 |
               std::uint32_t(block[i * 4 + 2]) << 16 | std::uint32_t(block[i * 4 + 3]) << 24;
    std::uint32_t a = myState[0], b = myState[1], c = myState[2], d = myState[3];
    for (unsigned i = 0; i < 64; ++i) {
        std::uint32_t f;
        unsigned g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // The odd factor makes this round visit all 16 words once: i = 16, 17, 18 pick words
            // 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // d is saved before the shuffle overwrites it, and a is replaced last because the new b
        // still needs its old value.
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSines[i] + m[g], kShifts[i]);
        a = next;
    }
    myState[0] += a;
    myState[1] += b;
    myState[2] += c;
    myState[3] += d;
}

void CMd5::Update(const void* data, std::size_t size)
{
    if (myFinished || !data) return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::size_t filled = static_cast<std::size_t>(myByteCount % 64);
    myByteCount += size;
    if (filled) {
        // With 60 bytes held and 10 arriving, 4 complete the block and 6 go to the start of
        // myBuffer.
        const std::size_t take = size < 64 - filled ? size : 64 - filled;
        std::memcpy(myBuffer + filled, bytes, take);
        bytes += take;
        size -= take;
        filled += take;
        if (filled < 64) return;
        Transform(myBuffer);
    }
    for (; size >= 64; bytes += 64, size -= 64) Transform(bytes);
    if (size) std::memcpy(myBuffer, bytes, size);
}

CMd5::Digest CMd5::Finalise()
{
    if (myFinished) return myDigest;
    // Taken before the padding, as Update adds the padding to myByteCount as well.
    const std::uint64_t bits = myByteCount * 8;
    static const unsigned char kPadding[64] = {0x80};
    const std::size_t filled = static_cast<std::size_t>(myByteCount % 64);
    // Pads to 56 modulo 64, which leaves room for the 8 length bytes: 55 held takes 1 byte, 56
    // takes 64.
    Update(kPadding, filled < 56 ? 56 - filled : 120 - filled);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
    Update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) myDigest[i * 4 + j] = static_cast<unsigned char>(myState[i] >> (8 * j));
    // Set only after the last Update, which would otherwise drop the padding and length.
    myFinished = true;
    return myDigest;
}

std::string Md5Hex(const std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    CMd5 md5;
    md5.Update(text);
    const CMd5::Digest digest = md5.Finalise();
    std::string hex;
    hex.reserve(32);
    for (unsigned char byte : digest) {
        // High half first, so byte 0x0a gives "0a".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

} // namespace quillo
