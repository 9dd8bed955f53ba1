// WAVE files and the Ogg Vorbis encoder process.
#include "tools/hm-content/AudioOut.h"

#include "tools/hm-content/FileOut.h"

#include "platform/files/Folders.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace Generator
{

namespace
{

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string WavBytes(const std::vector<const std::vector<float>*>& channels, int rate)
{
    const auto count = static_cast<std::uint32_t>(channels.size());
    const std::size_t frames = channels.empty() ? 0 : channels[0]->size();
    const auto dataBytes = static_cast<std::uint32_t>(frames * count * 2);
    std::string bytes = "RIFF";
    bytes.reserve(44 + dataBytes);
    Put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    Put32(bytes, 16);
    Put16(bytes, 1);
    Put16(bytes, count);
    Put32(bytes, static_cast<std::uint32_t>(rate));
    Put32(bytes, static_cast<std::uint32_t>(rate) * count * 2);
    Put16(bytes, count * 2);
    Put16(bytes, 16);
    bytes += "data";
    Put32(bytes, dataBytes);
    for (std::size_t i = 0; i < frames; ++i)
        for (const std::vector<float>* c : channels)
        {
            const float v = std::clamp((*c)[i], -1.0f, 1.0f);
            Put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
        }
    return bytes;
}

// Runs hm-oggenc, which lives beside this program, without a shell.
bool RunEncoder(const std::string& wav, const std::string& ogg, float quality,
                const std::vector<std::string>& comments, std::string& error)
{
    const std::string encoder = Platform::GetProgramFolder() + "/hm-oggenc";
    std::string q = std::to_string(quality);
    std::vector<std::string> words = {encoder, "-q", q};
    for (const std::string& c : comments)
    {
        words.push_back("-c");
        words.push_back(c);
    }
    words.push_back(wav);
    words.push_back(ogg);
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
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

bool WriteWav(const std::vector<const std::vector<float>*>& channels, int rate, const std::string& path,
              std::string& error)
{
    return WriteFileAtomically(path, WavBytes(channels, rate), error);
}

bool WriteOgg(const std::vector<const std::vector<float>*>& channels, int rate, float quality,
              const std::vector<std::string>& comments, const std::string& path, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string wav = TemporaryName(path) + ".wav";
    if (!WriteWav(channels, rate, wav, error))
        return false;
    const bool ok = RunEncoder(wav, path, quality, comments, error);
    std::remove(wav.c_str());
    return ok;
}

} // namespace Generator
