/*
 * Turns console lines into calls on the kernel, the task factory, the task loader and the random
 * generators, and answers with a text. A command checks its arguments before it acts; if they
 * don't fit, it answers with the usage text that its ExecuteNoArgs also gives, so a bare name and
 * a wrong call read alike. An empty answer means only that there is nothing to print: some
 * failures show up in the log alone. RegisterBasicCommands makes one object per command, shared by
 * the consoles the library is attached to, so the counters of the load command hold across
 * consoles and nested scripts.
 */
#include "kest/application/basiccommands.h"

#include "kest/application/application.h"
#include "kest/application/commandfactory.h"
#include "kest/application/taskload/taskload.h"
#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"

#include <climits>
#include <cmath>

namespace kest {

// The extern declaration in the header gives this constant external linkage; a const pointer at
// namespace scope would otherwise stay private to this file.
const char* const BASIC_LIBRARY = "basic";

namespace {

// Empty() is asked before IsType(), so index 0 is looked up only when there is an argument. A null
// list counts as no text.
bool FirstIsText(const CConsoleArgs* args)
{
    return args && !args->Empty() && args->IsType(0, CVariable::TYPE_STRING);
}

// Truncated toward zero and held inside int, so a huge number stays defined.
int ToPriority(double number)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(number)) return CConsoleCmdStartTask::DEFAULT_PRIORITY;
    // The limits are tested before the cast, because casting a double outside the range of int is
    // undefined. So 99999999999 becomes INT_MAX, while 5.9 becomes 5 and -3.7 becomes -3.
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(number);
}

// The usage texts are shared by Execute and ExecuteNoArgs of a command. The tests compare them
// letter by letter, so a new wording has to be changed there too.
const char* const USAGE_LOAD = "Error: Load() You need to give a filename as a parameter.";
const char* const USAGE_TASKLOAD =
    "Error: TaskLoad() You need to give a task library name as a parameter.";
const char* const USAGE_STARTTASK =
    "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter.";
const char* const USAGE_PAUSETASK = "Error: PauseTask( taskname ) requires atleast one parameter.";
const char* const USAGE_RESUMETASK =
    "Error: ResumeTask( taskname ) requires atleast one parameter.";
const char* const USAGE_STOPTASK = "Error: StopTask( taskname ) requires atleast one parameter.";
const char* const USAGE_NOT = "Error: Not( value ) requires at least one parameter.";
const char* const USAGE_SETFOCUSLOSE =
    "Error: SetFocusLose( boolean ) requires atleast one parameter.";
const char* const USAGE_SETFRAMETIME =
    "Error: SetFrameTime( milliseconds ) requires atleast one parameter.";
const char* const USAGE_SETRANDOMSEED =
    "Error: SetRandomSeed( seed ) requires atleast one parameter.";

} // namespace

// Folders and files over the size limit are turned down here, before a console is asked to run
// them.
bool CanReadScript(const std::string& fileName) { return IsReadableRegularFile(fileName, FILE_READ_MAX_BYTES); }

void RegisterBasicCommands()
{
    // The library keeps the first command of a name, so a second pass would create objects that
    // nothing points to.
    static bool registered = false;
    if (registered) return;
    registered = true;

    CCommandFactory* factory = CCommandFactory::GetSingletonPtr();
    factory->AddCommand(BASIC_LIBRARY, "quit", new CConsoleCmdQuit);
    factory->AddCommand(BASIC_LIBRARY, "load", new CConsoleCmdLoad);
    factory->AddCommand(BASIC_LIBRARY, "taskload", new CConsoleCmdTaskLoad);
    factory->AddCommand(BASIC_LIBRARY, "starttask", new CConsoleCmdStartTask);
    factory->AddCommand(BASIC_LIBRARY, "pausetask", new CConsoleCmdPauseTask);
    factory->AddCommand(BASIC_LIBRARY, "resumetask", new CConsoleCmdResumeTask);
    factory->AddCommand(BASIC_LIBRARY, "stoptask", new CConsoleCmdStopTask);
    factory->AddCommand(BASIC_LIBRARY, "not", new CConsoleCmdNot);
    factory->AddCommand(BASIC_LIBRARY, "setfocuslose", new CConsoleCmdSetFocusLose);
    factory->AddCommand(BASIC_LIBRARY, "setframetime", new CConsoleCmdSetFrameTime);
    factory->AddCommand(BASIC_LIBRARY, "setrandomseed", new CConsoleCmdSetRandomSeed);
}

//-----------------------------------------------------------------------------

std::string CConsoleCmdQuit::ExecuteNoArgs()
{
    // The call returns and the console keeps working: the answer is still given, and lines that
    // follow a quit still run.
    CKernel::GetSingletonPtr()->Quit();
    return "bye bye";
}

// The checks run from the name to the limits to the file, and only a script that passes them all
// is counted and run. A refusal by name or limit is returned as an error text; an unreadable file
// gives an empty answer and a log line.
std::string CConsoleCmdLoad::Execute(CConsoleArgs* args)
{
    if (!FirstIsText(args)) return USAGE_LOAD;
    const std::string fileName = args->GetString(0);
    // Script names come from data; keep them inside the working folder.
    if (!IsSafeRelativeName(fileName))
    {
        CLog::GetSingletonPtr()->Error()
            << "CConsoleCmdLoad::Execute() - refused the script \"" << fileName
            << "\": it must be a relative path without \"..\"" << std::endl;
        return "Error: Load() refused the file name " + fileName +
               ": it must be a relative path without \"..\".";
    }
    // The counts and the error lines go by top-level line: a runaway
    // script logs each refusal once.
    const unsigned long line = CConsole::CurrentTopLevelLine();
    // A new top-level line starts with fresh counts and may log its refusals again. Line number 0
    // never counts as the same line. myDepth is left alone here, because it tells how many scripts
    // are running at this moment and goes down by itself as they end.
    if (line != myLine || line == 0)
    {
        myLine = line;
        myLoads = 0;
        myDepthLogged = false;
        myCountLogged = false;
    }
    // Depths 0 to 15 pass, so 16 scripts can be open at once and the 17th is refused.
    if (myDepth >= MAX_DEPTH)
    {
        // Only the log line is held back after the first refusal; the caller gets the error text
        // every time.
        if (!myDepthLogged)
            CLog::GetSingletonPtr()->Error()
                << "CConsoleCmdLoad::Execute() - refused the script \"" << fileName
                << "\": scripts nest deeper than " << MAX_DEPTH << " levels" << std::endl;
        myDepthLogged = true;
        return "Error: Load() scripts nest too deep to load " + fileName + ".";
    }
    // Unlike the depth, this count does not fall when a script ends, so it also bounds scripts
    // loaded one after another. The 1000th load passes and the next is refused.
    if (myLoads >= MAX_LOADS_PER_LINE)
    {
        if (!myCountLogged)
            CLog::GetSingletonPtr()->Error()
                << "CConsoleCmdLoad::Execute() - refused the script \"" << fileName
                << "\": one line loads at most " << MAX_LOADS_PER_LINE << " scripts" << std::endl;
        myCountLogged = true;
        return "Error: Load() one line loads too many scripts to load " + fileName + ".";
    }
    // Asked after the limits, so a script refused by them costs no access to the file. The empty
    // answer leaves the log line as the only notice.
    if (!CanReadScript(fileName))
    {
        CLog::GetSingletonPtr()->Error() << "CConsoleCmdLoad::Execute() - could not open the script \""
                                         << fileName << "\"" << std::endl;
        return std::string();
    }
    // Both counters go up before the script runs, because load lines inside it come back to this
    // same object and must see them. That is also why they are members and not locals.
    ++myLoads;
    ++myDepth;
    CApplicationFactory::GetSingletonPtr()->GetConsole()->ExecuteFile(fileName);
    // Gives the level back, so that a later script or line can nest to the full depth again.
    --myDepth;
    return std::string();
}

std::string CConsoleCmdLoad::ExecuteNoArgs() { return USAGE_LOAD; }

std::string CConsoleCmdTaskLoad::Execute(CConsoleArgs* args)
{
    if (!FirstIsText(args)) return USAGE_TASKLOAD;
    // TaskLoad returns nothing: an unknown library also gives an empty answer here, and only the
    // log tells of it.
    TaskLoad(args->GetString(0));
    return std::string();
}

std::string CConsoleCmdTaskLoad::ExecuteNoArgs() { return USAGE_TASKLOAD; }

// Takes the known arguments off the front one by one and hands the task what is left. For
// starttask( probe, Args, 1, "a, b", 2 ) the type is probe, the name Args and the priority 1, and
// the task receives "a, b" and 2.
std::string CConsoleCmdStartTask::Execute(CConsoleArgs* args)
{
    if (!FirstIsText(args)) return USAGE_STARTTASK;
    // Copied out before PopFront drops the argument.
    const std::string type = args->GetString(0);
    args->PopFront();

    std::string name = type;
    // The first text after the type is taken as the name, so a text meant for the task needs a
    // name before it. Without one the task is named after its type.
    if (!args->Empty() && args->IsType(0, CVariable::TYPE_STRING))
    {
        name = args->GetString(0);
        args->PopFront();
    }
    int priority = DEFAULT_PRIORITY;
    // Only a number in this place is a priority. In starttask( probe, Extra, more, 4 ) the text
    // "more" stands here, so the priority stays 100 and both "more" and 4 go to the task.
    if (!args->Empty() && args->IsType(0, CVariable::TYPE_NUMBER))
    {
        priority = ToPriority(args->GetNumber(0));
        args->PopFront();
    }
    if (CTaskFactory::GetSingletonPtr()->StartTask(type, name, priority, args))
        return type + " started";
    return "failed to start " + type;
}

std::string CConsoleCmdStartTask::ExecuteNoArgs() { return USAGE_STARTTASK; }

std::string CConsoleCmdPauseTask::Execute(CConsoleArgs* args)
{
    if (!FirstIsText(args)) return USAGE_PAUSETASK;
    // The answer is empty whatever the factory makes of the name; resuming and stopping work the
    // same way.
    CTaskFactory::GetSingletonPtr()->PauseTask(args->GetString(0));
    return std::string();
}

std::string CConsoleCmdPauseTask::ExecuteNoArgs() { return USAGE_PAUSETASK; }

std::string CConsoleCmdResumeTask::Execute(CConsoleArgs* args)
{
    if (!FirstIsText(args)) return USAGE_RESUMETASK;
    CTaskFactory::GetSingletonPtr()->ResumeTask(args->GetString(0));
    return std::string();
}

std::string CConsoleCmdResumeTask::ExecuteNoArgs() { return USAGE_RESUMETASK; }

std::string CConsoleCmdStopTask::Execute(CConsoleArgs* args)
{
    if (!FirstIsText(args)) return USAGE_STOPTASK;
    CTaskFactory::GetSingletonPtr()->StopTask(args->GetString(0));
    return std::string();
}

std::string CConsoleCmdStopTask::ExecuteNoArgs() { return USAGE_STOPTASK; }

// Answers "1" or "0", which a surrounding call can read as a number: not( not( 0 ) ) gives "0".
std::string CConsoleCmdNot::Execute(CConsoleArgs* args)
{
    if (!args || args->Empty()) return USAGE_NOT;
    switch (args->GetType(0))
    {
    case CVariable::TYPE_NUMBER:
        // Any number but zero counts as true, negative and fractional ones too: not( -2.5 ) gives
        // "0".
        return args->GetNumber(0) != 0 ? "0" : "1";
    case CVariable::TYPE_STRING:
    {
        const std::string text = args->GetString(0);
        // Only these exact lower-case words are understood; "True" ends in the error text below.
        if (text == "true") return "0";
        if (text == "false") return "1";
        return "Error - Couldn't figure out the whole thing";
    }
    // An argument that is neither number nor text, such as a null, counts as false.
    default:
        return "1";
    }
}

std::string CConsoleCmdNot::ExecuteNoArgs() { return USAGE_NOT; }

std::string CConsoleCmdSetFocusLose::Execute(CConsoleArgs* args)
{
    if (!args || args->Empty()) return USAGE_SETFOCUSLOSE;
    // Zero switches the pause on focus loss off, any other number switches it on.
    CKernel::GetSingletonPtr()->SetPauseOnFocusLoss(args->GetNumber(0) != 0);
    return std::string();
}

std::string CConsoleCmdSetFocusLose::ExecuteNoArgs() { return USAGE_SETFOCUSLOSE; }

std::string CConsoleCmdSetFrameTime::Execute(CConsoleArgs* args)
{
    if (!args || args->Empty() || !args->IsType(0, CVariable::TYPE_NUMBER)) return USAGE_SETFRAMETIME;
    const double ms = args->GetNumber(0);
    // The range is written as a negated test so that NaN, which fails both comparisons, is refused
    // too. The floor test then turns down fractions such as 16.5.
    if (!(ms >= 0 && ms <= MAX_MS) || ms != std::floor(ms))
        return "Error: SetFrameTime() - the frame time must be a whole number of milliseconds from 0 to " +
               std::to_string(MAX_MS);
    // The cast loses nothing: ms is a whole number from 0 to 1000 by now.
    CKernel::GetSingletonPtr()->SetFrameTime(static_cast<unsigned>(ms));
    return std::string();
}

std::string CConsoleCmdSetFrameTime::ExecuteNoArgs() { return USAGE_SETFRAMETIME; }

std::string CConsoleCmdSetRandomSeed::Execute(CConsoleArgs* args)
{
    if (!args || args->Empty() || !args->IsType(0, CVariable::TYPE_NUMBER)) return USAGE_SETRANDOMSEED;
    const double seed = args->GetNumber(0);
    // Same form of test as for the frame time. The upper limit fits an unsigned int, so the cast
    // below keeps the seed exactly; 0 is refused.
    if (!(seed >= 1 && seed <= MAX_SEED) || seed != std::floor(seed))
        return "Error: SetRandomSeed() - the seed must be a whole number from 1 to " + std::to_string(MAX_SEED);
    FixRandomSeed(static_cast<unsigned>(seed));
    return std::string();
}

std::string CConsoleCmdSetRandomSeed::ExecuteNoArgs() { return USAGE_SETRANDOMSEED; }

} // namespace kest
