// The "basic" command library: what the start-up script needs to load
// backends, start, pause, resume and stop tasks, quit, load further scripts,
// negate a value, set the focus behaviour and the frame time.
// RegisterBasicCommands creates the ten commands once per process and puts them into the command
// factory's "basic" library; the application factory attaches it to the main
// console. The commands are never deleted.
//
// Main thread only.
#ifndef KEST_APPLICATION_BASICCOMMANDS_H
#define KEST_APPLICATION_BASICCOMMANDS_H

#include "kest/utils/console/consolecommand.h"

#include <string>

namespace kest {

extern const char* const BASIC_LIBRARY;  // "basic"

// Later calls return at once.
void RegisterBasicCommands();

// A regular file that opens for reading, of at most FILE_READ_MAX_BYTES: a
// script that is not runs no line, and its caller says so in the log.
bool CanReadScript(const std::string& fileName);

class CConsoleCmdQuit : public CConsoleCommand
{
public:
    std::string ExecuteNoArgs() override;
};

// Runs a script on the main console, whatever console the line came from.
// Only relative names without ".." are run, at most MAX_DEPTH scripts nest,
// so a script that loads itself ends instead of exhausting the stack, and
// one top-level line loads at most MAX_LOADS_PER_LINE scripts in all, so a
// script that loads itself several times ends soon too.
class CConsoleCmdLoad : public CConsoleCommand
{
public:
    static constexpr int MAX_DEPTH = 16;
    static constexpr int MAX_LOADS_PER_LINE = 1000;

    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;

private:
    int myDepth = 0;
    // Scripts loaded by the top-level line numbered myLine.
    unsigned long myLine = 0;
    int myLoads = 0;
    bool myDepthLogged = false;
    bool myCountLogged = false;
};

class CConsoleCmdTaskLoad : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

// starttask( type [, name] [, priority] [, arguments for the task ...] )
class CConsoleCmdStartTask : public CConsoleCommand
{
public:
    static constexpr int DEFAULT_PRIORITY = 100;

    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCmdPauseTask : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCmdResumeTask : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCmdStopTask : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCmdNot : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCmdSetFocusLose : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

// setframetime( ms ): every main-loop pass moves the clock on by exactly ms
// (0 to MAX_MS; 0: real time again), see CKernel::SetFrameTime.
class CConsoleCmdSetFrameTime : public CConsoleCommand
{
public:
    static constexpr unsigned MAX_MS = 1000;

    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

// setrandomseed( seed ): both random generators seeded with seed (1 to
// MAX_SEED), which also stands for the time wherever the run would seed
// them with it, so that a scene drawn at random repeats (see FixRandomSeed).
class CConsoleCmdSetRandomSeed : public CConsoleCommand
{
public:
    static constexpr unsigned MAX_SEED = 2147483646;

    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

} // namespace kest

#endif
