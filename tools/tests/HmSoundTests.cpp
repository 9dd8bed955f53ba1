// hm-sound plays a sound named with its extension as that kind of file: ".oga", the other name
// of Ogg audio files, as Ogg Vorbis; a name that is no sound fails with its message.
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

struct SoundRun
{
    int exitCode = -1;
    std::string err;
};

SoundRun Play(const Testing::TempFolder& folder, const std::string& name)
{
    const std::string err = folder.Str() + "stderr.txt";
    const std::string command = "cd '" + folder.Str() +
                                "' && SDL_AUDIODRIVER=dummy " HM_BINARY_DIR "/bin/hm-sound play '" + name +
                                "' >/dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    SoundRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = Testing::TempFolder::Read(err);
    return run;
}

TEST(HmSoundTest, OggAudioPlaysUnderEitherExtension)
{
    Testing::TempFolder folder;
    const std::filesystem::path tone =
        std::filesystem::path(HM_SOURCE_DIR) / "framework/sound/tests/fixtures/ogg/tone-mono-22050.ogg";
    for (const char* name : {"tone.ogg", "tone.oga", "TONE.OGA"})
    {
        std::filesystem::copy_file(tone, folder.Path() / name);
        const SoundRun run = Play(folder, name);
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.err;
    }
    folder.Write("noise.oga", "not a sound");
    const SoundRun refused = Play(folder, "noise.oga");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("'noise.oga' is missing or is not a sound it can play"), std::string::npos)
        << refused.err;
}

} // namespace
