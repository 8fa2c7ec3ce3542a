#include "kest/utils/scrambler/scrambler.h"

#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace kest;

namespace {

// The log writes into the per-user folder: keep it in a fresh one.
class ScramblerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(myHome.Make()); }

    kest_test::CTempHome myHome{"kest_scrambler"};
};

// 0x11, 0x22, 0x33, ...
std::function<unsigned char()> CountingBytes()
{
    auto next = std::make_shared<unsigned int>(0);
    return [next] { return static_cast<unsigned char>(0x11u * ++*next); };
}

} // namespace

TEST_F(ScramblerTest, RoundTripsAnyText)
{
    const std::string texts[] = {
        "", "a", "secret password", "http://127.0.0.1:8080/path?q=1",
        std::string("\0\x01\x7f\x80\xfe\xff", 6), std::string(1000, '\xAB'),
        "\xc3\xa4 unicode \xe2\x82\xac",
    };
    const std::string keys[] = {"k", "a longer key", std::string("\0\xff", 2)};
    for (const std::string& key : keys) {
        for (const std::string& text : texts) {
            const std::string hex = ScrambleString(text, key);
            EXPECT_EQ(hex.size(), 4 * (text.size() + 2));
            EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
            EXPECT_EQ(UnscrambleString(hex, key), text) << text.size();
        }
    }
    EXPECT_EQ(ScrambleString("", "k").size(), 8u);
}

TEST_F(ScramblerTest, KnownOutputForFixedRandomBytes)
{
    // Worked out by hand from the algorithm, with random bytes 0x11, 0x22, ...
    EXPECT_EQ(ScrambleBytes({'H', 'i'}, BuildScrambleTable("key"), CountingBytes()),
              "2b926194c7b91ab5");
    EXPECT_EQ(ScrambleBytes({}, BuildScrambleTable(std::string("\0\xff", 2)), CountingBytes()),
              "ccba1208");
    EXPECT_EQ(UnscrambleString("2b926194c7b91ab5", "key"), "Hi");
    EXPECT_NE(UnscrambleString("2b926194c7b91ab5", "kez"), "Hi");  // a wrong key: wrong text
}

TEST_F(ScramblerTest, FreshRandomBytesEachTime)
{
    std::string first = ScrambleString("same text", "key");
    bool differed = false;
    for (int i = 0; i < 5 && !differed; ++i) differed = ScrambleString("same text", "key") != first;
    EXPECT_TRUE(differed);
}

TEST_F(ScramblerTest, TableIsAPermutation)
{
    for (const std::string& key : {std::string("x"), std::string("key"), std::string(300, '\xff')}) {
        CScrambleTable table = BuildScrambleTable(key);
        std::sort(table.begin(), table.end());
        for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i);
    }
}

TEST_F(ScramblerTest, ShortOddAndMalformedInput)
{
    const std::string hex = ScrambleString("abc", "key");
    EXPECT_EQ(UnscrambleString(hex + "7", "key"), "abc");   // a lone last digit is a byte...
    EXPECT_EQ(UnscrambleString(hex + "7f", "key"), "abc");  // ...and an odd byte is ignored
    EXPECT_EQ(UnscrambleString("", "key"), "");
    EXPECT_EQ(UnscrambleString("ab", "key"), "");
    EXPECT_EQ(UnscrambleString("zzzzzzzzzzzz", "key").size(), 1u);  // unreadable pairs are 0
    EXPECT_EQ(HexToBytes("0aFf1"), (std::vector<unsigned char>{0x0a, 0xff, 0x01}));
    EXPECT_EQ(BytesToHex({0x00, 0x0f, 0xa0}), "000fa0");

    // An empty key is refused, never a division by zero.
    EXPECT_EQ(ScrambleString("text", ""), "");
    EXPECT_EQ(UnscrambleString(hex, ""), "");
}
