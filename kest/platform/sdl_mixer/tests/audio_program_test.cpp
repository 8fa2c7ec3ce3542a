// The audio task in the real program: quillo_opengl runs a start-up script
// that loads "sdl_mixer", starts the task as Audio on SDL's dummy audio
// driver, plays music and effects through "Audio::" lines, stops them and
// quits. Each run gets a fresh folder that is HOME and XDG_DATA_HOME, with
// the working folder "work" inside it holding the sound files; the run is
// judged by its exit code (leaks included) and by Quillotopia/log.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

struct SRun
{
    // Stays -1 when the fork failed or the program had to be killed, a value no real exit code
    // takes.
    int exitCode = -1;
    Strings log;  // every line of log.txt after its five-line header

    // Compares the whole line, prefix and tabs included, while With() accepts the text anywhere in
    // a line.
    bool Has(const std::string& line) const
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Lines that contain text, in order.
    Strings With(const std::string& text) const
    {
        Strings found;
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }
};

class AudioProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kest_audio_program_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        myRoot = made;
        ASSERT_EQ(mkdir((myRoot + "/work").c_str(), 0700), 0);
        // The sounds are copied next to the script, so its lines can name them without a path.
        for (const char* name : {"music.ogg", "effect.wav"})
        {
            std::ifstream in((std::string(KEST_AUDIO_TEST_DATA) + "/" + name).c_str(), std::ios::binary);
            std::ofstream out((myRoot + "/work/" + name).c_str(), std::ios::binary);
            out << in.rdbuf();
        }
    }
    void TearDown() override
    {
        if (std::system(("rm -rf '" + myRoot + "'").c_str()) != 0) {}
    }

    // Writes the script, runs the program on it to its end and only then reads the log, so the
    // result is complete when the caller gets it. After a fork failure or a timeout the log stays
    // empty.
    SRun RunScript(const std::string& script)
    {
        {
            // The inner block closes the file, so the child finds the whole script.
            std::ofstream out((myRoot + "/work/script.txt").c_str(), std::ios::binary);
            out << script;
        }
        SRun run;
        const std::string logFile = myRoot + "/Quillotopia/log.txt";
        // A test may run several scripts in one folder; without this, a program that ends before
        // logging would be judged by the log of the run before.
        std::remove(logFile.c_str());
        const pid_t child = fork();
        if (child == 0)
        {
            // The plain file names in the script resolve in the working folder. 126 marks a failed
            // change of folder and 127 below a failed start.
            if (chdir((myRoot + "/work").c_str()) != 0) _exit(126);
            setenv("HOME", myRoot.c_str(), 1);
            setenv("XDG_DATA_HOME", myRoot.c_str(), 1);
            // With the dummy video driver the run needs no display.
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LSAN_OPTIONS", "suppressions=" KEST_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
            // execv takes an array of non-const pointers ended by a null one but leaves the
            // strings alone, hence the casts.
            char* argv[] = {const_cast<char*>(QUILLO_OPENGL_PATH), const_cast<char*>("script.txt"),
                            nullptr};
            execv(QUILLO_OPENGL_PATH, argv);
            _exit(127);
        }
        // An ASSERT macro returns without a value and cannot be used in a function that returns
        // SRun, so the check is followed by a return of its own.
        EXPECT_GT(child, 0);
        if (child <= 0) return run;

        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                // The killed child is still waited for, so that no zombie process stays behind.
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "quillo_opengl did not end";
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A program ended by a signal yields 128 plus its number, so an abort (signal 6) appears
        // as 134.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

        std::ifstream in(logFile.c_str());
        std::string line;
        // The count is tested before the read, so the sixth line is left for the next loop. A log
        // shorter than the header ends both loops and gives no lines.
        for (int header = 0; header < 5 && std::getline(in, line); ++header) {}
        while (std::getline(in, line)) run.log.push_back(line);
        return run;
    }

    std::string myRoot;
};

// The script mixes valid lines with three that must be reported: a window task that is not
// registered, a missing sound and an argument StopMusic does not take. Each has its own log
// prefix, so the checks can count them separately.
TEST_F(AudioProgramTest, ScriptPlaysMusicAndEffectsThroughTheAudioTask)
{
    const SRun run = RunScript("taskload( sdl_mixer )\n"
                               "starttask( window )\n"
                               "starttask( audio, Audio, 20 )\n"
                               "Audio::SetMusicVolume( 0.5 )\n"
                               "Audio::PlayMusic( music.ogg )\n"
                               "Audio::AddToPlaylist( music.ogg )\n"
                               "Audio::PlayEffect( effect.wav )\n"
                               "Audio::PlayEffect( \"effect.wav\" )\n"
                               "Audio::PlayEffect( missing.wav )\n"
                               "Audio::StopMusicFadeOut( 200 )\n"
                               "Audio::StopMusic( now )\n"
                               "Audio::ToggleMusic\n"
                               "quit\n");
    EXPECT_EQ(run.exitCode, 0);
    // "sdl_mixer" registers the audio task only.
    EXPECT_TRUE(run.Has("( ) [ERROR] Trying to start a task window that doesn't exist."));
    EXPECT_EQ(run.With("[ERROR]").size(), 1u);

    EXPECT_TRUE(run.Has("( ) Initializing audio [OK]"));
    EXPECT_TRUE(run.Has("( ) Initializing mixer API"));
    // The start line gives nothing after the 20, so these are the values the task uses by itself.
    EXPECT_TRUE(run.Has("( )   Opening audio device with frequency: 22050Hz, format: S16LSB, "
                        "channels: 2, chunksize: 2048\t[OK]"));
    EXPECT_TRUE(run.Has("( )   Audio device opened 1 times  with parameters frequency: 22050Hz, "
                        "format: S16LSB, channels: 2"));
    EXPECT_TRUE(run.Has("( )   Using audiodriver: dummy"));
    EXPECT_TRUE(run.Has("( )   Number of audio channels allocated 8"));
    EXPECT_TRUE(run.Has("( ) Mixer API initialized succesfully"));

    // Only the missing file and the needless argument are reported.
    const Strings errors = run.With("<!> ");
    // An ASSERT, because the next lines index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "<!> Could not load effect-file  missing.wav");
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // wording that follows the prefix is left open.
    EXPECT_EQ(errors[1].rfind("<!> SDL_Mixer says: ", 0), 0u);
    EXPECT_EQ(run.With("(!) "), Strings{"(!) StopMusic -command, no parameters needed"});
    EXPECT_TRUE(run.With("Could not play").empty());
}

// The first start sets all five values: frequency, format, channels, chunk size and allocated
// channels. The second passes a format that is refused: the run goes on with S16LSB and 2 channels
// but keeps the given 11025 Hz.
TEST_F(AudioProgramTest, StartUpArgumentsChooseTheDeviceFormat)
{
    const SRun run = RunScript("taskload( sdl_mixer )\n"
                               "starttask( audio, Audio, 20, 44100, s16msb, 1, 1024, 24 )\n"
                               "Audio::PlayEffect( effect.wav )\n"
                               "stoptask( Audio )\n"
                               "starttask( audio, Sound, 20, 11025, S24 )\n"
                               "Sound::PlayMusic( music.ogg )\n"
                               "quit\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.Has("( )   Opening audio device with frequency: 44100Hz, format: S16MSB, "
                        "channels: 1, chunksize: 1024\t[OK]"));
    EXPECT_TRUE(run.Has("( )   Number of audio channels allocated 24"));
    // The task factory's stop line has no end of its own.
    EXPECT_EQ(run.With("(!) "), Strings{"(!) CTaskFactory::StopTask() calledSound 2nd start-up "
                                        "parameter (format) is of wrong type, should be a string"});
    // The first device was closed: the second one opens once.
    EXPECT_TRUE(run.Has("( )   Audio device opened 1 times  with parameters frequency: 11025Hz, "
                        "format: S16LSB, channels: 2"));
    EXPECT_TRUE(run.With("<!> ").empty());
}

} // namespace
