/*
 * Turns text into hexadecimal and back with a byte permutation built from the key. Every data
 * byte, two random prefix bytes included, goes out as a pair: a fresh random byte, then the data
 * byte, each XORed with the table entry picked by the running sum of all plain bytes before it.
 * The reader recovers those plain bytes in the same order and so rebuilds the same sum, which
 * means the two loops must change together.
 */
#include "kest/utils/scrambler/scrambler.h"

#include "kest/utils/log/log.h"
#include "kest/utils/math/math_utils.h"
#include "kest/utils/random/random.h"

namespace kest {

// Starts from the identity and only swaps, so the result stays a permutation whatever the key. For
// the key "key", step 0 has k = 0x6b and table[0] = 0, so j = (107 + 107) % 256 = 214; step 1 has
// k = 0x65, so j = (100 + 100) % 256 = 200.
CScrambleTable BuildScrambleTable(const std::string& key)
{
    CScrambleTable table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
    // Must come before the loop, where key.size() is a divisor.
    if (key.empty()) {
        CLog::GetSingletonPtr()->Error() << "BuildScrambleTable() - empty key" << std::endl;
        return table;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        const unsigned int k = static_cast<unsigned char>(key[i % key.size()]);
        const unsigned int j = ((k ^ i) + (k ^ table[i])) % 256u;
        std::swap(table[i], table[j]);
    }
    return table;
}

std::string BytesToHex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0f];
    }
    return hex;
}

std::vector<unsigned char> HexToBytes(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    if (hex.size() < 2) return bytes;
    // Rounded up for an odd length: 5 characters give 3 bytes.
    bytes.reserve((hex.size() + 1) / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const unsigned int value = CastFromHexString<unsigned int>(hex.substr(i, 2));
        bytes.push_back(static_cast<unsigned char>(value & 0xffu));
    }
    return bytes;
}

std::string ScrambleBytes(const std::vector<unsigned char>& bytes, const CScrambleTable& table,
                          const std::function<unsigned char()>& randomByte)
{
    std::vector<unsigned char> data;
    data.reserve(bytes.size() + 2);
    const unsigned char r1 = randomByte();
    const unsigned char r2 = randomByte();
    // The prefix is stored in reverse order of drawing: draws 0x11, 0x22 make data begin 0x22,
    // 0x11.
    data.push_back(r2);
    data.push_back(r1);
    data.insert(data.end(), bytes.begin(), bytes.end());

    std::vector<unsigned char> out;
    out.reserve(data.size() * 2);
    unsigned int sum = 0;
    for (unsigned char x : data) {
        const unsigned char r = randomByte();
        out.push_back(static_cast<unsigned char>(r ^ table[sum % 256u]));
        // The random byte joins the sum before the data byte is masked, so even equal data bytes
        // tend to meet different table entries. With prefix draws 0x11, 0x22, then 0x33, 0x44,
        // 0x55 and the text "H", the sum runs 0, 0x33, 0x55, 0x99, 0xaa, 0xff, 0x147, and the last
        // picks entry 0x47.
        sum += r;
        out.push_back(static_cast<unsigned char>(x ^ table[sum % 256u]));
        sum += x;
    }
    return BytesToHex(out);
}

std::string ScrambleBytes(const std::vector<unsigned char>& bytes, const CScrambleTable& table)
{
    return ScrambleBytes(bytes, table,
                         [] { return static_cast<unsigned char>(Random(0, 255)); });
}

std::string UnscrambleBytes(const std::string& hex, const CScrambleTable& table)
{
    const std::vector<unsigned char> bytes = HexToBytes(hex);
    if (bytes.size() < 2) return std::string();

    std::string text;
    unsigned int sum = 0;
    std::size_t index = 0;
    // The bound drops an unpaired last byte. Prefix bytes are left out of the text but still count
    // in the sum, or all later bytes would decode wrongly.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2, ++index) {
        const unsigned char r = static_cast<unsigned char>(bytes[i] ^ table[sum % 256u]);
        sum += r;
        const unsigned char x = static_cast<unsigned char>(bytes[i + 1] ^ table[sum % 256u]);
        sum += x;
        if (index >= 2) text += static_cast<char>(x);  // the first two are the random prefix
    }
    return text;
}

std::string ScrambleString(const std::string& text, const std::string& key)
{
    if (key.empty()) {
        CLog::GetSingletonPtr()->Error() << "ScrambleString() - empty key" << std::endl;
        return std::string();
    }
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    return ScrambleBytes(bytes, BuildScrambleTable(key));
}

std::string UnscrambleString(const std::string& hex, const std::string& key)
{
    if (key.empty()) {
        CLog::GetSingletonPtr()->Error() << "UnscrambleString() - empty key" << std::endl;
        return std::string();
    }
    return UnscrambleBytes(hex, BuildScrambleTable(key));
}

} // namespace kest
