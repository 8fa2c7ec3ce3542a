// The audio task on SDL's dummy audio driver, which plays in real time: its
// device log, start-up parameters, commands and their warnings, music with
// fades, pauses and the playlist, effects and their cache, and shutdown.
// The sound files come from tools/make_audio_test_files.py.
#include "kest/application/consolebridge.h"
#include "kest/backends/sdl_mixer/sdlmixerdata.h"
#include "kest/backends/sdl_mixer/taskaudiosdlmixer.h"
#include "kest/application/taskload/taskload.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using kest::CTaskAudioSDLMixer;
using CMusicPlayer = CTaskAudioSDLMixer::CMusicPlayer;

// The hand-set global time; the playlist's 2 s gap is measured against it.
class CHandClock : public kest::IGlobalTimerImpl
{
public:
    unsigned GetTime() override { return Now(); }
    // Hands out a reference, so a test moves time by writing to it, as in "CHandClock::Now() +=
    // 2000". The value is shared by the whole program and is not reset between tests; they only
    // add to it, so time never runs backwards for a timer that has already read it.
    static unsigned& Now()
    {
        static unsigned now = 5000;
        return now;
    }
};

// The dummy driver when none is chosen, a fresh HOME for the log file, a
// scratch folder and the hand clock, for the whole program.
class CAudioEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The last argument 0 keeps a driver that the caller's environment already names. The
        // device log test still expects "Using audiodriver: dummy", so it passes only with that
        // driver.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kest_audio_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        kest::SetGlobalTimerImpl(new CHandClock);
    }
    void TearDown() override
    {
        // The empty branch only uses up the result of the command: a scratch folder that cannot be
        // removed does not fail the run.
        if (std::system(("rm -rf '" + root + "'").c_str()) != 0) {}
    }
    std::string root;
};

// Registered during static initialization, before the tests run. GoogleTest owns and deletes the
// object; this pointer is kept only to read root. Since root is filled by SetUp, Scratch gives a
// usable path only from inside a running test.
CAudioEnvironment* const theEnvironment = static_cast<CAudioEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new CAudioEnvironment));

std::string Data(const std::string& name) { return std::string(KEST_AUDIO_TEST_DATA) + "/" + name; }

std::string Scratch(const std::string& name) { return theEnvironment->root + "/" + name; }

void Copy(const std::string& from, const std::string& to)
{
    // Binary mode on both streams keeps the bytes of a sound file as they are. An existing target
    // is overwritten.
    std::ifstream in(from.c_str(), std::ios::binary);
    std::ofstream out(to.c_str(), std::ios::binary);
    out << in.rdbuf();
}

// Polls the condition for up to ms of real time.
bool WaitUntil(const std::function<bool()>& condition, int ms = 3000)
{
    // Measured on the real clock and not on CHandClock, because the dummy driver plays in real
    // time whatever the hand clock says. The condition is tested before the deadline, so one that
    // already holds returns at once, and it gets one more try after the last sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// SDL's dummy driver mixes its first fragments at once, then in real time:
// a sound started right after the device opened may be over at once.
std::atomic<int> theMixes{0};
// SDL_mixer calls this on its audio thread while the test thread reads the counter, which is why
// theMixes is atomic.
void CountMix(void*, Uint8*, int) { ++theMixes; }
void WaitForRealTimeMixing()
{
    // The reset has to come before the hook is set: a count left from an earlier device would end
    // the wait at once. A device must be open, or no mix ever happens and the wait fails after
    // 3000 ms.
    theMixes = 0;
    Mix_SetPostMix(&CountMix, nullptr);
    EXPECT_TRUE(WaitUntil([] { return theMixes >= 4; }));
    Mix_SetPostMix(nullptr, nullptr);
}

// Finished log lines without their line end, and the indentation balance.
class CLogLines : public kest::ILogListener
{
public:
    // The log gets the address of this object, so the listener is registered for exactly as long
    // as it lives.
    CLogLines() { kest::CLog::GetSingletonPtr()->AddListener(this); }
    ~CLogLines() override { kest::CLog::GetSingletonPtr()->RemoveListener(this); }

    void Write(const std::string& text, int kind) override
    {
        // Indentation changes are counted and do not need a text. A balanced log ends at depth 0,
        // and a positive depth means that some path returned without undoing its indentation.
        if (kind == kest::LOG_INDENT) ++depth;
        if (kind == kest::LOG_UNINDENT) --depth;
        if (kind < kest::LOG_DEBUG) return;
        std::string line = text;
        // Removes one line end at most. A text that is only "\n" is therefore kept as an empty
        // entry instead of vanishing.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
        // lines and kinds grow together, so the same index names one log entry in both. Of relies
        // on this when it picks the lines of one kind.
        kinds.push_back(kind);
    }
    Strings Of(int kind) const
    {
        Strings found;
        for (size_t i = 0; i < lines.size(); ++i)
            if (kinds[i] == kind) found.push_back(lines[i]);
        return found;
    }
    Strings Warnings() const { return Of(kest::LOG_WARNING); }
    Strings Errors() const { return Of(kest::LOG_ERROR); }
    // Leaves depth alone on purpose of the check: the balance still covers what was logged before
    // the lines were dropped.
    void Clear()
    {
        lines.clear();
        kinds.clear();
    }

    Strings lines;
    std::vector<int> kinds;
    int depth = 0;
};

// The quotes make the console take the path as a single string argument, also when the path is
// empty. A quote inside the path is not escaped.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// SDL's own error texts vary; only their presence counts.
Strings Normalized(Strings lines)
{
    // A line is replaced only when something follows the prefix: "SDL_Mixer says: abc" becomes
    // "SDL_Mixer says: *", while a bare "SDL_Mixer says: " stays as it is and fails the
    // comparison. An absent error text is thus still noticed.
    const std::string says = "SDL_Mixer says: ";
    for (std::string& line : lines)
        if (line.rfind(says, 0) == 0 && line.size() > says.size()) line = says + "*";
    return lines;
}

// Gives each test a fresh, unopened task and a log listener that is already recording. A test
// opens the device with Start, sends lines with Run and reads the outcome from the players, from
// SDL_mixer itself and from myLog. TearDown then demands that nothing is left open or cached, so a
// leak fails the test that caused it and does not disturb the next one.
class AudioTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myTask.reset(new CTaskAudioSDLMixer);
        // The start-up warnings begin with the task's name, so the expected texts in
        // StartUpParametersByPosition depend on it.
        myTask->SetName("Audio");
    }
    void TearDown() override
    {
        // Stop has to come before the reset, because the destructor leaves the device open and the
        // checks below want it closed. Tests that stopped the task themselves, or never started
        // it, pass here too, so Stop has to accept both.
        if (myTask) myTask->Stop();
        myTask.reset();
        // Every test leaves the device closed and nothing cached.
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        // These counts belong to the classes and not to one task, so a sound left behind here
        // would shift the numbers that later tests expect.
        EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 0);
        EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 0);
    }

    // Opens the device and lets the mixer reach real time.
    bool Start(kest::CConsoleArgs* args = nullptr)
    {
        const bool started = args ? myTask->InitWithParameters(args) : myTask->Init();
        // Waits only after a successful start: without a device no mix would come, and the wait
        // would add a second, misleading failure.
        if (started) WaitForRealTimeMixing();
        return started;
    }

    // Runs the line on the task's console; every command answers nothing.
    void Run(const std::string& line)
    {
        // A fatal assertion in a helper leaves only the helper. The test goes on after it, but the
        // null console is not used here.
        ASSERT_NE(myTask->GetConsole(), nullptr);
        EXPECT_EQ(myTask->GetConsole()->Execute(line), "") << line;
    }
    // Valid only between a successful Start and Stop; outside that span the player pointer is
    // null.
    CMusicPlayer& Music() { return *myTask->GetMusicPlayer(); }
    std::string CurrentFile()
    {
        // GetCurrentMusic answers null when nothing was started or the music was freed. The
        // placeholder text makes such a case a readable mismatch instead of a crash.
        const kest::CSDLMixerMusicData* current = Music().GetCurrentMusic();
        return current ? current->GetFileName() : std::string("(none)");
    }

    std::unique_ptr<CTaskAudioSDLMixer> myTask;
    CLogLines myLog;
};

// --- the task library and the format names --------------------------------------

TEST(SDLMixerLibraryTest, TaskLoadRegistersOnlyTheAudioType)
{
    kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
    // The factory is one object for the whole program, and AudioNamespaceTest registers the same
    // type. This test therefore relies on running before it, which GoogleTest's default order, the
    // order of definition, provides.
    const Strings before = factory->GetTaskTypes();
    EXPECT_EQ(std::count(before.begin(), before.end(), "audio"), 0);
    {
        CLogLines log;
        kest::TaskLoad("SDL_mixer");  // names are exact
        EXPECT_EQ(log.Errors(), Strings{"TaskLoad failed - Couldn't load task: SDL_mixer"});
        log.Clear();
        kest::TaskLoad("sdl_mixer");
        // Loading the library a second time must neither log anything nor list the type twice; the
        // comparison with expected, which holds "audio" once more than before, would show a
        // duplicate.
        kest::TaskLoad("sdl_mixer");
        EXPECT_TRUE(log.lines.empty());  // success is silent, also at start-up
    }
    Strings expected = before;
    expected.push_back("audio");
    // GetTaskTypes is expected to answer in sorted order, so the appended name has to be moved to
    // its place before comparing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(factory->GetTaskTypes(), expected);

    std::unique_ptr<kest::CTask> task(factory->GetMakers().Create("audio"));
    // Fatal because the lines after it use the task. The cast gives null both when nothing was
    // created and when the object is of another class.
    ASSERT_NE(dynamic_cast<CTaskAudioSDLMixer*>(task.get()), nullptr);
    EXPECT_EQ(task->GetName(), "AnonymousTask");
    EXPECT_EQ(task->GetPriority(), 10);
    EXPECT_TRUE(task->PauseOnFocusLoss());
}

TEST(AudioFormatTest, NamesAndValuesInAnyCase)
{
    struct SCase
    {
        const char* name;
        bool known;
        std::uint16_t value;
    };
    // A name that is not known still yields a usable value, 0x8010, the same as for "S16LSB". Only
    // IsAudioFormatName can tell "S24" from a real "S16LSB", so a caller that wants to warn must
    // ask it first. The entry " U8" shows that blanks are not trimmed.
    const SCase cases[] = {
        {"U8", true, 0x0008},     {"s8", true, 0x8008},      {"u16lsb", true, 0x0010},
        {"S16LSB", true, 0x8010}, {"U16Msb", true, 0x1010},  {"s16msb", true, 0x9010},
        {"S24", false, 0x8010},   {"", false, 0x8010},       {" U8", false, 0x8010},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(kest::IsAudioFormatName(c.name), c.known) << c.name;
        EXPECT_EQ(kest::AudioFormatFromName(c.name), c.value) << c.name;
    }
    // The way back from value to name gives upper case whatever the spelling was on the way in,
    // and the empty text for a value that has no name here.
    EXPECT_EQ(kest::AudioFormatName(0x1010), "U16MSB");
    EXPECT_EQ(kest::AudioFormatName(0x9010), "S16MSB");
    EXPECT_EQ(kest::AudioFormatName(0x8020), "");
}

// --- opening and closing the device ------------------------------------------

TEST_F(AudioTaskTest, InitOpensTheDeviceAndStopClosesIt)
{
    ASSERT_TRUE(Start());
    // The macro gives the version of the headers used at build time, Mix_Linked_Version that of
    // the library running now. The two may differ, so both expected lines are built from what is
    // found and not written out.
    SDL_version compiled;
    SDL_MIXER_VERSION(&compiled);
    const SDL_version* linked = Mix_Linked_Version();
    auto version = [](const SDL_version& v) {
        return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    };
    // Compares the complete log, so an extra line, a lost line or a changed order fails, including
    // the empty entry that ends the block.
    EXPECT_EQ(myLog.lines,
              (Strings{"Initializing audio [OK]", "Initializing mixer API",
                       "Compiled with SDL_mixer version: " + version(compiled),
                       "Running with SDL_mixer version: " + version(*linked),
                       "Opening audio device with frequency: 22050Hz, format: S16LSB, channels: 2, "
                       "chunksize: 2048\t[OK]",
                       "Audio device opened 1 times  with parameters frequency: 22050Hz, format: "
                       "S16LSB, channels: 2",
                       "Using audiodriver: dummy", "Number of audio channels allocated 8",
                       "Mixer API initialized succesfully", ""}));
    EXPECT_EQ(myLog.depth, 0);

    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec answers how many times the device has been opened, so 1 means that this Init
    // opened it once, and 0 further down means that it is closed.
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, 0x8010);
    EXPECT_EQ(channels, 2);
    // An argument of -1 only asks for the number of channels and changes nothing.
    EXPECT_EQ(Mix_AllocateChannels(-1), 8);

    std::set<std::string> names;
    // The console keeps command names in upper case. Collecting them in a set makes the comparison
    // independent of the order in which they were registered.
    for (const auto& entry : myTask->GetConsole()->GetCommands()) names.insert(entry.first);
    EXPECT_EQ(names, (std::set<std::string>{"ADDTOPLAYLIST", "PLAYMUSIC", "PLAYMUSICFADEIN",
                                            "STOPMUSIC", "STOPMUSICFADEOUT", "TOGGLEMUSIC",
                                            "SETMUSICVOLUME", "PRELOADMUSIC", "PLAYEFFECT",
                                            "PRELOADEFFECT", "SETEFFECTVOLUME"}));

    myTask->Stop();
    EXPECT_EQ(myTask->GetConsole(), nullptr);
    EXPECT_EQ(myTask->GetMusicPlayer(), nullptr);
    EXPECT_EQ(myTask->GetEffectPlayer(), nullptr);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // After Stop there is no console to run the line, yet the answer is still true; the check of
    // Mix_PlayingMusic shows that the line had no effect.
    EXPECT_TRUE(myTask->ExecuteCommand("PlayMusic( " + Quoted(Data("music.ogg")) + " )"));
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(AudioTaskTest, StartUpParametersByPosition)
{
    // One start-up attempt: fill puts the arguments in place, the numbers are what the task must
    // hold and the device must report afterwards, and warnings lists the expected texts in order
    // of position.
    struct SCase
    {
        std::function<void(kest::CConsoleArgs&)> fill;
        int frequency;
        std::uint16_t format;
        int channels, chunk, mixing;
        Strings warnings;
    };
    const std::string w1 = "Audio 1st start-up parameter (frequency) is of wrong type, should be a number";
    const std::string w2 = "Audio 2nd start-up parameter (format) is of wrong type, should be a string";
    const std::string w3 = "Audio 3rd start-up parameter (num_of_channels) is of wrong type, should "
                           "be a number (1 = mono, 2 = stereo)";
    const std::string w4 = "Audio 4th start-up parameter (chunk_size) is of wrong type, should be a number";
    const std::string w5 = "Audio 5th start-up parameter (number_of_audio_channels) is of wrong type, "
                           "should be a number";
    const SCase cases[] = {
        {[](kest::CConsoleArgs&) {}, 22050, 0x8010, 2, 2048, 8, {}},
        {[](kest::CConsoleArgs& a) {
             // Fractions are cut off and not rounded: 44100.9 opens the device at 44100 Hz.
             a.AddNumber(44100.9);
             a.AddString("s16msb");
             a.AddNumber(1);
             a.AddNumber(1024);
             a.AddNumber(4);
         },
         44100, 0x9010, 1, 1024, 4, {}},
        {[](kest::CConsoleArgs& a) {
             a.AddString("fast");
             a.AddString("S24");
             a.AddString("two");
             // A good value among bad ones still counts: 512.7 becomes a chunk size of 512 while
             // the four arguments around it keep their defaults and log w1, w2, w3 and w5.
             a.AddNumber(512.7);
             a.AddString("many");
         },
         22050, 0x8010, 2, 512, 8, {w1, w2, w3, w5}},
        {[](kest::CConsoleArgs& a) {
             a.AddNumber(11025);
             a.AddNumber(8);  // a number is no format name
         },
         11025, 0x8010, 2, 2048, 8, {w2}},
        // Numbers SDL_mixer cannot take count as wrong.
        {[](kest::CConsoleArgs& a) {
             // Each argument is judged alone. -22050, 0, 70000 and 1e12 are refused and leave
             // 22050, 2, 2048 and 8, while "U8" between them is accepted and gives 0x0008.
             a.AddNumber(-22050);
             a.AddString("U8");
             a.AddNumber(0);
             a.AddNumber(70000);
             a.AddNumber(1e12);
         },
         22050, 0x0008, 2, 2048, 8, {w1, w3, w4, w5}},
    };
    for (const SCase& c : cases)
    {
        // A task of its own for each case, so that no setting carries over from the case before.
        // The fixture's task is never started in this test.
        CTaskAudioSDLMixer task;
        task.SetName("Audio");
        kest::CConsoleArgs args;
        c.fill(args);
        myLog.Clear();
        EXPECT_TRUE(task.InitWithParameters(&args));
        EXPECT_EQ(myLog.Warnings(), c.warnings);
        EXPECT_EQ(task.GetFrequency(), c.frequency);
        EXPECT_EQ(task.GetFormat(), c.format);
        EXPECT_EQ(task.GetOutputChannels(), c.channels);
        EXPECT_EQ(task.GetChunkSize(), c.chunk);
        EXPECT_EQ(task.GetMixingChannels(), c.mixing);
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
        EXPECT_EQ(frequency, c.frequency);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(Mix_AllocateChannels(-1), c.mixing);
        // The next case must find the device closed to open it with its own settings, and the
        // destructor alone would leave it open.
        task.Stop();
    }
}

TEST_F(AudioTaskTest, FailedInitLeavesNoConsoleAndDropsLines)
{
    // SDL refuses three output channels.
    kest::CConsoleArgs args;
    args.AddNumber(22050);
    args.AddString("S16LSB");
    // Unlike the 0 in StartUpParametersByPosition, a 3 is passed on to the device, as the logged
    // "channels: 3" shows, so the failure comes from opening it and not from reading the
    // arguments.
    args.AddNumber(3);
    EXPECT_FALSE(myTask->InitWithParameters(&args));
    EXPECT_TRUE(std::find(myLog.lines.begin(), myLog.lines.end(),
                          "Opening audio device with frequency: 22050Hz, format: S16LSB, channels: "
                          "3, chunksize: 2048\t[failed]") != myLog.lines.end());
    const Strings errors = myLog.Errors();
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Mix_OpenAudio failed with parameters frequency: 22050Hz, format: S16LSB, "
                         "channels: 3, chunksize: 2048");
    EXPECT_EQ(errors[1].rfind("Error description: ", 0), 0u);
    EXPECT_GT(errors[1].size(), std::string("Error description: ").size());
    EXPECT_EQ(myLog.depth, 0);  // later lines are not left indented

    EXPECT_EQ(myTask->GetConsole(), nullptr);
    EXPECT_EQ(myTask->GetMusicPlayer(), nullptr);
    myLog.Clear();
    EXPECT_TRUE(myTask->ExecuteCommand("PlayMusic( " + Quoted(Data("music.ogg")) + " )"));
    // With a console this line would warn about its missing argument. The empty log checked below
    // shows that it was dropped before anything looked at it.
    EXPECT_TRUE(myTask->ExecuteCommand("PlayMusic"));
    // Update, Pause and Resume are called with both players null, so each has to cope with that
    // and stay silent.
    myTask->Update();
    myTask->Pause();
    myTask->Resume();
    EXPECT_TRUE(myLog.lines.empty());
    // SDL's audio subsystem was started before the device failed to open, so Stop still has
    // something to shut down after a failed Init.
    myTask->Stop();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    // No such audio driver: SDL's audio starts without a driver and the
    // device does not open.
    const std::string driver = getenv("SDL_AUDIODRIVER");
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    CTaskAudioSDLMixer task;
    myLog.Clear();
    const bool started = task.Init();
    // Put back before the first check, so that nothing that goes wrong below can leave later tests
    // with a driver that does not exist.
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_EQ(myLog.lines.at(0), "Initializing audio [OK]");
    EXPECT_EQ(myLog.Errors().size(), 2u);
    EXPECT_EQ(myLog.depth, 0);
    EXPECT_EQ(task.GetConsole(), nullptr);
    EXPECT_TRUE(task.ExecuteCommand("ToggleMusic"));
    task.Stop();
}

// --- commands -----------------------------------------------------------------

TEST_F(AudioTaskTest, CommandsWarnOnMissingOrWrongArguments)
{
    ASSERT_TRUE(Start());
    struct SCase
    {
        const char* line;
        Strings warnings;
    };
    const std::string string = " -command the 1st parameter is of wrong type, should be string";
    const std::string atleast = " -command requires atleast one parameter";
    // Empty brackets are not the same as no brackets: "PlayMusic" has no argument, while
    // "PlayMusic()" has one that is not a string, and for the same reason "StopMusic()" complains
    // of a needless parameter. The volume commands use one text for both a missing and a wrong
    // argument. Warnings name the command in its registered spelling even when it was typed as
    // "playmusic".
    const SCase cases[] = {
        {"AddToPlaylist", {"AddToPlaylist" + atleast}},
        {"AddToPlaylist( 5 )", {"AddToPlaylist" + string}},
        {"PlayMusic", {"PlayMusic" + atleast}},
        {"PlayMusic()", {"PlayMusic" + string}},
        {"playmusic( 1 )", {"PlayMusic" + string}},
        {"PlayMusicFadeIn", {"PlayMusicFadeIn" + atleast}},
        {"PlayMusicFadeIn( 2, 100 )", {"PlayMusicFadeIn" + string}},
        {"StopMusicFadeOut", {"StopMusicFadeOut" + atleast}},
        {"StopMusicFadeOut( soon )",
         {"StopMusicFadeOut -command the 1st parameter is of wrong type, should be number"}},
        {"SetMusicVolume", {"SetMusicVolume -command requires at least one parameter"}},
        {"SetMusicVolume( loud )", {"SetMusicVolume -command requires at least one parameter"}},
        {"PreloadMusic", {"PreloadMusic" + atleast}},
        {"PreloadMusic( 3 )", {"PreloadMusic" + string}},
        {"PlayEffect", {"PlayEffect" + atleast}},
        {"PlayEffect( 4 )", {"PlayEffect" + string}},
        {"PreloadEffect", {"PreloadEffect" + atleast}},
        {"PreloadEffect( 5 )", {"PreloadEffect" + string}},
        {"SetEffectVolume", {"SetEffectVolume -command requires at least one parameter"}},
        {"SetEffectVolume( x )", {"SetEffectVolume -command requires at least one parameter"}},
        {"StopMusic()", {"StopMusic -command, no parameters needed"}},
        {"StopMusic( 1 )", {"StopMusic -command, no parameters needed"}},
        {"StopMusic", {}},
        {"ToggleMusic", {}},
        {"ToggleMusic( 1, 2 )", {}},
    };
    for (const SCase& c : cases)
    {
        myLog.Clear();
        Run(c.line);
        // The first comparison shows that nothing else was logged, the second that the lines have
        // the kind of a warning.
        EXPECT_EQ(myLog.lines, c.warnings) << c.line;
        EXPECT_EQ(myLog.Warnings(), c.warnings) << c.line;
    }
    // None of the rejected lines may have touched the players: no music started, the playlist is
    // empty and both volumes are still at full, which is 128 on SDL_mixer's scale.
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_STOPPED);
    EXPECT_TRUE(Music().GetPlaylist().empty());
    EXPECT_EQ(Music().GetVolume(), 1.0f);
    EXPECT_EQ(myTask->GetEffectPlayer()->GetVolume(), 1.0f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
}

TEST_F(AudioTaskTest, VolumesUseTheMixerScale)
{
    ASSERT_TRUE(Start());
    struct SCase
    {
        const char* value;
        float stored;
        int mixer;
    };
    // The mixer's value is the stored volume times 128 with the fraction cut off: 0.3 gives 38.4
    // and so 38. Clamping comes first, as a negative volume asks SDL_mixer for the current value
    // instead of setting one. "-1" follows "2" in the table, so a volume that was merely left
    // alone would show up as 128 and not 0.
    const SCase cases[] = {{"0.5", 0.5f, 64},  {"1.0", 1.0f, 128}, {"0.3", 0.3f, 38},
                           {"0", 0.0f, 0},     {"2", 1.0f, 128},   {"-1", 0.0f, 0},
                           {"99999999999999999999999", 1.0f, 128}};
    for (const SCase& c : cases)
    {
        Run(std::string("SetMusicVolume( ") + c.value + " )");
        EXPECT_EQ(Music().GetVolume(), c.stored) << c.value;
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.value;
        Run(std::string("SetEffectVolume( ") + c.value + " )");
        EXPECT_EQ(myTask->GetEffectPlayer()->GetVolume(), c.stored) << c.value;
        EXPECT_EQ(Mix_Volume(0, -1), c.mixer) << c.value;
        // Channels 0 and 7 are the first and the last of the default 8, which shows that the
        // volume is set for the whole range.
        EXPECT_EQ(Mix_Volume(7, -1), c.mixer) << c.value;
    }
    EXPECT_TRUE(myLog.Warnings().empty());
}

// --- music --------------------------------------------------------------------

TEST_F(AudioTaskTest, FirstMusicFadesInLaterOnesStartPlainAndReplaceTheCurrent)
{
    ASSERT_TRUE(Start());
    const std::string ogg = Data("music.ogg"), wav = Data("music_short.wav");

    Run("PlayMusic( " + Quoted(ogg) + " )");
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PLAYING);
    // No fade was asked for: a new player starts with its fade flag set and the default time of
    // 3000 ms. The start uses the flag up, so the next PlayMusic begins at full volume.
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    EXPECT_EQ(Music().GetFadeTime(), 3000);
    EXPECT_FALSE(Music().GetFadeFlag());
    EXPECT_EQ(CurrentFile(), ogg);

    // The replaced music is freed unless it was preloaded.
    Run("PlayMusic( " + Quoted(wav) + " )");
    EXPECT_EQ(Mix_FadingMusic(), MIX_NO_FADING);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(CurrentFile(), wav);
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 1);
    Run("PreloadMusic( " + Quoted(ogg) + " )");
    // The replaced ogg file was freed, so this loads it again beside the playing wav file. Going
    // back to ogg then frees the wav file, which was not preloaded, and leaves 1.
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 2);
    Run("PlayMusic( " + Quoted(ogg) + " )");
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 1);
    Run("PlayMusic( " + Quoted(wav) + " )");
    Run("PlayMusic( " + Quoted(ogg) + " )");
    // While the wav file played, the preloaded ogg file stayed cached, making 2; returning to ogg
    // dropped the wav file again.
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 1);
    ASSERT_NE(Music().GetCurrentMusic(), nullptr);
    EXPECT_TRUE(Music().GetCurrentMusic()->IsPreloaded());

    // A fade-out sets the flag for the next start, which fades in as long;
    // that start does not wait for the fade-out to finish.
    Run("StopMusicFadeOut( 5000.9 )");
    // The player counts as stopped as soon as the fade-out begins, although SDL_mixer can still be
    // heard, so state and mixer differ for the length of the fade.
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_STOPPED);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
    EXPECT_EQ(Music().GetFadeTime(), 5000);
    EXPECT_TRUE(Music().GetFadeFlag());
    const auto before = std::chrono::steady_clock::now();
    Run("PlayMusic( " + Quoted(wav) + " )");
    // SDL_mixer's own fade-in start waits for a running fade-out to end, here up to 5000 ms.
    // Staying under 2500 ms is possible only when the old music is cut off first.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2500));
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    EXPECT_FALSE(Music().GetFadeFlag());
    EXPECT_EQ(Music().GetFadeTime(), 5000);

    // Without the flag a stop halts at once; a second stop changes nothing.
    Run("StopMusic");
    // The start above cleared the fade flag, so this stop does not fade and the mixer is silent as
    // soon as the command returns.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_STOPPED);
    Run("StopMusic");
    EXPECT_TRUE(myLog.Warnings().empty());
    EXPECT_TRUE(myLog.Errors().empty());
}

TEST_F(AudioTaskTest, FadeInWithoutATimeTakesOneSecond)
{
    ASSERT_TRUE(Start());
    Run("PlayMusicFadeIn( " + Quoted(Data("music.ogg")) + " )");
    // A missing second argument is reported as one of the wrong type. The music starts all the
    // same, with a fade of 1000 ms in place of the player's 3000.
    EXPECT_EQ(myLog.Warnings(),
              Strings{"PlayMusicFadeIn -command the 2nd parameter is of wrong type, should be a number"});
    EXPECT_EQ(Music().GetFadeTime(), 1000);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    // The default 3 s would still be fading.
    EXPECT_TRUE(WaitUntil([] { return Mix_FadingMusic() == MIX_NO_FADING; }, 2200));
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    myLog.Clear();
    Run("PlayMusicFadeIn( " + Quoted(Data("music_short.wav")) + ", 250.8 )");
    EXPECT_TRUE(myLog.Warnings().empty());
    EXPECT_EQ(Music().GetFadeTime(), 250);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
}

TEST_F(AudioTaskTest, PausesNestAndToggleResumesOneLevel)
{
    ASSERT_TRUE(Start());
    const std::string play = "PlayMusicFadeIn( " + Quoted(Data("music.ogg")) + ", 0 )";
    Run("ToggleMusic");  // stopped: nothing
    // A pause without playing music is not counted. Otherwise the next music would begin with a
    // pause level that nobody takes back.
    myTask->Pause();
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_STOPPED);
    EXPECT_EQ(Music().GetPauseCount(), 0);

    Run(play);
    // Mix_Paused(-1) counts paused channels, so an effect has to be sounding for the pause to be
    // visible there. Two pauses still give 1, since it is one channel.
    Run("PlayEffect( " + Quoted(Data("effect.wav")) + " )");
    myTask->Pause();
    myTask->Pause();
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PAUSED);
    EXPECT_EQ(Music().GetPauseCount(), 2);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_EQ(Mix_Paused(-1), 1);
    // The music runs again only when the count is back at 0: two pauses make 2, this toggle leaves
    // 1 and the music silent, and the next one reaches 0 and resumes it.
    Run("ToggleMusic");
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PAUSED);
    EXPECT_EQ(Music().GetPauseCount(), 1);
    Run("ToggleMusic");
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PLAYING);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    // The music is already playing, so this call must not take its count below 0. The toggle that
    // follows shows this by bringing the count to exactly 1.
    myTask->Resume();  // the effects follow the task only
    EXPECT_EQ(Mix_Paused(-1), 0);

    Run("ToggleMusic");
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PAUSED);
    EXPECT_EQ(Music().GetPauseCount(), 1);
    myTask->Resume();
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PLAYING);
    EXPECT_EQ(Mix_PausedMusic(), 0);

    // A start while paused resumes first.
    myTask->Pause();
    Run("PlayMusic( " + Quoted(Data("music_short.wav")) + " )");
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PLAYING);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // A stop while paused only changes the state.
    Run(play);
    myTask->Pause();
    Run("StopMusic");
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_STOPPED);
    // The stop took the music out of the paused state, so the outstanding Resume finds nothing to
    // resume and must not turn it back to playing.
    myTask->Resume();
    EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_STOPPED);
}

TEST_F(AudioTaskTest, PlaylistGoesOnMoreThanTwoSecondsAfterTheEnd)
{
    ASSERT_TRUE(Start());
    // Copies of one short sound under two names let the test tell the playlist entries apart by
    // file name while each ends quickly.
    const std::string first = Scratch("first.wav"), second = Scratch("second.wav");
    Copy(Data("music_short.wav"), first);
    Copy(Data("music_short.wav"), second);
    // The application timer reads more than 0, so a silence start is set.
    kest::CGlobalAppTimer::GetSingletonPtr();
    CHandClock::Now() += 1000;

    Run("PlayMusicFadeIn( " + Quoted(Data("music_short.wav")) + ", 0 )");
    Run("AddToPlaylist( " + Quoted(first) + " )");
    Run("AddToPlaylist( " + Quoted(second) + " )");
    std::string playing = Data("music_short.wav");
    for (const std::string& next : {first, second, first})
    {
        SCOPED_TRACE(next);
        ASSERT_TRUE(WaitUntil([] { return Mix_PlayingMusic() == 0; }));
        // The first Update after the end only notes the time; the gap is counted from this call
        // and not from the moment the sound ended.
        myTask->Update();
        EXPECT_EQ(Music().GetSilenceStart(), kest::CGlobalAppTimer::GetSingletonPtr()->GetTime());
        // Exactly 2000 ms is not enough. The next file starts only when the difference exceeds
        // PLAYLIST_GAP, which the one added millisecond below achieves.
        CHandClock::Now() += 2000;
        myTask->Update();
        EXPECT_EQ(CurrentFile(), playing);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        CHandClock::Now() += 1;
        myTask->Update();
        EXPECT_EQ(CurrentFile(), next);
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        // 0 stands for no silence being measured. Were it not reset, the end of the next music
        // would be compared with an old start and the gap would be skipped.
        EXPECT_EQ(Music().GetSilenceStart(), 0u);
        playing = next;
    }
    // A file that is taken from the front goes to the back, so the list runs in a circle: first,
    // second becomes second, first, then first, second, and after the third start second, first
    // again.
    EXPECT_EQ(Music().GetPlaylist(), (std::list<std::string>{second, first}));
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 1);

    // A stopped music stays stopped.
    Run("StopMusic");
    CHandClock::Now() += 5000;
    myTask->Update();
    // Two rounds are needed, because a first Update could merely note the start of a silence and
    // only a second one would start the next file.
    CHandClock::Now() += 5000;
    myTask->Update();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(myLog.Errors().empty());
}

TEST_F(AudioTaskTest, WithoutAPlaylistTheSameMusicPlaysAgain)
{
    ASSERT_TRUE(Start());
    kest::CGlobalAppTimer::GetSingletonPtr();
    CHandClock::Now() += 1000;
    Run("PlayMusicFadeIn( " + Quoted(Data("music_short.wav")) + ", 0 )");
    const kest::CSDLMixerMusicData* current = Music().GetCurrentMusic();
    ASSERT_TRUE(WaitUntil([] { return Mix_PlayingMusic() == 0; }));
    myTask->Update();
    CHandClock::Now() += 2001;
    myTask->Update();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The same object is played again, so the repeat does not add a second entry to the cache.
    EXPECT_EQ(Music().GetCurrentMusic(), current);
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 1);
}

// --- effects --------------------------------------------------------------------

TEST_F(AudioTaskTest, EffectsLoadOnceAndAreFreedWhenNoChannelPlays)
{
    ASSERT_TRUE(Start());
    const std::string effect = Data("effect.wav");
    Run("PlayEffect( " + Quoted(effect) + " )");
    Run("PlayEffect( " + Quoted(effect) + " )");
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 1);
    // Both plays use the one cached sound, each on a channel of its own, so the cache holds 1
    // while 2 channels play.
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_TRUE(myTask->GetEffectPlayer()->IsCleanupPending());
    // Cleanup is pending, but the channels still read the sound's data, so this Update must leave
    // it in place. It is freed by the first Update that finds no channel playing.
    myTask->Update();
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 1);
    ASSERT_TRUE(WaitUntil([] { return Mix_Playing(-1) == 0; }));
    myTask->Update();
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 0);
    EXPECT_FALSE(myTask->GetEffectPlayer()->IsCleanupPending());

    // A preloaded effect stays.
    Run("PreloadEffect( " + Quoted(effect) + " )");
    Run("PlayEffect( " + Quoted(effect) + " )");
    ASSERT_TRUE(WaitUntil([] { return Mix_Playing(-1) == 0; }));
    myTask->Update();
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 1);
    EXPECT_TRUE(myLog.Warnings().empty());
    EXPECT_TRUE(myLog.Errors().empty());
}

TEST_F(AudioTaskTest, EffectOnBusyChannelsIsReported)
{
    kest::CConsoleArgs args;
    args.AddNumber(22050);
    args.AddString("S16LSB");
    args.AddNumber(2);
    args.AddNumber(2048);
    // Arguments go by position, so the four before it have to be given, here with their default
    // values, to reach the number of mixing channels. With just 1, the second effect finds none
    // free.
    args.AddNumber(1);
    ASSERT_TRUE(Start(&args));
    const std::string effect = Data("effect.wav");
    Run("PlayEffect( " + Quoted(effect) + " )");
    Run("PlayEffect( " + Quoted(effect) + " )");
    EXPECT_EQ(myLog.Warnings(), (Strings{"Could not play the effect: " + effect,
                                         "SDL_Mixer says: No free channels available"}));
    // The refused effect does not cut off the one that is already sounding.
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(AudioTaskTest, FilesThatDoNotLoadAreLoggedAndChangeNothing)
{
    ASSERT_TRUE(Start());
    const std::string ogg = Data("music.ogg");
    Run("PlayMusicFadeIn( " + Quoted(ogg) + ", 0 )");

    const std::string garbage = Scratch("garbage.ogg");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before anything tries to load it.
    std::ofstream(garbage.c_str()) << "this is no sound\n";
    const std::string fifo = Scratch("pipe.wav");
    // mkfifo fails on a name that exists, so anything left there is removed first.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opening it would block for ever
    const std::string missing = Scratch("missing.ogg");
    // Five ways for a load to fail: no such file, content that is no sound, a pipe, a folder and
    // an empty name. Each must log the same pair of lines, once for playing and once for
    // preloading.
    for (const std::string& file : {missing, garbage, fifo, theEnvironment->root, std::string()})
    {
        SCOPED_TRACE(file);
        myLog.Clear();
        Run("PlayMusic( " + Quoted(file) + " )");
        Run("PreloadMusic( " + Quoted(file) + " )");
        EXPECT_EQ(Normalized(myLog.Errors()),
                  (Strings{"Could not load music-file  " + file, "SDL_Mixer says: *",
                           "Could not load music-file  " + file, "SDL_Mixer says: *"}));
        myLog.Clear();
        Run("PlayEffect( " + Quoted(file) + " )");
        Run("PreloadEffect( " + Quoted(file) + " )");
        EXPECT_EQ(Normalized(myLog.Errors()),
                  (Strings{"Could not load effect-file  " + file, "SDL_Mixer says: *",
                           "Could not load effect-file  " + file, "SDL_Mixer says: *"}));
        EXPECT_TRUE(myLog.Warnings().empty());

        // The music that was playing before the failed loads is still current and still sounding,
        // so a new file has to be loaded before the old one is let go.
        EXPECT_EQ(CurrentFile(), ogg);
        EXPECT_EQ(Music().GetState(), CMusicPlayer::STATE_PLAYING);
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 1);
        EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 0);
        // Nothing was cached, so a failed effect must not ask for a cleanup either.
        EXPECT_FALSE(myTask->GetEffectPlayer()->IsCleanupPending());
    }
    myLog.Clear();
    Run("PlayMusic( " + Quoted(fifo) + " )");
    EXPECT_EQ(myLog.Errors().at(1), "SDL_Mixer says: Couldn't open " + fifo + ": not a regular file");
}

// --- shutdown -------------------------------------------------------------------

TEST_F(AudioTaskTest, StopAndTheDestructorHaltAndFreeEverything)
{
    const std::string ogg = Data("music.ogg"), wav = Data("music_short.wav");
    const std::string effect = Data("effect.wav");
    ASSERT_TRUE(Start());
    Run("PlayMusic( " + Quoted(ogg) + " )");
    Run("PreloadMusic( " + Quoted(wav) + " )");
    Run("AddToPlaylist( " + Quoted(wav) + " )");
    Run("PreloadEffect( " + Quoted(effect) + " )");
    Run("PlayEffect( " + Quoted(effect) + " )");
    Run("StopMusicFadeOut( 3000 )");  // freeing a fading music must not wait
    // The ogg file is held because it is the current music, even while fading out, and the wav
    // file because it was preloaded. Its entry in the playlist is only a name and loads nothing.
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 2);
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 1);
    myTask->Stop();
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 0);
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 0);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);

    // The destructor frees as Stop does but leaves the device open.
    {
        CTaskAudioSDLMixer task;
        ASSERT_TRUE(task.Init());
        WaitForRealTimeMixing();
        ASSERT_TRUE(task.ExecuteCommand("PlayMusic( " + Quoted(ogg) + " )"));
        ASSERT_TRUE(task.ExecuteCommand("PlayEffect( " + Quoted(effect) + " )"));
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        EXPECT_EQ(Mix_Playing(-1), 1);
    }
    // The sounds have to be halted before their data is freed, since SDL_mixer reads them on its
    // own thread; both counts of playing sounds are therefore 0 along with the caches.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(kest::CSDLMixerMusicData::Count(), 0);
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 0);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
    // The fixture's task was stopped above and closes only what it opened itself, so the device
    // and the subsystem left by the local task are closed by hand, the device first. TearDown
    // would fail otherwise.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(AudioTaskTest, AnotherTasksShutdownLeavesNoDanglingMusic)
{
    ASSERT_TRUE(Start());
    Run("PlayMusic( " + Quoted(Data("music.ogg")) + " )");
    {
        CTaskAudioSDLMixer other;
        // Both tasks now share one device, which SDL_mixer closes only after as many closes as
        // opens. The first task can therefore still play after the other has stopped.
        ASSERT_TRUE(other.Init());
        other.Stop();  // frees the shared cache
    }
    // The cached music was freed behind this player's back. It has to answer null here and not
    // hand out a pointer to the freed object, and the next PlayMusic has to cope with having no
    // current music.
    EXPECT_EQ(Music().GetCurrentMusic(), nullptr);
    Run("PlayMusic( " + Quoted(Data("music_short.wav")) + " )");
    EXPECT_EQ(CurrentFile(), Data("music_short.wav"));
}

// --- namespace lines ------------------------------------------------------------

TEST(AudioNamespaceTest, AudioLinesReachTheTaskStartedAsAudio)
{
    kest::TaskLoad("sdl_mixer");
    kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
    kest::CConsoleArgs args;
    // An empty argument list keeps the default device settings. The name "Audio" given here is
    // what the namespace in the lines below refers to.
    ASSERT_TRUE(factory->StartTask("audio", "Audio", 20, &args));
    WaitForRealTimeMixing();
    kest::CConsoleBridge console;
    EXPECT_EQ(console.Execute("Audio::SetMusicVolume( 0.25 )"), "");
    // 0.25 of SDL_mixer's 128 is 32, which shows that the line went through the bridge to the
    // task's own console.
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    EXPECT_EQ(console.Execute("Audio::PlayMusic( " + Quoted(Data("music.ogg")) + " )"), "");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(console.Execute("Audio::playeffect( " + Quoted(Data("effect.wav")) + " )"), "");
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(console.Execute("Audio::StopMusic"), "");
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // Command names may be typed in any case, as "playeffect" above shows, but the namespace has
    // to match the task's name exactly.
    EXPECT_EQ(console.Execute("audio::StopMusic"), kest::CConsoleBridge::NO_NAMESPACE);

    factory->StopTask("Audio");
    // Checked before the purge, so it is StopTask itself that has to close the device and free the
    // sounds.
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kest::CSDLMixerEffectData::Count(), 0);
    factory->PurgeDeadTasks();
}

} // namespace
