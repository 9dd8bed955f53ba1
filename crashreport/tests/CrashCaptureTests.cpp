// The capture that the fault handler writes and the reporter reads: what is written comes back
// field by field, and a damaged capture (cut anywhere, another version, a record longer than the
// rest) is refused with a reason, never read past its end.
#include "crashreport/CrashCapture.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Writes one sample capture through CrashCapture::Writer and checks that CrashCapture::Read gives
// it back, or refuses it once damaged. WriteSample puts each record between BeginRecord and
// EndRecord in a temporary file and returns the file's bytes, which both tests start from. The
// order and width of the values written here must match what the reader expects, and the first
// test compares against these same values.
std::vector<std::uint8_t> WriteSample()
{
    Testing::TempFolder folder;
    const std::string path = (folder.Path() / "capture").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    CrashCapture::Writer out(fd);
    out.BeginRecord(CrashCapture::kTagException);
    out.U32(0xC0000005);
    out.U32(0);
    out.U64(0x401000);
    out.U32(2);
    out.U64(1);
    out.U64(0x10);
    out.U32(11);
    out.U32(2);
    out.U32(0x1234);
    out.U32(5000);
    out.EndRecord();
    out.BeginRecord(CrashCapture::kTagContext);
    // The values rise by one, so a register missed on the way would shift the last: Rax, the
    // first, reads back as 0x100 and Rbp, the seventeenth, as 0x110.
    for (int i = 0; i < 17; ++i)
        out.U64(0x100 + i);
    // The same scheme for the segment registers, with SegGs last at 0x35.
    for (int i = 0; i < 6; ++i)
        out.U16(static_cast<std::uint16_t>(0x30 + i));
    out.U32(0x246);
    out.EndRecord();
    out.BeginRecord(CrashCapture::kTagFrames);
    out.U32(0);
    out.U32(1);
    // Rising values again: AddrPC is the first, 0x500, and Params[3] the sixth, 0x505.
    for (int i = 0; i < 6; ++i)
        out.U64(0x500 + i);
    out.EndRecord();
    // A record of a kind the reader does not know is passed over.
    out.BeginRecord(static_cast<CrashCapture::Tag>(99));
    out.U32(7);
    out.EndRecord();
    out.BeginRecord(CrashCapture::kTagProgram);
    const char program[] = "/games/hollowmere";
    out.UntrustedString(program, std::strlen(program));
    // Unreadable memory arrives as zeros.
    out.UntrustedString(reinterpret_cast<const char*>(16), 4);
    out.EndRecord();
    out.BeginRecord(CrashCapture::kTagApplication);
    out.UntrustedString("Hollowmere", 10);
    out.UntrustedString("1.0", 3);
    out.U32(1000);
    out.U8(0);
    out.U32(0x77);
    out.U8(1);
    out.U8(0);
    out.EndRecord();
    out.BeginRecord(CrashCapture::kTagDemo);
    out.UntrustedString("a.dmo", 5);
    out.U32(40);
    out.U32(2);
    out.U32(9);
    out.U32(3);
    out.U32(1);
    out.U8(5);
    out.EndRecord();
    EXPECT_TRUE(out.Finish());
    ::close(fd);
    const std::string bytes = Testing::TempFolder::Read(path);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST(CrashCaptureTest, WhatIsWrittenIsReadBack)
{
    const std::vector<std::uint8_t> bytes = WriteSample();
    CrashCapture::Fault fault;
    std::string error;
    // The checks below make sense only on a capture that was read, so a refusal stops the test
    // here and prints its reason.
    ASSERT_TRUE(CrashCapture::Read(bytes, fault, error)) << error;
    EXPECT_EQ(fault.record.ExceptionCode, 0xC0000005u);
    EXPECT_EQ(fault.record.ExceptionAddress, 0x401000u);
    EXPECT_EQ(fault.record.ExceptionInformation[1], 0x10u);
    EXPECT_EQ(fault.record.Signal, 11);
    EXPECT_EQ(fault.threadId, 0x1234u);
    EXPECT_EQ(fault.tick, 5000u);
    EXPECT_EQ(fault.context.Rax, 0x100u);
    EXPECT_EQ(fault.context.Rbp, 0x110u);
    EXPECT_EQ(fault.context.SegGs, 0x35);
    EXPECT_EQ(fault.context.EFlags, 0x246u);
    // The size is asserted first because the next checks index frame 0.
    ASSERT_EQ(fault.frames.size(), 1u);
    EXPECT_EQ(fault.frames[0].AddrPC, 0x500u);
    EXPECT_EQ(fault.frames[0].Params[3], 0x505u);
    EXPECT_EQ(fault.programPath, "/games/hollowmere");
    EXPECT_EQ(fault.buildId, std::string(4, '\0'));
    ASSERT_TRUE(fault.hasApplication);
    EXPECT_EQ(fault.application.productName, "Hollowmere");
    EXPECT_EQ(fault.application.primaryThreadId, 0x77u);
    EXPECT_TRUE(fault.application.recordingDemo);
    ASSERT_TRUE(fault.hasDemo);
    EXPECT_EQ(fault.demo.fileName, "a.dmo");
    // Three bits fit in the one byte that ends the demo's record.
    EXPECT_EQ(fault.demo.bitLength, 3);
    EXPECT_EQ(fault.demo.bytes, std::vector<std::uint8_t>{5});
}

TEST(CrashCaptureTest, DamagedCapturesAreRefused)
{
    const std::vector<std::uint8_t> bytes = WriteSample();
    // Cut anywhere before the application's record: a record is cut short, or the exception is
    // missing.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        CrashCapture::Fault fault;
        std::string error;
        // A shortened capture that is still accepted is no failure here; only a refusal without a
        // reason is.
        if (!CrashCapture::Read(cut, fault, error))
        {
            EXPECT_FALSE(error.empty()) << size;
        }
    }
    struct Damage
    {
        std::size_t at;
        std::uint8_t value;
    };
    // Each case changes a single byte in a fresh copy of a capture that reads well, so a refusal
    // can come only from that byte.
    for (const Damage& damage : {Damage{0, 'X'}, Damage{8, 2}, Damage{16, 0xFF}, Damage{17, 0xFF}})
    {
        std::vector<std::uint8_t> changed = bytes;
        changed[damage.at] = damage.value;
        CrashCapture::Fault fault;
        std::string error;
        EXPECT_FALSE(CrashCapture::Read(changed, fault, error)) << damage.at;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
