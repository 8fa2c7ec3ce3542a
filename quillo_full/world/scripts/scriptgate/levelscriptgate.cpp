/*
 * Decides by recursive descent whether a level's line may reach the console. CheckLine tests the
 * raw text and splits it into statements, CheckStatement accepts a single call by name space and
 * command, and CheckArgument sends back what would itself run: a quoted timed line to CheckLine,
 * an unquoted call to CheckStatement. The first refusal writes its reason into why and ends the
 * whole check, so a line with one bad statement does not run in part. IsAllowed only answers; Run
 * also logs refusals and executes.
 */
#include "quillo_full/world/scripts/scriptgate/levelscriptgate.h"

#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"
#include "quillo_full/base/utils/filenames.h"

#include <algorithm>
#include <cctype>

namespace quillo {

namespace {

const std::string::size_type npos = std::string::npos;
const int MAX_DEPTH = 8;
const size_t MAX_LINE = 4096;

// Matched without regard to case. CameraLoadAnimation is absent because CheckStatement handles it
// earlier, together with its file; TutorialStart is listed for its form without a file. A name
// added here becomes callable from levels, its arguments judged only by CheckArgument.
const char* const GAME_SCRIPT_COMMANDS[] = {
    "SetTimeout", "SetTimeAt", "ClearTimed", "ClearEvent", "AddParticlesToBody", "PlayParticleEffect",
    "PlayParticleEffectOnElement", "GameSetLevelEnd", "MenuOpen", "TutorialStart", "MovieBarsOpen",
    "MovieBarsClose", "PhysicsAddConstantForce", "PhysicsRemoveAJoint", "PhysicsRemoveAllBodies",
    "PhysicsRemoveAllJoints", "PhysicsSetCollisionBetween", "Reset", "LoadNextLevel"};

std::string Lower(const std::string& text)
{
    std::string result = text;
    // The cast is needed: std::tolower is undefined for the negative values a plain char may hold.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool IsQuoted(const std::string& text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

bool IsName(const std::string& text)
{
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A number as the console reads one: digits, signs and points only.
bool IsNumberText(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789.+-") == npos;
}

// A plain text argument: letters, digits and a few harmless marks.
bool IsWord(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '/';
    });
}

// Sound files of the game's own folder, named plainly.
bool IsEffectFile(const std::string& name)
{
    const std::string folder = "data/sfx/";
    if (name.compare(0, folder.size(), folder) != 0 || name.size() == folder.size()) return false;
    if (name.find("..") != npos || name.find("//") != npos) return false;
    return IsWord(name);
}

int CountQuotes(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '"')); }

// The line as it may stand in the log: no control characters, bounded.
std::string Printable(const std::string& line)
{
    std::string result;
    // The cut comes before the escaping, so the limit counts characters of the line and the result
    // can be longer. Byte 0x1b becomes four characters: backslash, x, then 1 for the high half and
    // b for the low half, 11.
    for (char c : line.substr(0, 200)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            static const char hex[] = "0123456789abcdef";
            result += "\\x";
            result += hex[u >> 4];
            result += hex[u & 15];
        } else {
            result += c;
        }
    }
    if (line.size() > 200) result += "...";
    return result;
}

} // namespace

CLevelScriptGate::CLevelScriptGate(const kest::CConsole* console)
    : myIsCommand([console](const std::string& word) { return !console || console->GetCommand(word); })
{
}

CLevelScriptGate::CLevelScriptGate(const IsCommandFunction& isCommand) : myIsCommand(isCommand) {}

bool CLevelScriptGate::IsGameScriptCommand(const std::string& name)
{
    const std::string lower = Lower(name);
    for (const char* command : GAME_SCRIPT_COMMANDS)
        if (lower == Lower(command)) return true;
    return false;
}

bool CLevelScriptGate::IsAllowed(const std::string& line, std::string* why) const
{
    std::string reason;
    const bool allowed = CheckLine(line, 0, reason);
    if (why) *why = reason;
    return allowed;
}

std::string CLevelScriptGate::Run(kest::CConsole* console, const std::string& line)
{
    std::string why;
    if (!CheckLine(line, 0, why)) {
        // The set holds the full line, not the shortened log text, so two long lines that differ
        // only near their ends are both logged.
        if (myRefused.insert(line).second)
            kest::CLog::GetSingletonPtr()->Warning() << "CLevelScriptGate::Run() - level line refused (" << why
                                                     << "): " << Printable(line) << std::endl;
        return std::string();
    }
    return console ? console->Execute(line, false) : std::string();
}

bool CLevelScriptGate::CheckLine(const std::string& line, int depth, std::string& why) const
{
    // The outermost line has depth 0 and each nested line or call adds one, so depth 8 still
    // passes and 9 is refused. This bounds the recursion.
    if (depth > MAX_DEPTH) {
        why = "nested too deeply";
        return false;
    }
    if (line.size() > MAX_LINE) {
        why = "too long";
        return false;
    }
    for (char c : line) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) {
            why = "control character";
            return false;
        }
    }
    // Has to precede the splits below, which need paired quotes to tell inside from outside. It
    // counts the whole line, so an odd quote mark in a trailing comment refuses the line too.
    if (CountQuotes(line) % 2 != 0) {
        why = "unclosed quote";
        return false;
    }
    std::string code = line;
    const std::string::size_type comment = kest::FindOutsideQuotes("//", code);
    if (comment != npos) code = code.substr(0, comment);
    for (const std::string& statement : kest::SplitOutsideQuotes(code, ";")) {
        // "Game::Reset();" leaves an empty piece after the semicolon, and a blank line has nothing
        // else; neither is a reason to refuse.
        if (kest::Trim(statement).empty()) continue;
        if (!CheckStatement(kest::Trim(statement), depth, why)) return false;
    }
    return true;
}

bool CLevelScriptGate::CheckStatement(const std::string& statement, int depth, std::string& why) const
{
    if (depth > MAX_DEPTH) {
        why = "nested too deeply";
        return false;
    }
    if (kest::FindOutsideQuotes("=", statement) != npos) {
        why = "assignment";
        return false;
    }
    const std::string::size_type separator = kest::FindOutsideQuotes("::", statement);
    if (separator == npos) {
        why = "not a Game:: line";
        return false;
    }
    const std::string space = kest::Trim(statement.substr(0, separator));
    const std::string rest = kest::Trim(statement.substr(separator + 2));
    // The first "(" and the last ")" keep nested calls inside. For "Reset( 1 )" open is 5, close 9
    // and the size 10, so inside becomes the three characters " 1 ". In "Reset() quit" the last
    // ")" is not the final character, which refuses it.
    const std::string::size_type open = rest.find('(');
    const std::string::size_type close = rest.rfind(')');
    if (open == npos || close == npos || close < open || close + 1 != rest.size()) {
        why = "not a call";
        return false;
    }
    const std::string name = kest::Trim(rest.substr(0, open));
    if (!IsName(name)) {
        why = "not a command name";
        return false;
    }
    const std::string inside = rest.substr(open + 1, close - open - 1);
    const std::vector<std::string> pieces = kest::SplitOutsideQuotes(inside, ",");

    if (space == "Audio") {
        if (Lower(name) != "playeffect" || pieces.size() != 1) {
            why = "Audio:: other than PlayEffect( file )";
            return false;
        }
        std::string file = kest::Trim(pieces[0]);
        if (IsQuoted(file)) file = file.substr(1, file.size() - 2);
        // Under data/sfx/, and a regular file there (the rule for names
        // from level data): never a pipe or a device that the mixer would
        // wait on.
        if (!IsEffectFile(file) || CheckDataFileName(file).empty()) {
            why = "effect that is not a file of data/sfx/";
            return false;
        }
        return true;
    }
    if (space != "Game") {
        why = "not a Game:: line";
        return false;
    }
    // Anything but exactly one piece becomes an empty name, refused like a bad file. With blank
    // parentheses TutorialStart skips this branch and is judged by the command list.
    if (Lower(name) == "cameraloadanimation" || (Lower(name) == "tutorialstart" && !kest::Trim(inside).empty())) {
        // A file name, never a line: the one rule for names from level data.
        std::string file = pieces.size() == 1 ? kest::Trim(pieces[0]) : std::string();
        if (IsQuoted(file)) file = file.substr(1, file.size() - 2);
        if (CheckDataFileName(file).empty()) {
            why = Lower(name) == "tutorialstart" ? "tutorial that is not a data file"
                                                 : "camera animation that is not a data file";
            return false;
        }
        return true;
    }
    if (!IsGameScriptCommand(name)) {
        why = "Game::" + name + " is not a level script command";
        return false;
    }
    // Timed commands run their first argument as a line later on.
    const bool timed = Lower(name) == "settimeout" || Lower(name) == "settimeat";
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!CheckArgument(kest::Trim(pieces[i]), timed && i == 0, depth, why)) return false;
    return true;
}

bool CLevelScriptGate::CheckArgument(const std::string& piece, bool runsLater, int depth, std::string& why) const
{
    if (piece.empty()) return true;
    if (IsQuoted(piece)) {
        if (!runsLater) return true;   // data
        // Only the outer quotes go; backslashes stay. An inner \"quit\" therefore begins with a
        // backslash, does not count as quoted, and is refused as a quote inside an argument.
        return CheckLine(piece.substr(1, piece.size() - 2), depth + 1, why);
    }
    if (CountQuotes(piece) != 0) {
        why = "quote inside an argument";
        return false;
    }
    // Unquoted: the console runs it as a line before the call.
    if (IsNumberText(piece)) return true;
    if (piece.find('(') != npos || piece.find(')') != npos || piece.find("::") != npos) {
        // The split at commas ignores parentheses: an unquoted "Game::PlayParticleEffect( smoke,
        // 1, 2 )" as an argument arrives as "Game::PlayParticleEffect( smoke" first, with one "("
        // and no ")". Such a call has to be quoted.
        if (std::count(piece.begin(), piece.end(), '(') != std::count(piece.begin(), piece.end(), ')')) {
            why = "call cut apart by a comma";
            return false;
        }
        return CheckStatement(piece, depth + 1, why);
    }
    if (!IsWord(piece) || !myIsCommand || myIsCommand(piece)) {
        why = "argument that would run";
        return false;
    }
    // A word the console does not know may be plain text for other commands, but here it would be
    // the whole line run later.
    if (runsLater) {
        why = "timed line that is not a call";
        return false;
    }
    return true;
}

} // namespace quillo
