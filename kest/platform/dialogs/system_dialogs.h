// The default dialog handler and what it needs of the system. The handler
// asks an IDialogSystem whether zenity, a display or a terminal is there, so
// tests can drive every route with a fake and never start a real dialog.
#ifndef KEST_PLATFORM_DIALOGS_SYSTEM_DIALOGS_H
#define KEST_PLATFORM_DIALOGS_SYSTEM_DIALOGS_H

#include "kest/platform/dialogs/dialogs.h"

#include <string>
#include <vector>

namespace kest {

class IDialogSystem
{
public:
    virtual ~IDialogSystem() {}

    // An X11 or Wayland display to open windows on.
    virtual bool HasDisplay() = 0;
    // Full path of an executable of that name in PATH, or the empty text.
    virtual std::string FindProgram(const std::string& name) = 0;
    // Runs argv[0] (a full path) with argv as its arguments, without a shell,
    // and collects what it writes to standard output. False when it could not
    // be started; exitStatus is -1 when it did not exit normally.
    virtual bool RunProgram(const std::vector<std::string>& argv, std::string& output,
                            int& exitStatus) = 0;
    virtual bool IsInputTerminal() = 0;
    virtual void WriteTerminal(const std::string& text) = 0;
    // One line without its line end; false at the end of input.
    virtual bool ReadTerminalLine(std::string& line) = 0;
};

// The real system: environment, PATH, posix_spawn, standard input and error.
class CPosixDialogSystem : public IDialogSystem
{
public:
    bool HasDisplay() override;
    std::string FindProgram(const std::string& name) override;
    bool RunProgram(const std::vector<std::string>& argv, std::string& output,
                    int& exitStatus) override;
    bool IsInputTerminal() override;
    void WriteTerminal(const std::string& text) override;
    bool ReadTerminalLine(std::string& line) override;
};

// zenity, else the terminal, else the neutral answer with a log line.
class CSystemDialogHandler : public IDialogHandler
{
public:
    // system is not owned and must outlive the handler.
    explicit CSystemDialogHandler(IDialogSystem& system);

    int Choose(const CChoiceBox& box) override;
    // zenity's file selection, else a name typed on the terminal (relative
    // to the box's folder), else cancelled with a log line. Closing zenity's
    // dialog cancels.
    std::string OpenFile(const COpenFileBox& box) override;
    std::string SaveFile(const CSaveFileBox& box) override;
    // zenity's entry, else a line on the terminal (Enter keeps the text),
    // else cancelled with a log line.
    bool EnterText(const CTextBox& box, std::string& text) override;

    // The zenity command line for box; each text is one argument of its own.
    static std::vector<std::string> MakeZenityArguments(const std::string& zenityPath,
                                                        const CChoiceBox& box);
    static std::vector<std::string> MakeZenityArguments(const std::string& zenityPath,
                                                        const COpenFileBox& box);
    static std::vector<std::string> MakeZenityArguments(const std::string& zenityPath,
                                                        const CSaveFileBox& box);
    static std::vector<std::string> MakeZenityArguments(const std::string& zenityPath,
                                                        const CTextBox& box);

    enum { TERMINAL_ATTEMPTS = 3 };

private:
    // False when zenity could not show the dialog at all.
    bool ChooseWithZenity(const std::string& zenityPath, const CChoiceBox& box, int& choice);
    int ChooseOnTerminal(const CChoiceBox& box);
    std::string PickFile(const COpenFileBox& box, bool save);
    // False when zenity could not show the dialog at all.
    bool PickFileWithZenity(const std::vector<std::string>& argv, const std::string& title,
                            const char* caller, std::string& path);
    std::string PickFileOnTerminal(const COpenFileBox& box, bool save);
    int Neutral(const CChoiceBox& box, const std::string& why);
    // 1: typed, 0: cancelled, -1: zenity could not show the dialog.
    int EnterTextWithZenity(const std::string& zenityPath, const CTextBox& box, std::string& text);
    bool EnterTextOnTerminal(const CTextBox& box, std::string& text);

    IDialogSystem& mySystem;
};

} // namespace kest

#endif
