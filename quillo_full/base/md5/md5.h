// MD5 (RFC 1321) and the digest text the web service expects for passwords.
// Passwords reach the service and the remembered log-in only as this text.
// MD5 is no protection for a password; the service's protocol asks for it.
//
// Pure functions and a value type: any thread may use them.
#ifndef QUILLO_BASE_MD5_MD5_H
#define QUILLO_BASE_MD5_MD5_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillo {

// Initialise (the constructor), Update with any number of bytes, Finalise
// once; Update after Finalise is ignored.
class CMd5
{
public:
    typedef std::array<unsigned char, 16> Digest;

    CMd5();

    void Update(const void* data, std::size_t size);
    void Update(const std::string& bytes) { Update(bytes.data(), bytes.size()); }
    // The standard padding and bit count, then the digest.
    Digest Finalise();

private:
    void Transform(const unsigned char block[64]);

    std::uint32_t myState[4];
    std::uint64_t myByteCount;
    unsigned char myBuffer[64];
    bool myFinished;
    Digest myDigest;
};

// 32 lowercase hexadecimal digits of the digest of every byte of the text.
std::string Md5Hex(const std::string& text);

} // namespace quillo

#endif
