// Files dropped on the window (or named by "Game::DragNDropFile( path )")
// are recognised by what they hold, never by their name alone: a level
// document, a solution, or a level picture downloaded from the web service
// that carries its web id. Every dropped file is outside input: it is read
// with a size cap, and a web id is used only when it has the form of one.
#ifndef QUILLO_FLOW_DROPPEDFILE_H
#define QUILLO_FLOW_DROPPEDFILE_H

#include <string>
#include <vector>

namespace quillo {

enum EDroppedFileType : int
{
    DROPPED_UNKNOWN = 0,
    DROPPED_LEVEL = 1,
    DROPPED_SOLUTION = 2,
    DROPPED_WEB_LEVEL = 3
};

// Files above this are not read (kind 0, with an error line), nor pipes,
// devices or folders: reading them may never end.
const long MAX_DROPPED_FILE_BYTES = 32L * 1024 * 1024;

extern const char* const LEVEL_MARKER;     // <Level version="
extern const char* const SOLUTION_MARKER;  // <Playback version="
extern const char* const WEB_ID_KEY;       // WebId

// By the lower-cased extension: "xml" files line by line, the first line
// holding a marker decides (the level marker first); "png" files by a byte
// search for the level marker, the solution marker, then the web id key (a
// picture with the key whose text chunks carry a compressed level is a level).
// Anything else, or a file that cannot be read: 0.
int GetDroppedFileType(const std::string& path);
// The kind of a file from bytes of it read before.
int DroppedFileTypeOf(const std::string& path, const std::string& bytes);
// The same, keeping the bytes read to tell it (empty for kind 0), so that
// what is handed on from them is not read again.
int ReadDroppedFile(const std::string& path, std::string& bytes);

// The program's arguments name a file to open as if it had been dropped on
// the window: "--open <file>" anywhere (both words are taken out), else a
// first argument that holds a level, a solution or a web level (taken out,
// so the default script runs; a file manager's "open with" passes one).
// Empty when there is none; the remaining arguments are left in args. The
// bytes read to tell a first argument go to bytes (when given), so that
// opening it need not read it again; "--open" reads nothing.
std::string TakeFileToOpen(std::vector<std::string>& args, std::string* bytes = nullptr);

// 1 to 32 of [0-9A-Za-z_-]: the only web ids handed on.
bool IsValidWebId(const std::string& id);

} // namespace quillo

#endif
