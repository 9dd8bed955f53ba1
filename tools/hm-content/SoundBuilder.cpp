// Stand-in tones, encoded as Ogg Vorbis by hm-oggenc.
#include "tools/hm-content/SoundBuilder.h"

#include "tools/contentlib/ContentTables.h"
#include "tools/hm-content/FileOut.h"

#include "platform/files/Folders.h"

#include <cerrno>
#include <cstdint>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Generator
{

namespace
{

constexpr long kRate = 22050;
constexpr float kQuality = 0.1f;
constexpr double kFade = 0.02; // seconds of fade at each end, so the tone does not click

std::vector<float> Synthesize(const std::string& recipe)
{
    const auto words = Content::SplitWords(recipe);
    auto num = [&](std::size_t i, double fallback) {
        return i < words.size() && !words[i].empty() ? std::atof(words[i].c_str()) : fallback;
    };
    const std::string& kind = words[0];
    double seconds = kind == "chirp" ? num(3, 0.2) : kind == "noise" ? num(1, 0.2) : num(2, 0.2);
    seconds = std::clamp(seconds, 0.05, 5.0);
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> pcm(n);
    double phase = 0;
    unsigned seed = 12345;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double f = num(1, 440);
        if (kind == "chirp")
            f = num(1, 440) + (num(2, 880) - num(1, 440)) * (t / seconds);
        phase += 2 * M_PI * f / kRate;
        double v = std::sin(phase) * 0.6 + std::sin(phase * 2) * 0.15;
        if (kind == "noise")
        {
            seed = seed * 1103515245u + 12345u;
            v = ((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
            v *= 0.4;
        }
        const double fade = std::min({1.0, t / kFade, (seconds - t) / kFade});
        pcm[i] = static_cast<float>(v * fade * 0.5);
    }
    return pcm;
}

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A mono 16-bit PCM WAVE file of the samples, for the encoder.
bool WriteWav(const std::vector<float>& pcm, const std::string& path, std::string& error)
{
    std::string bytes = "RIFF";
    Put32(bytes, static_cast<uint32_t>(36 + pcm.size() * 2));
    bytes += "WAVEfmt ";
    Put32(bytes, 16);
    Put16(bytes, 1);
    Put16(bytes, 1);
    Put32(bytes, kRate);
    Put32(bytes, kRate * 2);
    Put16(bytes, 2);
    Put16(bytes, 16);
    bytes += "data";
    Put32(bytes, static_cast<uint32_t>(pcm.size() * 2));
    for (float v : pcm)
        Put16(bytes,
              static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    return WriteFileAtomically(path, bytes, error);
}

// Runs hm-oggenc, which lives beside this program, without a shell.
bool RunEncoder(const std::string& wav, const std::string& ogg, std::string& error)
{
    const std::string encoder = Platform::GetProgramFolder() + "/hm-oggenc";
    std::string quality = std::to_string(kQuality);
    std::vector<char*> args = {const_cast<char*>(encoder.c_str()),
                               const_cast<char*>("-q"),
                               quality.data(),
                               const_cast<char*>("-c"),
                               const_cast<char*>("COMMENT=placeholder"),
                               const_cast<char*>(wav.c_str()),
                               const_cast<char*>(ogg.c_str()),
                               nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, encoder.c_str(), nullptr, nullptr, args.data(), environ) != 0)
    {
        error = "cannot start " + encoder;
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
        {
            error = "lost the encoder process";
            return false;
        }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error = "the encoder failed on " + wav;
        return false;
    }
    return true;
}

} // namespace

bool BuildSound(const std::string& recipe, const std::string& path, std::string& error)
{
    const std::vector<float> pcm = Synthesize(recipe);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string wav = TemporaryName(path) + ".wav";
    if (!WriteWav(pcm, wav, error))
        return false;
    const bool ok = RunEncoder(wav, path, error);
    std::remove(wav.c_str());
    return ok;
}

} // namespace Generator
