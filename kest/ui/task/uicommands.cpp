// The widgets a start-up script builds through the UI task's console.
#include "kest/ui/task/uitask.h"
#include "kest/ui/task/widgetrecord.h"

#include "kest/application/application.h"
#include "kest/ui/button.h"
#include "kest/ui/checkbox.h"
#include "kest/ui/desktop.h"
#include "kest/ui/textinput.h"
#include "kest/ui/window.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"

#include <cmath>
#include <sstream>

namespace kest {

namespace {

const char* const WIDGET_ERROR = "[ERROR] UI: no widget of that name\n";

// Reads an argument as a whole number. The range test comes before the cast because converting a
// NaN or a double too big for int is undefined in C++. Fractions are cut towards zero: 10.9 gives
// 10 and -10.9 gives -10. 100000 passes, 100001 gives 0.
int IntArg(CConsoleArgs* args, int index)
{
    const double value = args->GetNumber(index);
    if (!std::isfinite(value) || std::fabs(value) > 100000.0) return 0;
    return static_cast<int>(value);
}

} // namespace

void CUiTask::CWidgetRecord::Changed()
{
    CLog::GetSingletonPtr()->Write("UI: " + myName + " = " + GetValue() + "\n");
    RunLine();
}

void CUiTask::CWidgetRecord::RunLine()
{
    // A copy, since the line may itself remove or replace this widget, which destroys the record
    // and myLine with it while Execute still runs.
    const std::string line = myLine;
    if (line.empty()) return;
    if (CConsole* console = CApplicationFactory::GetSingletonPtr()->GetConsole())
        console->Execute(line, false);
}

// Asks the widget itself for its state, so the record holds no copy that could go stale. A widget
// that is gone gives an empty string; one that matches none of the casts falls through to "shown".
std::string CUiTask::CWidgetRecord::GetValue() const
{
    ui::CWidget* widget = GetWidget();
    if (!widget) return std::string();
    if (auto* box = dynamic_cast<ui::CCheckboxWidget*>(widget)) return box->IsChecked() ? "true" : "false";
    if (auto* slider = dynamic_cast<ui::CSliderWidget*>(widget))
    {
        std::ostringstream out;
        // Three significant digits, not three decimals: 0.12345 is written as 0.123 and 12.345 as
        // 12.3.
        out.precision(3);
        out << slider->GetValue();
        return out.str();
    }
    if (auto* field = dynamic_cast<ui::CTextInputWidget*>(widget))
        return field->GetDisplayText(field->GetText());  // a password stays out of the log
    if (auto* window = dynamic_cast<ui::CWindowWidget*>(widget))
    {
        const ui::Rect& r = window->GetRect();
        return std::string(window->IsClosed() ? "closed " : "open ") + std::to_string(r.x) + " " +
               std::to_string(r.y) + " " + std::to_string(r.w) + " " + std::to_string(r.h);
    }
    return "shown";
}

std::string CUiTask::AddWidget(const std::string& kind, CConsoleArgs* args)
{
    // Name, x, y, w, h and sprite file make 6; a checkbox adds its state and a text input its
    // cursor file for 7. The line at the end is not counted, so leaving it out passes this check.
    const int needed = kind == "button" || kind == "slider" || kind == "window" ? 6 : 7;
    const std::string name = args ? args->GetString(0) : std::string();
    if (!args || args->Size() < needed || name.empty())
    {
        CLog::GetSingletonPtr()->Error() << "CUiTask::AddWidget() - too few arguments for a " << kind
                                         << "\n";
        return "[ERROR] UI: a " + kind + " needs a name, x, y, w, h and a sprite file\n";
    }
    // Runs after the argument check, so a rejected call leaves the existing widget alone.
    myWidgets.erase(name);  // a new widget of the same name replaces the old one

    ui::CDesktopWidget* desktop = CStaticSingleton<ui::CDesktopWidget>::GetSingletonPtr();
    const ui::Rect rect(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4));
    const std::string sprite = args->GetString(5);
    ui::CWidget* widget = nullptr;
    std::string line;
    if (kind == "button")
    {
        widget = new ui::CButtonWidget(desktop, rect, false, name, sprite);
        line = args->GetString(6);
    }
    else if (kind == "checkbox")
    {
        widget = new ui::CCheckboxWidget(desktop, rect, false, name, sprite, args->GetNumber(6) != 0);
        line = args->GetString(7);
    }
    else if (kind == "slider")
    {
        widget = new ui::CSliderWidget(desktop, rect, false, name, sprite, ui::Rect());
        line = args->GetString(6);
    }
    else if (kind == "window")
    {
        widget = new ui::CWindowWidget(desktop, rect, false, name, sprite);
    }
    else
    {
        widget = new ui::CTextInputWidget(desktop, rect, false, name, sprite, args->GetString(6), true);
        line = args->GetString(7);
    }

    CWidgetRecord* record = new CWidgetRecord(name, line, widget);
    myWidgets[name].reset(record);
    // Connects one signal at most. A button's click goes straight to RunLine, while the other
    // slots pass through Changed and log the value first. A window has no signal here, and its
    // line stayed empty above.
    if (auto* button = dynamic_cast<ui::CButtonWidget*>(widget))
        button->myClicked.Connect(record, &CWidgetRecord::Clicked);
    else if (auto* box = dynamic_cast<ui::CCheckboxWidget*>(widget))
        box->myValueChanged.Connect(record, &CWidgetRecord::Checked);
    else if (auto* slider = dynamic_cast<ui::CSliderWidget*>(widget))
        slider->myValueChanged.Connect(record, &CWidgetRecord::Slid);
    else if (auto* field = dynamic_cast<ui::CTextInputWidget*>(widget))
        field->myReturnKey.Connect(record, &CWidgetRecord::Returned);
    return std::string();
}

std::string CUiTask::ReportWidget(const std::string& name)
{
    auto it = myWidgets.find(name);
    // An entry can outlast its widget; GetWidget then returns null and the name is reported as
    // unknown.
    if (it == myWidgets.end() || !it->second->GetWidget()) return WIDGET_ERROR;
    CLog::GetSingletonPtr()->Write("UI: " + name + " = " + it->second->GetValue() + "\n");
    return std::string();
}

std::string CUiTask::RemoveWidget(const std::string& name)
{
    // Erasing the record also deletes its widget if that still exists. A record whose widget is
    // already gone is erased too and counts as success.
    if (!myWidgets.erase(name)) return WIDGET_ERROR;
    return std::string();
}

} // namespace kest
