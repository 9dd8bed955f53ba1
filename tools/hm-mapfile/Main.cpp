// hm-mapfile PROGRAM [OUT]: writes the program's map file (its sections, public symbols and
// source lines by logical address, and its build id), by default beside it as PROGRAM.map,
// where the crash reporter looks for it. The build runs it after linking each program that
// reports its crashes.
#include "crashreport/CrashReporter.h"
#include "crashreport/MapFileWriter.h"
#include "platform/crash/DwarfLines.h"
#include "platform/crash/ElfImage.h"
#include "platform/files/Files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: hm-mapfile PROGRAM [OUT]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string out = argc == 3 ? argv[2] : CrashReporter::MapFilePath(program);
    Platform::ElfImage image;
    std::string error;
    if (!image.LoadFile(program, error))
    {
        std::fprintf(stderr, "hm-mapfile: %s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    if (image.BuildId().empty())
    {
        std::fprintf(stderr, "hm-mapfile: %s has no build id, so no map can be told to belong to it\n",
                     program.c_str());
        return 1;
    }
    std::vector<Platform::LineRow> rows;
    if (!Platform::ReadLineRows(image, rows, error))
        std::fprintf(stderr, "hm-mapfile: %s: %s; the map has symbols only\n", program.c_str(),
                     error.c_str());
    const std::string name = program.substr(program.find_last_of('/') + 1);
    const std::string text = MakeMapFile(name, image, rows);
    if (!Platform::WriteNativeFileAtomically(out, text.data(), text.size()))
    {
        std::fprintf(stderr, "hm-mapfile: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
