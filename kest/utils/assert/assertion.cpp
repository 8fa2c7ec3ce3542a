/*
 * Reports a failed assertion in the log and passes it to a replaceable handler. AssertFailed fills
 * the global record and returns a scope object, whose watches are logged and added to that record.
 * When the scope ends, its destructor detaches the record, runs the handler and deletes the
 * record. The ban switch and the ignore list do not hold back the log or the handler; they only
 * decide what IsAssertIgnored answers.
 */
#include "kest/utils/assert/assertion.h"

#include "kest/utils/log/log.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace kest {

namespace {

// A report is waiting for its scope object to end.
bool gReportPending = false;
// Owned here from AssertFailed until a scope's destructor takes it out; null in between.
CAssertRecord* gRecord = nullptr;
AssertHandler gHandler = &LogAssertOnly;
bool gBanned = false;
AssertAbortHook gAbortHook = nullptr;

// Built on first use and kept for the rest of the run. Each entry is a file name and a line.
std::vector<std::pair<std::string, int>>& IgnoreList()
{
    static std::vector<std::pair<std::string, int>> list;
    return list;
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
    // Null is dropped here, so the list holds only real watches.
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
    // The scope is a temporary of the caller's statement, so the handler runs after the last Watch
    // in the chain.
    return CAssertScope();
}

void CAssertScope::AddWatch(const std::string& name, CVarRefBase* reference, bool isConst)
{
    if (!gRecord)
    {
        // This method has taken ownership, so without a record to pass it to, the reference must
        // be deleted here.
        delete reference;
        return;
    }
    *CLog::GetSingletonPtr() << name << " = " << reference->ToString() << std::endl << "        ";
    // The log has the value as it was at this point. The record keeps the reference, through which
    // the handler sees the variable itself.
    gRecord->AddWatch(new CAssertWatch(reference->GetTypeName(), name, isConst, reference));
}

CAssertScope::~CAssertScope()
{
    // When scopes overlap, the first to end clears the flag, and a later one stops here.
    if (!gReportPending) return;

    // Taken out before the handler runs, so that an assertion failing inside
    // the handler gets a record of its own instead of deleting this one.
    CAssertRecord* record = gRecord;
    gRecord = nullptr;
    gReportPending = false;

    if (record)
    {
        if (gHandler) gHandler(record);
        // Deletes the watches and their references too, so a handler must copy whatever it wants
        // to keep.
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
    // Tested before the null check, so under a ban even a null record counts as ignored.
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
    // Leaves the ignore list as it is, so its entries still count after the ban is lifted.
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

void AbortAfterAssert()
{
    // A hook may return, and then control goes back to the caller; std::abort does not return.
    if (gAbortHook)
        gAbortHook();
    else
        std::abort();
}

void LogAssertOnly(CAssertRecord*)
{
}

} // namespace kest
