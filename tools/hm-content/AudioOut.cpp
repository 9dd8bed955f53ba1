// WAVE files and the Ogg Vorbis encoder process.
#include "tools/hm-content/AudioOut.h"

#include "tools/hm-content/FileOut.h"
#include "tools/hm-content/RunProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace Generator
{

namespace
{

// The low byte goes out first, as RIFF requires, whatever the machine's own byte order. Bits above
// the sixteenth are dropped.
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
    // Each frame holds one two-byte sample per channel, so 1000 stereo frames take 4000 bytes. The
    // first channel alone sets the frame count, and the others must be at least as long because
    // the loop below indexes them unchecked.
    const auto dataBytes = static_cast<std::uint32_t>(frames * count * 2);
    std::string bytes = "RIFF";
    bytes.reserve(44 + dataBytes);
    // The RIFF size leaves out its own first eight bytes: 44 header bytes less 8 gives 36.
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
            // Clamping before the scaling keeps the rounded value within -32767..32767, so the
            // narrowing to 16 bits cannot wrap a loud peak to the opposite sign.
            const float v = std::clamp((*c)[i], -1.0f, 1.0f);
            Put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
        }
    return bytes;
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
    // The encoder lives beside this program.
    std::vector<std::string> arguments = {"-q", std::to_string(quality)};
    for (const std::string& c : comments)
    {
        arguments.push_back("-c");
        arguments.push_back(c);
    }
    // The input name and then the output name follow all the options.
    arguments.push_back(wav);
    arguments.push_back(path);
    const bool ok = RunProgram(ProgramBeside("hm-oggenc"), arguments, error);
    // The intermediate WAVE file goes whether or not the encoder succeeded, which is why the
    // result is kept first.
    std::remove(wav.c_str());
    return ok;
}

} // namespace Generator
