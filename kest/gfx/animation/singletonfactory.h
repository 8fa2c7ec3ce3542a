// CSingletonFactory<K,T>: a process-wide CPlugFactory, one per key and base
// type, made on first use (CStaticSingleton). Each key holds one owned maker;
// the first maker registered under a key stays. Destroying the factory
// deletes its makers.
//
// The constructor is declared here and defined below, so that a factory
// whose makers must always be there can give it an explicit specialisation
// that registers them (the frame factory does).
//
// Main thread only; makers are registered during static initialisation.
#ifndef KEST_GFX_ANIMATION_SINGLETONFACTORY_H
#define KEST_GFX_ANIMATION_SINGLETONFACTORY_H

#include "kest/designpatterns/plugfactory.h"
#include "kest/designpatterns/singleton.h"

namespace kest {

template <typename K, typename T>
class CSingletonFactory : public CStaticSingleton<CSingletonFactory<K, T> >,
                          public CPlugFactory<K, T>
{
public:
    CSingletonFactory();
    ~CSingletonFactory() override {}
};

template <typename K, typename T>
CSingletonFactory<K, T>::CSingletonFactory()
{
}

// Registers U under the key on construction; one static object per class.
template <typename K, typename T, typename U>
class CSingletonFactoryRegistrar
{
public:
    explicit CSingletonFactoryRegistrar(const K& key)
    {
        CSingletonFactory<K, T>* factory = CSingletonFactory<K, T>::GetSingletonPtr();
        if (factory) factory->template RegisterMaker<U>(key);
    }
};

} // namespace kest

#endif
