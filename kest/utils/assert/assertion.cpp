#include "kest/utils/assert/assertion.h"

#include "kest/platform/dialogs/dialogs.h"
#include "kest/utils/log/log.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include <cxxabi.h>

namespace kest {

namespace {

// A report is waiting for its scope object to end.
bool gReportPending = false;
CAssertRecord* gRecord = nullptr;
AssertHandler gHandler = &ShowAssertDialog;
bool gBanned = false;
AssertAbortHook gAbortHook = nullptr;

std::vector<std::pair<std::string, int>>& IgnoreList()
{
    static std::vector<std::pair<std::string, int>> list;
    return list;
}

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

// --- watches and the record --------------------------------------------------

CAssertWatch::CAssertWatch(const std::string& typeName, const std::string& name, bool isConst,
                           CVarRefBase* reference)
    : myTypeName(typeName), myName(name), myConst(isConst), myReference(reference)
{
}

CAssertWatch::~CAssertWatch()
{
    delete myReference;
}

CAssertRecord::CAssertRecord() : myLine(0)
{
}

CAssertRecord::~CAssertRecord()
{
    for (CAssertWatch* watch : myWatches) delete watch;
}

void CAssertRecord::Set(const std::string& report, const std::string& fileName,
                        const std::string& expression, int line)
{
    myReport = report;
    myFileName = fileName;
    myExpression = expression;
    myLine = line;
}

void CAssertRecord::AddWatch(CAssertWatch* watch)
{
    if (watch) myWatches.push_back(watch);
}

// --- the failure report --------------------------------------------------------

CAssertScope AssertFailed(const std::string& expression, const std::string& fileName, int line)
{
    gReportPending = true;
    if (!gRecord) gRecord = new CAssertRecord;

    std::ostringstream report;
    report << "[ERROR] Assertion failed in file: " << fileName << " at line: " << line << "\n\n"
           << "Expression: '" << expression << "'\n\n";

    CLog* log = CLog::GetSingletonPtr();
    // The report's own lines; file name and expression come from the code.
    log->Write(report.str());
    // The line stays open for the watches.
    *log << "Values: ";

    gRecord->Set(report.str(), fileName, expression, line);
    return CAssertScope();
}

void CAssertScope::AddWatch(const std::string& name, CVarRefBase* reference, bool isConst)
{
    if (!gRecord)
    {
        delete reference;
        return;
    }
    *CLog::GetSingletonPtr() << name << " = " << reference->ToString() << std::endl << "        ";
    gRecord->AddWatch(new CAssertWatch(reference->GetTypeName(), name, isConst, reference));
}

CAssertScope::~CAssertScope()
{
    if (!gReportPending) return;

    // Taken out before the handler runs, so that an assertion failing inside
    // the handler gets a record of its own instead of deleting this one.
    CAssertRecord* record = gRecord;
    gRecord = nullptr;
    gReportPending = false;

    if (record)
    {
        if (gHandler) gHandler(record);
        delete record;
        *CLog::GetSingletonPtr() << "Handled" << std::endl;
    }
}

// --- handler, ignore list, ban ---------------------------------------------------

AssertHandler SetAssertHandler(AssertHandler handler)
{
    AssertHandler previous = gHandler;
    gHandler = handler;
    return previous;
}

AssertHandler GetAssertHandler()
{
    return gHandler;
}

bool IsAssertIgnored(const CAssertRecord* record)
{
    if (gBanned) return true;
    if (!record) return false;
    for (const auto& entry : IgnoreList())
        if (entry.first == record->GetFileName() && entry.second == record->GetLine()) return true;
    return false;
}

void IgnoreAssert(const CAssertRecord* record)
{
    if (record) IgnoreList().emplace_back(record->GetFileName(), record->GetLine());
}

void SetAssertBan(bool banned)
{
    gBanned = banned;
}

bool IsAssertBanned()
{
    return gBanned;
}

AssertAbortHook SetAssertAbortHook(AssertAbortHook hook)
{
    AssertAbortHook previous = gAbortHook;
    gAbortHook = hook;
    return previous;
}

void ShowAssertDialog(CAssertRecord* record)
{
    if (!record || IsAssertIgnored(record)) return;
    CAssertDialog(record).Run();
}

// --- the dialog ----------------------------------------------------------------------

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
        if (gAbortHook)
            gAbortHook();
        else
            std::abort();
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
