// Writing pak archives field by field, little-endian, every byte scrambled.
#include "framework/files/PakWriter.h"

#include "framework/files/PakFormat.h"
#include "framework/files/PakInterface.h"

#include <cstdint>

namespace
{

// Flags, name length, size and file time around each name.
constexpr std::int64_t kEntryOverhead = 1 + 1 + 4 + 8;
// The single flags byte that closes the directory; it has no name, size or time after it.
constexpr std::int64_t kEndMarkerSize = 1;

// Appends the lowest bytes of value, low byte first: 0x1234 in 2 bytes gives 0x34, 0x12. Higher
// bits are dropped.
void PutLE(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

bool PakWriter::AddFile(const std::string& name, const std::string& data, Platform::FILETIME fileTime)
{
    if (name.size() > static_cast<std::size_t>(PakFormat::kMaxNameLength))
    {
        mErrorText = "Name too long for a pak archive: " + name;
        return false;
    }
    if (!IsReachablePakName(name))
    {
        mErrorText = "No name the archive lookup reads leads to " + name;
        return false;
    }
    std::string key;
    // The result can be ignored, since a reachable name is already shorter than the length limit.
    NormalizePakName(name, key);
    // Keys are upper-cased, so "a.txt" after "A.TXT" is refused as a duplicate.
    auto known = mKeys.find(key);
    if (known != mKeys.end())
    {
        mErrorText = known->second + " and " + name + " are one name to the archive lookup";
        return false;
    }
    // Zero means no file was added yet, so the first one also pays for the header and end marker.
    std::int64_t base = mArchiveSize == 0 ? PakFormat::kHeaderSize + kEndMarkerSize : mArchiveSize;
    std::int64_t grown = base + kEntryOverhead + std::int64_t(name.size()) + std::int64_t(data.size());
    if (grown > PakFormat::kMaxArchiveSize)
    {
        mErrorText = "Pak archive too large at " + name;
        return false;
    }
    // State changes only after every check has passed, so a refused file leaves the writer as it
    // was.
    mArchiveSize = grown;
    mKeys.emplace(key, name);
    mFiles.push_back({name, data, fileTime});
    return true;
}

std::string PakWriter::GetBytes() const
{
    std::string out;
    out.reserve(static_cast<std::size_t>(mArchiveSize));
    PutLE(out, PakFormat::kMagic, 4);
    PutLE(out, PakFormat::kVersion, 4);
    for (const File& file : mFiles)
    {
        PutLE(out, 0, 1);
        // One byte is enough, because AddFile accepts only names under 256 bytes.
        PutLE(out, file.name.size(), 1);
        out += file.name;
        PutLE(out, file.data.size(), 4);
        PutLE(out, file.fileTime.dwLowDateTime, 4);
        PutLE(out, file.fileTime.dwHighDateTime, 4);
    }
    PutLE(out, PakFormat::kFlagEndOfDirectory, 1);
    // No offsets are stored, so the data must follow in directory order.
    for (const File& file : mFiles)
        out += file.data;
    // XOR covers the header too, and applying it again restores the bytes.
    for (char& c : out)
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ PakFormat::kScramble);
    return out;
}

bool PakWriter::WriteArchive(const std::string& path)
{
    std::string bytes = GetBytes();
    if (!Platform::WriteFileAtomically(path, bytes.data(), bytes.size()))
    {
        mErrorText = "Unable to write " + path;
        return false;
    }
    return true;
}
