/*
 * Stores a level's XML as text chunks in a PNG picture and gets it back. Writing scales the game's
 * pixels to RGBA, then encodes them with the texts and replaces the file. Reading takes the bytes
 * under a size limit, checks the header, gathers the text chunks and compares the checksum before
 * the XML is returned. Adding web information also decodes the pixels, since the whole picture is
 * written again. Failures come back as false, null or an empty string.
 */
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlparser.h"

#include <lodepng.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace quillo {

// Compared as text with the version in a picture, so the parts must keep their two digits:
// "00.00.9" would sort after "00.00.55".
const char* const LEVEL_PICTURE_GAME_VERSION = "00.00.55";

namespace {

const char* const PICTURE_FORMAT_VERSION = "1.0.0";
// LodePNG's "no null termination char found while decoding text chunk".
const unsigned DAMAGED_TEXT_CHUNK = 75;

// A list, not a map: it keeps file order and repeated keys.
typedef std::vector<std::pair<std::string, std::string>> TextChunks;
typedef std::vector<unsigned char> Bytes;

struct CDecoded
{
    // Stays empty when only the texts are asked for. LodePNG appends to it, so each decode needs a
    // new record.
    Bytes rgba;
    unsigned width = 0;
    unsigned height = 0;
    TextChunks texts;
};

void LogError(const std::string& line) { kest::CLog::GetSingletonPtr()->Error() << line << std::endl; }

// A picture claiming more pixels than this is refused before it is decoded:
// a small file may ask for gigabytes.
const unsigned MAX_PICTURE_SIDE = 4096;
// Beyond the decoder's own error numbers.
const unsigned PICTURE_TOO_LARGE = 1000;
// The decoder's "chunk length too large, chunk broken off at end of file"
// and "invalid CRC".
const unsigned BROKEN_CHUNK = 30;
const unsigned BAD_CRC = 57;

// The text chunks (in file order) up to the end chunk, without the pixels.
unsigned ReadTexts(lodepng::State& state, const unsigned char* data, std::size_t size)
{
    // The signature takes 8 bytes and the header chunk 25, so the first chunk after them starts at
    // 33.
    const unsigned char* end = data + size;
    // lodepng_inspect has checked the signature and the header chunk.
    const unsigned char* chunk = data + 33;
    for (;;) {
        // A chunk has 12 bytes besides its data: length, type and CRC. The space is tested before
        // the length is read, then the length against what remains: with 20 bytes left, a length
        // of 9 is refused because only 8 can be data.
        if (end - chunk < 12 || lodepng_chunk_length(chunk) > static_cast<std::size_t>(end - chunk - 12))
            return BROKEN_CHUNK;
        // Tested for chunks of other types too, so damaged pixel data ends the read even though it
        // is never decoded.
        if (lodepng_chunk_check_crc(chunk)) return BAD_CRC;
        if (lodepng_chunk_type_equals(chunk, "IEND")) return 0;
        if (lodepng_chunk_type_equals(chunk, "tEXt") || lodepng_chunk_type_equals(chunk, "zTXt") ||
            lodepng_chunk_type_equals(chunk, "iTXt")) {
            const unsigned error = lodepng_inspect_chunk(&state, chunk - data, data, size);
            if (error) return error;
        }
        chunk = lodepng_chunk_next_const(chunk, end);
    }
}

// Every decoder failure is one error number on the log; the result is that
// number (0 on success). Without pixels only the header and the text chunks
// are read.
unsigned DecodeBytes(const std::string& path, const std::string& file, CDecoded& out, bool pixels)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(file.data());
    lodepng::State state;
    state.decoder.read_text_chunks = 1;
    // Reads only the header, so the size is known before memory is taken for pixels.
    unsigned error = lodepng_inspect(&out.width, &out.height, &state, data, file.size());
    // A side of exactly 4096 still passes; 4096 x 4096 at four bytes a pixel takes 64 MiB.
    if (!error && (out.width > MAX_PICTURE_SIDE || out.height > MAX_PICTURE_SIDE)) {
        LogError("error: the picture " + path + " claims " + std::to_string(out.width) + " x " +
                 std::to_string(out.height) + " pixels, more than a level picture has");
        return PICTURE_TOO_LARGE;
    }
    // The full decode starts from a fresh state.
    lodepng::State full;
    full.decoder.read_text_chunks = 1;
    // Must name the state that the chosen way of reading fills, or the texts would come out empty.
    const LodePNGInfo& info = pixels ? full.info_png : state.info_png;
    if (!error)
        error = pixels ? lodepng::decode(out.rgba, out.width, out.height, full, data, file.size())
                       : ReadTexts(state, data, file.size());
    // The texts are copied because the state frees its own on return. LodePNG keeps iTXt entries
    // in a separate list, so only tEXt and zTXt texts arrive here.
    if (!error) {
        for (std::size_t i = 0; i < info.text_num; ++i)
            out.texts.emplace_back(info.text_keys[i], info.text_strings[i]);
    }
    if (error) LogError("error: " + std::to_string(error));
    return error;
}

// The file's bytes, or false with the decoder's "failed to open file for
// reading" (78) on the log, as for a missing or oversized file.
bool ReadPicture(const std::string& path, std::string& bytes)
{
    if (kest::ReadFileLimited(path, bytes, LEVEL_PICTURE_MAX_BYTES)) return true;
    LogError("error: 78");
    return false;
}

// An unreadable file gives 78, so callers need only test for a number other than zero.
unsigned Decode(const std::string& path, CDecoded& out, bool pixels)
{
    std::string file;
    return ReadPicture(path, file) ? DecodeBytes(path, file, out, pixels) : 78;
}

// Searches the raw bytes from the first opening tag to the last closing one, so it works only
// where the XML is stored uncompressed. An end found before the start gives an empty string, as
// the length would wrap around.
std::string ExtractLevelXmlOf(const std::string& bytes)
{
    const std::string end = "</Level>";
    const std::size_t first = bytes.find("<Level version=\"");
    const std::size_t last = bytes.find(end);
    if (first == std::string::npos || last == std::string::npos || last < first)
        return std::string();
    // The length stops short of the closing tag, which is added back.
    return bytes.substr(first, last - first) + end;
}

bool Encode(const std::string& path, const Bytes& rgba, unsigned w, unsigned h,
            const TextChunks& texts)
{
    lodepng::State state;
    // Uncompressed texts let ExtractLevelXmlOf find the XML in the file's bytes.
    state.encoder.text_compression = 0;
    // The encoder adds a "LodePNG" text of its own, so WriteLevelWebInfo drops the one it read.
    state.encoder.add_id = 1;
    // The file may get a smaller colour type without loss; decoding turns it back into RGBA.
    state.encoder.auto_convert = 1;
    state.encoder.zlibsettings.windowsize = 2048;
    for (const auto& text : texts)
        lodepng_add_text(&state.info_png, text.first.c_str(), text.second.c_str());
    Bytes png;
    const unsigned error = lodepng::encode(png, rgba, w, h, state);
    std::string reason;
    // The file is touched only after the whole picture is encoded, so an encoder error leaves the
    // old one in place.
    if (error) {
        reason = lodepng_error_text(error);
    } else if (kest::WriteFileAtomically(path, std::string(png.begin(), png.end()), &reason)) {
        return true;
    }
    LogError("error: unable to write the picture " + path + " (" + reason + ")");
    return false;
}

// Nearest-pixel sampling of image to w x h; transparent black where the
// source index falls outside the buffer.
bool Sample(const CLevelImage& image, int w, int h, Bytes& rgba)
{
    const kest::CPixelBuffer* buffer = image.buffer;
    if (!buffer || !buffer->IsValid() || buffer->width <= 0 || buffer->height <= 0 ||
        image.width <= 0 || image.height <= 0 || w <= 0 || h <= 0)
        return false;
    // The zeros are the transparent black that skipped pixels keep.
    rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    const long long limit = static_cast<long long>(buffer->width) * buffer->height;
    for (int y = 0; y < h; ++y) {
        // Scales first, rounding down, then adds the buffer's offset: with an image 768 high and h
        // 384, y = 3 reads row 6 past the offset.
        const long long row = static_cast<long long>(y) * image.height / h + buffer->yOffset;
        for (int x = 0; x < w; ++x) {
            const long long column = static_cast<long long>(x) * image.width / w + buffer->xOffset;
            const long long index = row * buffer->pitch + column;
            if (index < 0 || index >= limit) continue;
            // Pixels are packed with alpha in the top byte, then red, green and blue: 0x80FF4020
            // is written as FF 40 20 80.
            const std::uint32_t value = buffer->pixels[index];
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            out[0] = static_cast<unsigned char>(value >> 16);
            out[1] = static_cast<unsigned char>(value >> 8);
            out[2] = static_cast<unsigned char>(value);
            out[3] = static_cast<unsigned char>(value >> 24);
        }
    }
    return true;
}

bool WritePicture(const std::string& path, const CLevelImage& image, int w, int h,
                  const TextChunks& texts)
{
    Bytes rgba;
    if (!Sample(image, w, h, rgba)) {
        LogError("error: no picture of the level to write to " + path);
        return false;
    }
    return Encode(path, rgba, static_cast<unsigned>(w), static_cast<unsigned>(h), texts);
}

} // namespace

bool WriteLevelPicture(const std::string& path, const std::string& levelText,
                       const CLevelImage& image)
{
    // ReadLevelFileBytes hashes the text in the same way; changing one side alone makes it refuse
    // the pictures.
    const TextChunks texts = {{"QuilloLevel", levelText},
                              {"Checksum", kest::HashString(levelText, 32)},
                              {"Version", PICTURE_FORMAT_VERSION},
                              {"QuilloVersion", LEVEL_PICTURE_GAME_VERSION}};
    return WritePicture(path, image, LEVEL_PICTURE_WIDTH, LEVEL_PICTURE_HEIGHT, texts);
}

bool WriteSnapshotPicture(const std::string& path, const CLevelImage& image, int w, int h)
{
    return WritePicture(path, image, w, h, TextChunks());
}

std::string ReadLevelFile(const std::string& path)
{
    std::string bytes;
    return ReadPicture(path, bytes) ? ReadLevelFileBytes(path, bytes) : std::string();
}

std::string ReadLevelFileBytes(const std::string& path, const std::string& bytes)
{
    CDecoded decoded;
    const unsigned error = DecodeBytes(path, bytes, decoded, false);
    // The XML is cut from the bytes here, without the checksum comparison below.
    if (error == DAMAGED_TEXT_CHUNK) return ExtractLevelXmlOf(bytes);
    if (error) return std::string();

    // A missing text stays empty, and of a repeated key the last one counts.
    std::string level, checksum, version;
    for (const auto& text : decoded.texts) {
        if (text.first == "QuilloLevel") level = text.second;
        else if (text.first == "Checksum") checksum = text.second;
        else if (text.first == "QuilloVersion") version = text.second;
    }
    // Versions compare as texts, as every writer of ours writes them.
    if (version > LEVEL_PICTURE_GAME_VERSION)
        LogError("error: The level requires newer version of the game: " + version);
    // A newer version only logs a line; a checksum that differs is what refuses the level.
    if (checksum != kest::HashString(level, 32)) {
        LogError("error: checksum didn't match!");
        return std::string();
    }
    return level;
}

std::string ExtractLevelXml(const std::string& path)
{
    // Nothing is decoded or logged here, so the file need not be a picture.
    std::string bytes;
    if (!kest::ReadFileLimited(path, bytes, LEVEL_PICTURE_MAX_BYTES)) return std::string();
    return ExtractLevelXmlOf(bytes);
}

kest::CXmlNode* ParseLevelFile(const std::string& path)
{
    const std::string text = ReadLevelFile(path);
    // An empty text stands for any failed read, so the parser is not called for it.
    return text.empty() ? nullptr : kest::XmlReadString(text);
}

bool HasLevelText(const std::string& path, const std::string& bytes)
{
    CDecoded decoded;
    if (DecodeBytes(path, bytes, decoded, false)) return false;
    // Only the presence of a text is tested, not its checksum, so ReadLevelFile may still refuse
    // the same file.
    for (const auto& text : decoded.texts)
        if (text.first == "QuilloLevel" && !text.second.empty()) return true;
    return false;
}

std::string ReadLevelWebId(const std::string& path)
{
    CDecoded decoded;
    // Empty means either an unreadable picture or one without an id; of several ids the first
    // counts.
    if (Decode(path, decoded, false)) return std::string();
    for (const auto& text : decoded.texts)
        if (text.first == "WebId") return text.second;
    return std::string();
}

bool WriteLevelWebInfo(const std::string& levelPath, const std::string& webId,
                       const std::string& thumbnailPath, const std::string& name,
                       const std::string& description)
{
    CDecoded decoded;
    if (Decode(levelPath, decoded, true)) return false;

    // The level and its checksum are carried over unchanged and still match. The old web texts are
    // left out, so a second call replaces them instead of adding more.
    TextChunks texts;
    for (const auto& text : decoded.texts) {
        const std::string& key = text.first;
        if (key != "LodePNG" && key != "WebId" && key != "LevelName" && key != "LevelDesc")
            texts.push_back(text);
    }
    texts.emplace_back("WebId", webId);
    texts.emplace_back("LevelName", name);
    texts.emplace_back("LevelDesc", description);
    // The level picture comes first: if it fails, no thumbnail is written.
    if (!Encode(levelPath, decoded.rgba, decoded.width, decoded.height, texts)) return false;

    Bytes thumbnail(static_cast<std::size_t>(LEVEL_THUMBNAIL_WIDTH) * LEVEL_THUMBNAIL_HEIGHT * 4, 0);
    for (int y = 0; y < LEVEL_THUMBNAIL_HEIGHT; ++y) {
        for (int x = 0; x < LEVEL_THUMBNAIL_WIDTH; ++x) {
            // Takes every second pixel of every second row: thumbnail pixel (10, 5) comes from
            // (20, 10). Where the picture is too small, the thumbnail stays transparent.
            const unsigned sx = 2u * x, sy = 2u * y;
            if (sx >= decoded.width || sy >= decoded.height) continue;
            const unsigned char* in = &decoded.rgba[(static_cast<std::size_t>(sy) * decoded.width + sx) * 4];
            std::copy(in, in + 4, &thumbnail[(static_cast<std::size_t>(y) * LEVEL_THUMBNAIL_WIDTH + x) * 4]);
        }
    }
    // A failure here returns false although the level picture already holds the new texts.
    return Encode(thumbnailPath, thumbnail, LEVEL_THUMBNAIL_WIDTH, LEVEL_THUMBNAIL_HEIGHT,
                  {{"WebId", webId}});
}

} // namespace quillo
