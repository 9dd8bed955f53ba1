// hm-pak: makes and reads the game's pak archives.
//   hm-pak create ARCHIVE FOLDER   packs every file below FOLDER, named relative to it with '\'
//   hm-pak list ARCHIVE            prints each entry's name and size
//   hm-pak cat ARCHIVE NAME        writes one entry to standard output
// A damaged archive, a missing entry or a file that cannot be read ends with a message and a
// non-zero exit code.
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kCopyChunk = 64 * 1024;

struct FoundFile
{
    std::string name; // relative to the packed folder, '\' between folders
    std::string path;
    Platform::FILETIME writeTime;
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "hm-pak: %s\n", message.c_str());
    return kExitFailure;
}

int Usage()
{
    std::fprintf(stderr, "usage: hm-pak create ARCHIVE FOLDER\n"
                         "       hm-pak list ARCHIVE\n"
                         "       hm-pak cat ARCHIVE NAME\n");
    return kExitUsage;
}

// Every file below the folder; false (with the folder's name) when a folder cannot be listed,
// so an archive is never made from part of a tree. "*" lists "." and ".." even in an empty
// folder, so a failed listing is a real failure.
bool CollectFiles(const std::string& folder, const std::string& prefix, std::vector<FoundFile>& files,
                  std::string& failedFolder)
{
    Platform::WIN32_FIND_DATAA data;
    Platform::HANDLE search = Platform::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (search == Platform::INVALID_HANDLE_VALUE)
    {
        failedFolder = folder;
        return false;
    }
    bool ok = true;
    do
    {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if (data.dwFileAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY)
            ok = CollectFiles(path, prefix + name + "\\", files, failedFolder);
        else
            files.push_back({prefix + name, path, data.ftLastWriteTime});
    } while (ok && Platform::FindNextFileA(search, &data));
    Platform::FindClose(search);
    return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::FILE* file = Platform::OpenFile(path, "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char chunk[kCopyChunk];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

int Create(const std::string& archivePath, const std::string& folder)
{
    Platform::DWORD attributes = Platform::GetFileAttributesA(folder.c_str());
    if (attributes == Platform::INVALID_FILE_ATTRIBUTES || !(attributes & Platform::FILE_ATTRIBUTE_DIRECTORY))
        return Fail("not a folder: " + folder);
    std::vector<FoundFile> files;
    std::string failedFolder;
    if (!CollectFiles(folder, "", files, failedFolder))
        return Fail("cannot list the folder " + failedFolder);
    // Byte-wise name order, so the same tree always makes the same archive.
    std::sort(files.begin(), files.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    PakWriter writer;
    for (const FoundFile& file : files)
    {
        std::string bytes;
        if (!ReadWholeFile(file.path, bytes))
            return Fail("cannot read " + file.path);
        if (!writer.AddFile(file.name, bytes, file.writeTime))
            return Fail(writer.GetErrorText());
    }
    if (!writer.WriteArchive(archivePath))
        return Fail(writer.GetErrorText());
    return 0;
}

// An archive's own whole-file entry is the only one that starts at 0.
bool IsStoredEntry(const PakEntry& entry)
{
    return entry.start != 0;
}

int List(const std::string& archivePath)
{
    PakInterface pak;
    if (!pak.AddPakFile(archivePath))
        return Fail(pak.GetErrorText());
    for (const auto& [key, entry] : pak.GetDirectory())
    {
        if (IsStoredEntry(entry))
            std::printf("%s\t%d\n", entry.fileName.c_str(), entry.size);
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the listing");
}

int Cat(const std::string& archivePath, const std::string& name)
{
    PakInterface pak;
    if (!pak.AddPakFile(archivePath))
        return Fail(pak.GetErrorText());
    std::string key;
    auto found = NormalizePakName(name, key) ? pak.GetDirectory().find(key) : pak.GetDirectory().end();
    if (found == pak.GetDirectory().end() || !IsStoredEntry(found->second))
        return Fail("no entry " + name + " in " + archivePath);
    PakFile* file = pak.FOpen(name.c_str(), "rb");
    if (file == nullptr)
        return Fail("cannot open " + name + " in " + archivePath);
    std::vector<char> chunk(kCopyChunk);
    bool written = true;
    std::size_t got = 0;
    while (written && (got = pak.FRead(chunk.data(), 1, kCopyChunk, file)) > 0)
        written = std::fwrite(chunk.data(), 1, got, stdout) == got;
    pak.FClose(file);
    if (!written || std::fflush(stdout) != 0)
        return Fail("cannot write " + name + " to standard output");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    if (command == "create" && argc == 4)
        return Create(argv[2], argv[3]);
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "cat" && argc == 4)
        return Cat(argv[2], argv[3]);
    return Usage();
}
