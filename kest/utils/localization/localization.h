// CLocalization: the process-wide table that turns a text key into the text
// of the current language. The game loads one table per language
// ("data/locales/" + language + ".xml") and passes every user-visible text
// through GetText; a key the table lacks is shown as it stands.
//
// The file: a root element of any name holding "Entry" elements, each with
// the key in its attribute "id" and the translated text as its content. Of
// two entries with one key the first stays; loading replaces the whole table.
//
// The table is a CStaticSingleton: the game deletes it at shutdown, a later
// access makes a fresh, empty one. Main thread only.
#ifndef KEST_UTILS_LOCALIZATION_LOCALIZATION_H
#define KEST_UTILS_LOCALIZATION_LOCALIZATION_H

#include "kest/designpatterns/singleton.h"

#include <map>
#include <string>

namespace kest {

class CXmlSerializeContext;

class CLocalization : public CStaticSingleton<CLocalization>
{
public:
    ~CLocalization() override;

    // The entry's text, or the key itself when there is none.
    std::string GetText(const std::string& key) const;
    // Adds the entry when the key is absent; an existing entry keeps its text.
    void AddText(const std::string& key, const std::string& text);
    bool HasText(const std::string& key) const;
    int GetEntryCount() const { return static_cast<int>(myEntries.size()); }

    // Replaces the table with the file's entries. A file that cannot be read
    // is logged by the reader, leaves the table as it was and gives false.
    bool Load(const std::string& fileName);

    // Reading empties the table and takes every "Entry" child in document
    // order; writing appends one "Entry" per entry in key order.
    void Serialize(CXmlSerializeContext& context);

private:
    friend class CStaticSingleton<CLocalization>;

    CLocalization();
    CLocalization(const CLocalization&) = delete;
    CLocalization& operator=(const CLocalization&) = delete;

    // Plain byte order of the keys.
    std::map<std::string, std::string> myEntries;
};

namespace localization {

// Names of the table file's elements.
inline const char* const ENTRY_ELEMENT = "Entry";
inline const char* const ENTRY_ID = "id";

} // namespace localization

} // namespace kest

#endif
