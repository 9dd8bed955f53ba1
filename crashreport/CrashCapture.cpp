// The capture's writer (async-signal-safe: system calls and fixed buffers only) and its reader
// (every size checked against what is left).
#include "crashreport/CrashCapture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace CrashCapture
{

namespace
{

// The 32-bit tag and the 32-bit length in front of each record's bytes.
constexpr std::size_t kRecordHeaderBytes = 8;
constexpr std::size_t kChunkBytes = 4096;

// Reads fields one by one from a range; any read past its end fails the whole range.
class Cursor
{
public:
    // Keeps only the pointer, so the bytes must outlive the cursor.
    Cursor(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    // Once false it stays false, so a caller can read a run of fields and check once at the end.
    bool Ok() const { return mOk; }
    // Cannot wrap round, because no read moves mAt past mSize.
    std::size_t Left() const { return mSize - mAt; }

    // Puts the value together from its lowest byte up, whatever the byte order of the machine: the
    // bytes 34 12 give 0x1234. A failed read returns 0 and leaves the position where it was.
    std::uint64_t Unsigned(std::size_t width)
    {
        if (!mOk || Left() < width)
        {
            mOk = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint64_t>(mData[mAt + i]) << (8 * i);
        mAt += width;
        return value;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Unsigned(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Unsigned(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Unsigned(4)); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint64_t U64() { return Unsigned(8); }
    // Reads the 32-bit length that UntrustedString writes, then that many bytes. The length is
    // checked before the string is made, so a damaged one cannot cause a large allocation.
    std::string Text(std::size_t maxBytes)
    {
        const std::size_t size = U32();
        if (!mOk || size > Left() || size > maxBytes)
        {
            mOk = false;
            return std::string();
        }
        std::string text(reinterpret_cast<const char*>(mData + mAt), size);
        mAt += size;
        return text;
    }
    void Skip(std::size_t bytes)
    {
        if (!mOk || bytes > Left())
        {
            mOk = false;
            return;
        }
        mAt += bytes;
    }
    // Takes whatever is left, possibly nothing, and cannot fail.
    std::string Rest()
    {
        std::string text(reinterpret_cast<const char*>(mData + mAt), Left());
        mAt = mSize;
        return text;
    }
    // A count of entries of the given size that must all be present.
    std::size_t Count(std::size_t entryBytes)
    {
        const std::size_t count = U32();
        // Divides rather than multiplies, so a huge count cannot overflow the check. With 40 bytes
        // left and entries of 16, a count of 2 passes and 3 fails. Callers size their vectors by
        // the result.
        if (!mOk || (entryBytes != 0 && count > Left() / entryBytes))
        {
            mOk = false;
            return 0;
        }
        return count;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
    bool mOk = true;
};

bool ReadException(Cursor& in, Fault& fault)
{
    Platform::EXCEPTION_RECORD& record = fault.record;
    record.ExceptionCode = in.U32();
    record.ExceptionFlags = in.U32();
    record.ExceptionAddress = in.U64();
    record.NumberParameters = in.U32();
    // Checked before the loop, since the count from the file is used to index the record's fixed
    // array.
    if (record.NumberParameters > 2)
        return false;
    for (Platform::DWORD i = 0; i < record.NumberParameters; ++i)
        record.ExceptionInformation[i] = in.U64();
    record.Signal = in.I32();
    record.SignalCode = in.I32();
    fault.threadId = in.U32();
    fault.tick = in.U32();
    return in.Ok();
}

bool ReadContext(Cursor& in, Platform::CONTEXT& c)
{
    // The order of these lists is the file format, and the writing side has to match it: 17
    // registers of 8 bytes, 6 segments of 2 and the flags of 4, 152 bytes in all.
    for (std::uint64_t* r : {&c.Rax, &c.Rbx, &c.Rcx, &c.Rdx, &c.Rsi, &c.Rdi, &c.R8, &c.R9, &c.R10, &c.R11,
                             &c.R12, &c.R13, &c.R14, &c.R15, &c.Rip, &c.Rsp, &c.Rbp})
        *r = in.U64();
    for (Platform::WORD* s : {&c.SegCs, &c.SegSs, &c.SegDs, &c.SegEs, &c.SegFs, &c.SegGs})
        *s = in.U16();
    c.EFlags = in.U32();
    return in.Ok();
}

bool ReadFrames(Cursor& in, Fault& fault)
{
    fault.walkError = in.I32();
    // The program counter, the frame address and the parameters, 8 bytes each. Changing
    // kStackFrameParams changes the format.
    constexpr std::size_t kFrameBytes = 8 * (2 + Platform::kStackFrameParams);
    const std::size_t count = in.Count(kFrameBytes);
    fault.frames.resize(count);
    for (Platform::STACKFRAME& frame : fault.frames)
    {
        frame.AddrPC = in.U64();
        frame.AddrFrame = in.U64();
        for (std::uint64_t& param : frame.Params)
            param = in.U64();
    }
    return in.Ok();
}

bool ReadFramePointers(Cursor& in, Fault& fault)
{
    // Two 64-bit values for each entry.
    const std::size_t count = in.Count(16);
    fault.framePointers.resize(count);
    for (Platform::FramePointerFrame& frame : fault.framePointers)
    {
        frame.pc = in.U64();
        frame.frame = in.U64();
    }
    return in.Ok();
}

bool ReadApplication(Cursor& in, Application& app)
{
    app.productName = in.Text(kMaxTextBytes);
    app.productVersion = in.Text(kMaxTextBytes);
    app.timeLoaded = in.U32();
    app.windowed = in.U8() != 0;
    app.primaryThreadId = in.U32();
    app.recordingDemo = in.U8() != 0;
    app.playingDemo = in.U8() != 0;
    return in.Ok();
}

bool ReadDemo(Cursor& in, Demo& demo)
{
    demo.fileName = in.Text(kMaxTextBytes);
    demo.updateCount = in.I32();
    demo.nextRecordTime = in.I32();
    demo.recordCount = in.I32();
    demo.bitLength = in.I32();
    const std::size_t count = in.Count(1);
    // The bit length must fit in the bytes present: 3 bytes allow up to 24 bits. A negative length
    // is refused before the cast, which would turn it into a huge number, and the product is taken
    // in 64 bits.
    if (!in.Ok() || count > kMaxDemoBytes || demo.bitLength < 0 ||
        static_cast<std::uint64_t>(demo.bitLength) > static_cast<std::uint64_t>(count) * 8)
        return false;
    demo.bytes.resize(count);
    for (std::uint8_t& byte : demo.bytes)
        byte = in.U8();
    return in.Ok();
}

} // namespace

bool Read(const std::vector<std::uint8_t>& bytes, Fault& fault, std::string& error)
{
    // Clears what an earlier read left. After a failure the fault may hold the records read before
    // the damage.
    fault = Fault();
    Cursor file(bytes.data(), bytes.size());
    // The size is tested first so that the comparison stays within the bytes. The shortest
    // accepted header is 8 + 4 = 12 bytes.
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    {
        error = "not a crash capture";
        return false;
    }
    file.Skip(sizeof kMagic);
    if (file.U32() != kVersion)
    {
        error = "crash capture of another version";
        return false;
    }
    bool haveException = false;
    bool haveContext = false;
    while (file.Left() > 0)
    {
        const std::uint32_t tag = file.U32();
        const std::size_t length = file.U32();
        if (!file.Ok() || length > file.Left())
        {
            error = "crash capture cut short";
            return false;
        }
        const std::size_t start = bytes.size() - file.Left();
        // The record gets a cursor of its own, bounded by its length, so a damaged record cannot
        // read into the next one. Bytes left over in a record are ignored.
        Cursor in(bytes.data() + start, length);
        // The file moves on by the stated length whatever the tag, which is how unknown records
        // are skipped.
        file.Skip(length);
        bool ok = true;
        switch (tag)
        {
        case kTagException:
            ok = ReadException(in, fault);
            // When a tag comes twice, the later record replaces the earlier one.
            haveException = ok;
            break;
        case kTagContext:
            ok = ReadContext(in, fault.context);
            haveContext = ok;
            break;
        case kTagFrames:
            ok = ReadFrames(in, fault);
            break;
        case kTagFramePointers:
            ok = ReadFramePointers(in, fault);
            break;
        case kTagModules:
            fault.modules = in.Rest();
            break;
        case kTagProgram:
            fault.programPath = in.Text(kMaxTextBytes);
            fault.buildId = in.Text(kMaxTextBytes);
            ok = in.Ok();
            break;
        case kTagApplication:
            ok = ReadApplication(in, fault.application);
            fault.hasApplication = ok;
            break;
        case kTagDemo:
            ok = ReadDemo(in, fault.demo);
            fault.hasDemo = ok;
            break;
        default:
            break;
        }
        if (!ok)
        {
            error = "damaged record " + std::to_string(tag) + " in the crash capture";
            return false;
        }
    }
    // The exception and the registers are required. The other records are optional, and
    // hasApplication and hasDemo tell whether those two came.
    if (!haveException || !haveContext)
    {
        error = "crash capture without its exception";
        return false;
    }
    return true;
}

// The header only goes into the buffer here and reaches the file with the first flush. Offsets are
// counted from 0, so the descriptor has to stand at the start of the file.
Writer::Writer(int fd) : mFd(fd)
{
    Bytes(kMagic, sizeof kMagic);
    U32(kVersion);
}

void Writer::Flush()
{
    std::size_t done = 0;
    // A write may take only part of the buffer, so the rest is offered again. An interrupted call
    // is simply repeated.
    while (done < mUsed)
    {
        const ssize_t wrote = ::write(mFd, mBuffer + done, mUsed - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of nothing counts as a failure too, since repeating it might never end.
        if (wrote <= 0)
        {
            mFailed = true;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // The buffer is emptied even after a failure, so that Bytes can go on and end. mFailed keeps
    // the failure for Finish.
    mOffset += mUsed;
    mUsed = 0;
}

void Writer::Bytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0)
    {
        if (mUsed == sizeof mBuffer)
            Flush();
        // Takes what fits and flushes once the buffer is full: with 4090 bytes used, 10 more go in
        // as 6, a flush, then 4.
        const std::size_t step = size < sizeof mBuffer - mUsed ? size : sizeof mBuffer - mUsed;
        std::memcpy(mBuffer + mUsed, bytes, step);
        mUsed += step;
        bytes += step;
        size -= step;
    }
}

void Writer::UntrustedBytes(const void* data, std::size_t size)
{
    auto address = reinterpret_cast<std::uintptr_t>(data);
    std::uint8_t chunk[256];
    while (size > 0)
    {
        const std::size_t step = size < sizeof chunk ? size : sizeof chunk;
        // If any part of a piece cannot be read, the whole piece of up to 256 bytes becomes zeros.
        // The size written stays the same, so a length already written in front remains true.
        if (!Platform::ReadProcessMemorySafely(address, chunk, step))
            std::memset(chunk, 0, step);
        Bytes(chunk, step);
        address += step;
        size -= step;
    }
}

void Writer::UntrustedString(const char* data, std::size_t size, std::size_t maxBytes)
{
    // A null pointer gives an empty text with a length of 0. Text longer than maxBytes is cut
    // before the length is written, so 5000 bytes become 4096 by default, the most the reader
    // accepts.
    if (data == nullptr)
        size = 0;
    if (size > maxBytes)
        size = maxBytes;
    U32(static_cast<std::uint32_t>(size));
    UntrustedBytes(data, size);
}

void Writer::U8(std::uint8_t value)
{
    Bytes(&value, 1);
}

void Writer::U16(std::uint16_t value)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Bytes(bytes, sizeof bytes);
}

// Low byte first, as Cursor reads it: 0x12345678 is written as 78 56 34 12.
void Writer::U32(std::uint32_t value)
{
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    Bytes(bytes, sizeof bytes);
}

void Writer::U64(std::uint64_t value)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    Bytes(bytes, sizeof bytes);
}

void Writer::BeginRecord(Tag tag)
{
    // The position in the file counts the bytes still in the buffer. There is only one start, so
    // records cannot be nested and each needs its EndRecord before the next begins.
    mRecordStart = mOffset + mUsed;
    U32(tag);
    // Holds the place of the length, which is not known until EndRecord.
    U32(0);
}

void Writer::EndRecord()
{
    // The header may still be in the buffer, and the length can only be patched once it is in the
    // file.
    Flush();
    // For a context record that starts at 12 and ends at 172, this gives 172 - 12 - 8 = 152.
    const std::uint64_t length = mOffset - mRecordStart - kRecordHeaderBytes;
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
    // pwrite leaves the descriptor's position alone, so the next flush carries on at the end. The
    // length lies 4 bytes in, after the tag.
    if (::pwrite(mFd, bytes, sizeof bytes, static_cast<off_t>(mRecordStart + 4)) != sizeof bytes)
        mFailed = true;
}

// Reads until the end without asking for the size, since files under /proc report none. A file
// that cannot be opened adds nothing and does not count as a failed write.
void Writer::FileContents(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::uint8_t chunk[kChunkBytes];
    for (;;)
    {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        Bytes(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
}

bool Writer::Finish()
{
    // The last bytes may still be in the buffer, so the result is known only after this flush.
    Flush();
    return !mFailed;
}

} // namespace CrashCapture
