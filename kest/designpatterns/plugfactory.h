// CPlugFactory<K,T>: makes objects of classes derived from T by key. Each key
// has one owned maker; the first maker registered under a key stays, later
// ones are discarded, so nothing can swap a class out from under a name once
// it is known. Keys compare with std::less<K> (exact for std::string).
//
// Not thread-safe: makers are registered during static initialisation or on
// the main thread.
#ifndef KEST_DESIGNPATTERNS_PLUGFACTORY_H
#define KEST_DESIGNPATTERNS_PLUGFACTORY_H

#include <map>
#include <memory>
#include <vector>

namespace kest {

template <typename K, typename T>
class CPlugFactory
{
public:
    class CGenericMaker
    {
    public:
        virtual ~CGenericMaker() {}
        virtual T* Create() = 0;
    };

    // Makes a U with its default constructor.
    template <typename U>
    class CTemplateMaker : public CGenericMaker
    {
    public:
        T* Create() override { return new U; }
    };

    CPlugFactory() = default;
    CPlugFactory(const CPlugFactory&) = delete;
    CPlugFactory& operator=(const CPlugFactory&) = delete;

    // Takes ownership of maker; returns false (and deletes it) when the key
    // already has one. A null maker is ignored.
    bool RegisterMaker(const K& key, CGenericMaker* maker)
    {
        std::unique_ptr<CGenericMaker> owned(maker);
        if (!owned || myMakers.count(key)) return false;
        myMakers.emplace(key, std::move(owned));
        return true;
    }

    template <typename U>
    bool RegisterMaker(const K& key)
    {
        if (myMakers.count(key)) return false;
        return RegisterMaker(key, new CTemplateMaker<U>);
    }

    // A new object the caller owns, or null for an unknown key.
    T* Create(const K& key) const
    {
        typename MakerMap::const_iterator it = myMakers.find(key);
        return it == myMakers.end() ? nullptr : it->second->Create();
    }

    bool HasMaker(const K& key) const { return myMakers.count(key) != 0; }

    // Every key, in key order.
    std::vector<K> GetKeys() const
    {
        std::vector<K> keys;
        for (typename MakerMap::const_iterator it = myMakers.begin(); it != myMakers.end(); ++it)
            keys.push_back(it->first);
        return keys;
    }

    void Clear() { myMakers.clear(); }

private:
    typedef std::map<K, std::unique_ptr<CGenericMaker>> MakerMap;
    MakerMap myMakers;
};

} // namespace kest

#endif
