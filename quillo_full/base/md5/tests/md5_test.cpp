#include "quillo_full/base/md5/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5Test, Rfc1321Vectors)
{
    const struct
    {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(quillo::Md5Hex(c.text), c.hex) << '"' << c.text << '"';
}

TEST(Md5Test, EveryByteCountsAndTheTextIsLowercaseAndPadded)
{
    // A NUL inside the text is hashed like any other byte.
    EXPECT_EQ(quillo::Md5Hex(std::string(1, '\0')), "93b885adfe0da089cdf634904fd59f71");
    EXPECT_EQ(quillo::Md5Hex(std::string("a\0b", 3)).size(), 32u);
    EXPECT_NE(quillo::Md5Hex(std::string("a\0b", 3)), quillo::Md5Hex("a"));
    // The empty digest starts with a byte below 16 and holds letters.
    const std::string hex = quillo::Md5Hex("");
    EXPECT_EQ(hex.substr(0, 2), "d4");
    EXPECT_EQ(quillo::Md5Hex("message digest").substr(0, 2), "f9");
    for (char c : quillo::Md5Hex("Password1")) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
    // "jk" digests to a text that begins with a zero digit.
    EXPECT_EQ(quillo::Md5Hex("jk")[0], '0');
}

// Around the padding edges (55, 56, 63, 64 bytes) the one-call digest and a
// byte-at-a-time one agree, and lengths that differ by one never collide.
TEST(Md5Test, PiecewiseUpdatesMatchOneCall)
{
    std::string previous;
    for (std::size_t n : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        const std::string text(n, 'x');
        quillo::CMd5 bytewise;
        for (char c : text) bytewise.Update(&c, 1);
        quillo::CMd5 whole;
        whole.Update(text);
        EXPECT_EQ(bytewise.Finalise(), whole.Finalise()) << n;
        const std::string hex = quillo::Md5Hex(text);
        EXPECT_NE(hex, previous) << n;
        previous = hex;
    }
}

// One megabyte, as one piece and in uneven pieces; the value of a million
// "a" is the well-known one.
TEST(Md5Test, OneMegabyte)
{
    const std::string text(1000000, 'a');
    EXPECT_EQ(quillo::Md5Hex(text), "7707d6ae4e027c70eea2a935c2296f21");
    quillo::CMd5 md5;
    std::size_t at = 0;
    for (std::size_t step = 1; at < text.size(); step = step * 3 % 4099 + 1) {
        const std::size_t take = std::min(step, text.size() - at);
        md5.Update(text.data() + at, take);
        at += take;
    }
    const quillo::CMd5::Digest digest = md5.Finalise();
    EXPECT_EQ(digest[0], 0x77);
    EXPECT_EQ(digest[15], 0x21);
    // A second Finalise gives the same digest; Update after it is ignored.
    md5.Update("more", 4);
    EXPECT_EQ(md5.Finalise(), digest);
}

} // namespace
