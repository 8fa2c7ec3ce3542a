// Before main: the one console log listener joins the log, and the console
// widget registers with the widget factory. At exit the listener leaves the
// log. Built as an OBJECT library (kest_consolewindow_registrar).
#include "kest/ui/console/consolelog.h"
#include "kest/ui/console/consolewindow.h"
#include "kest/ui/widgetfactory.h"

namespace {

struct SConsoleRegistrar
{
    SConsoleRegistrar()
    {
        listener = new kest::CLogListenerForConsole;
        kest::CLogListenerForConsole::SetInstance(listener);
        kest::CLog::GetSingletonPtr()->AddListener(listener);
        kest::CStaticSingleton<kest::ui::CWidgetFactory>::GetSingletonPtr()->Register<kest::ui::CConsoleWidget>(
            "CConsoleWidget");
    }
    ~SConsoleRegistrar()
    {
        if (kest::CLog::Exists()) kest::CLog::GetSingletonPtr()->RemoveListener(listener);
        kest::CLogListenerForConsole::SetInstance(nullptr);
        delete listener;
    }
    kest::CLogListenerForConsole* listener;
};

SConsoleRegistrar theConsoleRegistrar;

} // namespace
