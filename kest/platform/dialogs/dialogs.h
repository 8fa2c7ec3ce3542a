// Modal dialogs of the platform: stands in for the operating system's message
// box, choice dialog (a window with a text and a row of buttons) and the
// open-file and save-file dialogs.
//
// Every request goes to the current IDialogHandler. The default one shows the
// dialog with `zenity` when it is installed and a display is present, else
// asks on the terminal when standard input is one, else answers the neutral
// button and writes a log line (see system_dialogs.h). Tests install a handler
// of their own and never see a real dialog.
//
// Calls block the calling thread until the user has answered; main thread only.
#ifndef KEST_PLATFORM_DIALOGS_DIALOGS_H
#define KEST_PLATFORM_DIALOGS_DIALOGS_H

#include <string>
#include <vector>

namespace kest {

// One question: a title, a message and the buttons in display order.
class CChoiceBox
{
public:
    CChoiceBox() {}
    CChoiceBox(const std::string& title, const std::string& message,
               const std::vector<std::string>& buttons, int neutral = 0)
        : myTitle(title), myMessage(message), myButtons(buttons), myNeutral(neutral)
    {
    }

    std::string myTitle;
    std::string myMessage;
    std::vector<std::string> myButtons;
    // Index answered when nobody can be asked or the dialog is closed.
    int myNeutral = 0;
};

// One line of text to type: a title, a message and the text the box starts
// with.
class CTextBox
{
public:
    CTextBox() {}
    CTextBox(const std::string& title, const std::string& message, const std::string& text)
        : myTitle(title), myMessage(message), myText(text)
    {
    }

    std::string myTitle;
    std::string myMessage;
    std::string myText;
};

// Picking one existing file to open.
class COpenFileBox
{
public:
    struct CFilter
    {
        std::string myName;     // "Debug open file (*.xml)"
        std::string myPattern;  // "*.xml"
    };

    std::string myTitle;
    // The folder the dialog starts in.
    std::string myFolder;
    // The first is selected.
    std::vector<CFilter> myFilters;
};

// Choosing a file name to save to: the file need not exist, and an existing
// one is chosen without a question (the caller decides about overwriting).
class CSaveFileBox : public COpenFileBox
{
};

class IDialogHandler
{
public:
    virtual ~IDialogHandler() {}
    // Index of the chosen button in box.myButtons. The box has at least one
    // button and a valid neutral index.
    virtual int Choose(const CChoiceBox& box) = 0;
    // The chosen file's path, or the empty text when cancelled.
    virtual std::string OpenFile(const COpenFileBox& box)
    {
        (void)box;
        return std::string();
    }
    // The path to save to, or the empty text when cancelled.
    virtual std::string SaveFile(const CSaveFileBox& box)
    {
        (void)box;
        return std::string();
    }
    // The text typed into the box (which starts with box.myText); false
    // when cancelled.
    virtual bool EnterText(const CTextBox& box, std::string& text)
    {
        (void)box;
        (void)text;
        return false;
    }
};

// Installs handler (not owned) and returns the previous one; null puts the
// system handler back.
IDialogHandler* SetDialogHandler(IDialogHandler* handler);
// The current handler; never null.
IDialogHandler* GetDialogHandler();

// Asks the current handler. Returns the chosen index, the neutral index when
// the handler answers something out of range, or -1 for a box without buttons.
int ShowChoiceBox(const CChoiceBox& box);

// Asks the current handler for a file; the path is given back only when it
// names an existing regular file, else the empty text (cancelled).
std::string ShowOpenFileBox(const COpenFileBox& box);

// Asks the current handler for a name to save to; the path is given back only
// when it is absolute, names no folder and its folder exists, else the empty
// text (cancelled).
std::string ShowSaveFileBox(const CSaveFileBox& box);

// Asks the current handler for a line of text: true with the text typed,
// false (text unchanged) when cancelled. Line ends are taken out.
bool ShowTextBox(const CTextBox& box, std::string& text);

// A message with a single "OK" button.
void ShowMessageBox(const std::string& title, const std::string& message);

} // namespace kest

#endif
