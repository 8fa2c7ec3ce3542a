// Every line a level runs (start-up and level-end events, timed commands,
// collision scripts, whatever level it comes from, ours included) passes this
// gate first. Levels come from downloads, dropped files and solution files,
// so their lines are outside input: only "Game::" calls of the gameplay
// script commands pass, with timed commands' lines checked in turn, and
// "Audio::PlayEffect" of a file under "data/sfx/"; the sound, a
// "Game::CameraLoadAnimation" file and a "Game::TutorialStart" file pass the
// data file-name rule (quillo_full/base/utils/filenames.h). Anything else is refused,
// logged once per distinct line, and never run.
//
// The check follows the console's own reading of a line: statements split
// at ";" outside quotes, comments after "//", the arguments of a call split
// at "," outside quotes and every unquoted one run as a line of its own
// before the call; a quoted argument is data. Main thread only.
#ifndef QUILLO_WORLD_SCRIPTS_SCRIPTGATE_LEVELSCRIPTGATE_H
#define QUILLO_WORLD_SCRIPTS_SCRIPTGATE_LEVELSCRIPTGATE_H

#include <functional>
#include <set>
#include <string>

namespace kest {
class CConsole;
}

namespace quillo {

class CLevelScriptGate
{
public:
    // Whether a bare word would run as a command of the console the line
    // runs on (an unquoted argument runs as a line of its own).
    typedef std::function<bool(const std::string& word)> IsCommandFunction;

    // Bare words are checked against the console's commands; without a
    // console every bare word counts as one that would run.
    explicit CLevelScriptGate(const kest::CConsole* console);
    explicit CLevelScriptGate(const IsCommandFunction& isCommand);

    // True when the line may run; otherwise why says what was refused.
    bool IsAllowed(const std::string& line, std::string* why = nullptr) const;

    // Runs an allowed line on the console and gives its answer; a refused
    // line is logged (the first time) and gives the empty text.
    std::string Run(kest::CConsole* console, const std::string& line);

    // True for the gameplay script commands a level may call through "Game::".
    static bool IsGameScriptCommand(const std::string& name);

private:
    bool CheckLine(const std::string& line, int depth, std::string& why) const;
    bool CheckStatement(const std::string& statement, int depth, std::string& why) const;
    bool CheckArgument(const std::string& piece, bool runsLater, int depth, std::string& why) const;

    IsCommandFunction myIsCommand;
    std::set<std::string> myRefused;
};

} // namespace quillo

#endif
