// CTextureManager<T,R>: shares renderer textures by image file name, one
// singleton per renderer. T is a pointer to the renderer's texture record, R a
// releaser whose call R()(texture) frees one record.
//
// An entry holds the texture, the number of surfaces using it and a keep flag
// (set by a preload, cleared by an unload). The texture is freed when the
// count reaches 0 with the keep flag clear. Textures that were never
// registered (blank buffers) are freed by Release at once.
//
// At destruction the remaining entries are reported ("CTextureManager
// unreleased garbage!") and dropped without freeing their textures: the
// renderer deletes its texture objects itself right after.
// Main thread only.
#ifndef KEST_GFX_CORE_TEXTUREMANAGER_H
#define KEST_GFX_CORE_TEXTUREMANAGER_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/log/log.h"

#include <map>
#include <ostream>
#include <string>

namespace kest {

template <class T, class R>
class CTextureManager : public CStaticSingleton<CTextureManager<T, R> >
{
public:
    struct CEntry
    {
        T texture;
        unsigned int count;
        bool keep;
    };
    typedef std::map<std::string, CEntry> EntryMap;

    CTextureManager() : myMessages(true) {}

    ~CTextureManager() override
    {
        if (!myMessages) return;
        CLog* log = CLog::GetSingletonPtr();
        if (myEntries.empty()) {
            log->Debug() << "CTextureManager died gracefully" << std::endl;
            return;
        }
        log->Error() << "CTextureManager unreleased garbage!" << std::endl;
        log->Indent();
        for (typename EntryMap::const_iterator it = myEntries.begin(); it != myEntries.end(); ++it) {
            log->Error() << it->first << "\t" << it->second.count << ", " << (it->second.keep ? 1 : 0)
                         << std::endl;
        }
        log->Unindent();
    }

    // Counts one more user of a registered name.
    T GetPointer(const std::string& name)
    {
        typename EntryMap::iterator it = myEntries.find(name);
        if (it == myEntries.end()) {
            if (myMessages) {
                CLog::GetSingletonPtr()->Warning()
                    << "CTextureManager::GetPointer() - trying to get pointer to a file that doesn't exist: "
                    << name << std::endl;
            }
            return T();
        }
        ++it->second.count;
        return it->second.texture;
    }

    // keep false: the caller is making a surface on it (count 1); keep true:
    // a preload held by the keep flag alone (count 0).
    void AddNew(const std::string& name, T texture, bool keep)
    {
        if (myEntries.find(name) != myEntries.end()) {
            if (myMessages) {
                CLog::GetSingletonPtr()->Error()
                    << "CTextureManager::AddNew() - trying to add a new texture, but we already have one of the same name: "
                    << name << std::endl;
            }
            return;
        }
        CEntry entry;
        entry.texture = texture;
        entry.count = keep ? 0u : 1u;
        entry.keep = keep;
        myEntries.insert(typename EntryMap::value_type(name, entry));
    }

    void Release(T texture)
    {
        if (!texture) return;
        for (typename EntryMap::iterator it = myEntries.begin(); it != myEntries.end(); ++it) {
            if (it->second.texture != texture) continue;
            if (it->second.count > 0) --it->second.count;
            if (it->second.count == 0 && !it->second.keep) {
                myEntries.erase(it);
                R()(texture);
            }
            return;
        }
        R()(texture);
    }

    void UnloadFile(const std::string& name)
    {
        typename EntryMap::iterator it = myEntries.find(name);
        if (it == myEntries.end()) {
            if (myMessages) {
                CLog::GetSingletonPtr()->Warning()
                    << "CTextureManager::UnloadFile() - trying to unload a file that doesn't exist: " << name
                    << std::endl;
            }
            return;
        }
        it->second.keep = false;
        if (it->second.count == 0) {
            T texture = it->second.texture;
            myEntries.erase(it);
            R()(texture);
        }
    }

    // Ends every preload: textures held by one alone are freed, those in
    // use go with their last surface. A graphics task that stops takes its
    // cache with it; a later unload finds nothing.
    void UnloadUnused()
    {
        for (typename EntryMap::iterator it = myEntries.begin(); it != myEntries.end();) {
            if (it->second.count > 0) {
                it->second.keep = false;
                ++it;
                continue;
            }
            T texture = it->second.texture;
            it = myEntries.erase(it);
            R()(texture);
        }
    }

    // A preload of a registered name: the keep flag holds it too. False
    // when the name is not registered.
    bool Keep(const std::string& name)
    {
        typename EntryMap::iterator it = myEntries.find(name);
        if (it == myEntries.end()) return false;
        it->second.keep = true;
        return true;
    }

    // Looks a name up without counting; null when not registered.
    T Find(const std::string& name) const
    {
        typename EntryMap::const_iterator it = myEntries.find(name);
        return it == myEntries.end() ? T() : it->second.texture;
    }

    const EntryMap& GetEntries() const { return myEntries; }
    // Registered textures that some surface still uses.
    int CountInUse() const
    {
        int count = 0;
        for (typename EntryMap::const_iterator it = myEntries.begin(); it != myEntries.end(); ++it)
            if (it->second.count > 0) ++count;
        return count;
    }

    void SetMessages(bool on) { myMessages = on; }
    bool GetMessages() const { return myMessages; }

private:
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    EntryMap myEntries;
    bool myMessages;
};

} // namespace kest

#endif
