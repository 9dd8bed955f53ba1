// The layout of a pak archive, shared by the reader (PakInterface) and the writer (PakWriter):
// a header, a directory of entries ended by a marker, then the files' data back to back.
// Every byte of the file is stored XOR-ed with one scramble constant.
#pragma once

#include <cstdint>

namespace PakFormat
{

// Every byte on disk is the plain byte XOR-ed with this value.
inline constexpr std::uint8_t kScramble = 0x5B;

inline constexpr std::uint32_t kMagic = 0xBAC04AC0;
inline constexpr std::uint32_t kVersion = 0;
// Magic and version, each 4 bytes little-endian.
inline constexpr int kHeaderSize = 8;

// A directory entry: flags (1), name length (1), name, data size (4), file time (8).
// A flags byte with this bit set is the whole end marker.
inline constexpr std::uint8_t kFlagEndOfDirectory = 0x80;
// The name length is one byte, so no stored name is longer than this.
inline constexpr int kMaxNameLength = 255;
// Entries' starts and sizes are 32-bit signed, so no archive may be longer than this.
inline constexpr std::int64_t kMaxArchiveSize = 0x7FFFFFFF;

} // namespace PakFormat
