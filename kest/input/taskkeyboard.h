// CTaskKeyboard ("keyboard"): key bindings from the console. Its console
// holds "Bind", "BindOnDown" and "BindOnUp", which tie a key or a set of
// keys held together to a console line run on the main console when the
// key goes down (or up); its update is when the keyboard device (keyboard.h)
// works through the queued keys and runs the bound lines.
//
//   Keyboard::Bind( escape, quit )
//   Keyboard::Bind( "left_ctrl s", "Game::Save()", 5 )
//
// The task owns its console; the bindings belong to the keyboard singleton
// and outlive the task (there is no unbinding). Main thread only.
#ifndef KEST_INPUT_TASKKEYBOARD_H
#define KEST_INPUT_TASKKEYBOARD_H

#include "kest/tasks/task.h"
#include "kest/utils/console/consolecommand.h"

#include <string>

namespace kest {

class CConsole;

class CTaskKeyboard : public CTask
{
public:
    // The answer of every binding command that binds nothing.
    static const char* const BIND_ERROR;

    class CCommandBind : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleArgs* args) override;
        std::string ExecuteNoArgs() override;
    };
    class CCommandBindOnDown : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleArgs* args) override;
        std::string ExecuteNoArgs() override;
    };
    class CCommandBindOnUp : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleArgs* args) override;
        std::string ExecuteNoArgs() override;
    };

    CTaskKeyboard() {}
    ~CTaskKeyboard() override;

    // Makes the console with the three commands; true.
    bool Init() override;
    // Runs the keys queued since the last update.
    void Update() override;
    // Nothing: the bindings stay with the keyboard.
    void Stop() override;
    // Runs the line on the task's console, drops the result; true.
    bool ExecuteCommand(const std::string& line) override;

    CConsole* GetConsole() const { return myConsole; }

private:
    CConsole* myConsole = nullptr;
    CCommandBind myCmdBind;
    CCommandBindOnDown myCmdBindOnDown;
    CCommandBindOnUp myCmdBindOnUp;
};

// Binds the line to the key or keys of argument 0 (see CTaskKeyboard) with
// the priority of argument 2 (default 10); "" or CTaskKeyboard::BIND_ERROR.
std::string BindKeyCommand(CConsoleArgs* args, bool onDown, bool onUp);

} // namespace kest

#endif
