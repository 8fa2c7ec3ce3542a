// The game's languages: the installed locales ("data/locales/<code>.xml", a
// code being two lower-case letters), the current language code, and the one
// lookup Localize that turns a "LOL_" key into the current language's text.
// The first Localize finds the locales, takes the language from the game
// options and loads its file into the engine's table. Main thread only.
#ifndef QUILLO_LOCALE_LOCALE_H
#define QUILLO_LOCALE_LOCALE_H

#include <map>
#include <string>
#include <vector>

namespace quillo {

std::string Localize(const std::string& key);
// Loads the current language as the first Localize does, for text sprites
// that look their keys up in the engine's table; later calls do nothing.
void EnsureLocale();

std::string GetLanguage();
// Sets the code and loads its file at once; the game option is not changed.
// Anything but two lower-case letters is refused with a log line (the code
// names a file).
bool SetLanguage(const std::string& code);
// Code to language name, in code order.
const std::map<std::string, std::string>& GetLocaleNames();
std::vector<std::string> FindLocales();
void LogLocales();
// The name in the file's line language="...", or "" when there is none.
std::string ReadLanguageName(const std::string& fileName);
void LoadCurrentLocale();
void InitLocales();

// "data/locales/<code>.xml"
std::string GetLocaleFile(const std::string& code);
bool IsLanguageCode(const std::string& code);

// Tests only: back to the state at program start.
void ResetLocalesForTests();

} // namespace quillo

#endif
