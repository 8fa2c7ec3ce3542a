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

#include <memory>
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
    // False too once the window went with the desktop (the UI task stopped
    // first): it is then never deleted here again.
    bool IsOpen() const { return myWindow && !myWindowLife.expired(); }

    // Slots of the text input's Return, Up and Down.
    void ExecuteInput();
    void HistoryBack();
    void HistoryForward();

    ui::CWindowWidget* GetWindow() const { return IsOpen() ? myWindow : nullptr; }
    ui::CTextInputWidget* GetInput() const { return IsOpen() ? myInput : nullptr; }
    const std::vector<std::string>& GetHistory() const { return myHistory; }
    int GetHistoryPosition() const { return myPosition; }

    CSignal& GetIncomingConnections() { return myConnections; }

private:
    void Show(int position);
    // Deletes the window unless its parent already did.
    void DeleteWindow();

    CSignal myConnections;
    // Owned while open, but a child of the desktop, which may go first.
    ui::CWindowWidget* myWindow;
    std::weak_ptr<void> myWindowLife;
    ui::CTextInputWidget* myInput;
    std::vector<std::string> myHistory;
    int myPosition;
};

} // namespace kest

#endif
