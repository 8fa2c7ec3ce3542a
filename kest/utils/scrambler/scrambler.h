// Keyed scrambler for short secrets stored in user files (a remembered
// password, server addresses): turns any text, binary bytes included, into
// lowercase hexadecimal and back. Not encryption: it keeps casual eyes off a
// value, nothing more. A wrong key gives a wrong text, never an error.
//
// Each caller supplies its own non-empty key; there is no built-in one, and
// keys are never logged. Two random bytes (the engine's non-replayable
// generator) are mixed in, so one text scrambles differently each time.
// Pure functions apart from that generator; safe from any thread.
#ifndef KEST_UTILS_SCRAMBLER_SCRAMBLER_H
#define KEST_UTILS_SCRAMBLER_SCRAMBLER_H

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kest {

// A permutation of the values 0 to 255 derived from a key.
using CScrambleTable = std::array<unsigned char, 256>;

// An empty key is refused with a log line and gives the identity table.
CScrambleTable BuildScrambleTable(const std::string& key);

// 4 x (text length + 2) hexadecimal characters; empty for an empty key.
std::string ScrambleString(const std::string& text, const std::string& key);
// The text back; empty for an empty key or an input of fewer than two bytes.
std::string UnscrambleString(const std::string& hex, const std::string& key);

// The steps behind the two above. randomByte supplies the mixed-in bytes
// (the engine's Random(0, 255) by default; tests pass a fixed source).
std::string ScrambleBytes(const std::vector<unsigned char>& bytes, const CScrambleTable& table);
std::string ScrambleBytes(const std::vector<unsigned char>& bytes, const CScrambleTable& table,
                          const std::function<unsigned char()>& randomByte);
std::string UnscrambleBytes(const std::string& hex, const CScrambleTable& table);

// Two lowercase digits per byte.
std::string BytesToHex(const std::vector<unsigned char>& bytes);
// Two characters at a time; a pair that does not read gives 0, a last single
// character is read alone.
std::vector<unsigned char> HexToBytes(const std::string& hex);

} // namespace kest

#endif
