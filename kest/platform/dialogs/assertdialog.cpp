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
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    return (status == 0 && readable) ? std::string(readable.get()) : name;
}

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

CAssertDialog::CAssertDialog(CAssertRecord* record) : myRecord(record)
{
}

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
    return message;
}

void CAssertDialog::Run()
{
    const int choice = ShowChoiceBox(CChoiceBox(GetTitle(), GetMessage(), GetButtons(), 0));
    OnButton(ID_CONTINUE + (choice < 0 ? 0 : choice));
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
    const int index = (id - id % 2) / 2;
    const std::vector<CAssertWatch*>& watches = myRecord->GetWatches();
    if (index >= static_cast<int>(watches.size())) return text;

    CVarRefBase* reference = watches[index]->GetReference();
    reference->SetFromString(text.substr(0, MAX_VALUE_LENGTH));
    return reference->ToString();
}

} // namespace kest
