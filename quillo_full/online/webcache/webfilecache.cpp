/*
 * Remembers which local file holds the download of which key, and keeps that map in an XML index
 * across runs. The constructor reads the index through Serialize and then sweeps leftovers from
 * the folder. In between, MakeFileName proposes a path for a new download and Add records it and
 * saves at once; the destructor saves once more. Paths from the index are checked before they are
 * believed, since the file may have changed between runs.
 */
#include "quillo_full/online/webcache/webfilecache.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/string/string.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"

#include <chrono>
#include <filesystem>
#include <set>

namespace quillo {

const char* const CWebFileCache::INDEX_FILE = "cache/cache_manager.xml";
const char* const CWebFileCache::INDEX_ROOT = "WebCache";

// The slash at the end matters to IsCachePath: without it a path in a neighbouring folder such as
// "cache2/" would pass the prefix test for "cache".
std::string WebCacheFolder() { return kest::GetFolder(kest::GetUserDataPath(CWebFileCache::INDEX_FILE)) + "/"; }

namespace {

// Only what the downloads could have made: a file of the cache folder whose
// path can stand in a quoted console argument.
bool IsCachePath(const std::string& path, const std::string& folder)
{
    // Strictly longer than the folder, so the folder itself is refused. The dot segments are
    // looked for because "/u/cache/../x.png" starts with "/u/cache/" and still lies outside it.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path.find('"') == std::string::npos && path.find("/../") == std::string::npos &&
           path.find("/./") == std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size is tested first, as the unsigned subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// The sweep must follow the reading: it spares the files that entries name, and with an empty map
// every old level file would go. A missing or empty index is not parsed and leaves the map empty.
CWebFileCache::CWebFileCache() : myLoaded(true)
{
    const std::string index = kest::FindUserFile(INDEX_FILE);
    if (kest::IsReadableRegularFile(index) && kest::GetFileSize(index) > 0) kest::XmlFileToValue(*this, index, INDEX_ROOT);
    Sweep();
}

int CWebFileCache::Sweep(int minimumAgeSeconds) const
{
    namespace fs = std::filesystem;
    std::set<std::string> kept;
    for (const auto& entry : myEntries) kept.insert(entry.second);
    const std::string folder = WebCacheFolder();
    // Files changed after this moment stay. With an age of 3600 s at 12:00 it is 11:00, so a file
    // from 11:30 is kept and one from 10:00 may go.
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::seconds(minimumAgeSeconds);
    int removed = 0;
    std::error_code error;
    // The error-code forms do not throw: a missing folder sets error and the loop does not run.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // Put together from the same folder text as the entries' paths, so that the look-up in
        // kept compares like with like.
        const std::string path = folder + name;
        // Only what a download of ours leaves: a level file, or a part of one.
        const bool partial = name.find(".part-") != std::string::npos;
        const bool level = name.compare(0, 4, "temp") == 0 && EndsWith(name, ".png");
        // A part goes whether or not an entry names it; a level file goes only when none does.
        if ((!partial && !level) || (level && !partial && kept.count(path))) continue;
        std::error_code ignored;
        // A younger one may belong to a download of another running game.
        if (!it->is_regular_file(ignored) || it->last_write_time(ignored) > oldest) continue;
        if (fs::remove(it->path(), ignored))
            ++removed;
    }
    if (removed)
        kest::CLog::GetSingletonPtr()->Debug() << "CWebFileCache - removed " << removed
                                              << " files of the cache that nothing refers to" << std::endl;
    return removed;
}

CWebFileCache::~CWebFileCache()
{
    if (myLoaded) Save();
    myEntries.clear();
}

// True only while the file is there. Get still gives the path of a vanished file, so a new
// download can land in the same place.
bool CWebFileCache::Has(const std::string& key) const
{
    const auto found = myEntries.find(key);
    return found != myEntries.end() && kest::FileExists(found->second);
}

std::string CWebFileCache::Get(const std::string& key) const
{
    const auto found = myEntries.find(key);
    return found == myEntries.end() ? std::string() : found->second;
}

// A key already known keeps its first path, and nothing is saved then.
void CWebFileCache::Add(const std::string& key, const std::string& path)
{
    // Saved at once: a game killed later must not orphan the download.
    if (myEntries.emplace(key, path).second && !Save())
        kest::CLog::GetSingletonPtr()->Error() << "CWebFileCache - the index cannot be saved" << std::endl;
}

// The same key gives the same name as long as no file has it. The name is not reserved: nothing is
// created here, so two calls before the download lands return the same path.
std::string CWebFileCache::MakeFileName(const std::string& key, const std::string& extension) const
{
    const std::string name = kest::MakeAlphaNumeric("temp_" + kest::HashString(key, 16));
    return kest::MakeUniqueFileName(kest::GetUserDataPath("cache/" + name), extension) + "." + extension;
}

bool CWebFileCache::Save() const
{
    return kest::XmlValueToFile(*this, kest::GetUserDataPath(INDEX_FILE), INDEX_ROOT);
}

// Serves both directions. Reading replaces the whole map.
void CWebFileCache::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting())
    {
        for (auto& entry : myEntries)
        {
            context.BeginChild("Entry");
            context.AddAttribute("id", kest::CAnyContainer(entry.first));
            std::string path = entry.second;
            kest::XmlSerialize(context, path, "Value");
            context.EndChild("Entry");
        }
        return;
    }
    myEntries.clear();
    const std::string folder = WebCacheFolder();
    const kest::CXmlNode* root = context.GetCurrentNode();
    for (int i = 0; root && i < root->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = root->GetChild(i);
        if (child->GetName() != "Entry") continue;
        std::string key;
        kest::XmlReadAttribute(child, "id", key);
        const kest::CXmlNode* value = kest::XmlFindChild(child, "Value");
        const std::string path = value ? value->GetContent() : std::string();
        // An entry without a Value has an empty path and fails the first test. Of two entries with
        // one id the first stays. What is dropped here also disappears from the index at the next
        // Save.
        if (IsCachePath(path, folder) && kest::FileExists(path)) myEntries.emplace(key, path);
    }
}

} // namespace quillo
