// hm-particles: makes the game's particle presets from readable descriptions.
//   hm-particles build DESCRIPTION OUT.psi   writes the preset that the description sets out
//   hm-particles dump IN.psi                 prints the description of a preset file
// A description that is not understood, or a file that cannot be read or written, ends with a
// message and a non-zero exit code; the output file is then left as it was.
#include "engine/effects/ParticlePreset.h"
#include "platform/files/Files.h"
#include "tools/hm-particles/PresetText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "hm-particles: %s\n", message.c_str());
    return kExitFailure;
}

int Usage()
{
    std::fprintf(stderr, "usage: hm-particles build DESCRIPTION OUT.psi\n"
                         "       hm-particles dump IN.psi\n");
    return kExitUsage;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Build(const std::string& descriptionPath, const std::string& outPath)
{
    std::string text;
    if (!ReadFile(descriptionPath, text))
        return Fail("cannot read " + descriptionPath);
    Ruv::ParticlePreset preset;
    std::string error;
    if (!PresetText::Parse(text, preset, error))
        return Fail(descriptionPath + ": " + error);
    std::uint8_t record[Ruv::kParticlePresetSize];
    preset.Write(record);
    if (!Platform::WriteFileAtomically(outPath, record, sizeof record))
        return Fail("cannot write " + outPath);
    return 0;
}

int Dump(const std::string& presetPath)
{
    std::string bytes;
    if (!ReadFile(presetPath, bytes))
        return Fail("cannot read " + presetPath);
    Ruv::ParticlePreset preset;
    if (!preset.Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
    {
        return Fail(presetPath + ": " + std::to_string(bytes.size()) + " bytes, a preset holds " +
                    std::to_string(Ruv::kParticlePresetSize));
    }
    std::fputs(PresetText::Format(preset).c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "build" && argc == 4)
        return Build(argv[2], argv[3]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    return Usage();
}
