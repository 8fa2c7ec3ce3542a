// The dialog of a failed assertion (assertion.h): the failed expression with
// its file and line, the watched variables and a description, with the
// buttons "Continue", "Debug", "Abort", "Ignore", "Ignore All" and "Send
// mail", a "Change" button for each watch that is not constant and one for
// the description. A "Change" asks for the value in a text box and shows
// the dialog again with the variable's new value. It asks through the
// dialog layer (dialogs.h), whose handler tests replace.
//
// The program's entry installs ShowAssertDialog as the assertion handler;
// without it a failure is only logged.
//
// Main thread only.
#ifndef KEST_PLATFORM_DIALOGS_ASSERTDIALOG_H
#define KEST_PLATFORM_DIALOGS_ASSERTDIALOG_H

#include "kest/utils/assert/assertion.h"

#include <string>
#include <vector>

namespace kest {

// The dialog handler: nothing when the record is ignored, else the dialog.
void ShowAssertDialog(CAssertRecord* record);

// The dialog for one record: its text, its buttons and what they do. The
// record is not owned.
class CAssertDialog
{
public:
    enum
    {
        ID_CONTINUE = 101,
        ID_DEBUG = 102,
        ID_ABORT = 103,
        ID_IGNORE = 104,
        ID_IGNORE_ALL = 105,
        ID_SEND_MAIL = 106
    };
    enum { MAX_VALUE_LENGTH = 255 };
    // A dialog answered with "Change" again and again ends as "Continue".
    enum { MAX_ROUNDS = 100 };
    static const char* const DESCRIPTION;  // the description box's first text

    explicit CAssertDialog(CAssertRecord* record);

    // Asks the dialog layer until one of the six buttons is chosen and
    // carries that out.
    void Run();

    // Title, message and buttons (in id order) as the dialog layer gets them.
    static const char* GetTitle() { return "CAssert error"; }
    std::string GetMessage() const;
    static std::vector<std::string> GetButtons();
    // The six buttons, "Change <name>" for each watch that is not constant
    // (in watch order) and "Change description".
    std::vector<std::string> GetChoices() const;
    const std::string& GetDescription() const { return myDescription; }

    // One of the six buttons; false for any other id.
    bool OnButton(int id);

    // The value box (id 2i) or "Change" button (id 2i + 1) of watch i: sets
    // the variable from text and returns the text the box shows afterwards,
    // the variable's value. Any other id gives text back unchanged.
    std::string ChangeValue(int id, const std::string& text);

private:
    // The text box of watch i, or of the description for i = -1; false when
    // it was cancelled.
    bool AskFor(int watch);

    CAssertRecord* myRecord;
    std::string myDescription;
};

} // namespace kest

#endif
