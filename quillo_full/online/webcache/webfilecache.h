// The web file cache: shared levels downloaded from the web service stay as
// files in the per-user "cache/" folder, so that playing one again needs no
// network. The cache maps a key ("qx://<level id>") to the file that holds
// it and keeps that index in the per-user "cache/cache_manager.xml", saved
// (atomically) after each new entry, so a killed game loses none. The
// downloads write the files; at start the cache removes what nothing refers
// to any more: level files without an entry and parts of killed downloads.
//
// The index's paths end up in console lines, so on reading only paths inside
// the per-user cache folder that hold no double quote are kept.
//
// Main thread only.
#ifndef QUILLO_ONLINE_WEBCACHE_WEBFILECACHE_H
#define QUILLO_ONLINE_WEBCACHE_WEBFILECACHE_H

#include "kest/designpatterns/singleton.h"

#include <map>
#include <string>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CWebFileCache : public kest::CSingleton<CWebFileCache>
{
public:
    static const char* const INDEX_FILE;  // "cache/cache_manager.xml"
    static const char* const INDEX_ROOT;  // "WebCache"

    // Reads the index (a per-user copy wins); none gives an empty index.
    // Then sweeps the folder.
    CWebFileCache();
    // Saves the index, then empties it.
    ~CWebFileCache() override;

    // The key has an entry and its file exists.
    bool Has(const std::string& key) const;
    // The stored path; empty without an entry.
    std::string Get(const std::string& key) const;
    // A key already present keeps its old path; a new entry is saved at once.
    void Add(const std::string& key, const std::string& path);
    // A new, unused per-user path for the key; creates nothing. The same key
    // always gives the same first candidate.
    std::string MakeFileName(const std::string& key, const std::string& extension) const;
    // Writes the index to the per-user folder.
    bool Save() const;
    // Removes the cache folder's level files ("temp*.png") that no entry
    // names and partial downloads (".part-"), older than the age (a younger
    // one may be another game's download under way); how many went.
    int Sweep(int minimumAgeSeconds = SWEEP_AGE_SECONDS) const;
    static const int SWEEP_AGE_SECONDS = 600;

    // Both directions: reading clears the index and keeps the entries whose
    // files exist inside the cache folder (the first of a key wins).
    void Serialize(kest::CXmlSerializeContext& context);

    const std::map<std::string, std::string>& GetEntries() const { return myEntries; }

private:
    bool myLoaded;
    std::map<std::string, std::string> myEntries;
};

// The per-user cache folder, with a trailing "/".
std::string WebCacheFolder();

} // namespace quillo

#endif
