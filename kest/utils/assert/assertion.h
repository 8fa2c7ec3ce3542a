// Failed assertions: a report in the log, then the assertion handler.
//
//   AssertFailed("count > 0", __FILE__, __LINE__).Watch("count", count);
//
// AssertFailed makes the one assertion record of the program and returns a
// scope object; each Watch adds a watched variable; when the scope object
// ends with the statement, the assertion handler runs and the record is
// deleted. The default handler leaves it at the log; the program's entry
// installs the dialog of the platform layer (ShowAssertDialog,
// kest/platform/dialogs/assertdialog.h), which the ban switch and the
// ignore list keep closed.
//
// Main thread only: the record, the ignore list and the ban switch are
// unguarded globals.
#ifndef KEST_UTILS_ASSERT_ASSERTION_H
#define KEST_UTILS_ASSERT_ASSERTION_H

#include "kest/utils/console/varref.h"

#include <string>
#include <vector>

namespace kest {

// One watched variable; owns its reference, never the variable.
class CAssertWatch
{
public:
    CAssertWatch(const std::string& typeName, const std::string& name, bool isConst,
                 CVarRefBase* reference);
    ~CAssertWatch();

    CAssertWatch(const CAssertWatch&) = delete;
    CAssertWatch& operator=(const CAssertWatch&) = delete;

    const std::string& GetTypeName() const { return myTypeName; }
    const std::string& GetName() const { return myName; }
    bool IsConst() const { return myConst; }
    CVarRefBase* GetReference() const { return myReference; }

private:
    std::string myTypeName;
    std::string myName;
    bool myConst;
    CVarRefBase* myReference;
};

// The failure being reported; owns its watches.
class CAssertRecord
{
public:
    CAssertRecord();
    ~CAssertRecord();

    CAssertRecord(const CAssertRecord&) = delete;
    CAssertRecord& operator=(const CAssertRecord&) = delete;

    const std::string& GetReport() const { return myReport; }
    const std::string& GetFileName() const { return myFileName; }
    const std::string& GetExpression() const { return myExpression; }
    int GetLine() const { return myLine; }
    const std::vector<CAssertWatch*>& GetWatches() const { return myWatches; }

    void Set(const std::string& report, const std::string& fileName,
             const std::string& expression, int line);
    // Takes ownership.
    void AddWatch(CAssertWatch* watch);

private:
    std::string myReport;
    std::string myFileName;
    std::string myExpression;
    int myLine;
    std::vector<CAssertWatch*> myWatches;
};

class CAssertScope;
CAssertScope AssertFailed(const std::string& expression, const std::string& fileName, int line);

// Returned by AssertFailed; the first one that ends runs the handler.
class CAssertScope
{
public:
    ~CAssertScope();

    // The variable must live until the end of the statement: the handler
    // reads it (and may change it) when the scope ends.
    template <typename T>
    CAssertScope& Watch(const std::string& name, T& variable)
    {
        AddWatch(name, new CVarRef<T>(name, &variable), false);
        return *this;
    }

    template <typename T>
    CAssertScope& Watch(const std::string& name, const T& variable)
    {
        AddWatch(name, new CVarRefConst<T>(name, &variable), true);
        return *this;
    }

    // A temporary would be gone before the handler reads it.
    template <typename T>
    CAssertScope& Watch(const std::string& name, const T&& variable) = delete;

private:
    friend CAssertScope AssertFailed(const std::string&, const std::string&, int);
    CAssertScope() {}

    // Logs the watch and hands it to the record; takes ownership of reference.
    static void AddWatch(const std::string& name, CVarRefBase* reference, bool isConst);
};

// The handler runs with the record, which is deleted right after it returns.
typedef void (*AssertHandler)(CAssertRecord* record);
// Returns the previous handler; null runs none.
AssertHandler SetAssertHandler(AssertHandler handler);
AssertHandler GetAssertHandler();

// The default handler: the report is in the log already, nothing more.
void LogAssertOnly(CAssertRecord* record);

// True while banned; else true when the ignore list holds the record's file
// name and line.
bool IsAssertIgnored(const CAssertRecord* record);
// Silences the record's file name and line for the rest of the run.
void IgnoreAssert(const CAssertRecord* record);

// The ban switch ("BanAsserts" and "Ignore All"): no dialog while set.
void SetAssertBan(bool banned);
bool IsAssertBanned();

// What "Abort" calls: std::abort unless a test puts something else in.
// Returns the previous one; null restores std::abort.
typedef void (*AssertAbortHook)();
AssertAbortHook SetAssertAbortHook(AssertAbortHook hook);
// Runs the abort hook, or std::abort without one.
void AbortAfterAssert();

} // namespace kest

#endif
