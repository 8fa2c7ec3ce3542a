/*
 * Turns console lines into calls on the task's music and effect players. Each command is an object
 * that checks its argument types, logs a warning when they do not fit, and otherwise acts through
 * the task pointer it was given. Commands that differ only in the player call they make share a
 * class and take a function pointer; the others have classes of their own. The console
 * implementation's constructor creates all the commands and registers them by name. The commands
 * return empty text, so a user learns of a problem from the log and not from a result.
 */
#include "kest/backends/sdl_mixer/audioconsole.h"

#include "kest/utils/log/log.h"

#include <string>

namespace kest {

namespace {

typedef CTaskAudioSDLMixer::CMusicPlayer CMusicPlayer;
typedef CTaskAudioSDLMixer::CEffectPlayer CEffectPlayer;

void Warn(const std::string& text) { CLog::GetSingletonPtr()->Warning() << text << std::endl; }

class CAudioCommand : public CConsoleCommand
{
public:
    CAudioCommand(CTaskAudioSDLMixer* task, const char* name) : myTask(task), myName(name) {}

    const std::string& GetName() const { return myName; }

protected:
    // The console exists only while both players do.
    CMusicPlayer& Music() const { return *myTask->GetMusicPlayer(); }
    CEffectPlayer& Effects() const { return *myTask->GetEffectPlayer(); }
    void WarnNeedsParameter() const { Warn(myName + " -command requires atleast one parameter"); }

    // Not owned. The players are fetched from the task on each run and not remembered here, so a
    // command holds no player pointer that could go stale.
    CTaskAudioSDLMixer* myTask;
    std::string myName;
};

// Commands whose one argument is a file name.
class CFileCommand : public CAudioCommand
{
public:
    // A plain function pointer is enough, since the task and the file name are all that an action
    // needs.
    typedef void (*Action)(CTaskAudioSDLMixer* task, const std::string& fileName);

    CFileCommand(CTaskAudioSDLMixer* task, const char* name, Action action)
        : CAudioCommand(task, name), myAction(action)
    {
    }

    // Only the first argument is examined; further ones are ignored without a warning. A first
    // argument that is not a string runs no action.
    std::string Execute(CConsoleArgs* args) override
    {
        if (!args->IsType(0, CVariable::TYPE_STRING))
            Warn(myName + " -command the 1st parameter is of wrong type, should be string");
        else
            myAction(myTask, args->GetString(0));
        return std::string();
    }
    std::string ExecuteNoArgs() override
    {
        WarnNeedsParameter();
        return std::string();
    }

private:
    Action myAction;
};

// Starts a file with a fade-in whose length in milliseconds is the optional second argument.
class CPlayMusicFadeIn : public CAudioCommand
{
public:
    static const int DEFAULT_FADE_TIME = 1000;

    explicit CPlayMusicFadeIn(CTaskAudioSDLMixer* task) : CAudioCommand(task, "PlayMusicFadeIn") {}

    std::string Execute(CConsoleArgs* args) override
    {
        if (!args->IsType(0, CVariable::TYPE_STRING))
        {
            Warn(myName + " -command the 1st parameter is of wrong type, should be string");
            return std::string();
        }
        // The default stands unless the second argument is a number, so a bad or absent fade time
        // costs a warning but the music still starts, fading in over 1000 ms.
        double fadeTime = DEFAULT_FADE_TIME;
        if (args->IsType(1, CVariable::TYPE_NUMBER))
            fadeTime = args->GetNumber(1);
        else
            Warn(myName + " -command the 2nd parameter is of wrong type, should be a number");
        // SetFade must come before Play, which reads the fade setting when it starts the music and
        // then clears it. SetFade also truncates and limits the time, so it needs no range check
        // here.
        Music().SetFade(true, fadeTime);
        Music().Play(args->GetString(0));
        return std::string();
    }
    std::string ExecuteNoArgs() override
    {
        WarnNeedsParameter();
        return std::string();
    }
};

class CStopMusic : public CAudioCommand
{
public:
    explicit CStopMusic(CTaskAudioSDLMixer* task) : CAudioCommand(task, "StopMusic") {}

    // Surplus arguments bring a warning but do not prevent the stop.
    std::string Execute(CConsoleArgs*) override
    {
        Warn("StopMusic -command, no parameters needed");
        return ExecuteNoArgs();
    }
    std::string ExecuteNoArgs() override
    {
        Music().Stop();
        return std::string();
    }
};

// Unlike PlayMusicFadeIn this has no default time: without a number it warns and the music plays
// on.
class CStopMusicFadeOut : public CAudioCommand
{
public:
    explicit CStopMusicFadeOut(CTaskAudioSDLMixer* task) : CAudioCommand(task, "StopMusicFadeOut") {}

    std::string Execute(CConsoleArgs* args) override
    {
        if (!args->IsType(0, CVariable::TYPE_NUMBER))
        {
            Warn(myName + " -command the 1st parameter is of wrong type, should be number");
            return std::string();
        }
        // Stop chooses between fading and halting by this setting, so it has to be made first. The
        // time is in milliseconds and fractions are dropped: 250.9 counts as 250.
        Music().SetFade(true, args->GetNumber(0));
        Music().Stop();
        return std::string();
    }
    std::string ExecuteNoArgs() override
    {
        WarnNeedsParameter();
        return std::string();
    }
};

class CToggleMusic : public CAudioCommand
{
public:
    explicit CToggleMusic(CTaskAudioSDLMixer* task) : CAudioCommand(task, "ToggleMusic") {}

    // Arguments are ignored silently. The player decides the direction from its own state, and
    // does nothing when the music is stopped.
    std::string Execute(CConsoleArgs*) override { return ExecuteNoArgs(); }
    std::string ExecuteNoArgs() override
    {
        Music().Toggle();
        return std::string();
    }
};

// "SetMusicVolume" and "SetEffectVolume": one number, 0 to 1.
class CVolumeCommand : public CAudioCommand
{
public:
    typedef void (*Action)(CTaskAudioSDLMixer* task, double volume);

    CVolumeCommand(CTaskAudioSDLMixer* task, const char* name, Action action)
        : CAudioCommand(task, name), myAction(action)
    {
    }

    std::string Execute(CConsoleArgs* args) override
    {
        // An argument of another type is handled like an absent one: same warning, volume
        // unchanged.
        if (!args->IsType(0, CVariable::TYPE_NUMBER)) return ExecuteNoArgs();
        // Not range-checked here, because the players clamp it: 1.7 acts as 1 and -0.5 as 0.
        myAction(myTask, args->GetNumber(0));
        return std::string();
    }
    std::string ExecuteNoArgs() override
    {
        Warn(myName + " -command requires at least one parameter");
        return std::string();
    }

private:
    Action myAction;
};

// This function and the six after it are the actions handed to the command objects below. They use
// the players without a null check, which holds because the console is created after both players
// and destroyed before them.
void AddToPlaylist(CTaskAudioSDLMixer* task, const std::string& file)
{
    task->GetMusicPlayer()->AddToPlaylist(file);
}
void PlayMusic(CTaskAudioSDLMixer* task, const std::string& file)
{
    task->GetMusicPlayer()->Play(file);
}
void PreloadMusic(CTaskAudioSDLMixer* task, const std::string& file)
{
    task->GetMusicPlayer()->Preload(file);
}
void PlayEffect(CTaskAudioSDLMixer* task, const std::string& file)
{
    task->GetEffectPlayer()->Play(file);
}
void PreloadEffect(CTaskAudioSDLMixer* task, const std::string& file)
{
    task->GetEffectPlayer()->Preload(file);
}
void SetMusicVolume(CTaskAudioSDLMixer* task, double volume)
{
    task->GetMusicPlayer()->SetVolume(volume);
}
void SetEffectVolume(CTaskAudioSDLMixer* task, double volume)
{
    task->GetEffectPlayer()->SetVolume(volume);
}

} // namespace

CTaskAudioSDLMixer::CAudioConsoleImpl::CAudioConsoleImpl(CTaskAudioSDLMixer* task) : myTask(task)
{
    // Ownership goes to myCommands first, and the console then gets the plain pointer. When the
    // vector grows it moves the unique_ptrs and not the commands, so the pointers the console
    // already has stay valid.
    const auto add = [this](CAudioCommand* command) {
        myCommands.emplace_back(command);
        myConsole.AddCommand(command->GetName(), command);
    };
    add(new CFileCommand(task, "AddToPlaylist", &AddToPlaylist));
    add(new CFileCommand(task, "PlayMusic", &PlayMusic));
    add(new CPlayMusicFadeIn(task));
    add(new CStopMusic(task));
    add(new CStopMusicFadeOut(task));
    add(new CToggleMusic(task));
    add(new CVolumeCommand(task, "SetMusicVolume", &SetMusicVolume));
    add(new CFileCommand(task, "PreloadMusic", &PreloadMusic));
    add(new CFileCommand(task, "PlayEffect", &PlayEffect));
    add(new CFileCommand(task, "PreloadEffect", &PreloadEffect));
    add(new CVolumeCommand(task, "SetEffectVolume", &SetEffectVolume));
}

CTaskAudioSDLMixer::CAudioConsoleImpl::~CAudioConsoleImpl() {}

} // namespace kest
