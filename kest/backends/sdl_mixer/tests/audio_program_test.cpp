// The audio task in the real program: quillo_opengl runs a start-up script
// that loads "sdl_mixer", starts the task as Audio on SDL's dummy audio
// driver, plays music and effects through "Audio::" lines, stops them and
// quits. Each run gets a fresh folder that is HOME and XDG_DATA_HOME, with
// the working folder "work" inside it holding the sound files; the run is
// judged by its exit code (leaks included) and by Quillotopia/log.txt.
#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kest_test::Strings;

class AudioProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myRun.Make());
        ASSERT_TRUE(kest_test::WritePlayerOptionFiles(myRun.Root()));
        for (const char* name : {"music.ogg", "effect.wav"})
            ASSERT_TRUE(myRun.Copy(std::string(KEST_AUDIO_TEST_DATA) + "/" + name, name));
        myRun.SetEnv("SDL_VIDEODRIVER", "dummy");
    }

    kest_test::SProgramResult RunScript(const std::string& script)
    {
        return myRun.RunScript(QUILLO_OPENGL_PATH, script);
    }

    kest_test::CProgramRun myRun{"kest_audio_program_test"};
};

TEST_F(AudioProgramTest, ScriptPlaysMusicAndEffectsThroughTheAudioTask)
{
    const kest_test::SProgramResult run = RunScript("taskload( sdl_mixer )\n"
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
    EXPECT_TRUE(run.Has("( )   Opening audio device with frequency: 22050Hz, format: S16LSB, "
                        "channels: 2, chunksize: 2048\t[OK]"));
    EXPECT_TRUE(run.Has("( )   Audio device opened 1 times  with parameters frequency: 22050Hz, "
                        "format: S16LSB, channels: 2"));
    EXPECT_TRUE(run.Has("( )   Using audiodriver: dummy"));
    EXPECT_TRUE(run.Has("( )   Number of audio channels allocated 8"));
    EXPECT_TRUE(run.Has("( ) Mixer API initialized succesfully"));

    // Only the missing file and the needless argument are reported.
    const Strings errors = run.With("<!> ");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "<!> Could not load effect-file  missing.wav");
    EXPECT_EQ(errors[1].rfind("<!> SDL_Mixer says: ", 0), 0u);
    EXPECT_EQ(run.With("(!) "), Strings{"(!) StopMusic -command, no parameters needed"});
    EXPECT_TRUE(run.With("Could not play").empty());
}

TEST_F(AudioProgramTest, StartUpArgumentsChooseTheDeviceFormat)
{
    const kest_test::SProgramResult run = RunScript("taskload( sdl_mixer )\n"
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
