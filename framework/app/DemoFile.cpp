// Reading, checking and writing demo files; no application is involved.
#include "framework/app/DemoFile.h"

#include "framework/files/Buffer.h"

#include <algorithm>
#include <limits>

namespace Vesk
{

namespace
{

// Turns the bytes of a demo file into DemoFileContents and back, and checks the stream of records
// bit by bit before a file is accepted. ParseDemoFile takes the header through ByteReader, hands
// the marker block to ReadMarkers and the remaining bytes to ValidateDemoStream, which walks the
// records with StreamReader and SkipRecordData. The file holds no offsets, so fields must be read
// in exactly the order in which BuildDemoFile writes them. WriteDemoTimeStep is the writing side
// of the time steps that ValidateDemoStream adds up.
constexpr int kBitsPerByte = 8;
// The version text that an error shows is cut here.
constexpr std::size_t kShownVersionChars = 255;
// The end update and at least one byte of records follow the marker block.
constexpr std::size_t kBytesAfterMarkers = 4 + 1;

// Little-endian fields of the file, each checked against what is left.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<std::uint8_t>& bytes) : mBytes(bytes) {}

    // Cannot wrap below zero: mPos moves only after a read has been checked against this value.
    std::size_t Left() const { return mBytes.size() - mPos; }

    bool U16(std::uint32_t& value) { return Field(2, value); }
    bool U32(std::uint32_t& value) { return Field(4, value); }

    bool Bytes(std::size_t count, std::vector<std::uint8_t>& out)
    {
        // Comparing with what is left, instead of adding count to mPos, avoids an overflow of the
        // sum. A refused read moves nothing and leaves out untouched.
        if (count > Left())
            return false;
        out.assign(mBytes.begin() + static_cast<std::ptrdiff_t>(mPos),
                   mBytes.begin() + static_cast<std::ptrdiff_t>(mPos + count));
        mPos += count;
        return true;
    }

private:
    bool Field(int size, std::uint32_t& value)
    {
        if (Left() < static_cast<std::size_t>(size))
            return false;
        value = 0;
        // The lowest byte comes first: the bytes 34 12 (hexadecimal) give 0x34 | 0x12 << 8 =
        // 0x1234.
        for (int i = 0; i < size; ++i)
            value |= static_cast<std::uint32_t>(mBytes[mPos + static_cast<std::size_t>(i)])
                     << (i * kBitsPerByte);
        mPos += static_cast<std::size_t>(size);
        return true;
    }

    // Only a reference, so the vector must outlive the reader.
    const std::vector<std::uint8_t>& mBytes;
    std::size_t mPos = 0;
};

// A bit reader over the stream that knows how many bits it has taken.
class StreamReader
{
public:
    explicit StreamReader(const std::vector<std::uint8_t>& stream)
        : mTotalBits(static_cast<long long>(stream.size()) * kBitsPerByte)
    {
        // The size is narrowed to int here; ValidateDemoStream refuses larger streams before it
        // makes a reader.
        mBuffer.AssignBytes(stream.data(), static_cast<int>(stream.size()));
        mBuffer.RewindRead();
    }

    long long BitsLeft() const { return mTotalBits - mPos; }
    // mPos counts the bits asked for, even those beyond the end, so a read that went too far still
    // shows afterwards and callers may check once after several reads.
    bool Overrun() const { return mBuffer.ReadOverrun() || mPos > mTotalBits; }

    int Bits(int count, bool isSigned = false)
    {
        mPos += count;
        return mBuffer.ReadNumBits(count, isSigned);
    }

    // Steps over a block of bytes; false when it does not fit.
    bool Skip(std::uint32_t bytes)
    {
        // The product is formed in 64 bits, where a 32-bit length times 8 always fits. Checking
        // first also keeps a huge false length from driving the loop below.
        if (static_cast<long long>(bytes) * kBitsPerByte > BitsLeft())
            return false;
        for (std::uint32_t i = 0; i < bytes; ++i)
            mBuffer.ReadByte();
        mPos += static_cast<long long>(bytes) * kBitsPerByte;
        return true;
    }

private:
    Buffer mBuffer;
    long long mTotalBits;
    long long mPos = 0;
};

// Steps over the data of one record; false for a command the stream does not have or a block
// that does not fit.
bool SkipRecordData(StreamReader& reader, bool isShort, int command)
{
    // The plain reads here return true even when they run past the end; ValidateDemoStream asks
    // for Overrun after each record.
    if (isShort)
    {
        if (command == kDemoShortMouseMove)
            reader.Bits(2 * kDemoDeltaBits);
        else
            reader.Bits(kDemoFlagBits + kDemoClickCodeBits);
        return true;
    }
    switch (command)
    {
    case kDemoMouseMoveTo:
        reader.Bits(2 * kDemoPositionBits);
        return true;
    case kDemoActivate:
    case kDemoMinimize:
    case kDemoRegistryWrite:
        reader.Bits(kDemoFlagBits);
        return true;
    case kDemoKeyDown:
    case kDemoKeyUp:
        reader.Bits(kDemoKeyBits);
        return true;
    case kDemoChar:
        // The inner read comes first: its flag decides whether a wide or a narrow character
        // follows.
        reader.Bits(reader.Bits(kDemoFlagBits) != 0 ? kDemoWideCharBits : kDemoNarrowCharBits);
        return true;
    case kDemoClose:
    case kDemoMouseEnter:
    case kDemoMouseLeave:
    case kDemoLoadingCompleted:
    case kDemoKeyStatesCleared:
    case kDemoTimeFiller:
        return true;
    case kDemoRegistryRead: {
        // A clear flag ends the record; the type, the length and the bytes follow only a set one.
        if (reader.Bits(kDemoFlagBits) == 0)
            return true;
        reader.Bits(kDemoLongBits); // the value's type
        const auto length = static_cast<std::uint32_t>(reader.Bits(kDemoLongBits));
        // The length means nothing if reading it ran past the end, so that is tested before Skip.
        // A negative length becomes a very large unsigned one and does not fit.
        return !reader.Overrun() && reader.Skip(length);
    }
    case kDemoUploadPoll:
        reader.Bits(kDemoLongBits);
        return true;
    case kDemoDataBlock: {
        const auto length = static_cast<std::uint32_t>(reader.Bits(kDemoLongBits));
        return !reader.Overrun() && reader.Skip(length);
    }
    case kDemoMouseWheel:
        reader.Bits(kDemoWheelBits);
        return true;
    case kDemoDisplaySettings:
        reader.Bits(kDemoFlagBits + kDemoRefreshRateBits);
        return true;
    default:
        // The size of an unknown command's data is not known either, so no later record could be
        // found.
        return false;
    }
}

bool ReadMarkers(const std::vector<std::uint8_t>& block, std::list<DemoMarker>& markers)
{
    Buffer buffer;
    buffer.AssignBytes(block.data(), static_cast<int>(block.size()));
    buffer.RewindRead();
    const std::int32_t count = buffer.ReadLong();
    if (buffer.ReadOverrun() || count < 0)
        return false;
    // Counts the bytes that the markers account for, beginning with the 4 of the count. One marker
    // named "abc" brings it to 4 + 2 + 3 + 4 = 13.
    std::size_t used = 4;
    markers.clear();
    for (std::int32_t i = 0; i < count; ++i)
    {
        // A name is a buffer string: a 16-bit length, then its bytes.
        const int length = buffer.ReadShort();
        // The overrun test must stand first: once the length has been read, at least used + 2
        // bytes exist and the unsigned subtraction cannot wrap. For "abc" in a block of 13 bytes,
        // 3 + 4 = 7 just fits into 13 - 4 - 2 = 7.
        if (buffer.ReadOverrun() || length < 0 ||
            static_cast<std::size_t>(length) + 4 > block.size() - used - 2)
            return false;
        DemoMarker marker;
        marker.name.resize(static_cast<std::size_t>(length));
        for (char& c : marker.name)
            c = static_cast<char>(buffer.ReadByte());
        marker.updateCount = buffer.ReadLong();
        if (buffer.ReadOverrun())
            return false;
        used += 2 + static_cast<std::size_t>(length) + 4;
        markers.push_back(marker);
    }
    // Bytes after the last marker belong to no marker: the count does not match the block.
    return used == block.size();
}

} // namespace

bool ValidateDemoStream(const std::vector<std::uint8_t>& stream, int endUpdate)
{
    // Keeps the number of bits, and not just of bytes, within an int.
    if (stream.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / kBitsPerByte))
        return false;
    StreamReader reader(stream);
    // The steps are relative, so their sum is the update of the current record. It is 64 bits wide
    // so that a long stream cannot overflow it.
    long long stamp = 0;
    while (reader.BitsLeft() >= kDemoMinRecordBits)
    {
        stamp += reader.Bits(kDemoTimeStepBits);
        // A record may fall on the end update itself, but not after it.
        if (stamp > endUpdate)
            return false;
        const bool isShort = reader.Bits(kDemoShortBits) != 0;
        // The short bit just read decides how wide the command is, so the order of these reads is
        // fixed.
        const int command = reader.Bits(isShort ? kDemoShortCommandBits : kDemoLongCommandBits);
        if (!SkipRecordData(reader, isShort, command) || reader.Overrun())
            return false;
    }
    // The writer pads the last byte with zeros and never leaves a whole byte over.
    const long long padding = reader.BitsLeft();
    if (padding >= kBitsPerByte)
        return false;
    // Records of 21 bits in all fill three bytes and leave 24 - 21 = 3 bits, which must read 0.
    return padding == 0 || reader.Bits(static_cast<int>(padding)) == 0;
}

bool ParseDemoFile(const std::vector<std::uint8_t>& bytes, const std::string& expectedVersion,
                   DemoFileContents& contents, std::string& error)
{
    // Set in advance, so that each early return carries a message; only a version mismatch
    // replaces it, and success clears it. After a failure contents may be partly filled.
    error = kInvalidDemoText;
    ByteReader reader(bytes);
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    if (!reader.U32(magic) || magic != kDemoMagic || !reader.U32(version))
        return false;
    if (!reader.U32(contents.timeLoaded))
        return false;
    contents.version = static_cast<std::int32_t>(version);
    // The signed form makes a number above the int range negative, and the lower bound then
    // refuses it.
    if (contents.version < 1 || contents.version > kDemoFileVersion)
        return false;

    std::uint32_t textLength = 0;
    std::vector<std::uint8_t> text;
    if (!reader.U16(textLength) || !reader.Bytes(textLength, text))
        return false;
    contents.productVersion.assign(text.begin(), text.end());
    if (contents.productVersion != expectedVersion)
    {
        error = "This demo file appears to be for '" + contents.productVersion.substr(0, kShownVersionChars) +
                "'";
        return false;
    }

    // The caller's contents may hold markers already, and a file from before the first marker
    // version has no block to replace them.
    contents.markers.clear();
    if (contents.version >= kDemoFirstMarkerVersion)
    {
        std::uint32_t blockLength = 0;
        std::vector<std::uint8_t> block;
        // Left is tested before the subtraction, which is unsigned and would wrap. With 20 bytes
        // left the block may take at most 20 - 5 = 15.
        if (!reader.U32(blockLength) || reader.Left() < kBytesAfterMarkers ||
            blockLength > reader.Left() - kBytesAfterMarkers || !reader.Bytes(blockLength, block) ||
            !ReadMarkers(block, contents.markers))
            return false;
    }

    std::uint32_t endUpdate = 0;
    if (!reader.U32(endUpdate) || static_cast<std::int32_t>(endUpdate) < 0 || reader.Left() == 0)
        return false;
    contents.endUpdate = static_cast<int>(endUpdate);
    // The end update is stored behind the marker block, so the markers' updates can be compared
    // with it only now.
    for (const DemoMarker& marker : contents.markers)
    {
        if (marker.updateCount < 0 || marker.updateCount > contents.endUpdate)
            return false;
    }
    if (!reader.Bytes(reader.Left(), contents.stream) ||
        !ValidateDemoStream(contents.stream, contents.endUpdate))
        return false;
    error.clear();
    return true;
}

std::vector<std::uint8_t> BuildDemoFile(const DemoFileContents& contents)
{
    Buffer file;
    file.WriteLong(static_cast<std::int32_t>(kDemoMagic));
    file.WriteLong(contents.version);
    file.WriteLong(static_cast<std::int32_t>(contents.timeLoaded));
    const std::string version = contents.productVersion.substr(0, std::numeric_limits<std::uint16_t>::max());
    // The length passes through the unsigned type to keep its bits: 40000 is written as the signed
    // -25536, and ParseDemoFile reads the same two bytes as 40000 again.
    file.WriteShort(static_cast<std::int16_t>(static_cast<std::uint16_t>(version.size())));
    file.WriteBytes(reinterpret_cast<const std::uint8_t*>(version.data()), static_cast<int>(version.size()));

    if (contents.version >= kDemoFirstMarkerVersion)
    {
        // The markers are gathered in a buffer of their own because their length has to be written
        // before them.
        Buffer markers;
        markers.WriteLong(static_cast<std::int32_t>(contents.markers.size()));
        for (const DemoMarker& marker : contents.markers)
        {
            // A buffer string keeps at most 32767 bytes.
            markers.WriteString(marker.name.substr(0, std::numeric_limits<std::int16_t>::max()));
            markers.WriteLong(marker.updateCount);
        }
        file.WriteLong(markers.GetDataLen());
        file.WriteBytes(markers.GetDataPtr(), markers.GetDataLen());
    }
    file.WriteLong(contents.endUpdate);
    file.WriteBytes(contents.stream.data(), static_cast<int>(contents.stream.size()));
    const std::uint8_t* data = file.GetDataPtr();
    return std::vector<std::uint8_t>(data, data + file.GetDataLen());
}

void WriteDemoTimeStep(Buffer& records, int updateCount, int& lastRecordTime, int& recordCount)
{
    // Writes only the time step of the caller's record; the short bit, the command and the data
    // must follow it.
    int step = updateCount - lastRecordTime;
    // A gap too wide for the field is bridged by filler records. One of twice the maximum plus 5
    // gives two fillers and then a step of 5, and recordCount grows by 3.
    while (step > kDemoMaxTimeStep)
    {
        records.WriteNumBits(kDemoMaxTimeStep, kDemoTimeStepBits);
        lastRecordTime += kDemoMaxTimeStep;
        // A clear short bit marks a long command, and the filler has no data, so the next time
        // step follows it directly.
        records.WriteNumBits(0, kDemoShortBits);
        records.WriteNumBits(kDemoTimeFiller, kDemoLongCommandBits);
        ++recordCount;
        step = updateCount - lastRecordTime;
    }
    records.WriteNumBits(step > 0 ? step : 0, kDemoTimeStepBits);
    ++recordCount;
    lastRecordTime = updateCount;
}

} // namespace Vesk
