// The demo file and its record stream: the layout of every record, the reading and writing of
// the file, and the check of a whole stream before it is played. The application records and
// plays the records (VeskAppBaseDemo.cpp); what is here needs no application, so that damaged
// files can be tried against it alone.
//
// The file, little-endian: magic, version, the recording run's start tick, the product version
// text (16-bit length, then its bytes), the marker block (32-bit length, then a buffer image of
// the marker count and each marker's name and update count), the update count at which the file
// was written, and the record stream to the end of the file.
//
// Every record starts with a 4-bit time step (updates since the record before) and a bit that
// tells a short record (1-bit command) from a long one (5-bit command); the data follows. Every
// flag in the stream is a single bit.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Vesk
{

inline constexpr std::uint32_t kDemoMagic = 0x42BEEF78;
inline constexpr std::int32_t kDemoFileVersion = 2;
// Files of version 1 have no marker block.
inline constexpr std::int32_t kDemoFirstMarkerVersion = 2;

inline constexpr int kDemoTimeStepBits = 4;
inline constexpr int kDemoMaxTimeStep = 15;
inline constexpr int kDemoShortBits = 1;
inline constexpr int kDemoShortCommandBits = 1;
inline constexpr int kDemoLongCommandBits = 5;
inline constexpr int kDemoFlagBits = 1;
inline constexpr int kDemoDeltaBits = 6;
inline constexpr int kDemoDeltaLimit = 31;
// Pointer positions as the widget manager receives them, in signed 16-bit fields.
inline constexpr int kDemoPositionBits = 16;
inline constexpr int kDemoPositionMin = -32768;
inline constexpr int kDemoPositionMax = 32767;
inline constexpr int kDemoClickCodeBits = 3;
inline constexpr int kDemoKeyBits = 8;
inline constexpr int kDemoNarrowCharBits = 8;
inline constexpr int kDemoWideCharBits = 16;
inline constexpr int kDemoWheelBits = 8;
inline constexpr int kDemoWheelMin = -128;
inline constexpr int kDemoWheelMax = 127;
inline constexpr int kDemoRefreshRateBits = 16;
inline constexpr int kDemoRefreshRateMax = 0xFFFF;
// A refresh rate of 0 in a record reads as this.
inline constexpr int kDemoDefaultRefreshRate = 100;
inline constexpr int kDemoLongBits = 32;
// The smallest record: a time step, the short bit and a 5-bit command, or a short command
// with its smallest data. Fewer bits left at the end of a stream are the padding of its last
// byte.
inline constexpr int kDemoMinRecordBits = 10;

// Short records.
enum DemoShortCommand
{
    kDemoShortMouseMove = 0, // dx, dy: 6 bits signed each
    kDemoShortButton = 1,    // down flag, 3-bit signed click code
};

// Long records.
enum DemoCommand
{
    kDemoMouseMoveTo = 0,       // x, y: 16 bits signed each
    kDemoActivate = 1,          // active flag
    kDemoMinimize = 2,          // minimised flag
    kDemoKeyDown = 3,           // 8-bit virtual key
    kDemoKeyUp = 4,             // 8-bit virtual key
    kDemoChar = 5,              // wide flag, then 16 or 8 bits of character
    kDemoClose = 6,             // -
    kDemoMouseEnter = 7,        // -
    kDemoMouseLeave = 8,        // -
    kDemoLoadingCompleted = 9,  // -
    kDemoKeyStatesCleared = 10, // - (the widget manager's key-down table was emptied)
    kDemoRegistryRead = 11,     // found flag; when found: type and length (32 bits), the bytes
    kDemoRegistryWrite = 12,    // result flag
    kDemoUploadPoll = 17,       // 32-bit result of polling the crash-report upload
    kDemoDataBlock = 18,        // 32-bit length, then the bytes
    kDemoMouseWheel = 21,       // 8-bit signed steps
    kDemoDisplaySettings = 23,  // windowed flag, 16-bit refresh rate
    kDemoTimeFiller = 31,       // - (also the crash reporter's marker)
};

// The records that their owners (the registry, the clipboard, the crash reporter's upload)
// read at the moment they ask; playback leaves them for the owner.
inline bool IsOwnedDemoRecord(bool isShort, int command)
{
    return !isShort && (command == kDemoRegistryRead || command == kDemoRegistryWrite ||
                        command == kDemoUploadPoll || command == kDemoDataBlock);
}

// A named moment of a recorded demo.
struct DemoMarker
{
    std::string name;
    int updateCount = 0;
};

// What a demo file holds.
struct DemoFileContents
{
    std::int32_t version = kDemoFileVersion;
    std::uint32_t timeLoaded = 0;
    std::string productVersion;
    std::list<DemoMarker> markers;
    int endUpdate = 0;
    std::vector<std::uint8_t> stream;
};

// The error text of every damaged demo.
inline constexpr const char* kInvalidDemoText = "Invalid demo file.";

// Reads a demo file's bytes. A file for another product version than the expected one is
// refused with "This demo file appears to be for '" + its version + "'"; any damage (a wrong
// magic or version, a field or block that does not fit, a marker count that does not match, a
// marker outside the recording, a record stream that does not check) with kInvalidDemoText.
// timeLoaded is filled as soon as it is read, even when the file is refused later.
bool ParseDemoFile(const std::vector<std::uint8_t>& bytes, const std::string& expectedVersion,
                   DemoFileContents& contents, std::string& error);

// Checks a record stream record by record: every command is one of the stream's, every
// record's data is there whole (block lengths included), no record is stamped after the end
// update, and what follows the last record is the zero padding of its byte.
bool ValidateDemoStream(const std::vector<std::uint8_t>& stream, int endUpdate);

// The bytes of a demo file (the version written is the contents' own).
std::vector<std::uint8_t> BuildDemoFile(const DemoFileContents& contents);

class Buffer;

// Writes the number of updates since the last record (updateCount - lastRecordTime) in front of
// the next record, with filler records while more than kDemoMaxTimeStep remain; the last
// record's time becomes updateCount. Every record header written counts in recordCount. The
// crash reporter's program ends a recorded demo with it too.
void WriteDemoTimeStep(Buffer& records, int updateCount, int& lastRecordTime, int& recordCount);

} // namespace Vesk
