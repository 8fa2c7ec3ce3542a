#include "kest/utils/console/console.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <algorithm>
#include <sstream>
#include <set>

namespace kest {

namespace {
const std::string::size_type npos = std::string::npos;
const char NUMBER_CHARACTERS[] = "0123456789.+-";

// Spaces and tabs at both ends; unlike Trim, a carriage return stays.
std::string TrimBlanks(const std::string& text)
{
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == npos) return std::string();
    std::string::size_type last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsQuoted(const std::string& text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// The part before the first "//" outside quotes.
std::string CutComment(const std::string& line)
{
    std::string::size_type pos = FindOutsideQuotes("//", line);
    return pos == npos ? line : line.substr(0, pos);
}

// The work of the top-level line now running on this thread, shared by
// every console: lines on one console may run lines on another.
struct CLineWork
{
    int depth = 0;
    long steps = 0;
    unsigned long line = 0;
    unsigned long lastLine = 0;
    bool stopped = false;
    std::string start;  // the top-level line's beginning, for the error line
};
thread_local CLineWork tWork;

const std::string::size_type LOGGED_LINE = 80;

// Counts one line run against the work of its top-level line.
class CWorkGuard
{
public:
    explicit CWorkGuard(const std::string& line)
    {
        if (tWork.depth++ == 0) {
            tWork.steps = 0;
            tWork.stopped = false;
            tWork.line = ++tWork.lastLine;
            tWork.start = line.substr(0, LOGGED_LINE);
        }
        tWork.steps += 1 + static_cast<long>(line.size() / 256);
    }
    ~CWorkGuard()
    {
        if (--tWork.depth == 0) tWork.line = 0;
    }
    // True once the line's work is spent; the first time, logs it.
    bool Spent() const
    {
        if (tWork.stopped) return true;
        if (tWork.steps <= CConsole::MAX_LINE_WORK) return false;
        tWork.stopped = true;
        CLog::GetSingletonPtr()->Error()
            << "CConsole::Execute() - the line took more than " << CConsole::MAX_LINE_WORK
            << " steps and was stopped: " << tWork.start << std::endl;
        return true;
    }
};

class CNestingGuard
{
public:
    explicit CNestingGuard(int& depth) : myDepth(depth) { ++myDepth; }
    ~CNestingGuard() { --myDepth; }
    bool TooDeep() const { return myDepth > CConsole::MAX_NESTING; }

private:
    int& myDepth;
};
} // namespace

CConsole::CConsole() : myCaseSensitive(false), myNesting(0) {}

CConsole::~CConsole()
{
    for (auto& entry : myVariables) delete entry.second;
    myVariables.clear();
    myCommands.clear();
}

unsigned long CConsole::CurrentTopLevelLine()
{
    return tWork.line;
}

std::string CConsole::Execute(const std::string& line, bool /*echo*/)
{
    CWorkGuard work(line);
    if (work.Spent()) return std::string();
    CNestingGuard guard(myNesting);
    if (guard.TooDeep()) {
        CLog::GetSingletonPtr()->Error() << "CConsole::Execute() - lines nested too deeply, not run: "
                                         << line.substr(0, LOGGED_LINE) << std::endl;
        return std::string();
    }
    if (line.size() > MAX_LINE_LENGTH) {
        CLog::GetSingletonPtr()->Error()
            << "CConsole::Execute() - line of " << line.size() << " characters is longer than "
            << MAX_LINE_LENGTH << ", not run: " << line.substr(0, LOGGED_LINE) << std::endl;
        return std::string();
    }

    if (IsCompoundLine(line)) return ExecuteCompoundLine(line);

    const std::string name = ParseCommandName(line);
    // "name = right side": the right side runs once, with its own arguments,
    // inside the assignment; running this line's arguments here as well
    // would run them twice, and twice more for every nested assignment.
    if (FindOutsideQuotes("=", name) != npos) return ExecuteAssignment(line);

    // The arguments run before the lookup, so they run even when no command
    // of that name exists, and they may change the command table.
    std::unique_ptr<CConsoleArgs> args = ParseArguments(line);
    CConsoleCommand* command = GetCommand(TrimBlanks(name));
    if (command) return args ? command->Execute(args.get()) : command->ExecuteNoArgs();
    // A call of an unknown name, whose arguments have run: it yields itself
    // (or a variable of that name); an "=" between its parentheses belongs
    // to an argument, which has run already.
    if (args) {
        const std::string trimmed = Trim(line);
        return IsVariable(trimmed) ? GetVariableValue(trimmed) : trimmed;
    }
    return ExecuteAssignment(line);
}

std::string CConsole::ExecuteFile(const std::string& fileName)
{
    // A missing script runs nothing, without a line (its caller tells).
    std::string text;
    if (!ReadFileLimited(fileName, text, FILE_READ_MAX_BYTES, false)) return std::string();
    std::istringstream in(text);
    const std::string who = "CConsole::ExecuteFile() - " + fileName;
    std::string line;
    while (in.good()) {
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ExecuteReportingErrors(*this, line, who);
    }
    return std::string();
}

namespace {

// Error lines already logged during the top-level line now running: a
// runaway script (one that loads itself) repeats the same answer many times.
thread_local unsigned long tReportedLine = 0;
thread_local std::set<std::string> tReported;
const std::size_t MAX_REPORTED_PER_LINE = 100;

void ReportOnce(const std::string& text)
{
    const unsigned long top = CConsole::CurrentTopLevelLine();
    if (top != 0) {
        if (top != tReportedLine) {
            tReportedLine = top;
            tReported.clear();
        }
        if (tReported.size() >= MAX_REPORTED_PER_LINE || !tReported.insert(text).second) return;
    }
    CLog::GetSingletonPtr()->Error() << text << std::endl;
}

} // namespace

std::string ExecuteReportingErrors(CConsole& console, const std::string& line, const std::string& who)
{
    const std::string reply = console.Execute(line, false);
    if (reply.empty()) return reply;
    const std::string shown = line.size() > LOGGED_LINE ? line.substr(0, LOGGED_LINE) + "..." : line;
    if (reply.compare(0, 5, "Error") == 0 || reply.compare(0, 7, "[ERROR]") == 0) {
        // Usage texts may end in a line feed; the log line ends once.
        const std::string text = reply.substr(0, std::min(reply.find_last_not_of(" \t\r\n") + 1, LOGGED_LINE * 4));
        ReportOnce(who + ": \"" + shown + "\" answered: " + text);
        return reply;
    }
    // An unknown call yields itself: a plain "name( ... )" line whose name
    // is no command.
    const std::string trimmed = Trim(line);
    const std::string name = TrimBlanks(console.ParseCommandName(trimmed));
    if (reply == trimmed && !trimmed.empty() && trimmed.back() == ')' && trimmed.find('(') != npos &&
        FindOutsideQuotes("=", name) == npos && !console.GetCommand(name))
        ReportOnce(who + ": no command named \"" + name.substr(0, LOGGED_LINE) + "\" in \"" + shown + "\"");
    return reply;
}

std::string CConsole::ExecuteAssignment(const std::string& line, const std::string& /*commandName*/)
{
    if (FindOutsideQuotes("=", line) == npos) {
        const std::string name = Trim(line);
        return IsVariable(name) ? GetVariableValue(name) : name;
    }
    const std::vector<std::string> pieces = SplitOutsideQuotesMax(line, "=", 2);
    if (pieces.empty()) return std::string();
    const std::string name = Trim(pieces[0]);
    const std::string value = pieces.size() > 1 ? Trim(Execute(pieces[1], false)) : std::string();
    SetVariable(name, value);
    return GetVariableValue(name);
}

void CConsole::AddCommand(const std::string& name, CConsoleCommand* command)
{
    RemoveCommand(name);
    if (command) myCommands[MakeKey(name)] = command;
}

void CConsole::RemoveCommand(const std::string& name)
{
    myCommands.erase(MakeKey(name));
}

CConsoleCommand* CConsole::GetCommand(const std::string& name) const
{
    CommandMap::const_iterator it = myCommands.find(MakeKey(name));
    return it == myCommands.end() ? nullptr : it->second;
}

void CConsole::SetCaseSensitive(bool caseSensitive)
{
    myCaseSensitive = caseSensitive;
}

bool CConsole::IsCaseSensitive() const
{
    return myCaseSensitive;
}

CConsole::CommandMap CConsole::GetCommands() const
{
    return myCommands;
}

std::string CConsole::ParseCommandName(const std::string& line) const
{
    std::string::size_type open = line.find('(');
    return open == npos ? line : line.substr(0, open);
}

bool CConsole::IsCompoundLine(const std::string& line) const
{
    return FindOutsideQuotes("::", line) != npos || FindOutsideQuotes(";", line) != npos ||
           FindOutsideQuotes("//", line) != npos || Trim(line).empty();
}

std::string CConsole::ExecuteCompoundLine(const std::string& line)
{
    if (Trim(line).empty()) return std::string();
    if (line.compare(0, 2, "//") == 0) return std::string();

    if (FindOutsideQuotes(";", line) != npos) {
        // Blanks around a ";" are not part of a statement: " Gfx::Reset()"
        // would name the task " Gfx", and a blank tail is no statement.
        std::string result;
        for (const std::string& piece : SplitOutsideQuotes(CutComment(line), ";")) {
            const std::string statement = Trim(piece);
            if (!statement.empty()) result += Execute(statement, false) + "\n";
        }
        return result;
    }
    if (FindOutsideQuotes("::", line) != npos) {
        const std::vector<std::string> pieces = SplitOutsideQuotes(CutComment(line), "::");
        if (pieces.size() < 2) return std::string();
        return ExecuteInNamespace(pieces[0], pieces[1]);
    }
    // A single command with a trailing comment runs what precedes the "//",
    // as the ";" and "::" forms do.
    return Execute(CutComment(line), false);
}

std::string CConsole::ExecuteInNamespace(const std::string& /*nameSpace*/,
                                         const std::string& commandLine)
{
    return Execute(commandLine, false);
}

void CConsole::RegisterVariable(const std::string& name, CVarRefBase* reference)
{
    if (!reference) return;
    const std::string key = MakeKey(name);
    auto it = myVariables.find(key);
    if (it != myVariables.end()) {
        if (it->second == reference) return;  // already ours; deleting it would leave it dangling
        delete it->second;
        it->second = reference;
        return;
    }
    myVariables[key] = reference;
}

void CConsole::RemoveVariable(const std::string& name)
{
    auto it = myVariables.find(MakeKey(name));
    if (it == myVariables.end()) return;
    delete it->second;
    myVariables.erase(it);
}

CVarRefBase* CConsole::IsVariable(const std::string& name) const
{
    auto it = myVariables.find(MakeKey(name));
    return it == myVariables.end() ? nullptr : it->second;
}

void CConsole::SetVariable(const std::string& name, const std::string& value)
{
    CVarRefBase* reference = IsVariable(name);
    if (!reference) {
        reference = new CVarRefEmpty<std::string>(name, false);
        RegisterVariable(name, reference);
    }
    reference->SetFromString(value);
}

std::string CConsole::GetVariableValue(const std::string& name) const
{
    CVarRefBase* reference = IsVariable(name);
    return reference ? reference->ToString() : std::string();
}

std::unique_ptr<CConsoleArgs> CConsole::ParseArguments(const std::string& line)
{
    const std::string::size_type open = line.find('(');
    const std::string::size_type close = line.rfind(')');
    if (open == npos || close == npos || close < open) return nullptr;

    std::unique_ptr<CConsoleArgs> args(new CConsoleArgs());
    const std::string inside = line.substr(open + 1, close - open - 1);
    // "f( )" is "f()": blanks alone are no argument (a blank one between
    // commas still reads as the number 0).
    if (Trim(inside).empty()) return args;
    for (const std::string& piece : SplitOutsideQuotes(inside, ",")) {
        // A quoted text is data: running it would run any call written
        // between its own parentheses.
        const std::string trimmed = Trim(piece);
        if (IsQuoted(trimmed)) {
            args->AddString(trimmed.substr(1, trimmed.size() - 2));
            continue;
        }
        std::string value = TrimBlanks(Execute(piece, false));
        if (value.find_first_not_of(NUMBER_CHARACTERS) != npos) {
            value = Trim(value);
            if (IsQuoted(value)) {
                args->AddString(value.substr(1, value.size() - 2));
            } else {
                const std::string variable = GetVariableValue(value);
                args->AddString(variable.empty() ? value : variable);
            }
        } else {
            double number = 0;  // a lone sign or point, or nothing, reads as 0
            ReadDouble(value, number);
            args->AddNumber(number);
        }
    }
    return args;
}

std::string CConsole::MakeKey(const std::string& name) const
{
    return myCaseSensitive ? name : ToUpper(name);
}

void varref::ReportUnreadText(const std::string& name, const std::string& text, const std::string& kept)
{
    CLog::GetSingletonPtr()->Warning() << "CVarRef::SetFromString() - \"" << text << "\" is not a value for " << name
                                       << ", which stays " << kept << std::endl;
}

} // namespace kest
