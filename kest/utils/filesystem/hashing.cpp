// The name-safe hashes of bytes, strings and files.
#include "kest/utils/filesystem/filesystem.h"

#include <cstdint>
#include <vector>

namespace kest {

namespace {

// Fixed for good: every checksum and seal ever written is compared with one
// computed again from these.
const std::uint32_t HASH_SEED_A = 0x5A17C3E9u;
const std::uint32_t HASH_SEED_B = 0x1F3D5B79u;
const std::uint32_t HASH_MODULUS = 26;  // 'a' .. 'z': safe in file names
const char HASH_OFFSET = 'a';

} // namespace

std::string HashBytes(const char* data, std::size_t size, int n)
{
    if (!data || size == 0 || n < 1) return std::string();

    // Words are signed 32-bit; arithmetic runs unsigned so wrap-around is defined.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        words[i] = (index + HASH_SEED_A) ^ (index - HASH_SEED_B);
    }

    const std::uint64_t count = static_cast<std::uint64_t>(n);
    std::uint64_t position = 0;
    for (std::size_t k = 0; k < size; ++k)
    {
        const std::int32_t byte = static_cast<signed char>(data[k]);
        const std::int32_t s = byte * byte + 1;
        words[position] += static_cast<std::uint32_t>(s);
        if (k + 1 == size) break;
        const std::int32_t e = static_cast<std::int32_t>(
            words[(position + 1) % count] ^ static_cast<std::uint32_t>(s));
        const std::int64_t step = e > 0 ? static_cast<std::int64_t>(e) : 1 - static_cast<std::int64_t>(e);
        position = (position + static_cast<std::uint64_t>(step)) % count;
    }

    std::string text(words.size(), HASH_OFFSET);
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::int32_t word = static_cast<std::int32_t>(words[i]);
        const std::uint32_t magnitude =
            word < 0 ? 0u - static_cast<std::uint32_t>(word) : static_cast<std::uint32_t>(word);
        text[i] = static_cast<char>(HASH_OFFSET + magnitude % HASH_MODULUS);
    }
    return text;
}

std::string HashBuffer(const CFileBuffer& buffer, int n)
{
    if (buffer.IsEmpty()) return std::string();
    return HashBytes(buffer.GetData(), static_cast<std::size_t>(buffer.GetSize()), n);
}

std::string HashString(const std::string& text, int n) { return HashBytes(text.data(), text.size(), n); }

std::string HashFile(const std::string& path, int n)
{
    CFileBuffer buffer;
    if (!ReadWholeFile(path, buffer)) return std::string();
    return HashBuffer(buffer, n);
}

} // namespace kest
