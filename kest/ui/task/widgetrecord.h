// The record of one widget a start-up script made through the UI task.
#ifndef KEST_UI_TASK_WIDGETRECORD_H
#define KEST_UI_TASK_WIDGETRECORD_H

#include "kest/ui/task/uitask.h"
#include "kest/ui/widget.h"
#include "kest/utils/signalslot/signal.h"

#include <memory>
#include <string>

namespace kest {

// Its name, its line and the slots its signals reach. The widget belongs to
// the desktop; the record only watches whether it is still there, and
// deletes it when the record goes first.
class CUiTask::CWidgetRecord : public CSlotTarget
{
public:
    CWidgetRecord(const std::string& name, const std::string& line, ui::CWidget* widget)
        : myName(name), myLine(line), myWidget(widget), myLife(widget->GetLifeMark())
    {
    }
    ~CWidgetRecord() override
    {
        if (!myLife.expired()) delete myWidget;
    }

    ui::CWidget* GetWidget() const { return myLife.expired() ? nullptr : myWidget; }
    // "true"/"false", the slider's value, the field's text.
    std::string GetValue() const;

    // Each slot runs the line last: the line may remove this record.
    void Clicked() { RunLine(); }
    void Checked(bool) { Changed(); }
    void Slid(float) { Changed(); }
    void Returned() { Changed(); }

private:
    void Changed();
    void RunLine();

    std::string myName;
    std::string myLine;
    ui::CWidget* myWidget;
    std::weak_ptr<void> myLife;
};

} // namespace kest

#endif
