// The Windows version queries: the record sizes, the answer, and a test's overrides.
#include "platform/system/Version.h"

#include <gtest/gtest.h>

namespace
{

using namespace Platform;

// Checks that GetVersionExA fills or refuses a record by the size written in it, and that a test
// can replace the answer. Callers must set the size field before each call. The reported version
// is shared state, so TearDown resets it after every test, failed ones included; otherwise one
// test's overrides would change the answers in the next.
class VersionTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetReportedVersion(); }
};

TEST_F(VersionTest, AnswersNtSixOneForBothRecordSizes)
{
    OSVERSIONINFOEXA extended;
    extended.dwOSVersionInfoSize = kOSVersionInfoExSize;
    // A planted 9 makes the 0 expected below prove that the call wrote the field.
    extended.wServicePackMajor = 9;
    ASSERT_TRUE(GetVersionExA(&extended));
    EXPECT_EQ(extended.dwMajorVersion, 6u);
    EXPECT_EQ(extended.dwMinorVersion, 1u);
    EXPECT_EQ(extended.dwBuildNumber, 7601u);
    EXPECT_EQ(extended.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_STREQ(extended.szCSDVersion, "");
    EXPECT_EQ(extended.wServicePackMajor, 0);

    // The extended record passed as the plain form, as callers do, is filled in full.
    OSVERSIONINFOEXA viaPlain;
    viaPlain.dwOSVersionInfoSize = kOSVersionInfoExSize;
    viaPlain.wServicePackMajor = 9;
    // The size field, not the pointer's type, must decide how much is filled, so the service pack
    // field past the end of the plain record is cleared too.
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&viaPlain)));
    EXPECT_EQ(viaPlain.dwMajorVersion, 6u);
    EXPECT_EQ(viaPlain.wServicePackMajor, 0);

    OSVERSIONINFOA plain;
    plain.dwOSVersionInfoSize = kOSVersionInfoSize;
    ASSERT_TRUE(GetVersionExA(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 6u);
    EXPECT_EQ(plain.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

TEST_F(VersionTest, OtherSizesFail)
{
    // The sizes sit just beside 148 and 156, the two record sizes on Windows, so a check for "at
    // least" or "at most" would be caught.
    for (DWORD size : {0u, 147u, 149u, 155u, 157u, 0xFFFFFFFFu})
    {
        OSVERSIONINFOA info;
        info.dwOSVersionInfoSize = size;
        // Cleared in every round, so that the error seen below comes from this call and not from
        // the round before.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetVersionExA(&info)) << size;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(info.dwMajorVersion, 0u);
    }
}

TEST_F(VersionTest, OverridesAndReset)
{
    ReportedVersion old;
    old.major = 4;
    old.minor = 10;
    old.platformId = VER_PLATFORM_WIN32_WINDOWS;
    // Refuses only the extended record; the plain one still answers 4.10, so a caller's fallback
    // from one to the other can be tried.
    old.failExtended = true;
    SetReportedVersion(old);

    OSVERSIONINFOEXA extended;
    extended.dwOSVersionInfoSize = kOSVersionInfoExSize;
    EXPECT_FALSE(GetVersionExA(&extended));
    OSVERSIONINFOA plain;
    plain.dwOSVersionInfoSize = kOSVersionInfoSize;
    ASSERT_TRUE(GetVersionExA(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 4u);
    EXPECT_EQ(plain.dwMinorVersion, 10u);
    EXPECT_EQ(plain.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);

    old.failPlain = true;
    SetReportedVersion(old);
    EXPECT_FALSE(GetVersionExA(&plain));

    ResetReportedVersion();
    // The same record that was refused above is now filled, so the reset clears the failure flags
    // as well as the numbers.
    ASSERT_TRUE(GetVersionExA(&extended));
    EXPECT_EQ(extended.dwMajorVersion, 6u);
}

} // namespace
