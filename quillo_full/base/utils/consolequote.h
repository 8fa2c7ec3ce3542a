// Console lines built from outside text (level names, file names, server
// texts). The console splits arguments at commas and ends them at ")" and
// ";" whatever the quotes, so such a text could add arguments or whole
// commands to the line. Texts holding any of those characters, a double
// quote or a line break are refused rather than escaped: the console has no
// escape to offer.
#ifndef QUILLO_UTILS_CONSOLEQUOTE_H
#define QUILLO_UTILS_CONSOLEQUOTE_H

#include <string>
#include <vector>

namespace quillo {

// True when the text can stand inside a quoted console argument.
bool IsQuotableConsoleText(const std::string& text);

// The text in double quotes; false (quoted left alone) when it is refused.
bool QuoteConsoleArgument(const std::string& text, std::string& quoted);

// prefix + "( " + the quoted arguments joined by ", " + " )", such as
// Game::StartSubTask( "Game", "data/levels/a.xml" ); false (line left alone)
// when any argument is refused.
bool BuildConsoleLine(const std::string& prefix, const std::vector<std::string>& args,
                      std::string& line);

// Any text (a server's message, a localised text) as one quoted console
// argument that cannot end early: a double quote becomes a single one and
// control characters other than the line feed are dropped. The console
// keeps commas, ")" and ";" inside quotes as they are.
std::string QuoteConsoleText(const std::string& text);

// prefix + "(" + each text through QuoteConsoleText, joined by ", " + ")":
// Game::OpenPopUp("popup_messagebox", "Sorry, ...").
std::string QuotedConsoleLine(const std::string& prefix, const std::vector<std::string>& texts);

} // namespace quillo

#endif
