#include "kest/application/application.h"

#include "kest/application/basiccommands.h"
#include "kest/application/commandfactory.h"
#include "kest/application/consolebridge.h"
#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/log/log.h"

namespace kest {

CApplicationFactory::CApplicationFactory()
    : myConsoleMaker(new CConsoleMaker<CConsoleBridge>), myConsole(nullptr)
{
}

CApplicationFactory::~CApplicationFactory()
{
    delete myConsoleMaker;
    myConsoleMaker = nullptr;
    if (myConsole && CCommandFactory::Exists()) CCommandFactory::GetSingletonPtr()->UnloadAll(myConsole);
    delete myConsole;
    myConsole = nullptr;
    CLog::Delete();
}

CConsole* CApplicationFactory::GetConsole()
{
    if (!myConsole)
    {
        myConsole = myConsoleMaker->Create();
        RegisterBasicCommands();
        CCommandFactory::GetSingletonPtr()->LoadLibrary(BASIC_LIBRARY, myConsole);
    }
    return myConsole;
}

CConsole* CApplicationFactory::CreateConsole() { return myConsoleMaker->Create(); }

CLog* CApplicationFactory::GetLog() { return CLog::GetSingletonPtr(); }

//-----------------------------------------------------------------------------

CApplication::CApplication(const std::vector<std::string>& args, const std::string& defaultScript)
    : myKernel(CKernel::GetSingletonPtr()), myScriptName(args.empty() ? defaultScript : args[0])
{
    CConsole* console = CApplicationFactory::GetSingletonPtr()->GetConsole();
    // The program then starts no task and ends at once: the log says why.
    if (!CanReadScript(myScriptName))
        CLog::GetSingletonPtr()->Error() << "CApplication::CApplication() - could not open the start-up script \""
                                         << myScriptName << "\"" << std::endl;
    console->ExecuteFile(myScriptName);
}

CApplication::~CApplication()
{
    // A host that drove the loop with Update gets the same end as Run.
    StopRemainingTasks();
    CKernel::Delete();
    myKernel = nullptr;
    CApplicationFactory::Delete();
}

int CApplication::Run()
{
    const int code = myKernel->Run();
    // Before the program saves its settings and goes: a task paused when the
    // loop ended still has its shut-down to run.
    StopRemainingTasks();
    return code;
}

void CApplication::StopRemainingTasks()
{
    if (CTaskFactory::Exists()) CTaskFactory::GetSingletonPtr()->StopRemainingTasks();
}

bool CApplication::Update() { return myKernel->Update(); }

} // namespace kest
