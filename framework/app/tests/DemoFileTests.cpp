// The demo file on its own: a file written reads back as it was (version 1 without markers
// too), and every kind of damage, hand-made or found by the fuzzer, is refused with its error
// text and never read past its end.
#include "framework/app/DemoFile.h"
#include "framework/app/tests/support/DemoPlayThrough.h"
#include "framework/files/Buffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{

using Vesk::Buffer;
using Vesk::DemoFileContents;

// Its length of three characters is built into the header offsets further down, so a longer text
// here would move them.
constexpr const char* kVersion = "1.0";

// A record stream written field by field, as the recorder writes it.
class StreamWriter
{
public:
    // Writes the head of a record: the time step, a 0 bit that marks the long form, then the
    // command. The fields that belong to the command are added with Bits, in the order the parser
    // reads them. Each call returns the writer itself, so a stream can be written as one chain.
    StreamWriter& Long(int step, int command)
    {
        mBuffer.WriteNumBits(step, Vesk::kDemoTimeStepBits);
        mBuffer.WriteNumBits(0, Vesk::kDemoShortBits);
        mBuffer.WriteNumBits(command, Vesk::kDemoLongCommandBits);
        return *this;
    }
    // The same head with a 1 bit, after which the command takes the narrower field of the short
    // form.
    StreamWriter& Short(int step, int command)
    {
        mBuffer.WriteNumBits(step, Vesk::kDemoTimeStepBits);
        mBuffer.WriteNumBits(1, Vesk::kDemoShortBits);
        mBuffer.WriteNumBits(command, Vesk::kDemoShortCommandBits);
        return *this;
    }
    StreamWriter& Bits(int value, int count)
    {
        mBuffer.WriteNumBits(value, count);
        return *this;
    }
    // The streams built in this file start with this record, so that in the damaged ones the fault
    // lies in what comes after it.
    StreamWriter& Display(int step)
    {
        return Long(step, Vesk::kDemoDisplaySettings).Bits(1, 1).Bits(100, Vesk::kDemoRefreshRateBits);
    }
    // Returns a copy, because the writer is mostly a temporary that is gone at the end of the
    // expression. The length is in whole bytes, so unused bits of the last byte come along as
    // padding.
    std::vector<std::uint8_t> Bytes() const
    {
        const std::uint8_t* data = mBuffer.GetDataPtr();
        return std::vector<std::uint8_t>(data, data + mBuffer.GetDataLen());
    }

private:
    Buffer mBuffer;
};

// The sound file that the tests start from. The time steps of its records bring the update count
// to 0, 3, 3, 13, 15, 16, 31 and 46, which stays within the end at 50, as do the markers at 0 and
// 40.
DemoFileContents ValidContents()
{
    DemoFileContents contents;
    contents.timeLoaded = 123456;
    contents.productVersion = kVersion;
    contents.markers = {{"start", 0}, {"the boss", 40}};
    contents.endUpdate = 50;
    // The stream mixes short and long records. Two of them carry their own length: the registry
    // value says 4 bytes and has 32 bits after it, and the data block says 2 bytes and has 16
    // bits. These lengths must match what follows, or the records after them are read from the
    // wrong bit.
    contents.stream = StreamWriter()
                          .Display(0)
                          .Short(3, Vesk::kDemoShortMouseMove)
                          .Bits(5, 6)
                          .Bits(-7, 6)
                          .Short(0, Vesk::kDemoShortButton)
                          .Bits(1, 1)
                          .Bits(-1, 3)
                          .Long(10, Vesk::kDemoKeyDown)
                          .Bits('A', 8)
                          .Long(2, Vesk::kDemoRegistryRead)
                          .Bits(1, 1)
                          .Bits(4, 32)
                          .Bits(4, 32)
                          .Bits(0x01020304, 32)
                          .Long(1, Vesk::kDemoDataBlock)
                          .Bits(2, 32)
                          .Bits(0xABCD, 16)
                          .Long(15, Vesk::kDemoTimeFiller)
                          .Long(15, Vesk::kDemoClose)
                          .Bytes();
    return contents;
}

bool Parse(const std::vector<std::uint8_t>& bytes, DemoFileContents& contents, std::string& error)
{
    return Vesk::ParseDemoFile(bytes, kVersion, contents, error);
}

TEST(DemoFile, AWrittenFileReadsBackAsItWas)
{
    // The contents hold two markers in both passes, so the pass for version 1 also shows that the
    // writer leaves them out and that the rest still lines up without them.
    for (std::int32_t version : {2, 1})
    {
        SCOPED_TRACE(version);
        DemoFileContents written = ValidContents();
        written.version = version;
        DemoFileContents read;
        std::string error;
        ASSERT_TRUE(Parse(Vesk::BuildDemoFile(written), read, error)) << error;
        EXPECT_EQ(read.version, version);
        EXPECT_EQ(read.timeLoaded, written.timeLoaded);
        EXPECT_EQ(read.endUpdate, written.endUpdate);
        EXPECT_EQ(read.stream, written.stream);
        // A file of version 1 has no marker block.
        ASSERT_EQ(read.markers.size(), version == 1 ? 0u : 2u);
        if (version == 2)
        {
            EXPECT_EQ(read.markers.back().name, "the boss");
            EXPECT_EQ(read.markers.back().updateCount, 40);
        }
    }
}

TEST(DemoFile, AnotherProductVersionIsNamed)
{
    DemoFileContents contents = ValidContents();
    contents.productVersion = "0.9 beta";
    DemoFileContents read;
    std::string error;
    EXPECT_FALSE(Parse(Vesk::BuildDemoFile(contents), read, error));
    EXPECT_EQ(error, "This demo file appears to be for '0.9 beta'");
    // A refusal does not leave the contents untouched: the load time has been read by the time the
    // product version is compared.
    EXPECT_EQ(read.timeLoaded, contents.timeLoaded);
}

TEST(DemoFile, EveryCutOfTheHeaderIsRefused)
{
    const std::vector<std::uint8_t> bytes = Vesk::BuildDemoFile(ValidContents());
    // The stream comes last in the file, so taking its size from the whole gives the length of the
    // header.
    const std::size_t streamStart = bytes.size() - ValidContents().stream.size();
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        DemoFileContents read;
        std::string error;
        // Each cut is copied to a vector of its own that holds no bytes beyond the cut, so the
        // parser gets nothing that belongs to the missing part.
        const bool parsed =
            Parse(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length), read, error);
        // A stream cut at a record's end can still be a whole, shorter stream.
        if (length <= streamStart)
        {
            EXPECT_FALSE(parsed);
        }
        if (!parsed)
        {
            // The text has to be this one for every cut. A cut inside the product version must not
            // be reported as a file of another product.
            EXPECT_EQ(error, Vesk::kInvalidDemoText);
        }
    }
}

struct DamageCase
{
    const char* name;
    // Receives the sound contents and the bytes built from them. A case either patches the bytes,
    // changes the contents and builds the bytes again, or puts a whole new file in their place.
    // Only the bytes are parsed, so a change to the contents alone would have no effect.
    std::function<void(DemoFileContents&, std::vector<std::uint8_t>&)> damage;
};

// Byte offsets of the header of ValidContents with version "1.0".
constexpr std::size_t kVersionOffset = 4;
// The parts add up to 17: 4 bytes of magic, 4 of file version, 4 of load time, a 2-byte text
// length and the 3 characters of "1.0". The marker count follows the block length and so stands at
// 21.
constexpr std::size_t kMarkerLengthOffset = 4 + 4 + 4 + 2 + 3;
constexpr std::size_t kMarkerCountOffset = kMarkerLengthOffset + 4;

// Writes the lowest byte first, as the file has it: 100000 is 0x000186A0 and becomes A0 86 01 00.
// The four bytes from the offset on must already exist, since nothing is added to the vector.
void PutLong(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Puts a sound header around the given records, so that a refusal can only come from the stream.
std::vector<std::uint8_t> WithStream(const std::vector<std::uint8_t>& stream)
{
    DemoFileContents contents = ValidContents();
    contents.stream = stream;
    return Vesk::BuildDemoFile(contents);
}

class DamagedDemo : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedDemo, IsRefusedAsInvalid)
{
    // Every case starts from a fresh sound file, so no damage carries over to the next.
    DemoFileContents contents = ValidContents();
    std::vector<std::uint8_t> bytes = Vesk::BuildDemoFile(contents);
    GetParam().damage(contents, bytes);
    DemoFileContents read;
    std::string error;
    EXPECT_FALSE(Parse(bytes, read, error));
    EXPECT_EQ(error, Vesk::kInvalidDemoText);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDemo,
                         ::testing::Values(
                             DamageCase{"WrongMagic",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) { b[0] ^= 1; }},
                             DamageCase{"VersionZero",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // The versions read are 1 and 2, so 0 here and 3 in
                                            // the next case are the nearest values outside on
                                            // either side.
                                            PutLong(b, kVersionOffset, 0);
                                        }},
                             DamageCase{"VersionThree",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            PutLong(b, kVersionOffset, 3);
                                        }},
                             DamageCase{"MarkerBlockPastTheEnd",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            PutLong(b, kMarkerLengthOffset, 100000);
                                        }},
                             DamageCase{"MarkerBlockLeavesNoRecords",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // The block starts at the marker count, so this length
                                            // makes it reach to four bytes before the end of the
                                            // file. It still fits in the file, unlike in the case
                                            // before, but leaves no room for a record.
                                            PutLong(b, kMarkerLengthOffset,
                                                    static_cast<std::uint32_t>(b.size() - kMarkerCountOffset -
                                                                               4));
                                        }},
                             DamageCase{"MoreMarkersCountedThanHeld",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // The block holds two markers, so a third would have
                                            // to be read from beyond its end.
                                            PutLong(b, kMarkerCountOffset, 3);
                                        }},
                             DamageCase{"FewerMarkersCountedThanHeld",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // With one marker counted, the bytes of the second are
                                            // left over in the block. The count and the block
                                            // length have to agree exactly, so this is refused
                                            // too.
                                            PutLong(b, kMarkerCountOffset, 1);
                                        }},
                             DamageCase{"NegativeMarkerCount",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // All bits set read as -1 in a signed number. It has
                                            // to be refused before it is used as a count.
                                            PutLong(b, kMarkerCountOffset, 0xFFFFFFFF);
                                        }},
                             DamageCase{"MarkerAfterTheEnd",
                                        [](DemoFileContents& c, std::vector<std::uint8_t>& b) {
                                            // The demo ends at update 50, so 51 is the first value
                                            // too late. The bytes were built before this change
                                            // and must be built again.
                                            c.markers.back().updateCount = 51;
                                            b = Vesk::BuildDemoFile(c);
                                        }},
                             DamageCase{"NegativeEndUpdate",
                                        [](DemoFileContents& c, std::vector<std::uint8_t>& b) {
                                            c.endUpdate = -1;
                                            b = Vesk::BuildDemoFile(c);
                                        }},
                             DamageCase{
                                 "NoRecordBytes",
                                 [](DemoFileContents&, std::vector<std::uint8_t>& b) { b = WithStream({}); }},
                             DamageCase{"UnknownCommand",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // The record is well formed apart from its command
                                            // number, so only the number can be the reason for the
                                            // refusal.
                                            b = WithStream(StreamWriter().Display(0).Long(1, 13).Bytes());
                                        }},
                             DamageCase{"DataBlockPastTheEnd",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // The block claims 9 bytes and only one follows.
                                            b = WithStream(StreamWriter()
                                                               .Display(0)
                                                               .Long(1, Vesk::kDemoDataBlock)
                                                               .Bits(9, 32)
                                                               .Bits(1, 8)
                                                               .Bytes());
                                        }},
                             DamageCase{"RegistryValuePastTheEnd",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // The length is -1, which is below zero as a signed
                                            // number and more than four billion as an unsigned
                                            // one. No byte of a value follows in either case.
                                            b = WithStream(StreamWriter()
                                                               .Display(0)
                                                               .Long(1, Vesk::kDemoRegistryRead)
                                                               .Bits(1, 1)
                                                               .Bits(4, 32)
                                                               .Bits(-1, 32)
                                                               .Bytes());
                                        }},
                             DamageCase{"RecordCutShort",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // Only the first 16 bits of the record's fields are
                                            // there, so the stream ends in the middle of it.
                                            b = WithStream(StreamWriter()
                                                               .Display(0)
                                                               .Long(1, Vesk::kDemoMouseMoveTo)
                                                               .Bits(3, 16)
                                                               .Bytes());
                                        }},
                             DamageCase{"RecordAfterTheEndUpdate",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // The first three steps bring the count to 45, still
                                            // within the end at 50. The fourth brings it to 60, so
                                            // that record lies after the end of the demo.
                                            b = WithStream(StreamWriter()
                                                               .Display(0)
                                                               .Long(15, 31)
                                                               .Long(15, 31)
                                                               .Long(15, 31)
                                                               .Long(15, 6)
                                                               .Bytes());
                                        }},
                             DamageCase{"PaddingNotZero",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            // Bits left over after the last record are accepted
                                            // only as zeros, and one of these three is set.
                                            b = WithStream(StreamWriter().Display(0).Bits(1, 3).Bytes());
                                        }},
                             DamageCase{"AWholeByteAfterTheRecords",
                                        [](DemoFileContents&, std::vector<std::uint8_t>& b) {
                                            std::vector<std::uint8_t> stream =
                                                StreamWriter().Display(0).Bytes();
                                            // The byte is zero like good padding, but padding only
                                            // fills up a byte already begun, so a whole byte more
                                            // is refused.
                                            stream.push_back(0);
                                            b = WithStream(stream);
                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files the fuzzer found, and hand-made ones, kept beside the tests.
TEST(DemoFile, KeptDamagedFilesAreRefused)
{
    const auto files =
        Testing::KeptDemoFiles(std::filesystem::path(HM_SOURCE_DIR) / "framework/app/tests/fixtures/demos");
    // With a wrong path the loop would run over nothing and the test would pass without checking a
    // file.
    ASSERT_FALSE(files.empty());
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        DemoFileContents read;
        std::string error;
        EXPECT_FALSE(Vesk::ParseDemoFile(bytes, kVersion, read, error));
        // Only some text is asked for and not a certain one, since a file can also be refused for
        // its product version, which has a message of its own.
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
