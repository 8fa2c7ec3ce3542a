/*
 * Runs the dialog of a failed assertion as a loop over the dialog layer. Each round builds the
 * message and the choices afresh from the record, so a changed variable shows its new value. An
 * answer is an index into the list from GetChoices: one of the fixed buttons ends the loop through
 * OnButton, a later index opens a text box through AskFor. GetButtons, GetChoices and the index
 * arithmetic in Run depend on the same order.
 */
#include "kest/platform/dialogs/assertdialog.h"

#include "kest/platform/dialogs/dialogs.h"
#include "kest/utils/log/log.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <cxxabi.h>

namespace kest {

namespace {

// The readable form of a type name from the run-time type information.
std::string ReadableTypeName(const std::string& name)
{
    // __cxa_demangle returns malloc'ed memory, hence std::free as the deleter. A name it cannot
    // read is returned as it came; "i" becomes "int".
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    return (status == 0 && readable) ? std::string(readable.get()) : name;
}

// Linux reports the tracing process in this file: "TracerPid:" followed by 4242 means attached, 0
// means none. If the file cannot be read, the answer is false.
bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

} // namespace

void ShowAssertDialog(CAssertRecord* record)
{
    if (!record || IsAssertIgnored(record)) return;
    CAssertDialog(record).Run();
}

const char* const CAssertDialog::DESCRIPTION =
    "Write a little description on what happened and then press the mail button";

CAssertDialog::CAssertDialog(CAssertRecord* record) : myRecord(record), myDescription(DESCRIPTION)
{
}

// Constant watches get no entry, so an index in this list is not a watch index; Run translates it
// back.
std::vector<std::string> CAssertDialog::GetChoices() const
{
    std::vector<std::string> choices = GetButtons();
    if (myRecord)
        for (const CAssertWatch* watch : myRecord->GetWatches())
            if (!watch->IsConst()) choices.push_back("Change " + watch->GetName());
    choices.push_back("Change description");
    return choices;
}

bool CAssertDialog::AskFor(int watch)
{
    if (watch < 0) return ShowTextBox(CTextBox(GetTitle(), "Description", myDescription), myDescription);
    const CAssertWatch* w = myRecord->GetWatches()[watch];
    std::string text;
    const std::string label = ReadableTypeName(w->GetTypeName()) + " " + w->GetName() + " =";
    // Cancelling leaves the variable untouched. The box starts with the current value.
    if (!ShowTextBox(CTextBox(GetTitle(), label, w->GetReference()->ToString()), text)) return false;
    // The value box of the watch, then its "Change" button.
    ChangeValue(2 * watch + 1, text);
    return true;
}

// Run adds the index to ID_CONTINUE to get the id, so "Ignore" at index 3 must stay 104. A new
// button needs its place both here and in the enum.
std::vector<std::string> CAssertDialog::GetButtons()
{
    // In id order, ID_CONTINUE first.
    return {"Continue", "Debug", "Abort", "Ignore", "Ignore All", "Send mail"};
}

std::string CAssertDialog::GetMessage() const
{
    if (!myRecord) return std::string();
    std::string message = myRecord->GetReport();
    for (const CAssertWatch* watch : myRecord->GetWatches())
    {
        message += watch->IsConst() ? "const " : "";
        message += ReadableTypeName(watch->GetTypeName()) + " " + watch->GetName() + " = " +
                   watch->GetReference()->ToString() + "\n";
    }
    return message + "\nDescription: " + myDescription + "\n";
}

void CAssertDialog::Run()
{
    const int buttons = static_cast<int>(GetButtons().size());
    for (int round = 0; round < MAX_ROUNDS; ++round)
    {
        const int choice = ShowChoiceBox(CChoiceBox(GetTitle(), GetMessage(), GetChoices(), 0));
        // A negative choice means that no answer was obtained and counts as "Continue".
        if (choice < buttons)
        {
            OnButton(ID_CONTINUE + (choice < 0 ? 0 : choice));
            return;
        }
        // The "Change" buttons of the watches that are not constant, then the description's.
        int watch = -1;
        // With watches a, const b and c, the choices are 6 for a, 7 for c and 8 for the
        // description. For 7, a compares 6 and raises shown to 7, b is skipped without counting,
        // and c matches, giving watch 2. For 8 nothing matches, and -1 stands for the description.
        for (int i = 0, shown = buttons; myRecord && i < static_cast<int>(myRecord->GetWatches().size()); ++i)
            if (!myRecord->GetWatches()[i]->IsConst() && shown++ == choice) watch = i;
        // The result is not needed: after a cancelled box the dialog simply appears again.
        AskFor(watch);
    }
    CLog::GetSingletonPtr()->Warning() << "CAssertDialog::Run() - no end to the changes, continuing" << std::endl;
    OnButton(ID_CONTINUE);
}

bool CAssertDialog::OnButton(int id)
{
    switch (id)
    {
    case ID_CONTINUE:
        return true;
    case ID_DEBUG:
        // A breakpoint trap without a debugger would end the program.
        if (IsDebuggerAttached())
            std::raise(SIGTRAP);
        else
            CLog::GetSingletonPtr()->Warning()
                << "CAssertDialog::OnButton() - no debugger attached, continuing" << std::endl;
        return true;
    case ID_ABORT:
        AbortAfterAssert();
        return true;
    case ID_IGNORE:
        IgnoreAssert(myRecord);
        return true;
    case ID_IGNORE_ALL:
        SetAssertBan(true);
        return true;
    case ID_SEND_MAIL:
        CLog::GetSingletonPtr()->Warning()
            << "CAssertDialog::OnButton() - sending mail is not available" << std::endl;
        return true;
    default:
        return false;
    }
}

std::string CAssertDialog::ChangeValue(int id, const std::string& text)
{
    if (!myRecord || id < 0) return text;
    // Both ids of a watch lead to the same index: 4 and 5 give 2.
    const int index = (id - id % 2) / 2;
    const std::vector<CAssertWatch*>& watches = myRecord->GetWatches();
    if (index >= static_cast<int>(watches.size())) return text;

    CVarRefBase* reference = watches[index]->GetReference();
    reference->SetFromString(text.substr(0, MAX_VALUE_LENGTH));
    // Read back from the variable, so the caller sees what it made of the text, not the text
    // itself.
    return reference->ToString();
}

} // namespace kest
