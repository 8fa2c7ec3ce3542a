// The program's outermost frame. CApplication picks the start-up script, runs
// it on the main console and then runs the kernel's main loop until no task
// is left; everything the program does after start-up is done by the tasks
// the script starts. Tasks still paused then (by pausetask, say) are stopped
// too, so none misses its shut-down. Its destructor tears down the kernel,
// then the application factory with the main console and the log; the task
// factory, its tasks and the other singletons live until the process ends.
//
// CApplicationFactory owns the main console (a CConsoleBridge with the
// "basic" command library), makes further consoles for tasks that keep
// commands of their own, and hands out the log.
//
// Main thread only.
#ifndef KEST_APPLICATION_APPLICATION_H
#define KEST_APPLICATION_APPLICATION_H

#include "kest/designpatterns/singleton.h"

#include <string>
#include <vector>

namespace kest {

class CConsole;
class CConsoleBridge;
class CKernel;
class CLog;

class CApplicationFactory : public CStaticSingleton<CApplicationFactory>
{
public:
    template <typename C>
    class CTemplateMaker
    {
    public:
        virtual ~CTemplateMaker() {}
        // The caller owns the result.
        virtual C* Create() = 0;
    };

    template <typename C>
    class CConsoleMaker : public CTemplateMaker<CConsole>
    {
    public:
        CConsole* Create() override { return new C; }
    };

    // Deletes the console maker, the main console, then the log.
    ~CApplicationFactory() override;

    // The main console, made on first use with the "basic" library attached.
    CConsole* GetConsole();
    // A new console without commands, for every call; the caller owns it.
    CConsole* CreateConsole();
    CLog* GetLog();

private:
    friend class CStaticSingleton<CApplicationFactory>;
    CApplicationFactory();
    CApplicationFactory(const CApplicationFactory&) = delete;
    CApplicationFactory& operator=(const CApplicationFactory&) = delete;

    CTemplateMaker<CConsole>* myConsoleMaker;
    CConsole* myConsole;
};

class CApplication
{
public:
    // args: the command-line arguments after the program path; the first one,
    // if any, replaces defaultScript. Runs the script before it returns.
    CApplication(const std::vector<std::string>& args, const std::string& defaultScript);
    ~CApplication();

    // The main loop until no task is left, then the shut-down of the tasks
    // the task factory started that are still paused (the loop's quit stops
    // only running ones); the kernel's exit code.
    int Run();
    // One pass, for a host that drives the loop; false once no task is left.
    bool Update();

    const std::string& GetScriptName() const { return myScriptName; }

private:
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    static void StopRemainingTasks();

    CKernel* myKernel;  // the singleton; deleted through its accessor
    std::string myScriptName;
};

} // namespace kest

#endif
