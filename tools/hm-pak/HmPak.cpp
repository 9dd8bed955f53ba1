// hm-pak: makes and reads the game's pak archives.
//   hm-pak create ARCHIVE FOLDER   packs every file below FOLDER, named relative to it with '\'
//   hm-pak list ARCHIVE            prints each entry's name and size
//   hm-pak cat ARCHIVE NAME        writes one entry to standard output
// A damaged archive, a missing entry or a file that cannot be read ends with a message and a
// non-zero exit code. Only plain files are read: an archive that is not one is refused, and a
// named pipe, device or socket in a packed folder is skipped with a message. A tree whose names
// the archive lookup would take for one another, or with a link that leads outside it, is
// refused; links inside it are packed as what they lead to. Archive entries that no name can
// reach are left out with a message.
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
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

// The walk of the folder being packed: every plain file below it, links followed only while
// they stay inside it.
class TreeWalk
{
public:
    explicit TreeWalk(const std::string& root) : mRoot(root)
    {
        std::error_code error;
        mRootReal = std::filesystem::canonical(Platform::ResolvePath(root), error);
    }

    // False, with the reason, when the tree cannot be packed as it stands.
    bool Collect(std::vector<FoundFile>& files, std::string& error)
    {
        if (mRootReal.empty())
        {
            error = "cannot list the folder " + mRoot;
            return false;
        }
        std::vector<std::filesystem::path> open = {mRootReal};
        return CollectFolder(mRoot, "", open, files, error);
    }

private:
    bool Inside(const std::filesystem::path& real) const
    {
        auto [rootEnd, realAt] = std::mismatch(mRootReal.begin(), mRootReal.end(), real.begin(), real.end());
        return rootEnd == mRootReal.end();
    }

    // "*" lists "." and ".." even in an empty folder, so a failed listing is a real failure and
    // an archive is never made from part of a tree.
    bool CollectFolder(const std::string& folder, const std::string& prefix,
                       std::vector<std::filesystem::path>& open, std::vector<FoundFile>& files,
                       std::string& error)
    {
        Platform::WIN32_FIND_DATAA data;
        Platform::HANDLE search = Platform::FindFirstFileA((folder + "\\*").c_str(), &data);
        if (search == Platform::INVALID_HANDLE_VALUE)
        {
            error = "cannot list the folder " + folder;
            return false;
        }
        bool ok = true;
        do
        {
            std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            ok = CollectEntry(folder + "\\" + name, prefix + name, data, open, files, error);
        } while (ok && Platform::FindNextFileA(search, &data));
        Platform::FindClose(search);
        return ok;
    }

    bool CollectEntry(const std::string& path, const std::string& name,
                      const Platform::WIN32_FIND_DATAA& data, std::vector<std::filesystem::path>& open,
                      std::vector<FoundFile>& files, std::string& error)
    {
        Platform::DWORD attributes = data.dwFileAttributes;
        if (attributes & Platform::FILE_ATTRIBUTE_REPARSE_POINT)
        {
            // A link is packed as what it leads to, and only when that lies inside the folder.
            std::error_code failed;
            std::filesystem::path real = std::filesystem::canonical(Platform::ResolvePath(path), failed);
            if (failed)
            {
                error = "the link " + path + " leads nowhere";
                return false;
            }
            if (!Inside(real))
            {
                error = "the link " + path + " leads outside the packed folder, to " + real.string();
                return false;
            }
            attributes = Platform::GetFileAttributesA(path.c_str()) & ~Platform::FILE_ATTRIBUTE_REPARSE_POINT;
            if (attributes & Platform::FILE_ATTRIBUTE_DIRECTORY)
            {
                if (std::find(open.begin(), open.end(), real) != open.end())
                {
                    error = "the link " + path + " leads back into a folder that holds it";
                    return false;
                }
                open.push_back(real);
                bool ok = CollectFolder(path, name + "\\", open, files, error);
                open.pop_back();
                return ok;
            }
        }
        else if (attributes & Platform::FILE_ATTRIBUTE_DIRECTORY)
        {
            std::error_code failed;
            open.push_back(std::filesystem::canonical(Platform::ResolvePath(path), failed));
            bool ok = CollectFolder(path, name + "\\", open, files, error);
            open.pop_back();
            return ok;
        }
        if (attributes & Platform::FILE_ATTRIBUTE_DEVICE)
        {
            // A named pipe, a device or a socket holds no file to pack; reading it could block.
            std::fprintf(stderr, "hm-pak: skipped %s: not a plain file\n", path.c_str());
            return true;
        }
        files.push_back({name, path, data.ftLastWriteTime});
        return true;
    }

    std::string mRoot;
    std::filesystem::path mRootReal;
};

// Names that the archive lookup takes for one another (letters differing only in case, a '\'
// inside a file name against a folder) would pack entries of which only one can be read.
bool FindCollisions(const std::vector<FoundFile>& files, std::string& error)
{
    std::map<std::string, const FoundFile*> byKey;
    for (const FoundFile& file : files)
    {
        std::string key;
        NormalizePakName(file.name, key);
        auto [known, added] = byKey.emplace(key, &file);
        if (!added)
        {
            error += (error.empty() ? "" : "; ") + known->second->path + " and " + file.path +
                     " are one name to the archive lookup";
        }
    }
    return !error.empty();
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
    std::string error;
    if (!TreeWalk(folder).Collect(files, error))
        return Fail(error);
    if (FindCollisions(files, error))
        return Fail(error + "; nothing was packed");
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

// The archive to read must be a plain file: a named pipe would block the read for good.
bool IsPlainFile(const std::string& path)
{
    Platform::DWORD attributes = Platform::GetFileAttributesA(path.c_str());
    return attributes == Platform::INVALID_FILE_ATTRIBUTES ||
           (attributes & (Platform::FILE_ATTRIBUTE_DIRECTORY | Platform::FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Adds the archive, reporting the entries it left out.
bool OpenArchive(PakInterface& pak, const std::string& archivePath, std::string& error)
{
    if (!IsPlainFile(archivePath))
    {
        error = "not a plain file: " + archivePath;
        return false;
    }
    if (!pak.AddPakFile(archivePath))
    {
        error = pak.GetErrorText();
        return false;
    }
    for (const std::string& warning : pak.GetWarnings())
        std::fprintf(stderr, "hm-pak: %s\n", warning.c_str());
    return true;
}

int List(const std::string& archivePath)
{
    PakInterface pak;
    std::string error;
    if (!OpenArchive(pak, archivePath, error))
        return Fail(error);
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
    std::string error;
    if (!OpenArchive(pak, archivePath, error))
        return Fail(error);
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
