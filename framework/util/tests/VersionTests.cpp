// The Windows version tests and the data folder that depends on them. The answers are kept
// for the run once a query succeeds, so one test walks the whole sequence in order.
#include "framework/util/Common.h"

#include "platform/system/Version.h"

#include <gtest/gtest.h>

TEST(Version, AnswersAreAskedUntilAQuerySucceedsThenKept)
{
    Platform::ReportedVersion failing;
    failing.failExtended = true;
    failing.failPlain = true;
    Platform::SetReportedVersion(failing);
    EXPECT_FALSE(Vesk::IsWin9x());
    EXPECT_FALSE(Vesk::IsVistaOrLater());
    // Not known to be Windows 6 or later: the data folder stays empty.
    Vesk::SetAppDataFolder("C:\\Users\\me\\AppData\\Roaming\\Hollowmere");
    EXPECT_EQ(Vesk::GetAppDataFolder(), "");

    // Windows 7, answered through the plain record after the extended one is refused.
    Platform::ReportedVersion seven;
    seven.major = 6;
    seven.minor = 1;
    seven.platformId = Platform::VER_PLATFORM_WIN32_NT;
    seven.failExtended = true;
    Platform::SetReportedVersion(seven);
    EXPECT_FALSE(Vesk::IsWin9x());
    EXPECT_TRUE(Vesk::IsVistaOrLater());

    Vesk::SetAppDataFolder("C:\\Users\\me\\AppData\\Roaming\\Hollowmere");
    EXPECT_EQ(Vesk::GetAppDataFolder(), "C:\\Users\\me\\AppData\\Roaming\\Hollowmere\\");
    Vesk::SetAppDataFolder("/home/me/.local/share/Hollowmere/");
    EXPECT_EQ(Vesk::GetAppDataFolder(), "/home/me/.local/share/Hollowmere/");
    Vesk::SetAppDataFolder("");
    EXPECT_EQ(Vesk::GetAppDataFolder(), "");

    // Later reports change nothing.
    Platform::ReportedVersion ninetyEight;
    ninetyEight.major = 4;
    ninetyEight.minor = 10;
    ninetyEight.platformId = Platform::VER_PLATFORM_WIN32_WINDOWS;
    Platform::SetReportedVersion(ninetyEight);
    EXPECT_FALSE(Vesk::IsWin9x());
    EXPECT_TRUE(Vesk::IsVistaOrLater());

    Platform::ResetReportedVersion();
}
