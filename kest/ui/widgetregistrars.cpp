// Registers every engine widget class with the widget factory before main.
// Built as an OBJECT library (kest_ui_registrar) so that no linker drops it.
#include "kest/ui/button.h"
#include "kest/ui/checkbox.h"
#include "kest/ui/desktop.h"
#include "kest/ui/textinput.h"
#include "kest/ui/widgetfactory.h"
#include "kest/ui/window.h"

namespace {

bool RegisterWidgets()
{
    using namespace kest::ui;
    CWidgetFactory* factory = kest::CStaticSingleton<CWidgetFactory>::GetSingletonPtr();
    factory->Register<CWidget>("CWidget");
    factory->Register<CButtonWidget>("CButtonWidget");
    factory->Register<CModifiedButtonWidget>("CModifiedButtonWidget");
    factory->Register<CCheckboxWidget>("CCheckboxWidget");
    factory->Register<CSliderWidget>("CSliderWidget");
    factory->Register<CTextInputWidget>("CTextInputWidget");
    factory->Insert("CDesktopWidget", new impl::CDesktopFactoryMaker);
    CWindowWidget::Register("CWindowWidget");
    return true;
}

const bool theWidgetsRegistered = RegisterWidgets();

} // namespace
