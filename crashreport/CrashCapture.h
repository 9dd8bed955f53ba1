// What a fault leaves for the crash reporter's own program: the capture, a file of records that
// the fault handler writes and the reporter reads. The handler's side works with fixed buffers
// and system calls only (it runs inside the signal handler); the reader checks every size
// against what is left, so a damaged capture is refused, never overrun.
//
// Layout, little-endian: the 8 bytes "HMCRASH1", a 32-bit version, then records of a 32-bit
// tag, a 32-bit length and that many bytes. A record of a tag the reader does not know is
// skipped.
#pragma once

#include "platform/crash/Exceptions.h"
#include "platform/crash/StackWalk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CrashCapture
{

inline constexpr char kMagic[8] = {'H', 'M', 'C', 'R', 'A', 'S', 'H', '1'};
inline constexpr std::uint32_t kVersion = 1;

enum Tag : std::uint32_t
{
    kTagException = 1,
    kTagContext = 2,
    kTagFrames = 3,
    kTagFramePointers = 4,
    kTagModules = 5,
    kTagProgram = 6,
    kTagApplication = 7,
    kTagDemo = 8,
};

// The longest text of the application that a capture carries.
inline constexpr std::size_t kMaxTextBytes = 4096;
// The most demo bytes a capture carries.
inline constexpr std::size_t kMaxDemoBytes = 64u << 20;
// The whole capture, as the reporter reads it.
inline constexpr std::size_t kMaxCaptureBytes = 128u << 20;

// The application's fields that its crash lines are made of.
struct Application
{
    std::string productName;
    std::string productVersion;
    Platform::DWORD timeLoaded = 0;
    bool windowed = true;
    Platform::DWORD primaryThreadId = 0;
    bool recordingDemo = false;
    bool playingDemo = false;
};

// The demo being recorded: its record stream and where its timing stands.
struct Demo
{
    std::string fileName;
    std::int32_t updateCount = 0;
    std::int32_t nextRecordTime = 0;
    std::int32_t recordCount = 0;
    std::int32_t bitLength = 0;
    std::vector<std::uint8_t> bytes;
};

// A capture as read back.
struct Fault
{
    Platform::EXCEPTION_RECORD record;
    Platform::CONTEXT context;
    Platform::DWORD threadId = 0;
    // The clock when the fault came (the application's time loaded is measured to it).
    Platform::DWORD tick = 0;
    std::vector<Platform::STACKFRAME> frames;
    int walkError = 0;
    std::vector<Platform::FramePointerFrame> framePointers;
    // The process's memory map as the system lists it.
    std::string modules;
    std::string programPath;
    std::string buildId;
    bool hasApplication = false;
    Application application;
    bool hasDemo = false;
    Demo demo;
};

// False with the reason for a capture that is not one, or is damaged.
bool Read(const std::vector<std::uint8_t>& bytes, Fault& fault, std::string& error);

// Writes a capture to a descriptor from inside the fault handler. Every write goes through one
// fixed buffer; bytes of memory that may be damaged are read without faulting, and read as zeros
// where they cannot be read.
class Writer
{
public:
    // Starts the capture at the descriptor's beginning (the caller emptied it).
    explicit Writer(int fd);

    void BeginRecord(Tag tag);
    void EndRecord();
    void U8(std::uint8_t value);
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void U64(std::uint64_t value);
    void Bytes(const void* data, std::size_t size);
    // Bytes of memory that may not be readable.
    void UntrustedBytes(const void* data, std::size_t size);
    // A 32-bit length, then the bytes (cut to maxBytes), from memory that may not be readable.
    void UntrustedString(const char* data, std::size_t size, std::size_t maxBytes = kMaxTextBytes);
    // The whole content of a file, as the record's bytes.
    void FileContents(const char* path);
    // False when a write failed somewhere.
    bool Finish();

private:
    void Flush();

    int mFd;
    std::uint64_t mOffset = 0;
    std::uint64_t mRecordStart = 0;
    bool mFailed = false;
    std::size_t mUsed = 0;
    std::uint8_t mBuffer[4096];
};

} // namespace CrashCapture
