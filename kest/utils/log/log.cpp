#include "kest/utils/log/log.h"

#include "kest/utils/filesystem/filesystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kest {

namespace {

const char* const LOG_FILE_NAME = "log.txt";
const char* const LOG_VERSION = "Kest version 0.3.0";
const char* const INDENT_STEP = "  ";
const char* const BUILD_STAMP = __DATE__ " " __TIME__;

// The line this thread is still writing and its kind. Kept per thread so that
// lines written by several threads at once never mix.
thread_local std::string tPendingLine;
thread_local int tKind = LOG_NORMAL;

// Set while this thread constructs the log: reports from the folder lookup
// wait here instead of reaching a log that does not exist yet.
thread_local std::vector<std::pair<int, std::string>>* tConstructionReports = nullptr;

// Process-wide name of the last log file opened for writing. Never destroyed,
// so a static destructor that logs still finds it.
std::string& LastFileName()
{
    static std::string* name = new std::string;
    return *name;
}

std::mutex& LastFileNameMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// The log file for appending (emptied when fresh), never through a symbolic
// link: one planted in the per-user folder would have the log empty and
// overwrite whatever it points to. Such a link is reported once.
int OpenLogFile(const std::string& fileName, bool fresh)
{
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (fresh ? O_TRUNC : 0);
    const int fd = ::open(fileName.c_str(), flags, 0644);
    if (fd < 0 && errno == ELOOP)
    {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::cerr << "CLogFileWriter - " << CLog::EscapeControls(fileName)
                      << " is a symbolic link, not written" << std::endl;
    }
    return fd;
}

// "log.txt" -> "log_previous.txt"
std::string PreviousLogName(const std::string& fileName)
{
    const std::string::size_type slash = fileName.find_last_of('/');
    const std::string::size_type dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + "_previous";
    return fileName.substr(0, dot) + "_previous" + fileName.substr(dot);
}

// A new run's log keeps the run before beside it (one file), so that the
// log of a run that went wrong survives the next start. Only a regular file
// moves; a link in its place stays as it is.
void KeepPreviousRun(const std::string& fileName)
{
    struct stat info;
    if (::lstat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
    ::rename(fileName.c_str(), PreviousLogName(fileName).c_str());
}

void ReportToLog(int kind, const std::string& message)
{
    if (tConstructionReports)
    {
        tConstructionReports->emplace_back(kind, message);
        return;
    }
    CLog* log = CLog::GetSingletonPtr();
    if (!log) return;
    if (kind >= LOG_ERROR)
        log->Error();
    else if (kind == LOG_WARNING)
        log->Warning();
    *log << message << std::endl;
}

// File errors of the helpers below the log reach the log from the start.
struct CInstallFileSystemReporter
{
    CInstallFileSystemReporter() { SetFileSystemReporter(&ReportToLog); }
} theInstallFileSystemReporter;

} // namespace

// CLogFileWriter -----------------------------------------------------------

CLogFileWriter::CLogFileWriter(const std::string& fileName, const std::string& version)
    : myFileName(fileName), myVersion(version), myDepth(0)
{
    myPrefixes[LOG_NORMAL] = "( ) ";
    myPrefixes[LOG_ERROR] = "<!> ";
    myPrefixes[LOG_WARNING] = "(!) ";
    myPrefixes[LOG_DEBUG] = "(d) ";
    myPrefixes[LOG_INDENT] = "(+) ";
    myPrefixes[LOG_UNINDENT] = "(-) ";

    bool fresh = false;
    {
        std::lock_guard<std::mutex> lock(LastFileNameMutex());
        if (myFileName != LastFileName())
        {
            LastFileName() = myFileName;
            fresh = true;
        }
    }
    if (fresh) KeepPreviousRun(myFileName);
    const int fd = OpenLogFile(myFileName, fresh);
    if (fd >= 0) ::close(fd);
    if (fresh) WriteHeader();
}

void CLogFileWriter::ResetLastFileName()
{
    std::lock_guard<std::mutex> lock(LastFileNameMutex());
    LastFileName().clear();
}

void CLogFileWriter::WriteHeader()
{
    const std::string dashes(62, '-');
    char when[80] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (localtime_r(&now, &local)) std::strftime(when, sizeof(when), "%a,%b %d,%I:%M %p", &local);

    Write(dashes + "\n", LOG_NORMAL);
    Write(std::string("New log created on ") + when + "\n", LOG_NORMAL);
    Write("Using " + myVersion + "\n", LOG_NORMAL);
    Write(std::string("Build in Unknown compiler at ") + BUILD_STAMP + "\n", LOG_NORMAL);
    Write(dashes + "\n", LOG_NORMAL);
}

void CLogFileWriter::Write(const std::string& text, int kind)
{
    std::string prefix;
    const auto found = myPrefixes.find(kind);
    if (found != myPrefixes.end()) prefix = found->second;
    if (kind == LOG_INDENT) ++myDepth;
    if (kind == LOG_UNINDENT) --myDepth;
    if (text.empty()) return;

    // Opened per line, so each line is on disk once it returns; a file that
    // cannot be opened loses the line quietly and the next one tries again.
    const int fd = OpenLogFile(myFileName, false);
    if (fd < 0) return;
    std::string line = prefix;
    if (myDepth > 0)
        for (int i = 0; i < myDepth; ++i) line += INDENT_STEP;
    else
        myDepth = 0;
    line += text;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

// CLogListenerForFile ------------------------------------------------------

CLogListenerForFile::CLogListenerForFile() : myMinKind(LOG_NORMAL) {}

CLogListenerForFile::CLogListenerForFile(const std::string& fileName, const std::string& version)
    : myMinKind(LOG_NORMAL)
{
    Open(fileName, version);
}

CLogListenerForFile::~CLogListenerForFile() {}

void CLogListenerForFile::Open(const std::string& fileName, const std::string& version)
{
    myWriter.reset();
    myWriter.reset(new CLogFileWriter(fileName, version));
}

void CLogListenerForFile::Write(const std::string& text, int kind)
{
    if (myWriter && (kind < 0 || kind >= myMinKind)) myWriter->Write(text, kind);
}

// CLog ---------------------------------------------------------------------

CLog::CLog()
{
    tKind = LOG_NORMAL;
    SetFileSystemReporter(&ReportToLog);

    std::vector<std::pair<int, std::string>> reports;
    tConstructionReports = &reports;
    const std::string fileName = GetUserDataPath(LOG_FILE_NAME);
    tConstructionReports = nullptr;

    myFileListener.reset(new CLogListenerForFile(fileName, LOG_VERSION));
    myFileListener->SetMinLevel(LOG_DEBUG);
    myListeners.push_back(myFileListener.get());

    // Through Write directly: the accessor does not know this log yet.
    for (const auto& report : reports)
    {
        tKind = report.first;
        Write(report.second + "\n");
    }
}

CLog::~CLog()
{
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    RemoveListener(myFileListener.get());
    myFileListener.reset();
    myListeners.clear();
}

CLog& CLog::Error()
{
    tKind = LOG_ERROR;
    return *this;
}

CLog& CLog::Warning()
{
    tKind = LOG_WARNING;
    return *this;
}

CLog& CLog::Debug()
{
    tKind = LOG_DEBUG;
    return *this;
}

CLog& CLog::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    std::ostringstream stream;
    manipulator(stream);
    Write(stream.str());
    return *this;
}

void CLog::Write(const std::string& text)
{
    for (char c : text)
    {
        if (c == '\n' || c == '\r' || c == '\0')
        {
            std::string line;
            line.swap(tPendingLine);
            line += '\n';
            const int kind = tKind;
            tKind = LOG_NORMAL;
            DeliverLine(line, kind);
        }
        else
        {
            tPendingLine += c;
        }
    }
}

std::string CLog::EscapeControls(const std::string& text)
{
    std::string::size_type end = text.size();
    std::string lineEnd;
    if (end > 0 && text[end - 1] == '\n')
    {
        --end;
        if (end > 0 && text[end - 1] == '\r') --end;
        lineEnd = "\n";
    }
    std::string escaped;
    escaped.reserve(text.size());
    for (std::string::size_type i = 0; i < end; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A tab lays out columns of the engine's own reports and cannot
        // start a line.
        if ((c >= 0x20 && c != 0x7f) || c == '\t')
        {
            escaped += static_cast<char>(c);
            continue;
        }
        switch (c)
        {
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\0': escaped += "\\0"; break;
        default:
        {
            static const char digits[] = "0123456789abcdef";
            escaped += "\\x";
            escaped += digits[c >> 4];
            escaped += digits[c & 15];
        }
        }
    }
    return escaped + lineEnd;
}

void CLog::DeliverLine(const std::string& text, int kind) { WriteToListeners(text, kind); }

CLog& CLog::Printf(const char* format, ...)
{
    if (!format) return *this;
    char fixed[1024];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(fixed, sizeof(fixed), format, arguments);
    va_end(arguments);
    if (length < 0)
    {
        va_end(again);
        return *this;
    }
    if (static_cast<std::size_t>(length) < sizeof(fixed))
    {
        va_end(again);
        WritePiece(std::string(fixed, static_cast<std::size_t>(length)));
        return *this;
    }
    std::vector<char> grown(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(grown.data(), grown.size(), format, again);
    va_end(again);
    WritePiece(std::string(grown.data(), static_cast<std::size_t>(length)));
    return *this;
}

CLog& CLog::Indent()
{
    WriteToListeners(std::string(), LOG_INDENT);
    return *this;
}

CLog& CLog::Unindent()
{
    WriteToListeners(std::string(), LOG_UNINDENT);
    return *this;
}

void CLog::WriteToListeners(const std::string& text, int kind)
{
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    // A copy, so a listener may add or remove listeners while it is called.
    const std::vector<ILogListener*> listeners = myListeners;
    for (ILogListener* listener : listeners) listener->Write(text, kind);
}

void CLog::AddListener(ILogListener* listener)
{
    if (!listener) return;
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    myListeners.push_back(listener);
}

void CLog::RemoveListener(ILogListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    const auto found = std::find(myListeners.begin(), myListeners.end(), listener);
    if (found != myListeners.end()) myListeners.erase(found);
}

void CLog::SetLogFile(const std::string& fileName)
{
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    if (myFileListener) myFileListener->Open(fileName, LOG_VERSION);
}

void CLog::SetLogLevel(int kind)
{
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    if (myFileListener) myFileListener->SetMinLevel(kind);
}

// CLogTrace ----------------------------------------------------------------

CLogTrace::CLogTrace(const std::string& name) : myName(name)
{
    CLog* log = CLog::GetSingletonPtr();
    if (!log) return;
    log->Debug() << "<" << myName << "> [TRACE]" << std::endl;
    log->Indent();
}

CLogTrace::~CLogTrace()
{
    CLog* log = CLog::GetSingletonPtr();
    if (!log) return;
    log->Unindent();
    log->Debug() << "</" << myName << "> [TRACE]" << std::endl;
}

} // namespace kest
