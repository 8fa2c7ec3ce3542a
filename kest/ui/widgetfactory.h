// The widget factory: widget makers by class name, registered before main
// (widgetregistrars.cpp, an OBJECT library). A name already present keeps its
// first maker. The engine itself builds widgets with their constructors.
#ifndef KEST_UI_WIDGETFACTORY_H
#define KEST_UI_WIDGETFACTORY_H

#include "kest/designpatterns/singleton.h"

#include <map>
#include <string>

namespace kest {
namespace ui {

class CWidget;

namespace impl {

class IGenericMaker
{
public:
    virtual ~IGenericMaker() {}
    // A new widget (the desktop's maker gives the one desktop instead).
    virtual CWidget* Create() = 0;
};

template <typename T>
class CGenericMakerImpl : public IGenericMaker
{
public:
    CWidget* Create() override { return new T; }
};

class CDesktopFactoryMaker : public IGenericMaker
{
public:
    CWidget* Create() override;
};

} // namespace impl

class CWidgetFactory : public CStaticSingleton<CWidgetFactory>
{
public:
    CWidgetFactory() {}
    ~CWidgetFactory() override;

    // Takes ownership; false (and the maker deleted) when the name is taken.
    bool Insert(const std::string& name, impl::IGenericMaker* maker);
    template <typename T>
    bool Register(const std::string& name)
    {
        return Insert(name, new impl::CGenericMakerImpl<T>);
    }
    bool Has(const std::string& name) const { return myMakers.count(name) != 0; }
    // Null for an unknown name; the caller owns what it gets (not the desktop).
    CWidget* Create(const std::string& name) const;

private:
    CWidgetFactory(const CWidgetFactory&) = delete;
    CWidgetFactory& operator=(const CWidgetFactory&) = delete;

    std::map<std::string, impl::IGenericMaker*> myMakers;
};

} // namespace ui
} // namespace kest

#endif
