/*
 * Finds the installed locale files by trying each two-letter name, and keeps the current language
 * code, whose file is loaded into the engine's text table. Localize passes through EnsureLocale,
 * which runs InitLocales once to log the codes, read the language names and take the language from
 * the options. SetLanguage does not start that step, so a language set before the first lookup is
 * overwritten by it.
 */
#include "quillo_full/base/locale/locale.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/localization/localization.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/options/globaloptions.h"

#include <sstream>

namespace quillo {

namespace {

std::string theLanguage;
std::map<std::string, std::string> theLocaleNames;
bool theInitialized = false;

// Ends with the opening quote, so the name starts right after the marker.
const char* const LANGUAGE_MARKER = "language=\"";

} // namespace

// The size is tested first, which keeps both index reads in range.
bool IsLanguageCode(const std::string& code)
{
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

// Does not check the code; callers do so before using text from outside. The path is relative to
// the working folder.
std::string GetLocaleFile(const std::string& code) { return "data/locales/" + code + ".xml"; }

std::vector<std::string> FindLocales()
{
    std::vector<std::string> codes;
    std::string code = "aa";
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) {
            code[0] = a;
            code[1] = b;
            if (kest::FileExists(GetLocaleFile(code))) codes.push_back(code);
        }
    }
    return codes;
}

namespace {

void LogLocaleCodes(const std::vector<std::string>& codes)
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    *log << "Locales: " << std::endl;
    for (const std::string& code : codes) *log << "  " << code << std::endl;
    *log << "Locales done" << std::endl;
}

} // namespace

void LogLocales() { LogLocaleCodes(FindLocales()); }

std::string ReadLanguageName(const std::string& fileName)
{
    std::string text;
    if (!kest::ReadFileLimited(fileName, text, kest::FILE_READ_MAX_BYTES, false)) return std::string();
    std::istringstream in(text);
    std::string line;
    while (kest::GetTextLine(in, line)) {
        const size_t marker = line.find(LANGUAGE_MARKER);
        if (marker == std::string::npos) continue;
        const std::string rest = line.substr(marker + std::char_traits<char>::length(LANGUAGE_MARKER));
        const size_t quote = rest.find('"');
        // An empty name, or one not closed on its own line, does not end the search: a comment
        // holding language="" is passed over for a later line.
        if (quote == std::string::npos || quote == 0) continue;
        return rest.substr(0, quote);
    }
    return std::string();
}

// The result of Load is dropped, which is why SetLanguage returns true even for a code without a
// file.
void LoadCurrentLocale() { kest::CLocalization::GetSingletonPtr()->Load(GetLocaleFile(theLanguage)); }

void InitLocales()
{
    // One look at the 676 possible names serves the log and the list.
    const std::vector<std::string> codes = FindLocales();
    LogLocaleCodes(codes);
    // insert keeps an existing entry, so running this again does not refresh a name.
    for (const std::string& code : codes) theLocaleNames.insert(std::make_pair(code, ReadLanguageName(GetLocaleFile(code))));
    theLanguage = CGlobalOptions::GetSingletonPtr()->myGame->language;
    if (!IsLanguageCode(theLanguage)) {
        kest::CLog::GetSingletonPtr()->Warning()
            << "InitLocales() - the language option is not a language code; using en" << std::endl;
        theLanguage = "en";
    }
    LoadCurrentLocale();
}

void EnsureLocale()
{
    if (theInitialized) return;
    // Set before the work, so a call that led back here would return instead of recursing.
    // InitLocales itself does not set it.
    theInitialized = true;
    InitLocales();
}

std::string Localize(const std::string& key)
{
    EnsureLocale();
    return kest::CLocalization::GetSingletonPtr()->GetText(key);
}

std::string GetLanguage() { return theLanguage; }

bool SetLanguage(const std::string& code)
{
    if (!IsLanguageCode(code)) {
        kest::CLog::GetSingletonPtr()->Error() << "SetLanguage() - not a language code, ignored" << std::endl;
        return false;
    }
    theLanguage = code;
    LoadCurrentLocale();
    return true;
}

const std::map<std::string, std::string>& GetLocaleNames() { return theLocaleNames; }

// Leaves the engine's table and the options alone; a test that needs those fresh deletes them
// itself.
void ResetLocalesForTests()
{
    theLanguage.clear();
    theLocaleNames.clear();
    theInitialized = false;
}

} // namespace quillo
