/*
 * Looks up widget makers by class name in a map whose pointers the factory owns from Insert until
 * its destruction.
 */
#include "kest/ui/widgetfactory.h"

#include "kest/ui/desktop.h"

namespace kest {
namespace ui {

CWidget* impl::CDesktopFactoryMaker::Create()
{
    return CStaticSingleton<CDesktopWidget>::GetSingletonPtr();
}

CWidgetFactory::~CWidgetFactory()
{
    for (auto& entry : myMakers) delete entry.second;
}

bool CWidgetFactory::Insert(const std::string& name, impl::IGenericMaker* maker)
{
    if (!maker) return false;
    // Checked before the assignment below, which would overwrite the first maker's pointer and so
    // leak it.
    if (myMakers.count(name))
    {
        delete maker;
        return false;
    }
    myMakers[name] = maker;
    return true;
}

CWidget* CWidgetFactory::Create(const std::string& name) const
{
    auto it = myMakers.find(name);
    return it == myMakers.end() ? nullptr : it->second->Create();
}

} // namespace ui
} // namespace kest
