// The tweakable macros of a build for development: every call has its descriptor in the
// program's table, gives its compiled value until a reload, and the program's own reload
// re-reads this very file, which the build left where it was.
#include <gtest/gtest.h>

#include <cstring>

// Last: the short macro names would clash with headers that name template parameters M.
#include "framework/util/Tweakable.h"

namespace
{

int Speed()
{
    return M(5);
}

double Scale()
{
    return M(0.25);
}

const char* Name()
{
    return M("tweaked\tname");
}

TEST(TweakableMacros, CallsGiveTheirValuesBeforeAndAfterTheReload)
{
#if defined(HM_TWEAKABLE_VALUES)
    EXPECT_EQ(Speed(), 5);
    EXPECT_DOUBLE_EQ(Scale(), 0.25);
    EXPECT_STREQ(Name(), "tweaked\tname");

    // The test program is newer than this file, so nothing counts as changed; the file is
    // parsed all the same and the calls now read their holders.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Vesk::ReloadTweakableValues());
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("TweakableMacroTests.cpp"), std::string::npos) << warning;
    EXPECT_EQ(Speed(), 5);
    EXPECT_DOUBLE_EQ(Scale(), 0.25);
    EXPECT_STREQ(Name(), "tweaked\tname");
#else
    // A player's build: the literals themselves, and no file to read.
    EXPECT_EQ(Speed(), 5);
    EXPECT_DOUBLE_EQ(Scale(), 0.25);
    EXPECT_STREQ(Name(), "tweaked\tname");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Vesk::ReloadTweakableValues());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Files parsed: \r\n  none"), std::string::npos);
#endif
}

} // namespace
