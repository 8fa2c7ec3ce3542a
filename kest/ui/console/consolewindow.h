// The developer's in-game console: a window "Dev-tool" on the desktop that
// shows the log (CConsoleWidget, drawn by the console log listener) above a
// one-line text input. Return runs the typed line on the main console, with
// its echo and result in the log; Up and Down walk through the lines entered
// before, newest first. The debug task owns the window object and toggles it.
// Main thread only.
#ifndef KEST_UI_CONSOLE_CONSOLEWINDOW_H
#define KEST_UI_CONSOLE_CONSOLEWINDOW_H

#include "kest/ui/widget.h"
#include "kest/utils/signalslot/signal.h"

#include <string>
#include <vector>

namespace kest {

class CFont;

namespace ui {

class CWindowWidget;
class CTextInputWidget;

class CConsoleWidget : public CWidget
{
public:
    // Without font or sprite (the widget factory's maker).
    CConsoleWidget();
    CConsoleWidget(CWidget* parent, const std::string& name);
    ~CConsoleWidget() override;

    CFont* GetFont() const { return myFont; }

private:
    CFont* myFont;
};

} // namespace ui

class CConsoleWindow
{
public:
    CConsoleWindow();
    virtual ~CConsoleWindow();

    // Closes the window when open, else builds it.
    void Toggle();
    bool IsOpen() const { return myWindow != nullptr; }

    // Slots of the text input's Return, Up and Down.
    void ExecuteInput();
    void HistoryBack();
    void HistoryForward();

    ui::CWindowWidget* GetWindow() const { return myWindow; }
    ui::CTextInputWidget* GetInput() const { return myInput; }
    const std::vector<std::string>& GetHistory() const { return myHistory; }
    int GetHistoryPosition() const { return myPosition; }

    CSignal& GetIncomingConnections() { return myConnections; }

private:
    void Show(int position);

    CSignal myConnections;
    ui::CWindowWidget* myWindow;
    ui::CTextInputWidget* myInput;
    std::vector<std::string> myHistory;
    int myPosition;
};

} // namespace kest

#endif
