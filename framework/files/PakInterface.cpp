// The pak archive layer: archive directory, archive and disk file operations, searches, and the
// wrapper family over the published process-wide interface.
#include "framework/files/PakInterface.h"

#include "framework/files/PakFormat.h"
#include "framework/util/Common.h"
#include "platform/files/Files.h"
#include "platform/system/Debug.h"
#include "platform/system/Memory.h"
#include "platform/system/Threads.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace Platform;

namespace
{

// The process id becomes part of the name, so each process has a slot of its own.
constexpr const char* kPakBlockNameFormat = "gPakInterfaceP_%d";
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

// The process's named block that holds the address of the published interface (null while
// none is published). Made on first use and kept for the life of the process; null when the
// block cannot be made, so that nothing is ever published.
PakInterface** PublishedSlot()
{
    // The static is initialised once, even with several threads calling, and a failure is
    // remembered as null rather than tried again. On success neither the mapping handle nor the
    // view is released, which keeps the slot valid for later calls.
    static PakInterface** slot = []() -> PakInterface** {
        std::string name = Vesk::StrFormat(kPakBlockNameFormat, static_cast<int>(GetCurrentProcessId()));
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(PakInterface*), name.c_str());
        if (mapping == nullptr)
            return nullptr;
        void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(PakInterface*));
        if (view == nullptr)
        {
            CloseHandle(mapping);
            return nullptr;
        }
        return static_cast<PakInterface**>(view);
    }();
    return slot;
}

// Copies the pointer's bytes into the block; null withdraws the published interface. Without a
// slot this does nothing, and GetPakPtr keeps returning null.
void Publish(PakInterface* pak)
{
    if (PakInterface** slot = PublishedSlot())
        std::memcpy(slot, &pak, sizeof(pak));
}

// The process-wide interface, made before main so that every file read finds it. It lives
// until the process ends; this pointer keeps it reachable for the leak checker, since the
// named block is memory the checker does not scan.
[[gnu::used]] PakInterface* gProcessPakInterface = new PakInterface();

std::string UpperCase(const std::string& name)
{
    std::string key = name;
    // The cast matters for bytes above 0x7F: toupper is undefined for negative values other than
    // EOF.
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// A stored name as it may appear in a message: control bytes (a damaged name may hold any)
// shown as '?'.
std::string Printable(const std::string& name)
{
    std::string shown = name;
    for (char& c : shown)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return shown;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Only plain reading may be served from an archive. Modes that write or update, such as "w" or
// "r+", do not match and go to the disk.
bool IsArchiveReadMode(const char* access)
{
    std::string mode = Vesk::StringToLower(access);
    return mode == "r" || mode == "rb" || mode == "rt";
}

// Text mode is any mode without 'b', as the C library has it.
bool IsTextMode(const char* access)
{
    return std::strchr(access, 'b') == nullptr && std::strchr(access, 'B') == nullptr;
}

// Disk files: the operations on a PakFile that wraps a C library stream. Shared by the
// interface and by the wrappers while no interface is published.
PakFile* OpenDiskFile(const char* fileName, const char* access)
{
    std::FILE* stream = OpenFile(fileName, access);
    if (stream == nullptr)
        return nullptr;
    PakFile* file = new PakFile;
    file->stream = stream;
    file->textMode = IsTextMode(access);
    return file;
}

// Frees the PakFile whether or not fclose succeeds, so the pointer is dead after the call in
// either case.
int DiskClose(PakFile* file)
{
    int result = file->stream != nullptr ? std::fclose(file->stream) : EOF;
    delete file;
    return result;
}

int DiskSeek(PakFile* file, std::int32_t offset, int origin)
{
    return file->stream != nullptr ? std::fseek(file->stream, offset, origin) : -1;
}

std::int32_t DiskTell(PakFile* file)
{
    return file->stream != nullptr ? static_cast<std::int32_t>(std::ftell(file->stream)) : -1;
}

std::size_t DiskRead(void* ptr, int elemSize, int count, PakFile* file)
{
    // The counts are signed here but size_t in fread, where a negative one would turn into a huge
    // request.
    if (file->stream == nullptr || elemSize <= 0 || count <= 0)
        return 0;
    return std::fread(ptr, static_cast<std::size_t>(elemSize), static_cast<std::size_t>(count), file->stream);
}

int DiskGetC(PakFile* file)
{
    if (file->stream == nullptr)
        return EOF;
    int c = std::getc(file->stream);
    // Drops every carriage return, not only those before a line feed. EOF differs from 13, so the
    // loop also stops at the end of the file.
    while (c == kCarriageReturn && file->textMode)
        c = std::getc(file->stream);
    return c;
}

int DiskUnGetC(int c, PakFile* file)
{
    return file->stream != nullptr ? std::ungetc(c, file->stream) : EOF;
}

// Up to count - 1 characters, through the first line feed; null when the file ended before
// any. The character reader drops carriage returns in text mode.
template <class NextChar> char* ReadLine(char* buffer, int count, NextChar nextChar)
{
    // The line feed is kept in the result: "ab\ncd" with room enough gives "ab\n". A count of 1
    // never enters the loop and gives an empty string, not null. Callers refuse counts below 1,
    // since the terminator needs a place.
    int stored = 0;
    while (stored < count - 1)
    {
        int c = nextChar();
        if (c == EOF)
        {
            if (stored == 0)
                return nullptr;
            break;
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == kLineFeed)
            break;
    }
    buffer[stored] = '\0';
    return buffer;
}

char* DiskGets(char* buffer, int count, PakFile* file)
{
    if (file->stream == nullptr || buffer == nullptr || count < 1)
        return nullptr;
    // Binary files need no filtering and use fgets directly; text files go through DiskGetC, which
    // removes the carriage returns.
    if (!file->textMode)
        return std::fgets(buffer, count, file->stream);
    return ReadLine(buffer, count, [file]() { return DiskGetC(file); });
}

int DiskEof(PakFile* file)
{
    return file->stream != nullptr ? std::feof(file->stream) : 1;
}

// An archive entry's bytes left from the read position (0 once an entry was repointed at a
// shorter file under an open PakFile).
std::int64_t BytesLeft(const PakFile* file)
{
    return std::max<std::int64_t>(0, std::int64_t(file->entry->size) - file->position);
}

// The next stored byte of an archive entry, descrambled, or -1 at its end.
int NextArchiveByte(PakFile* file)
{
    if (BytesLeft(file) == 0)
        return EOF;
    const PakEntry* entry = file->entry;
    // The XOR result is an int from 0 to 255, so a stored 0xFF stays distinct from EOF.
    int c = entry->archive->data[entry->start + file->position] ^ PakFormat::kScramble;
    ++file->position;
    return c;
}

// A little-endian field of the directory, read through the layer's own read.
bool ReadField(PakInterface& pak, PakFile* reader, int bytes, std::uint64_t& value)
{
    // At most 8 bytes fit. Reading them as one element makes a field that is cut short count as 0,
    // and value is then left as it was.
    std::uint8_t raw[8] = {};
    if (pak.FRead(raw, bytes, 1, reader) != 1)
        return false;
    value = 0;
    // Starts at the highest byte and shifts down to the lowest: 01 02 00 00 becomes 0x201.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | raw[i];
    return true;
}

} // namespace

// Turns a file name into the key the directory map is searched by: relative to the current folder
// where possible, upper case, single backslashes, parent steps resolved. "images//Ui/../a.png"
// becomes "IMAGES\A.PNG". It fails only on a name that is too long, and out is then empty.
bool NormalizePakName(const std::string& name, std::string& out)
{
    out.clear();
    if (name.size() >= kPakMaxNameLength)
        return false;

    // A full path inside the current folder becomes relative. Paths here have no drive
    // letters, so a path that starts at the root counts as full as well as one with a drive.
    std::string rest = name;
    bool hasDrive = rest.size() >= 2 && rest[1] == ':';
    if (hasDrive || (!rest.empty() && IsSeparator(rest[0])))
    {
        char folder[kPakMaxNameLength] = {};
        DWORD length = GetCurrentDirectoryA(sizeof(folder), folder);
        // A zero length means the call failed, and a length not below the buffer size means the
        // folder did not fit. In both cases the name is kept as a full path.
        if (length > 0 && length < sizeof(folder))
        {
            std::string prefix(folder, length);
            // The closing separator makes the match end at a folder boundary, so with the current
            // folder "/game" the name "/gamedata/a.png" is not shortened.
            if (prefix.empty() || !IsSeparator(prefix.back()))
                prefix += '\\';
            // A drive-letter name is compared from its first separator on.
            std::size_t from = hasDrive ? 2 : 0;
            // The size check comes first, so the loop below stays inside the name. With the folder
            // "/game", "C:\game\a.png" is compared from index 2 over six characters, and the first
            // eight are then erased, leaving "a.png".
            bool match = rest.size() - from >= prefix.size();
            for (std::size_t i = 0; match && i < prefix.size(); ++i)
            {
                char a = rest[from + i];
                char b = prefix[i];
                match = IsSeparator(a) ? IsSeparator(b)
                                       : std::tolower(static_cast<unsigned char>(a)) ==
                                             std::tolower(static_cast<unsigned char>(b));
            }
            if (match)
                rest.erase(0, from + prefix.size());
        }
    }

    // False at the start, so ".." at the very beginning of the name is copied as plain characters
    // and not treated as a parent step.
    bool afterSeparator = false;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        char c = rest[i];
        if (IsSeparator(c))
        {
            // Runs of separators shrink to one, whichever of the two kinds they are made of.
            if (!afterSeparator)
                out += '\\';
            afterSeparator = true;
        }
        else if (c == '.' && afterSeparator && i + 1 < rest.size() && rest[i + 1] == '.')
        {
            // A parent step: back over the separator just written, then back to just after
            // the separator before it, never before the start.
            if (!out.empty())
                out.pop_back();
            // For "IMAGES\UI\.." the closing separator is already gone here, the one before "UI"
            // is found at index 6, and the cut to length 7 leaves "IMAGES\".
            std::size_t previous = out.rfind('\\');
            out.resize(previous == std::string::npos ? 0 : previous + 1);
            // Skips the second dot. afterSeparator stays true, so the separator that follows the
            // ".." is dropped and not doubled.
            ++i;
        }
        else
        {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            afterSeparator = false;
        }
    }
    return true;
}

// Tells whether an archive entry can be found under its stored name. AddPakFile files entries
// under the upper-cased name without normalizing it, while lookups normalize, so a name is usable
// only when both give the same key. "images/a.png" fails because the lookup turns its slash into a
// backslash.
bool IsReachablePakName(const std::string& name)
{
    if (name.empty() || name.size() >= kPakMaxNameLength || IsSeparator(name[0]) ||
        (name.size() >= 2 && name[1] == ':'))
        return false;
    std::string key;
    if (!NormalizePakName(name, key) || key != UpperCase(name))
        return false;
    // A leading ".." survives the lookup, but no file of the program is named from above the
    // archive: such a name is as foreign as one the lookup rewrites.
    return key != ".." && key.rfind("..\\", 0) != 0;
}

// The first interface made in the process becomes the published one. A further one works through
// its own methods but is not reached by the PakF wrappers.
PakInterface::PakInterface()
{
    if (GetPakPtr() == nullptr)
        Publish(this);
}

// Open archive files point at entries of this object and read from its mapped views, so they must
// no longer be used after this.
PakInterface::~PakInterface()
{
    // Only the published interface withdraws itself; destroying another one leaves the slot alone.
    if (GetPakPtr() == this)
        Publish(nullptr);
    for (PakArchive& archive : mPakArchives)
    {
        UnmapViewOfFile(archive.data);
        CloseHandle(archive.mappingHandle);
        CloseHandle(archive.fileHandle);
    }
}

// Releases what a failed AddPakFile has acquired so far, the view before its mapping and the
// mapping before the file. It relies on data and mappingHandle being null until they are made, and
// on a file handle that was opened. It returns false so that the caller can return its result
// directly.
bool PakInterface::Refuse(PakArchive& archive, const std::string& error)
{
    if (archive.data != nullptr)
        UnmapViewOfFile(archive.data);
    if (archive.mappingHandle != nullptr)
        CloseHandle(archive.mappingHandle);
    CloseHandle(archive.fileHandle);
    mErrorText = error;
    return false;
}

// Maps the archive, reads its directory into a local list, checks it, and only then adds it to the
// map that FOpen and the searches use. The error text and the warnings describe the latest call
// only. Entries left out for their names give warnings, and the call still succeeds.
bool PakInterface::AddPakFile(const std::string& fileName)
{
    mErrorText.clear();
    mWarnings.clear();
    if (fileName.size() >= kPakMaxNameLength)
    {
        mErrorText = "Archive name too long: " + fileName;
        return false;
    }
    PakArchive archive;
    archive.fileHandle =
        CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (archive.fileHandle == INVALID_HANDLE_VALUE)
    {
        mErrorText = "Unable to open archive " + fileName;
        return false;
    }
    DWORD sizeHigh = 0;
    DWORD sizeLow = GetFileSize(archive.fileHandle, &sizeHigh);
    archive.size = (std::int64_t(sizeHigh) << 32) | sizeLow;
    // The low half alone is no proof of failure, since a larger file may have those same low bits.
    // A file of exactly 0xFFFFFFFF bytes also ends here, and it would be over the size limit
    // anyway.
    if (sizeLow == INVALID_FILE_SIZE && sizeHigh == 0)
        return Refuse(archive, "Unable to read archive " + fileName);
    // This limit is what lets the sizes and starts below be cast to 32-bit signed values without
    // loss.
    if (archive.size > PakFormat::kMaxArchiveSize)
        return Refuse(archive, "Archive too large: " + fileName);
    // Checked before mapping, because an empty file cannot be mapped and would be reported as a
    // mapping failure.
    if (archive.size < PakFormat::kHeaderSize)
        return Refuse(archive, "Not a pak archive: " + fileName);
    archive.mappingHandle =
        CreateFileMappingA(archive.fileHandle, nullptr, PAGE_READONLY, 0, sizeLow, nullptr);
    if (archive.mappingHandle == nullptr)
        return Refuse(archive, "Unable to map archive " + fileName);
    archive.data = static_cast<const std::uint8_t*>(
        MapViewOfFile(archive.mappingHandle, FILE_MAP_READ, 0, 0, static_cast<std::size_t>(archive.size)));
    if (archive.data == nullptr)
        return Refuse(archive, "Unable to map archive " + fileName);

    // The directory is read through the archive's own whole-file entry. Nothing goes into the
    // directory map until the whole directory has been read and every extent checked, so a
    // damaged archive leaves the map as it was.
    PakEntry whole;
    // This entry points at the local archive object and serves only the reader below. The entries
    // that stay point at the copy kept in the list.
    whole.archive = &archive;
    whole.fileName = fileName;
    whole.size = static_cast<std::int32_t>(archive.size);
    // The reader lives on the stack, so it must not be handed to FClose, which deletes its
    // argument.
    PakFile reader;
    reader.entry = &whole;

    std::uint64_t magic = 0;
    std::uint64_t version = 0;
    if (!ReadField(*this, &reader, 4, magic) || magic != PakFormat::kMagic)
        return Refuse(archive, "Not a pak archive: " + fileName);
    if (!ReadField(*this, &reader, 4, version) || version != PakFormat::kVersion)
        return Refuse(archive, Vesk::StrFormat("Unsupported pak version %u in %s", unsigned(version),
                                               fileName.c_str()));

    // Offsets count from the start of the data, because its place in the file is known only once
    // the end marker has been read.
    struct DirectoryEntry
    {
        std::string name;
        std::int64_t offset;
        std::int32_t size;
        FILETIME fileTime;
    };
    std::vector<DirectoryEntry> entries;
    std::int64_t dataOffset = 0;
    const std::string damaged = "Damaged pak directory in " + fileName + ": ";
    for (;;)
    {
        std::uint64_t flags = 0;
        if (!ReadField(*this, &reader, 1, flags))
            return Refuse(archive, damaged + "no end marker");
        // The marker is this single byte, with no name or size after it, so the reader now stands
        // at the first data byte.
        if (flags & PakFormat::kFlagEndOfDirectory)
            break;
        std::uint64_t nameLength = 0;
        DirectoryEntry entry;
        // Sized for the longest name a one-byte length can state, then cut down to the real length
        // after the read.
        entry.name.resize(PakFormat::kMaxNameLength);
        // An empty name must skip the read: FRead returns 0 for an element size of 0, which would
        // look like an entry cut short. The empty name is left out later by IsReachablePakName.
        if (!ReadField(*this, &reader, 1, nameLength) ||
            (nameLength > 0 && FRead(entry.name.data(), static_cast<int>(nameLength), 1, &reader) != 1))
            return Refuse(archive, damaged + "entry cut short");
        entry.name.resize(nameLength);
        std::uint64_t size = 0;
        std::uint64_t timeLow = 0;
        std::uint64_t timeHigh = 0;
        if (!ReadField(*this, &reader, 4, size) || !ReadField(*this, &reader, 4, timeLow) ||
            !ReadField(*this, &reader, 4, timeHigh))
            return Refuse(archive, damaged + "entry '" + Printable(entry.name) + "' cut short");
        // A stored size of 0x80000000 or more turns negative here and is refused.
        entry.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
        if (entry.size < 0)
            return Refuse(archive, damaged + "entry '" + Printable(entry.name) + "' has a negative size");
        entry.offset = dataOffset;
        entry.fileTime.dwLowDateTime = static_cast<DWORD>(timeLow);
        entry.fileTime.dwHighDateTime = static_cast<DWORD>(timeHigh);
        // The archive stores no offsets: each file begins where the one before it ends, so the
        // order of the entries matters. An entry takes at least 14 bytes of an archive below 2 GB,
        // which keeps this 64-bit sum far from overflowing.
        dataOffset += entry.size;
        entries.push_back(std::move(entry));
    }
    const std::int64_t dataStart = FTell(&reader);
    for (const DirectoryEntry& entry : entries)
    {
        // Done in 64 bits. With the data at 100, an entry at offset 50 with size 20 needs an
        // archive of at least 170 bytes.
        if (dataStart + entry.offset + entry.size > archive.size)
            return Refuse(archive, damaged + "entry '" + Printable(entry.name) +
                                       "' reaches past the end of the archive");
    }

    // From here the list owns the handles and the view, and the destructor releases them. No
    // refusal may follow this line, or they would be released twice.
    mPakArchives.push_back(archive);
    // Directory entries keep this address, so the list must not move its elements when another
    // archive is added.
    PakArchive* added = &mPakArchives.back();
    // The archive itself, as a whole file from offset 0, under the key its name opens by;
    // its file time is not set.
    std::string ownKey;
    // The result needs no check, since the length was tested against the same limit at the top.
    NormalizePakName(fileName, ownKey);
    PakEntry& own = mDirectory[ownKey];
    own.archive = added;
    own.fileName = fileName;
    own.start = 0;
    own.size = static_cast<std::int32_t>(archive.size);
    // A later archive takes over every name it holds, whatever an earlier one held.
    for (const DirectoryEntry& entry : entries)
    {
        if (!IsReachablePakName(entry.name))
        {
            // No name the program asks for leads to it: listed, it could never be read.
            mWarnings.push_back("Left out entry '" + Printable(entry.name) + "' of " + fileName +
                                ": no name the lookup reads leads to it");
            OutputDebugStringA((mWarnings.back() + "\r\n").c_str());
            continue;
        }
        // An existing entry is overwritten in place, so a file already open on it reads from the
        // new archive from then on. If one archive holds the same name twice, the later entry
        // wins.
        PakEntry& stored = mDirectory[UpperCase(entry.name)];
        stored.archive = added;
        stored.fileName = entry.name;
        stored.fileTime = entry.fileTime;
        stored.start = static_cast<std::int32_t>(dataStart + entry.offset);
        stored.size = entry.size;
    }
    return true;
}

// The wide-character form opens nothing, neither from an archive nor from disk.
PakFile* PakInterface::FOpen(const char16_t*, const char16_t*)
{
    return nullptr;
}

// Looks only into the added archives; a file that exists just on disk gives false.
bool PakInterface::HoldsFile(const char* fileName) const
{
    std::string key;
    return fileName != nullptr && NormalizePakName(fileName, key) && mDirectory.count(key) != 0;
}

// Archives come before the disk for plain reading, so an archived file hides a disk file of the
// same name. A name not found there, or another mode, goes to the disk with the name as the caller
// wrote it. A null entry in the returned PakFile is how the other methods recognise a disk file.
PakFile* PakInterface::FOpen(const char* fileName, const char* access)
{
    if (fileName == nullptr || access == nullptr)
        return nullptr;
    if (IsArchiveReadMode(access))
    {
        std::string key;
        // A name too long for a key is refused in the read modes without trying the disk.
        if (!NormalizePakName(fileName, key))
            return nullptr;
        auto found = mDirectory.find(key);
        if (found != mDirectory.end())
        {
            PakFile* file = new PakFile;
            // The entry is borrowed from the directory map, so closing the file frees only the
            // PakFile.
            file->entry = &found->second;
            file->textMode = IsTextMode(access);
            return file;
        }
    }
    return OpenDiskFile(fileName, access);
}

// Gives 0 in every case, for null and for a failed fclose as well.
int PakInterface::FClose(PakFile* file)
{
    if (file == nullptr)
        return 0;
    if (file->entry == nullptr)
        DiskClose(file);
    else
        delete file;
    return 0;
}

// Inside an archive the position is held between 0 and the entry's size. For a 100-byte entry,
// SEEK_END with +10 gives 100 and SEEK_SET with -5 gives 0, both reported as success. An unknown
// origin leaves the position where it was.
int PakInterface::FSeek(PakFile* file, std::int32_t offset, int origin)
{
    if (file == nullptr)
        return -1;
    if (file->entry == nullptr)
        return DiskSeek(file, offset, origin);
    std::int64_t position = file->position;
    if (origin == SEEK_SET)
        position = offset;
    else if (origin == SEEK_CUR)
        position += offset;
    else if (origin == SEEK_END)
        position = std::int64_t(file->entry->size) + offset;
    file->position = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, file->entry->size));
    return 0;
}

std::int32_t PakInterface::FTell(PakFile* file)
{
    if (file == nullptr)
        return -1;
    return file->entry == nullptr ? DiskTell(file) : file->position;
}

std::size_t PakInterface::FRead(void* ptr, int elemSize, int count, PakFile* file)
{
    if (file == nullptr || ptr == nullptr)
        return 0;
    if (file->entry == nullptr)
        return DiskRead(ptr, elemSize, count, file);
    if (elemSize <= 0 || count <= 0)
        return 0;
    // Both factors fit in 31 bits, so their product cannot overflow 64.
    std::int64_t bytes = std::min(std::int64_t(elemSize) * count, BytesLeft(file));
    const PakEntry* entry = file->entry;
    const std::uint8_t* source = entry->archive->data + entry->start + file->position;
    std::uint8_t* target = static_cast<std::uint8_t*>(ptr);
    for (std::int64_t i = 0; i < bytes; ++i)
        target[i] = source[i] ^ PakFormat::kScramble;
    file->position += static_cast<std::int32_t>(bytes);
    // Only whole elements are counted, but a partial last one is still copied and passed over.
    // With 10 bytes left, three elements of 4 copy 10 bytes, return 2 and leave the position at
    // the end.
    return static_cast<std::size_t>(bytes / elemSize);
}

int PakInterface::FGetC(PakFile* file)
{
    if (file == nullptr)
        return EOF;
    if (file->entry == nullptr)
        return DiskGetC(file);
    int c = NextArchiveByte(file);
    // Gives archived text the same treatment as DiskGetC gives disk text, so a reader sees the
    // same characters from either source.
    while (c == kCarriageReturn && file->textMode)
        c = NextArchiveByte(file);
    return c;
}

int PakInterface::UnGetC(int c, PakFile* file)
{
    if (file == nullptr)
        return EOF;
    if (file->entry == nullptr)
        return DiskUnGetC(c, file);
    // Only steps back one byte. The given character is not stored, so the next read returns the
    // archive's own byte whatever c was.
    if (file->position > 0)
        --file->position;
    return c;
}

// Reads nothing: the buffer comes back with its contents unchanged.
char16_t* PakInterface::FGets(char16_t* buffer, int, PakFile*)
{
    return buffer;
}

char* PakInterface::FGets(char* buffer, int count, PakFile* file)
{
    if (file == nullptr || buffer == nullptr || count < 1)
        return nullptr;
    if (file->entry == nullptr)
        return DiskGets(buffer, count, file);
    // FGetC has the text mode filter built in, so this one path serves both modes of an archived
    // file.
    return ReadLine(buffer, count, [this, file]() { return FGetC(file); });
}

int PakInterface::FEof(PakFile* file)
{
    if (file == nullptr)
        return 1;
    if (file->entry == nullptr)
        return DiskEof(file);
    // True as soon as the last byte has been read. For a disk file feof turns true only after a
    // read has run into the end.
    return BytesLeft(file) == 0 ? 1 : 0;
}

// Finds the next directory key that matches the search pattern and fills findData from its entry.
// The state holds the last key found rather than an iterator, and each call looks that key up and
// goes on behind it. On false, findData and the state are unchanged.
bool PakInterface::FindNextInPak(PakFindState* state, WIN32_FIND_DATAA* findData)
{
    auto it = mDirectory.begin();
    if (!state->lastFound.empty())
    {
        it = mDirectory.find(state->lastFound);
        if (it == mDirectory.end())
            return false;
        ++it;
    }
    const std::string& pattern = state->pattern;
    // The first star splits the pattern into a head and a tail. A pattern without one matches
    // nothing here, which leaves an exact name to the disk search.
    std::size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    // "IMAGES\*.PNG" gives the head "IMAGES\" and the tail ".PNG". What lies between is not
    // examined, so "IMAGES\UI\A.PNG" matches as well, and a further star in the tail is compared
    // as a plain character.
    const std::string tail = pattern.substr(star + 1);
    // With "*" or "*.*" the end of the key is not checked, so names without a dot match too.
    const bool anyTail = tail.empty() || tail == ".*";
    for (; it != mDirectory.end(); ++it)
    {
        const std::string& key = it->first;
        if (key.size() < star || key.compare(0, star, pattern, 0, star) != 0)
            continue;
        if (!anyTail &&
            (key.size() < tail.size() || key.compare(key.size() - tail.size(), tail.size(), tail) != 0))
            continue;

        const PakEntry& entry = it->second;
        std::size_t k = std::min(tail.size(), key.size());
        // Looks for a separator in the last characters of the key, as many as the tail has. With
        // an empty tail the search starts at the key's end and finds none.
        bool folder = key.find('\\', key.size() - k) != std::string::npos;
        findData->dwFileAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
        // The reported name is the part after the last backslash, in the letter case stored in the
        // archive and not that of the upper-case key.
        std::size_t slash = entry.fileName.rfind('\\');
        std::string shortName =
            slash == std::string::npos ? entry.fileName : entry.fileName.substr(slash + 1);
        // Leaves room for the terminator; a longer name is cut.
        std::size_t copied = std::min(shortName.size(), sizeof(findData->cFileName) - 1);
        std::memcpy(findData->cFileName, shortName.data(), copied);
        findData->cFileName[copied] = '\0';
        findData->ftCreationTime = entry.fileTime;
        findData->ftLastAccessTime = entry.fileTime;
        findData->ftLastWriteTime = entry.fileTime;
        findData->nFileSizeLow = static_cast<DWORD>(entry.size);
        state->lastFound = key;
        return true;
    }
    return false;
}

// Starts with the archives and asks the disk only when they hold no match. The returned handle is
// really a PakFindState, which the caller owns until FindClose; it cannot be passed to the
// platform's own search functions.
HANDLE PakInterface::FindFirstFile(const char* pattern, WIN32_FIND_DATAA* findData)
{
    if (pattern == nullptr || findData == nullptr)
        return INVALID_HANDLE_VALUE;
    auto state = std::make_unique<PakFindState>();
    if (!NormalizePakName(pattern, state->pattern))
        return INVALID_HANDLE_VALUE;
    if (!FindNextInPak(state.get(), findData))
    {
        // The disk gets the normalized pattern, in upper case and with backslashes, not the
        // caller's spelling.
        state->fileSystemHandle = FindFirstFileA(state->pattern.c_str(), findData);
        if (state->fileSystemHandle == INVALID_HANDLE_VALUE)
            return INVALID_HANDLE_VALUE;
    }
    return state.release();
}

// A search moves one way, from the archives to the disk. The disk handle in the state marks the
// phase: while it is invalid the archives are still being listed.
BOOL PakInterface::FindNextFile(HANDLE search, WIN32_FIND_DATAA* findData)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE || findData == nullptr)
        return FALSE;
    PakFindState* state = static_cast<PakFindState*>(search);
    // Once the disk search is open its result is final, and the archives are not looked at again.
    if (state->fileSystemHandle != INVALID_HANDLE_VALUE)
        return FindNextFileA(state->fileSystemHandle, findData);
    if (FindNextInPak(state, findData))
        return TRUE;
    // A file held by an archive and present on disk is found twice, once from each.
    state->fileSystemHandle = FindFirstFileA(state->pattern.c_str(), findData);
    return state->fileSystemHandle != INVALID_HANDLE_VALUE ? TRUE : FALSE;
}

BOOL PakInterface::FindClose(HANDLE search)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE)
        return TRUE;
    PakFindState* state = static_cast<PakFindState*>(search);
    // The platform prefix is needed, since the plain name would mean this method. A search that
    // never reached the disk has no handle to close.
    if (state->fileSystemHandle != INVALID_HANDLE_VALUE)
        Platform::FindClose(state->fileSystemHandle);
    delete state;
    return TRUE;
}

// Reads the slot afresh on each call, so a published or withdrawn interface is noticed at once.
// Null means none is published or the slot could not be made.
PakInterface* GetPakPtr()
{
    PakInterface** slot = PublishedSlot();
    if (slot == nullptr)
        return nullptr;
    PakInterface* pak = nullptr;
    std::memcpy(&pak, slot, sizeof(pak));
    return pak;
}

// False when no interface is published, as no archive can then be in use.
bool PakHoldsFile(const char* fileName)
{
    PakInterface* pak = GetPakPtr();
    return pak != nullptr && pak->HoldsFile(fileName);
}

// Without a published interface files still open, but only from disk. The null checks are repeated
// here because OpenDiskFile examines the access string itself.
PakFile* PakFOpen(const char* fileName, const char* access)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->FOpen(fileName, access);
    if (fileName == nullptr || access == nullptr)
        return nullptr;
    return OpenDiskFile(fileName, access);
}

// Without an interface, null gives EOF and the result of fclose is passed on, where FClose reports
// 0 for both. An archive file has no stream, so DiskClose then just frees it and returns EOF.
int PakFClose(PakFile* file)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->FClose(file);
    return file != nullptr ? DiskClose(file) : EOF;
}

int PakFSeek(PakFile* file, std::int32_t offset, int origin)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->FSeek(file, offset, origin);
    return file != nullptr ? DiskSeek(file, offset, origin) : -1;
}

std::int32_t PakFTell(PakFile* file)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->FTell(file);
    return file != nullptr ? DiskTell(file) : -1;
}

// The pointer checks repeat those of FRead, since DiskRead tests only the stream and the counts.
std::size_t PakFRead(void* ptr, int elemSize, int count, PakFile* file)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->FRead(ptr, elemSize, count, file);
    return file != nullptr && ptr != nullptr ? DiskRead(ptr, elemSize, count, file) : 0;
}

int PakFGetC(PakFile* file)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->FGetC(file);
    return file != nullptr ? DiskGetC(file) : EOF;
}

int PakUnGetC(int c, PakFile* file)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->UnGetC(c, file);
    return file != nullptr ? DiskUnGetC(c, file) : EOF;
}

int PakFEof(PakFile* file)
{
    if (PakInterface* pak = GetPakPtr())
        return pak->FEof(file);
    return file != nullptr ? DiskEof(file) : 1;
}

// Reads one 16-bit unit and handles a byte order mark at the start. The caller begins with
// firstUnit true and byteSwap false and passes the same two variables on every call, since they
// carry the byte order along. False means that fewer than two bytes were left, so a single odd
// byte at the end is not returned.
bool PakReadUTF16Unit(PakFile* file, bool& firstUnit, bool& byteSwap, char16_t& unit)
{
    constexpr char16_t kByteOrderMark = 0xFEFF;
    constexpr char16_t kSwappedByteOrderMark = 0xFFFE;
    auto readUnit = [&]() {
        std::uint8_t bytes[2];
        if (PakFRead(bytes, 1, 2, file) != 2)
            return false;
        // Little-endian unless byteSwap is set: the bytes 41 00 give 'A' without the swap, and 00
        // 41 give it with the swap.
        unit = static_cast<char16_t>(byteSwap ? (bytes[0] << 8) | bytes[1] : (bytes[1] << 8) | bytes[0]);
        return true;
    };
    if (!readUnit())
        return false;
    if (firstUnit)
    {
        firstUnit = false;
        // The bytes FF FE read as 0xFEFF, so the order is already right; FE FF read as 0xFFFE, so
        // all later units are swapped. The mark is not handed out: the unit behind it is read
        // instead, and a file holding only a mark gives false. A first unit that is no mark is
        // returned as ordinary text.
        if (unit == kByteOrderMark || unit == kSwappedByteOrderMark)
        {
            byteSwap = unit == kSwappedByteOrderMark;
            return readUnit();
        }
    }
    return true;
}
