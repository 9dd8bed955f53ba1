// Sound files made by the tests: WAV files chunk by chunk, Sun audio files, and a sound manager
// over a device whose mix the test pulls, in a scratch folder that is the current folder and
// holds the data folder.
#pragma once

#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundInstance.h"
#include "framework/util/Common.h"
#include "platform/audio/Mixer.h"
#include "platform/files/Files.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace SoundTesting
{

inline void Put16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void Put32BigEndian(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A chunk: tag, size (the body's unless given), body.
inline std::string Chunk(const std::string& tag, const std::string& body, std::int64_t size = -1)
{
    std::string out = tag;
    Put32(out, size < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(size));
    return out + body;
}

inline std::string FmtBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits)
{
    std::string body;
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * channels * bits / 8);
    Put16(body, channels * bits / 8);
    Put16(body, bits);
    return body;
}

inline std::string Samples16(const std::vector<std::int16_t>& samples)
{
    std::string out;
    for (std::int16_t s : samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// "RIFF" size "WAVE" and the chunks.
inline std::string Riff(const std::string& chunks)
{
    std::string out = "RIFF";
    Put32(out, static_cast<std::uint32_t>(chunks.size() + 4));
    return out + "WAVE" + chunks;
}

inline std::string Wav(const std::vector<std::int16_t>& samples,
                       std::uint32_t rate = Platform::kMixerOutputRate, std::uint32_t channels = 1)
{
    return Riff(Chunk("fmt ", FmtBody(1, channels, rate, 16)) + Chunk("data", Samples16(samples)));
}

inline std::string Au(std::uint32_t encoding, const std::string& data,
                      std::uint32_t rate = Platform::kMixerOutputRate, std::uint32_t channels = 1,
                      std::uint32_t offset = 24, std::int64_t size = -1)
{
    std::string out = ".snd";
    Put32BigEndian(out, offset);
    Put32BigEndian(out,
                   size < 0 ? static_cast<std::uint32_t>(data.size()) : static_cast<std::uint32_t>(size));
    Put32BigEndian(out, encoding);
    Put32BigEndian(out, rate);
    Put32BigEndian(out, channels);
    while (out.size() < offset && out.size() < 24 + 64)
        out.push_back('\0');
    return out + data;
}

inline std::string FixturePath(const std::string& relative)
{
    return std::string(HM_SOURCE_DIR) + "/framework/sound/tests/fixtures/" + relative;
}

inline std::string ReadFixture(const std::string& relative)
{
    return Testing::TempFolder::Read(FixturePath(relative));
}

// The mixer in pull mode, and a scratch folder that is the current folder; the data folder is
// its "data\".
class ScratchFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::SetAudioPullMode(true);
        char old[4096];
        Platform::GetCurrentDirectoryA(sizeof(old), old);
        mOldFolder = old;
        ASSERT_TRUE(Platform::SetCurrentDirectoryA(folder.Str().c_str()));
        mOldDataFolder = Vesk::GetAppDataFolder();
        Vesk::SetAppDataFolder("data\\");
    }
    void TearDown() override
    {
        Vesk::SetAppDataFolder(mOldDataFolder);
        Platform::SetCurrentDirectoryA(mOldFolder.c_str());
    }

    Testing::TempFolder folder;

private:
    std::string mOldFolder;
    std::string mOldDataFolder;
};

// A manager with a device in pull mode, in a scratch folder.
class SoundManagerTest : public ScratchFolderTest
{
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        manager = std::make_unique<Vesk::DSoundManager>(Window(), false);
        ASSERT_TRUE(manager->Initialized());
    }
    void TearDown() override
    {
        manager.reset();
        ScratchFolderTest::TearDown();
        Platform::ClearDirectSoundFailures();
        EXPECT_EQ(Platform::LiveSoundBufferCount(), 0);
    }

    static Platform::HWND Window() { return reinterpret_cast<Platform::HWND>(std::uintptr_t(0x3000)); }

    void Write(const std::string& relative, const std::string& bytes) { folder.Write(relative, bytes); }
    std::string Read(const std::string& relative) const
    {
        return Testing::TempFolder::Read(folder.Path() / relative);
    }
    bool Exists(const std::string& relative) const
    {
        return std::filesystem::exists(folder.Path() / relative);
    }

    // The left side of the next frames of the mix.
    static std::vector<std::int16_t> PullLeft(std::size_t frames)
    {
        std::vector<std::int16_t> both(frames * 2);
        Platform::PullMixedFrames(both.data(), frames);
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < frames; ++i)
            left.push_back(both[2 * i]);
        return left;
    }

    // Plays the id once and answers the first frames it gives.
    std::vector<std::int16_t> PlayAndPull(unsigned int id, std::size_t frames)
    {
        Vesk::SoundInstance* instance = manager->GetSoundInstance(id);
        EXPECT_NE(instance, nullptr);
        if (instance == nullptr)
            return {};
        instance->Play(false, true);
        std::vector<std::int16_t> out = PullLeft(frames);
        instance->Release();
        return out;
    }

    std::unique_ptr<Vesk::DSoundManager> manager;
};

} // namespace SoundTesting
