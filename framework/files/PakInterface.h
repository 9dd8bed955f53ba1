// The file layer through which the program reads every file: a directory of the files held by
// memory-mapped pak archives, and a C-library-like set of operations (open, close, seek, tell,
// read, get and unget a character, read a line, end-of-file test, find first / next) that serve
// a name from the archives when one holds it and from the disk otherwise. Writing always goes to
// the disk.
//
// One PakInterface exists per process, made before main runs and published in the process's
// named block "gPakInterfaceP_%d"; the wrapper family (GetPakPtr, PakFOpen, PakFClose, ...)
// reaches it there and falls back to plain disk files while none is published.
#pragma once

#include "platform/files/Files.h"
#include "platform/system/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <vector>

// One added archive: its file, its read-only mapping and the mapped view of the whole file.
struct PakArchive
{
    Platform::HANDLE fileHandle = nullptr;
    Platform::HANDLE mappingHandle = nullptr;
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0;
};

// One name of the directory, pointing at the archive that holds its bytes.
struct PakEntry
{
    PakArchive* archive = nullptr;
    std::string fileName; // as stored in the archive directory, in its stored case
    Platform::FILETIME fileTime;
    std::int32_t start = 0;
    std::int32_t size = 0;
};

// One open file: an archive entry (entry set, no stream) or a disk file (stream set).
struct PakFile
{
    PakEntry* entry = nullptr;
    std::int32_t position = 0;
    std::FILE* stream = nullptr;
    // Opened in text mode ("r", "rt"): character and line reads drop carriage returns.
    bool textMode = false;
};

// One running search: the archive entries first, then the disk.
struct PakFindState
{
    Platform::HANDLE fileSystemHandle = Platform::INVALID_HANDLE_VALUE;
    std::string lastFound;
    std::string pattern;
};

class PakInterfaceBase
{
public:
    // A stub kept for the interface's wide-name form: opens nothing.
    virtual PakFile* FOpen(const char16_t* fileName, const char16_t* access) = 0;
    virtual PakFile* FOpen(const char* fileName, const char* access) = 0;
    virtual int FClose(PakFile* file) = 0;
    virtual int FSeek(PakFile* file, std::int32_t offset, int origin) = 0;
    virtual std::int32_t FTell(PakFile* file) = 0;
    virtual std::size_t FRead(void* ptr, int elemSize, int count, PakFile* file) = 0;
    virtual int FGetC(PakFile* file) = 0;
    virtual int UnGetC(int c, PakFile* file) = 0;
    // A stub kept for the interface's wide-buffer form: returns the buffer untouched.
    virtual char16_t* FGets(char16_t* buffer, int count, PakFile* file) = 0;
    virtual char* FGets(char* buffer, int count, PakFile* file) = 0;
    virtual int FEof(PakFile* file) = 0;
    virtual Platform::HANDLE FindFirstFile(const char* pattern, Platform::WIN32_FIND_DATAA* findData) = 0;
    virtual Platform::BOOL FindNextFile(Platform::HANDLE search, Platform::WIN32_FIND_DATAA* findData) = 0;
    virtual Platform::BOOL FindClose(Platform::HANDLE search) = 0;

protected:
    ~PakInterfaceBase() = default;
};

class PakInterface : public PakInterfaceBase
{
public:
    // Publishes itself in the process's named block unless an interface is published already.
    PakInterface();
    // The process-wide instance lives until the process ends; a local one (tests, tools)
    // unmaps its archives and withdraws itself if it was the published one.
    virtual ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Maps an archive and adds its directory; a later archive takes over every name it holds.
    // A missing, unreadable or damaged archive is refused whole: false, nothing of it added,
    // and GetErrorText says why. An entry whose name the lookup can never reach
    // (IsReachablePakName) is left out, with a message in GetWarnings and the debugger
    // output; the rest of the archive is added.
    bool AddPakFile(const std::string& fileName);
    const std::string& GetErrorText() const { return mErrorText; }
    // What the last AddPakFile left out, one message an entry.
    const std::vector<std::string>& GetWarnings() const { return mWarnings; }
    // Every name, upper-cased, to its entry. An added archive's own entry (the whole file under
    // the name it was added by) is the only one that starts at 0.
    const std::map<std::string, PakEntry>& GetDirectory() const { return mDirectory; }
    // Whether an archive holds the name, which FOpen would then open from it.
    bool HoldsFile(const char* fileName) const;

    PakFile* FOpen(const char16_t* fileName, const char16_t* access) override;
    PakFile* FOpen(const char* fileName, const char* access) override;
    int FClose(PakFile* file) override;
    int FSeek(PakFile* file, std::int32_t offset, int origin) override;
    std::int32_t FTell(PakFile* file) override;
    std::size_t FRead(void* ptr, int elemSize, int count, PakFile* file) override;
    int FGetC(PakFile* file) override;
    int UnGetC(int c, PakFile* file) override;
    char16_t* FGets(char16_t* buffer, int count, PakFile* file) override;
    char* FGets(char* buffer, int count, PakFile* file) override;
    int FEof(PakFile* file) override;
    Platform::HANDLE FindFirstFile(const char* pattern, Platform::WIN32_FIND_DATAA* findData) override;
    Platform::BOOL FindNextFile(Platform::HANDLE search, Platform::WIN32_FIND_DATAA* findData) override;
    Platform::BOOL FindClose(Platform::HANDLE search) override;

private:
    bool FindNextInPak(PakFindState* state, Platform::WIN32_FIND_DATAA* findData);
    bool Refuse(PakArchive& archive, const std::string& error);

    std::list<PakArchive> mPakArchives;
    // Upper-cased names to entries, ordered byte-wise (unsigned), so a prefix sorts first.
    std::map<std::string, PakEntry> mDirectory;
    std::string mErrorText;
    std::vector<std::string> mWarnings;
};

// Names of this many bytes or more are refused by the archive lookup.
inline constexpr std::size_t kPakMaxNameLength = 256;

// The form of the directory keys: separators made one '\', "dir\.." steps resolved, upper
// case, and a full path inside the current folder made relative. False (and out emptied)
// for a name of kPakMaxNameLength bytes or more.
bool NormalizePakName(const std::string& name, std::string& out);
// Whether an entry stored under the name can be opened by the lookup: a relative name (no
// separator first, no drive) shorter than kPakMaxNameLength whose normalised form is the name
// upper-cased, so without '/', without runs of separators and without ".." components.
bool IsReachablePakName(const std::string& name);

// The wrapper family: the published interface, or plain disk files while none is published.
PakInterface* GetPakPtr();
PakFile* PakFOpen(const char* fileName, const char* access);
// Whether an added archive holds the name (false while no archive layer is published).
bool PakHoldsFile(const char* fileName);
int PakFClose(PakFile* file);
int PakFSeek(PakFile* file, std::int32_t offset, int origin);
std::int32_t PakFTell(PakFile* file);
std::size_t PakFRead(void* ptr, int elemSize, int count, PakFile* file);
int PakFGetC(PakFile* file);
int PakUnGetC(int c, PakFile* file);
int PakFEof(PakFile* file);

// Reads one UTF-16 code unit through the wrappers: little-endian, or big-endian while byteSwap
// is set. While firstUnit is set (it is cleared here) a byte order mark is skipped and sets the
// order. False at the end of the file, a lone last byte included.
bool PakReadUTF16Unit(PakFile* file, bool& firstUnit, bool& byteSwap, char16_t& unit);
