// Listing the folders and files of a folder.
#include "kest/utils/filesystem/filesystem.h"

#include "kest/utils/filesystem/filesysteminternal.h"
#include "kest/utils/string/string.h"

#include <algorithm>

#include <dirent.h>

namespace kest {

namespace {

using namespace filesystem_impl;

// Case-insensitive name order with a byte-wise tie break, so listings are the
// same on every run and every file system.
bool NameLess(const std::string& a, const std::string& b)
{
    // Lowering both sides first puts "B.xml" between "a.xml" and "c.xml". "A" and "a" tie there
    // and the byte comparison puts "A" first, so two different names never count as equal.
    const std::string la = ToLower(a), lb = ToLower(b);
    if (la != lb) return la < lb;
    return a < b;
}

} // namespace

CDirectoryListing::CDirectoryListing() : myCursor(0) {}

CDirectoryListing::CDirectoryListing(const std::string& pathWithMask) : myCursor(0)
{
    ReadFolders(pathWithMask);
}

void CDirectoryListing::Read(const std::string& pathWithMask) { Scan(pathWithMask, true, true); }

void CDirectoryListing::ReadFolders(const std::string& pathWithMask)
{
    Scan(pathWithMask, true, false);
}

void CDirectoryListing::ReadFiles(const std::string& pathWithMask)
{
    Scan(pathWithMask, false, true);
}

void CDirectoryListing::Scan(const std::string& pathWithMask, bool folders, bool files)
{
    myNames.clear();
    myCursor = 0;

    // A lone "." would otherwise end up as the mask and match nothing, so it is turned into a
    // listing of the working folder first.
    std::string path = pathWithMask == "." ? std::string("./*.*") : pathWithMask;
    path = ConvertBackslashes(path);
    const std::string::size_type first = path.find_first_not_of(" \t");
    const std::string::size_type last = path.find_last_not_of(" \t");
    path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);

    // The folder to enumerate (the search path without its "*.*") and the mask.
    std::string folder;
    std::string mask;
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        folder = "./";
        mask = path;
    }
    else
    {
        folder = path.substr(0, slash);
        if (folder.empty() || folder.back() != '/') folder += "/";
        const std::string tail = path.substr(slash + 1);
        mask = tail.find('.') != std::string::npos ? tail : std::string("*.*");
    }

    std::vector<std::string> folderNames;
    std::vector<std::string> fileNames;
    // A folder that cannot be opened leaves both lists empty, so the caller gets an empty listing
    // and no report.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.empty() || name == "." || name == "..") continue;
            if (IsFolder(folder + name))
            {
                // The added "." lets a folder without an extension pass "*.*", as "sub" is tested
                // as "sub.". It also keeps a folder "old.xml" out of "*.xml", because "old.xml."
                // ends in a dot.
                if (folders && MatchWildcard(name + ".", mask)) folderNames.push_back(name);
            }
            else if (files && MatchWildcard(name, mask))
            {
                fileNames.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(folderNames.begin(), folderNames.end(), NameLess);
    std::sort(fileNames.begin(), fileNames.end(), NameLess);
    myNames = folderNames;
    myNames.insert(myNames.end(), fileNames.begin(), fileNames.end());
}

std::string CDirectoryListing::Next()
{
    // Entry names are never empty, so an empty string marks the end, and further calls keep
    // returning it.
    if (myCursor >= myNames.size()) return std::string();
    return myNames[myCursor++];
}

bool CDirectoryListing::IsEnd() const { return myCursor >= myNames.size(); }

bool CDirectoryListing::IsEmpty() const { return myNames.empty(); }

} // namespace kest
