#include "quillo_full/online/webcache/webfilecache.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlserialize.h"

namespace quillo {

const char* const CWebFileCache::INDEX_FILE = "cache/cache_manager.xml";
const char* const CWebFileCache::INDEX_ROOT = "WebCache";

std::string WebCacheFolder() { return kest::GetFolder(kest::GetUserDataPath(CWebFileCache::INDEX_FILE)) + "/"; }

namespace {

// Only what the downloads could have made: a file of the cache folder whose
// path can stand in a quoted console argument.
bool IsCachePath(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path.find('"') == std::string::npos && path.find("/../") == std::string::npos &&
           path.find("/./") == std::string::npos;
}

} // namespace

CWebFileCache::CWebFileCache() : myLoaded(true)
{
    const std::string index = kest::FindUserFile(INDEX_FILE);
    if (kest::IsReadableRegularFile(index) && kest::GetFileSize(index) > 0) kest::XmlFileToValue(*this, index, INDEX_ROOT);
}

CWebFileCache::~CWebFileCache()
{
    if (myLoaded) Save();
    myEntries.clear();
}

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

void CWebFileCache::Add(const std::string& key, const std::string& path) { myEntries.emplace(key, path); }

std::string CWebFileCache::MakeFileName(const std::string& key, const std::string& extension) const
{
    const std::string name = kest::MakeAlphaNumeric("temp_" + kest::HashString(key, 16));
    return kest::MakeUniqueFileName(kest::GetUserDataPath("cache/" + name), extension) + "." + extension;
}

bool CWebFileCache::Save() const
{
    return kest::XmlValueToFile(*this, kest::GetUserDataPath(INDEX_FILE), INDEX_ROOT);
}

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
        if (IsCachePath(path, folder) && kest::FileExists(path)) myEntries.emplace(key, path);
    }
}

} // namespace quillo
