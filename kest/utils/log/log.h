// The engine log: one process-wide CLog that assembles whole lines and hands
// each finished line, with its message kind, to a list of listeners.
//
//   kest::CLog::GetSingletonPtr()->Error() << "CThing::Op() - failed: " << name << std::endl;
//
// The log owns its file listener, which writes "log.txt" in the per-user data
// folder (emptied and given a header at the first log call of a run). Other
// listeners are owned by whoever added them and must be removed before they
// are deleted.
//
// Threads: any thread may log. The line still being written and its kind are
// kept per thread, so lines of different threads never mix; delivering a
// finished line, indentation and the listener list are guarded by one lock.
// Listeners are called on the logging thread, under that lock.
#ifndef KEST_UTILS_LOG_LOG_H
#define KEST_UTILS_LOG_LOG_H

#include "kest/designpatterns/singleton.h"

#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kest {

// Message kinds carried with every line.
enum ELogKind : int
{
    LOG_INDENT = -2,    // empty text: one level deeper
    LOG_UNINDENT = -1,  // empty text: one level back
    LOG_DEBUG = 0,
    LOG_NORMAL = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 3
};

class ILogListener
{
public:
    virtual ~ILogListener() {}
    // text ends in "\n", except the empty texts of LOG_INDENT and LOG_UNINDENT.
    virtual void Write(const std::string& text, int kind) = 0;
};

// The file behind a CLogListenerForFile. A writer on a name other than the
// last one opened in this process empties the file and writes the header;
// on the same name it appends. Every line opens and closes the file.
class CLogFileWriter
{
public:
    CLogFileWriter(const std::string& fileName, const std::string& version);

    void Write(const std::string& text, int kind);

    const std::string& GetFileName() const { return myFileName; }

    // Forgets the process-wide last file name, so the next writer on any name
    // starts a fresh file. For tests.
    static void ResetLastFileName();

private:
    void WriteHeader();

    std::string myFileName;
    std::string myVersion;
    int myDepth;
    std::map<int, std::string> myPrefixes;
};

class CLogListenerForFile : public ILogListener
{
public:
    CLogListenerForFile();  // no file: drops every line until Open
    CLogListenerForFile(const std::string& fileName, const std::string& version);
    ~CLogListenerForFile() override;

    void Open(const std::string& fileName, const std::string& version);
    void Write(const std::string& text, int kind) override;
    // Lines of a kind below the minimum are dropped; indentation always passes.
    void SetMinLevel(int kind) { myMinKind = kind; }
    int GetMinLevel() const { return myMinKind; }

private:
    std::unique_ptr<CLogFileWriter> myWriter;
    int myMinKind;
};

class CLog : public CStaticSingleton<CLog>
{
public:
    CLog();
    ~CLog() override;

    // Kind of the line this thread is writing; back to LOG_NORMAL at its end.
    CLog& Error();
    CLog& Warning();
    CLog& Debug();

    // Anything a std::ostream prints, formatted alone with default settings.
    // Control characters but tab in it are written as escapes ("\\n", "\\x1b"), so
    // that a name from outside cannot start a line of its own; only a line
    // end ("\n" or "\r\n") that closes the piece ends the line.
    template <typename T>
    CLog& operator<<(const T& value)
    {
        std::ostringstream stream;
        stream << value;
        WritePiece(stream.str());
        return *this;
    }

    // Manipulators: std::endl ends the line.
    CLog& operator<<(std::ostream& (*manipulator)(std::ostream&));

    // Raw: "\n", "\r" and NUL each end the line; anything else is kept
    // pending. Text from outside goes through operator<< instead.
    void Write(const std::string& text);
    // The text as operator<< writes it: control characters escaped, except
    // a line end at its very end.
    static std::string EscapeControls(const std::string& text);

    // printf-style; output of any length.
    CLog& Printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    CLog& Indent();
    CLog& Unindent();

    // Hands one text straight to every listener, in list order.
    void WriteToListeners(const std::string& text, int kind);

    // Null is ignored; the same listener may be added twice. Not owned.
    void AddListener(ILogListener* listener);
    // Removes the first entry equal to listener; does not delete it.
    void RemoveListener(ILogListener* listener);

    // Re-opens the owned file listener on fileName (used unchanged).
    void SetLogFile(const std::string& fileName);
    // Minimum kind of the owned file listener.
    void SetLogLevel(int kind);

private:
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    void DeliverLine(const std::string& text, int kind);
    void WritePiece(const std::string& text) { Write(EscapeControls(text)); }

    std::recursive_mutex myMutex;
    std::vector<ILogListener*> myListeners;
    std::unique_ptr<CLogListenerForFile> myFileListener;
};

// Scope trace: a debug line "<name> [TRACE]", the scope one level deeper,
// then "</name> [TRACE]".
class CLogTrace
{
public:
    explicit CLogTrace(const std::string& name);
    ~CLogTrace();

private:
    std::string myName;
};

} // namespace kest

#endif
